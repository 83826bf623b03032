// The web build as a phone app, in headless Chromium: thumb-sized targets and readable text on
// phones (tablets as authored), a thumb sliding between the steering buttons, the race paused when
// the tab is hidden, the notch's safe area moving the controls, and a purchase kept when the tab's
// renderer dies 150 ms after it.
//   node phone_test.mjs URL SCREENSHOT_DIR
// Exits 1 with the failed check on the last line.
import { launch, until, Fingers } from './play_test.mjs';
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = join(root, 'build', 'web');
const devices = {
  phone844: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  phone915: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  phone740: { width: 740, height: 360, deviceScaleFactor: 4, isMobile: true, hasTouch: true },
  tablet: { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

function check(ok, what) {
  if (!ok) throw new Error(`check failed: ${what}`);
  console.log(`ok: ${what}`);
}

// A page on `device` with the game started at `query` (a scene), and fingers on it.
async function open(url, device, query = '', profile = undefined) {
  const run = await launch(profile);
  await run.page.setViewport(device);
  // The phone's motor, as the page sees it: every buzz the game asks for is noted.
  await run.page.evaluateOnNewDocument(() => {
    Navigator.prototype.vibrate = function (pattern) { (window.motocityBuzzes ||= []).push(pattern); return true; };
  });
  await run.page.goto(url + query);
  await until(run.page, 'the game', () => (window.Module && Module.calledRun && Module.motocity.scene()) || '', 60000);
  run.client = await run.page.createCDPSession();
  run.fingers = new Fingers(run.page, run.client, device);
  return run;
}

const smallOnes = (page) => page.evaluate(() => {
  const sizes = Module.motocity.sizes();
  const small = sizes.filter((s) => (s.kind === 'target' ? Math.min(s.w, s.h) < 43.5 : s.h < 11.9));
  return { count: sizes.length, small: small.map((s) => `${s.path} ${s.w.toFixed(0)}x${s.h.toFixed(0)}`) };
});

async function thumbSizes(url, shots) {
  for (const [name, device] of Object.entries(devices)) {
    const { page, fingers, close } = await open(url, device, '?scene=MainMenu');
    try {
      await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
      await sleep(1500);
      const screens = [['menu', null], ['outfit', '/Canvas/MainPanel/Outfit']];
      for (const [screenName, via] of screens) {
        if (via) await fingers.tap(via);
        await sleep(600);
        await page.screenshot({ path: join(shots, `sizes-${name}-${screenName}.png`) });
        const { count, small } = await smallOnes(page);
        if (name === 'tablet') {
          const sent = await page.evaluate(() => motocityScreen.sent.split(',').slice(4).join(','));
          check(sent === '0,0', `a ${device.width}x${device.height} tablet keeps the authored sizes on the ${screenName} (${small.length} of ${count} under the phone's minimum)`);
        } else {
          check(count > 5 && small.length === 0,
                `at ${device.width}x${device.height}x${device.deviceScaleFactor} every target is 44 px and every text 12 px on the ${screenName} (${count} checked${small.length ? '; small: ' + small.slice(0, 6).join(', ') : ''})`);
        }
      }
      // The riding screen: pedals, steering, pause, reset and view, the speedometer's words.
      await page.goto(url + '?scene=GamePlayFinal');
      await until(page, 'the riding scene', () => window.Module && Module.calledRun && Module.motocity.scene() === 'GamePlayFinal', 60000);
      await ride(page, fingers);
      await sleep(800);
      await page.screenshot({ path: join(shots, `sizes-${name}-riding.png`) });
      const { count, small } = await smallOnes(page);
      check(name === 'tablet' || (count > 5 && small.length === 0),
            `at ${device.width}x${device.height}x${device.deviceScaleFactor} the riding screen: ${count} checked${small.length ? ', under the phone minimum: ' + small.slice(0, 6).join(', ') : ''}`);
    } finally {
      await close();
    }
  }
}

// Into the ride from the riding scene itself, past the objective panel.
async function ride(page, fingers) {
  await until(page, 'the bike', () => Module.motocity.field('BikeController', 'speed') !== '', 60000);
  await sleep(1500);
  if (await page.evaluate(() => Module.motocity.place('/Canvas/Objective/Window/Helmet')))
    await fingers.tap('/Canvas/Objective/Window/Helmet');
}

async function slideBetweenSteering(url, shots) {
  const { page, client, fingers, close } = await open(url, devices.phone844, '?scene=GamePlayFinal');
  try {
    await ride(page, fingers);
    const heading = () => page.evaluate(() => Module.motocity.heading('BikeController'));
    const turnOver = async (ms) => {
      const a = await heading();
      await sleep(ms);
      return ((await heading()) - a + 540) % 360 - 180;
    };
    await fingers.press(1, '/Canvas/GamePlayUI/Throttle');
    await sleep(2000);
    const left = await fingers.at('/Canvas/GamePlayUI/Left');
    const right = await fingers.at('/Canvas/GamePlayUI/Right');
    const move = async (p) => {
      fingers.down.set(2, p);
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers.points() });
    };
    fingers.down.set(2, left);
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers.points() });
    // The bike leans into a turn before it turns, and a loaded machine draws few frames a second:
    // a turn is read over one-second windows until one shows it (at most five).
    const settledTurn = async (wanted) => {
      let turn = 0;
      for (let i = 0; i < 5 && !wanted(turn); ++i) turn = await turnOver(1000);
      return turn;
    };
    await sleep(300);
    const onLeft = await settledTurn((t) => Math.abs(t) > 3);
    for (let i = 1; i <= 6; ++i) await move({ x: left.x + ((right.x - left.x) * i) / 6, y: left.y });
    await sleep(300);
    const onRight = await settledTurn((t) => Math.sign(t) === -Math.sign(onLeft) && Math.abs(t) > 3);
    await page.screenshot({ path: join(shots, 'slide-right.png') });
    check(Math.sign(onLeft) === -Math.sign(onRight) && Math.abs(onLeft) > 3 && Math.abs(onRight) > 3,
          `a thumb slid from ◀ onto ▶ steers the other way (${onLeft.toFixed(1)}°, then ${onRight.toFixed(1)}°)`);
    await move({ x: right.x, y: right.y - 250 });
    await sleep(800);
    const off = await settledTurn((t) => Math.abs(t) < Math.abs(onRight) / 2);
    check(Math.abs(off) < Math.abs(onRight) / 2, `slid off every button, the steering lets go (${off.toFixed(1)}° after)`);
    await fingers.liftAll();
  } finally {
    await close();
  }
}

