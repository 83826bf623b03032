// Web figures for scripts/bench --web, in headless Chromium on the phone viewport: the gzipped
// transfer of everything the page loads, page load to the main menu's first frame cold (fresh
// storage and no cache each time, median of 5) and warm (the service worker's and the browser's
// caches filled by a first visit, median of 5), and the riding frame at 844x390 with three device
// pixels to a page pixel (median work time and frame interval over 10 s).
//   node bench.mjs BASE_URL      (BASE_URL: the served motocity.html)
import { launch, until, phone, Fingers } from './play_test.mjs';

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Records, from the page's own clock, when the first frame of `scene` had been drawn.
function watchFor(scene) {
  const look = () => {
    try {
      if (Module.calledRun && Module.motocity.scene() === scene) { window.motocityShownAt = performance.now(); return; }
    } catch (e) { /* the game is still loading */ }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

async function load(browser, url, scene, viewport = phone) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  await client.send('Network.setCacheDisabled', { cacheDisabled: true });
  let bytes = 0;
  client.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.evaluateOnNewDocument(watchFor, scene);
  await page.goto(url);
  const shownAt = await until(page, `the ${scene}`, () => window.motocityShownAt, 60000);
  return { context, page, client, bytes, shownAt };
}

async function main() {
  const base = process.argv[2];
  const { browser, close } = await launch();
  try {
    const loads = [];
    let bytes = 0;
    for (let i = 0; i < 5; i++) {
      const l = await load(browser, `${base}?scene=MainMenu`, 'MainMenu');
      loads.push(l.shownAt);
      bytes = l.bytes;
      await l.context.close();
    }
    console.log(`web transfer size (gzipped): ${(bytes / 1e6).toFixed(2)} MB`);
    console.log(`web page load to the main menu's first frame (cold): ${median(loads).toFixed(0)} ms`);

    // Warm: one visit fills the caches (the service worker takes over), then five more are timed.
    const first = await load(browser, `${base}?scene=MainMenu`, 'MainMenu');
    await first.client.send('Network.setCacheDisabled', { cacheDisabled: false });
    await until(first.page, 'the service worker', () => navigator.serviceWorker.controller !== null, 30000);
    const warm = [];
    for (let i = 0; i < 5; i++) {
      await first.page.goto(`${base}?scene=MainMenu`);
      warm.push(await until(first.page, 'the main menu', () => window.motocityShownAt, 60000));
    }
    await first.context.close();
    console.log(`web page load to the main menu's first frame (warm): ${median(warm).toFixed(0)} ms`);

    // Riding: QUICK RIDE from the menu, the throttle held by one finger, at the phone's pixel ratio.
    // No ads: a house ad or a commercial break would stop the ride being measured.
    const sharp = { ...phone, deviceScaleFactor: 3 };
    const ride = await load(browser, `${base}?scene=MainMenu&ads=none`, 'MainMenu', sharp);
    const { page, client } = ride;
    const fingers = new Fingers(page, client, sharp);
    await sleep(800);
    await fingers.tap('/Canvas/MainPanel/QuickRide');
    await fingers.tap('/Canvas/BikeSelection/Select');
    await until(page, 'the riding scene', () => Module.motocity.scene() === 'GamePlayFinal', 60000);
    await sleep(1500);
    await fingers.press(1, '/Canvas/GamePlayUI/Throttle');
    await sleep(1000);
    await page.evaluate(() => {
      Module.motocity.frameTimes();
      window.motocityIntervals = [];
      let last = 0;
      const tick = (t) => { if (last) window.motocityIntervals.push(t - last); last = t; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await sleep(10000);
    const work = await page.evaluate(() => Module.motocity.frameTimes());
    const intervals = await page.evaluate(() => window.motocityIntervals);
    const speed = await page.evaluate(() => Module.motocity.field('BikeController', 'speed'));
    console.log(`web riding frame median (work): ${median(work).toFixed(2)} ms  ` +
                `(${work.length} frames, interval median ${median(intervals).toFixed(2)} ms, speed ${Number(speed).toFixed(0)})`);
    await ride.context.close();
  } finally {
    await close();
  }
}

main().catch((e) => { console.log(e.message); process.exit(1); });
