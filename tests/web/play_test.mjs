// The web build played by touch in headless Chromium on a phone-sized, touch, mobile viewport:
// splash, menu, an outfit bought, QUICK RIDE, Select, throttle held with one finger and steering
// with a second, then a reload that must find the coins and the purchase kept.
//   node play_test.mjs URL SCREENSHOT_DIR
// Exits 1 with the failed check on the last line; screenshots of each step go to SCREENSHOT_DIR.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const phone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// A browser on a fresh profile, or on `keptProfile` (a folder that outlives the browser).
export async function launch(keptProfile = undefined) {
  const profile = keptProfile || mkdtempSync(join(tmpdir(), 'motocity-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,
    // Chromium's sandbox will not start as root; everyone else keeps it.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--use-angle=swiftshader',
           '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
           '--disable-background-timer-throttling'],
  });
  const page = await browser.newPage();
  await page.setViewport(phone);
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') console.log('page:', m.text()); });
  page.on('pageerror', (e) => console.log('page error:', e.message));
  const close = async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); };
  return { browser, page, close };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `test` in the page (with `arg`) until it gives something true, and returns that.
export async function until(page, what, test, timeoutMs = 30000, arg = undefined) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(test, arg).catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export const scene = (page) => page.evaluate(() => (window.Module && Module.motocity && Module.calledRun ? Module.motocity.scene() : ''));

// Fingers go through the DevTools protocol, so two can be down at once as on a phone.
export class Fingers {
  constructor(page, client, viewport = phone) { this.page = page; this.client = client; this.viewport = viewport; this.down = new Map(); }
  async at(path) {
    const f = await until(this.page, `${path} on screen`, (p) => Module.motocity.place(p), 10000, path).catch(() => null);
    if (!f) throw new Error(`${path} is not on screen`);
    return { x: f[0] * this.viewport.width, y: f[1] * this.viewport.height };
  }
  points() { return [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id })); }
  async press(id, path) {
    this.down.set(id, await this.at(path));
    await this.client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
  }
  async liftAll() {
    this.down.clear();
    await this.client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  async tap(path) {
    await this.press(1, path);
    await sleep(80);
    await this.liftAll();
    await sleep(250);
  }
}

function check(ok, what) {
  if (!ok) throw new Error(`check failed: ${what}`);
  console.log(`ok: ${what}`);
}