async function hiddenMidRace(url, shots) {
  const { browser, page, client, close } = await open(url, devices.phone844, '?scene=Race');
  try {
    await until(page, 'the race to start', () => Module.motocity.field('SCPSManager', 'hasStarted') === 'true', 60000);
    // The sound starts at a touch, as on a phone.
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 420, y: 120, id: 9 }] });
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await until(page, 'the sound', () => motocityAudio.some((c) => c.state === 'running'), 5000);
    const lapBefore = Number(await page.evaluate(() => Module.motocity.field('SCPSManager', 'LapTime')));
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(300);
    const away = await page.evaluate(() => ({
      visibility: document.visibilityState,
      paused: Module.motocity.field('RacePause', 'paused'),
      sound: motocityAudio.map((c) => c.state).join(' '),
    }));
    check(away.visibility === 'hidden' && away.paused === 'true' && !away.sound.includes('running'),
          `hidden mid-race, the race pauses and the sound is suspended (${JSON.stringify(away)})`);
    await sleep(1500);
    await page.bringToFront();
    await sleep(1500);
    await page.screenshot({ path: join(shots, 'race-after-return.png') });
    const back = await page.evaluate(() => ({
      panel: !!Module.motocity.place('/RaceCanvas/Paused/Window/Resume'),
      paused: Module.motocity.field('RacePause', 'paused'),
      lap: Number(Module.motocity.field('SCPSManager', 'LapTime')),
    }));
    check(back.panel && back.paused === 'true' && back.lap - lapBefore < 0.5,
          `on return the pause panel waits and the lap clock stands (${JSON.stringify(back)})`);
  } finally {
    await close();
  }
}

async function safeAreaMovesControls(url, shots) {
  const device = devices.phone844;
  const { page, client, fingers, close } = await open(url, device, '?scene=GamePlayFinal');
  try {
    await ride(page, fingers);
    const before = await fingers.at('/Canvas/GamePlayUI/Left');
    const throttleBefore = await fingers.at('/Canvas/GamePlayUI/Throttle');
    await client.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 47, top: 0, right: 47, bottom: 21 } });
    await until(page, 'the insets to reach the game', () => motocityScreen.sent.startsWith(String(47 * devicePixelRatio)), 5000);
    await sleep(300);
    const after = await fingers.at('/Canvas/GamePlayUI/Left');
    const throttleAfter = await fingers.at('/Canvas/GamePlayUI/Throttle');
    await page.screenshot({ path: join(shots, 'safe-area.png') });
    check(after.x - before.x > 46 && throttleBefore.x - throttleAfter.x > 46 && before.y - after.y > 20,
          `a 47 px notch margin moves ◀ right and the throttle left (◀ ${before.x.toFixed(0)} → ${after.x.toFixed(0)}, throttle ${throttleBefore.x.toFixed(0)} → ${throttleAfter.x.toFixed(0)})`);
  } finally {
    await close();
  }
}

async function purchaseSurvivesACrash(url, shots) {
  const profile = await import('node:fs').then((fs) => fs.mkdtempSync(join(shots, 'profile-')));
  let run = await open(url, devices.phone844, '?scene=MainMenu', profile);
  let bought;
  try {
    const { page, fingers } = run;
    await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
    await sleep(1200);
    await fingers.tap('/Canvas/MainPanel/Outfit');
    await fingers.tap('/Canvas/Outfit/Window/Rows/Jacket/Items/Item2');
    await until(page, 'the save to settle', () => Module.motocity.saved(), 10000);
    await fingers.press(1, '/Canvas/Outfit/Window/Rows/Jacket/Buy');
    await fingers.liftAll();
    await until(page, 'the purchase', () => Module.motocity.savedInt('Shirt2') === 1, 2000);
    bought = await page.evaluate(() => Module.motocity.savedInt('Coins'));
    await sleep(150);
    await run.client.send('Page.crash').catch(() => {});
  } finally {
    await run.browser.close().catch(() => {});
  }
  run = await open(url, devices.phone844, '?scene=MainMenu', profile);
  try {
    const kept = await run.page.evaluate(() => [Module.motocity.savedInt('Shirt2'), Module.motocity.savedInt('Coins')]);
    check(kept[0] === 1 && kept[1] === bought,
          `a jacket bought 150 ms before the tab died is kept (jacket ${kept[0]}, ${kept[1]} coins of ${bought})`);
  } finally {
    await run.close();
  }
}

async function installableAndOffline(url, shots) {
  const { page, close } = await open(url, devices.phone844, '?scene=MainMenu');
  try {
    const manifest = await until(page, 'the manifest link', () => {
      const link = document.querySelector('link[rel=manifest]');
      return link && fetch(link.href).then((r) => r.json());
    }, 10000);
    const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
      const picture = new Image();
      picture.src = icon.src;
      await picture.decode();
      return `${icon.sizes}=${picture.naturalWidth}x${picture.naturalHeight}`;
    })), manifest.icons);
    check(manifest.name === 'Moto City' && manifest.display === 'fullscreen' && manifest.orientation === 'landscape' &&
          manifest.theme_color && icons.includes('192x192=192x192') && icons.includes('512x512=512x512'),
          `the app's manifest: ${manifest.name}, ${manifest.display}, ${manifest.orientation}, icons ${icons.join(' ')}`);
    await until(page, 'the service worker to take over', () => navigator.serviceWorker.controller !== null, 30000);
    await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
    await page.setOfflineMode(true);
    await page.reload();
    await until(page, 'the main menu offline', () => window.Module && Module.calledRun && Module.motocity.scene() === 'MainMenu', 60000);
    await sleep(1000);
    await page.screenshot({ path: join(shots, 'offline-menu.png') });
    check(true, 'offline, a reload starts the game from the service worker\'s copy and reaches the main menu');
  } finally {
    await close();
  }
}