async function main() {
  const [url, shots] = process.argv.slice(2);
  mkdirSync(shots, { recursive: true });
  const { page, close } = await launch();
  try {
    const client = await page.createCDPSession();
    const fingers = new Fingers(page, client);
    const shot = (name) => page.screenshot({ path: join(shots, `${name}.png`) });
    const int = (key) => page.evaluate((k) => Module.motocity.savedInt(k), key);

    await page.goto(url);
    await until(page, 'the splash', async () => (window.Module && Module.calledRun && Module.motocity.scene()) === 'Splash');
    await shot('1-splash');
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(canvas[0] === phone.width * 2 && canvas[1] === phone.height * 2,
          `the canvas is drawn at the device pixel ratio (${canvas.join('x')})`);
    const silent = await page.evaluate(() => (window.motocityAudio || []).map((c) => c.state).join(' ') || 'none yet');
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 400, y: 200, id: 9 }] });
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
    await sleep(800); // the menu fades in
    await shot('2-menu');
    // As on a phone, the browser lets sound start only after the player's touch.
    const sound = await until(page, 'the sound to run', () => {
      const running = (window.motocityAudio || []).filter((c) => c.state === 'running').length;
      return running > 0 && `${running} of ${motocityAudio.length}`;
    }, 5000);
    check(sound, `the game's sound runs after the first touch (audio before it: ${silent}; running after: ${sound})`);

    // A purchase: the third jacket, worn at once.
    const coins = await int('Coins');
    await fingers.tap('/Canvas/MainPanel/Outfit');
    await fingers.tap('/Canvas/Outfit/Window/Rows/Jacket/Items/Item3');
    await fingers.tap('/Canvas/Outfit/Window/Rows/Jacket/Buy');
    const bought = { coins: await int('Coins'), jacket: await int('Shirt3') };
    check(bought.jacket === 1 && bought.coins < coins, `the jacket is bought (${coins} → ${bought.coins} coins)`);
    await shot('3-outfit');
    await fingers.tap('/Canvas/Outfit/Back');

    // QUICK RIDE with the offered bike. The bike screen may open under a house ad: closed with its X
    // once the X shows, as a player would.
    await fingers.tap('/Canvas/MainPanel/QuickRide');
    const where = (path) => page.evaluate((p) => Module.motocity.place(p), path);
    if (await where('/AdService/HouseAds/Interstitial')) {
      await until(page, 'the house ad to be closable', (p) => Module.motocity.place(p), 10000,
                  '/AdService/HouseAds/Interstitial/Close');
      await shot('3-house-ad');
      await fingers.tap('/AdService/HouseAds/Interstitial/Close');
      check(!(await where('/AdService/HouseAds/Interstitial')), 'a house ad on the way closes with its X');
    }
    await fingers.tap('/Canvas/BikeSelection/Select');
    await until(page, 'the riding scene', () => Module.motocity.scene() === 'GamePlayFinal', 60000);
    await until(page, 'the bike', () => Module.motocity.field('BikeController', 'speed') !== '');
    await sleep(1500);
    if (await page.evaluate(() => Module.motocity.place('/Canvas/Objective/Window/Helmet')))
      await fingers.tap('/Canvas/Objective/Window/Helmet');
    const speed = async () => Number(await page.evaluate(() => Module.motocity.field('BikeController', 'speed')));
    const heading = () => page.evaluate(() => Module.motocity.heading('BikeController'));

    // One finger on the throttle, then a second one steering right while the first stays down.
    await fingers.press(1, '/Canvas/GamePlayUI/Throttle');
    await sleep(2500);
    const rolling = await speed();
    check(rolling > 1, `the throttle moves the bike (speed ${rolling.toFixed(2)})`);
    const before = await heading();
    await fingers.press(2, '/Canvas/GamePlayUI/Right');
    await sleep(1500);
    await shot('4-riding');
    const after = await heading();
    const turn = Math.abs(((after - before + 540) % 360) - 180);
    check(turn > 5, `steering with a second finger turns the bike (${turn.toFixed(1)}°)`);
    check((await speed()) > 1, 'the throttle stays held while steering');
    await fingers.liftAll();

    // Held upright the page asks to be turned; turned back, the canvas follows the new size.
    const layout = () => page.evaluate(() => [Module.canvas.width, Module.canvas.height,
                                              getComputedStyle(document.getElementById('rotate')).display]);
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await sleep(500);
    const upright = await layout();
    check(upright[2] !== 'none', `held upright, the page shows "Rotate your phone" (${upright.join(' ')})`);
    await page.setViewport(phone);
    await until(page, 'the canvas to follow the rotation', (size) => Module.canvas.width === size[0] && Module.canvas.height === size[1], 10000, canvas);
    const turned = await layout();
    check(turned[2] === 'none', `turned back, the note goes and the canvas is ${turned[0]}x${turned[1]} again`);

    // Every commit reached IndexedDB: a reload starts from the same save.
    await until(page, 'the save to reach IndexedDB', () => Module.motocity.saved());
    await page.reload();
    await until(page, 'the reloaded game', () => window.Module && Module.calledRun && Module.motocity.scene() !== '');
    const kept = { coins: await int('Coins'), jacket: await int('Shirt3') };
    check(kept.coins === bought.coins && kept.jacket === 1,
          `the reload keeps the coins and the jacket (${kept.coins} coins, jacket ${kept.jacket})`);
    await until(page, 'the main menu after the reload', () => Module.motocity.scene() === 'MainMenu');
    await sleep(800);
    await shot('5-menu-after-reload');
    console.log('browser test passed');
  } finally {
    await close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((e) => {
    console.log(e.message);
    process.exit(1);
  });
}