// A server that has the build but no manifest or worker: one warning each, and the game plays.
async function missingAppFiles() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
  const server = createServer((req, res) => {
    const name = req.url.split('?')[0].slice(1);
    if (!/^(motocity\.(html|js|wasm|data)|icon-\d+\.png)$/.test(name)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' });
    res.end(readFileSync(join(build, name)));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { page, close } = await launch();
  try {
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warn') warnings.push(m.text()); });
    await page.setViewport(devices.phone844);
    await page.goto(`http://127.0.0.1:${server.address().port}/motocity.html?scene=MainMenu`);
    await until(page, 'the main menu', () => window.Module && Module.calledRun && Module.motocity.scene() === 'MainMenu', 60000);
    const ours = warnings.filter((w) => /manifest|service worker/.test(w));
    check(ours.length === 2, `without a manifest and a worker the game plays, with one warning each (${ours.join(' | ')})`);
  } finally {
    await close();
    server.close();
  }
}

// Build A served and installed, then build B (one file changed, so a new worker) in its place: one
// reload runs B, and only B's cache is left.
async function newBuildReplacesOld(url, shots) {
  const folder = mkdtempSync(join(tmpdir(), 'motocity-builds-'));
  cpSync(build, folder, { recursive: true, filter: (from) => !from.includes('screenshots') });
  const server = spawn('python3', [join(root, 'scripts', 'serve-web'), '0', folder]);
  const served = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => { const m = /http:\S+/.exec(String(d)); if (m) resolve(m[0]); });
    server.on('exit', () => reject(new Error('serve-web stopped')));
  });
  const { page, close } = await launch();
  try {
    const build = () => page.evaluate(async () => ({
      marked: document.querySelector('meta[name=motocity-test-build]')?.content || 'A',
      scene: window.Module && Module.calledRun ? Module.motocity.scene() : '',
      caches: (await caches.keys()).filter((n) => n.startsWith('motocity-')).join(' '),
    }));
    await page.setViewport(devices.phone844);
    await page.goto(served + '?scene=MainMenu');
    await until(page, 'the service worker to take over', () => navigator.serviceWorker.controller !== null, 30000);
    await until(page, 'the main menu', () => window.Module && Module.calledRun && Module.motocity.scene() === 'MainMenu', 60000);
    const a = await build();
    const html = join(folder, 'motocity.html');
    writeFileSync(html, readFileSync(html, 'utf8').replace('<head>', '<head>\n<meta name="motocity-test-build" content="B">'));
    const files = JSON.parse(/const FILES = (\[.*\]);/.exec(readFileSync(join(folder, 'motocity-sw.js'), 'utf8'))[1]);
    execFileSync('python3', [join(root, 'engine', 'platform', 'web', 'make_service_worker.py'),
      join(root, 'engine', 'platform', 'web', 'service_worker.js'), folder, ...files]);
    await page.reload();
    await until(page, 'build B', () => window.Module && Module.calledRun && Module.motocity.scene() === 'MainMenu' &&
                document.querySelector('meta[name=motocity-test-build]'), 60000).catch(() => {});
    await sleep(1000);
    const b = await build();
    await page.screenshot({ path: join(shots, 'new-build.png') });
    check(a.marked === 'A' && a.caches.split(' ').length === 1 && b.marked === 'B' && b.scene === 'MainMenu' &&
          b.caches.split(' ').length === 1 && b.caches !== a.caches,
          `a new build served replaces the old one at the next load, its cache the only one left (before ${JSON.stringify(a)}, after ${JSON.stringify(b)})`);
  } finally {
    await close();
    server.kill();
    rmSync(folder, { recursive: true, force: true });
  }
}

// A free ride at full throttle runs into a building in about 14 s: the phone buzzes, and after
// VIBRATION is switched off in the settings it does not, crash or no crash.
async function vibrationOnCrash(url, shots) {
  const { page, fingers, close } = await open(url, devices.phone844, '?scene=MainMenu');
  try {
    const crash = async () => {
      await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
      await sleep(1200);
      await fingers.tap('/Canvas/MainPanel/FreeRide');
      await fingers.tap('/Canvas/BikeSelection/Select');
      await until(page, 'the free ride', () => Module.motocity.scene() === 'GamePlayFinal' &&
                  Module.motocity.field('BikeController', 'speed') !== '', 60000);
      await sleep(1000);
      await page.evaluate(() => { window.motocityBuzzes = []; });
      await fingers.press(1, '/Canvas/GamePlayUI/Throttle');
      await until(page, 'a crash', () => Number(Module.motocity.field('BikeController', 'crashCount')) > 0, 90000);
      await sleep(300);
      await fingers.liftAll();
      return page.evaluate(() => window.motocityBuzzes);
    };
    const on = await crash();
    await page.screenshot({ path: join(shots, 'vibration-crash.png') });
    await page.goto(url + '?scene=MainMenu');
    await until(page, 'the main menu', () => window.Module && Module.calledRun && Module.motocity.scene() === 'MainMenu', 60000);
    await sleep(1200);
    await fingers.tap('/Canvas/MainPanel/Settings');
    await fingers.tap('/Canvas/Settings/Window/Vibration');
    // A loaded machine may take a few frames to answer the tap.
    const saved = await until(page, 'VIBRATION switched off', () => Module.motocity.savedInt('Vibration') === 0, 5000)
      .then(() => 0, () => page.evaluate(() => Module.motocity.savedInt('Vibration')));
    await fingers.tap('/Canvas/Settings/Window/Back');
    const off = await crash();
    check(on.length > 0 && on.every((ms) => ms > 0) && saved === 0 && off.length === 0,
          `a crash buzzes the phone (${on.join(', ')} ms), and with VIBRATION off (saved ${saved}) it does not (${off.length} buzzes)`);
  } finally {
    await close();
  }
}

async function tiltSteering(url, shots) {
  const device = { ...devices.phone844, isLandscape: true };
  const { page, client, fingers, close } = await open(url, device, '?scene=MainMenu');
  try {
    await until(page, 'the main menu', () => Module.motocity.scene() === 'MainMenu');
    await sleep(1200);
    await fingers.tap('/Canvas/MainPanel/Settings');
    const without = await page.evaluate(() => !!Module.motocity.place('/Canvas/Settings/Window/Tilt/Steering'));
    await fingers.tap('/Canvas/Settings/Window/Back');
    // Held in landscape, upright and level: the resting angle.
    const hold = (beta) => client.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma: -90 });
    await hold(0);
    await until(page, 'the orientation sensor', () => motocityTilt.told, 5000);
    await fingers.tap('/Canvas/MainPanel/Settings');
    const shown = await page.evaluate(() => !!Module.motocity.place('/Canvas/Settings/Window/Tilt/Steering'));
    await fingers.tap('/Canvas/Settings/Window/Tilt/Steering');
    await page.screenshot({ path: join(shots, 'tilt-settings.png') });
    check(!without && shown && (await page.evaluate(() => Module.motocity.savedInt('TiltSteering'))) === 1,
          'the tilt option is hidden without an orientation sensor, shown with one, and switches on');
    await until(page, 'the save to settle', () => Module.motocity.saved(), 10000);
    await page.goto(url + '?scene=GamePlayFinal');
    await until(page, 'the riding scene', () => window.Module && Module.calledRun && Module.motocity.scene() === 'GamePlayFinal', 60000);
    await ride(page, fingers);
    await fingers.press(1, '/Canvas/GamePlayUI/Throttle');
    await sleep(800);
    const steering = () => page.evaluate(() => Number(Module.motocity.field('BikeController', 'steering')));
    const level = await steering();
    // The bars turn at their own pace, in the game's time: a loaded machine draws fewer frames.
    const turnTo = async (beta, past) => {
      await hold(beta);
      await until(page, 'the steering', (p) => Number(Module.motocity.field('BikeController', 'steering')) * Math.sign(p) > Math.abs(p), 5000, past).catch(() => {});
      return steering();
    };
    const right = await turnTo(40, 0.9);
    const left = await turnTo(-40, -0.9);
    await fingers.liftAll();
    check(Math.abs(level) < 0.05 && right > 0.9 && left < -0.9,
          `turned like a wheel, the phone steers (level ${level.toFixed(2)}, right ${right.toFixed(2)}, left ${left.toFixed(2)})`);
  } finally {
    await close();
  }
}

async function main() {
  const [url, shots] = process.argv.slice(2);
  mkdirSync(shots, { recursive: true });
  const only = process.env.MOTOCITY_WEB_ONLY;
  const tests = { thumbSizes, slideBetweenSteering, hiddenMidRace, safeAreaMovesControls, purchaseSurvivesACrash,
                  installableAndOffline, newBuildReplacesOld, missingAppFiles, tiltSteering, vibrationOnCrash };
  let failed = 0;
  for (const [name, test] of Object.entries(tests)) {
    if (only && !only.split(',').includes(name)) continue;
    try {
      await test(url, shots);
    } catch (e) {
      console.log(`${name}: ${e.message}`);
      ++failed;
    }
  }
  if (failed) {
    console.log(`${failed} phone test(s) failed`);
    process.exit(1);
  }
  console.log('phone tests passed');
}

main().catch((e) => {
  console.log(e.message);
  process.exit(1);
});
