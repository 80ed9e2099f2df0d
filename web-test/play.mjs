// Plays the browser build as a player on a phone would, in headless chromium driven through its
// DevTools protocol: touch emulation on a 2400 x 1080 screen, WebGL in software. Checks, each
// with a screenshot in the output folder:
//   1. the menu appears;
//   2. a tap on PLAY loads the city;
//   3. the left stick walks the player (his position in the game's state dump changes);
//   4. a setting changed in the menu survives a reload of the page;
//   5. a save made at the safehouse's kiosk by touch (the stick, the look area and USE) is in
//      the browser's storage after the reload, and PLAY puts the player where he saved;
// and, besides, that the sound starts on the first tap and that the canvas follows the page's
// size and device pixel ratio. Any error in
// the page's console, an uncaught exception or a failed request fails the run.
//
//   node play.mjs --url http://127.0.0.1:PORT/ --chromium PATH --out DIR
// Writes DIR/results.json with the figures (load time to the menu, frame times).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const url = option('--url');
const chromium = option('--chromium', '/usr/bin/chromium');
const out = option('--out', 'web-test-output');
const angle = option('--angle', 'swiftshader');
if (!url) {
  console.error('play.mjs: --url is required');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const W = 2400;
const H = 1080;
// The game lays its screens out on a 1920 x 1080 reference, scaled by the geometric mean of the
// width and height ratios (1.118 at 2400 x 1080). UI points from the centre (y up) or from the
// bottom-left corner become page pixels from the top-left corner.
const SCALE = Math.sqrt((W / 1920) * (H / 1080));
const fromCentre = (x, y) => ({ x: W / 2 + x * SCALE, y: H / 2 - y * SCALE });
const fromBottomLeft = (x, y) => ({ x: x * SCALE, y: H - y * SCALE });
const UI = {
  play: fromCentre(-560, 250),
  settings: fromCentre(-560, 44),
  soundQuarter: fromCentre(-4.5, 229.5), // the sound slider, a quarter of the way along
  closeSettings: fromCentre(0, -370.5),
  stick: fromBottomLeft(270, 270),
  use: { x: W - 640 * SCALE, y: H - 330 * SCALE },
  // A band of the look area clear of the buttons on the right and the map and pause at the top.
  lookBand: { left: W * 0.5, right: W - 480 * SCALE, y: H * 0.33 },
};
const STICK_REACH = 100; // page pixels of pull, a little short of the stick's radius

// Errors of the page (console, exceptions, requests) and the checks that failed.
const problems = [];
const failedChecks = [];
const results = { url, viewport: `${W}x${H}`, checks: {}, figures: {} };
const started = Date.now();
function log(text) {
  console.log(`[web-test ${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);
}
function check(name, ok, detail) {
  results.checks[name] = { ok: !!ok, detail };
  log(`${ok ? 'ok  ' : 'FAIL'} ${name}: ${detail}`);
  if (!ok) failedChecks.push(`${name}: ${detail}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function state(page) {
  return page.evaluate(() => (window.harbor ? window.harbor.state() : null));
}
// Waits until `test(state)` holds; gives the last state read either way.
async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    try {
      last = await state(page);
    } catch (e) {
      last = null; // the page is navigating
    }
    if (last && test(last)) return { ok: true, state: last };
    await sleep(250);
  }
  log(`timed out after ${seconds} s waiting for ${what}`);
  return { ok: false, state: last };
}
async function tap(page, at) {
  await page.touchscreen.tap(at.x, at.y);
  await sleep(400);
}
async function shot(page, name) {
  const file = path.join(out, name);
  await page.screenshot({ path: file });
  log(`screenshot ${file}`);
}
// Walking the player by touch, closed on the game's own dump: the game runs at a frame or two a
// second on software WebGL, so fixed durations would walk a different distance on every machine.
const flat = (p) => (Array.isArray(p) ? { x: p[0], z: p[2] } : { x: p.x, z: p.z });
const yawTo = (from, to) => (Math.atan2(to.x - from.x, to.z - from.z) * 180) / Math.PI;
const angleBetween = (a, b) => ((((a - b) % 360) + 540) % 360) - 180;
// Turns the view to `yaw` (degrees, 0 along +z, 90 along +x) with slides across the look area.
async function turnTo(page, yaw, tolerance = 6) {
  let perPixel = null; // degrees the last slide turned per pixel, learnt from the game
  for (let attempt = 0; attempt < 12; ++attempt) {
    const s = await state(page);
    const off = angleBetween(yaw, s.movement.yaw);
    if (Math.abs(off) <= tolerance) return { ok: true, yaw: s.movement.yaw };
    const band = UI.lookBand;
    const room = band.right - band.left - 20;
    const want = perPixel ? Math.abs(off / perPixel) : 200;
    const slide = Math.sign(off) * Math.min(room, Math.max(20, want));
    const x0 = slide > 0 ? band.left + 10 : band.right - 10;
    await page.touchscreen.touchStart(x0, band.y);
    for (let i = 1; i <= 8; ++i) {
      await page.touchscreen.touchMove(x0 + (slide * i) / 8, band.y);
      await sleep(20);
    }
    await page.touchscreen.touchEnd();
    // The slide is read on the next frames: wait for the view to stop turning.
    let last = s.movement.yaw;
    for (let i = 0; i < 20; ++i) {
      await sleep(300);
      const now = (await state(page)).movement.yaw;
      if (Math.abs(angleBetween(now, last)) < 0.05 && i > 1) break;
      last = now;
    }
    const turned = angleBetween(last, s.movement.yaw);
    if (Math.abs(turned) > 0.5) perPixel = turned / slide;
  }
  const s = await state(page);
  return { ok: Math.abs(angleBetween(yaw, s.movement.yaw)) <= tolerance, yaw: s.movement.yaw };
}
// Walks with the left stick towards `target` (x, z) until within `reach` metres or `stop(state)`,
// pulling the stick the way the target lies from where the view faces.
async function walkTo(page, target, reach, stop = () => false, seconds = 120) {
  const stick = UI.stick;
  const until = Date.now() + seconds * 1000;
  let s = await state(page);
  await page.touchscreen.touchStart(stick.x, stick.y);
  try {
    while (Date.now() < until) {
      const at = flat(s.player.position);
      const distance = Math.hypot(target.x - at.x, target.z - at.z);
      if (distance <= reach || stop(s)) return { ok: true, state: s, distance };
      const turn = (angleBetween(yawTo(at, target), s.movement.yaw) * Math.PI) / 180;
      // Slower when close, so one long frame does not carry the player past the target.
      const pull = STICK_REACH * Math.min(1, Math.max(0.35, distance / 3));
      await page.touchscreen.touchMove(stick.x + Math.sin(turn) * pull, stick.y - Math.cos(turn) * pull);
      await sleep(150);
      s = await state(page);
    }
  } finally {
    await page.touchscreen.touchEnd();
  }
  const at = flat(s.player.position);
  return { ok: false, state: s, distance: Math.hypot(target.x - at.x, target.z - at.z) };
}
const menuShown = (s) => s.menu && s.menu.shown && !s.menu.settingsOpen && s.scene !== 'Boot';

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'harbor-web-test-'));
const args = [
  `--use-angle=${angle}`,
  '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--autoplay-policy=user-gesture-required',
];
// Chromium will not start as root with its sandbox on; a normal user keeps it.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args,
  defaultViewport: null,
  protocolTimeout: 120000,
});
let exitCode = 1;
try {
  const page = await browser.newPage();
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') problems.push(`console error: ${text}`);
    if (m.type() === 'error' || m.type() === 'warn' || process.env.HARBOR_WEB_TEST_VERBOSE) {
      log(`console ${m.type()}: ${text}`);
    }
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

  // 1. The menu.
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  const menu = await waitFor(page, 'the menu', menuShown, 180);
  results.figures.loadToMenuSeconds = (Date.now() - t0) / 1000;
  results.figures.loadToRuntimeSeconds = await page.evaluate(() => window.harbor.page.loadedMs / 1000);
  const s1 = menu.state;
  check('menu', menu.ok && s1.menu.playText === 'PLAY' && s1.phone === true,
        `scene ${s1?.scene}, play button "${s1?.menu?.playText}", phone ${s1?.phone}, ` +
        `renderer ${s1?.render?.backend}, ${results.figures.loadToMenuSeconds.toFixed(1)} s to the menu`);
  await sleep(1500); // the menu's fade-in
  await shot(page, 'menu.png');

  // The setting to keep: the sound volume, set to a quarter on the settings screen.
  const soundBefore = s1?.settings?.soundVolume;
  // Browsers hold sound back until the player touches the page, and the first tap starts it.
  // Headless chromium lets it play at once, so the sound is held back here as a phone's
  // browser would hold it.
  const audioAtLoad = s1?.web?.audioContext;
  await page.evaluate(() => AL.currentCtx.audioCtx.suspend());
  const audioBefore = (await state(page)).web.audioContext;
  await tap(page, UI.settings);
  const opened = await waitFor(page, 'the settings screen', (s) => s.menu.settingsOpen, 10);
  check('sound starts on the first tap', audioBefore === 'suspended' && opened.state?.web?.audioContext === 'running',
        `audio ${audioAtLoad} at load, held back: ${audioBefore}, after the first tap: ${opened.state?.web?.audioContext}`);
  await tap(page, UI.soundQuarter);
  const changed = await waitFor(page, 'the new sound volume', (s) => Math.abs(s.settings.soundVolume - 0.25) < 0.02, 10);
  await shot(page, 'settings.png');
  await tap(page, UI.closeSettings);
  await waitFor(page, 'the menu again', menuShown, 10);
  const stored = await page.evaluate(() => window.harbor.state().web.storageCopies);
  check('setting changed', opened.ok && changed.ok && stored > 0,
        `sound volume ${soundBefore} -> ${changed.state?.settings?.soundVolume}, ${stored} copies to storage`);

  // 2. PLAY loads the city.
  await tap(page, UI.play);
  const world = await waitFor(page, 'the city', (s) => s.scene === 'World' && s.player && !s.menu.shown, 180);
  check('play', world.ok, `scene ${world.state?.scene}, player at ${JSON.stringify(world.state?.player?.position)}`);
  await sleep(3000); // let the streets settle (traffic, the camera)
  await shot(page, 'city.png');

  // 3. The left stick walks the player.
  const before = (await state(page)).player.position;
  const stick = UI.stick;
  await page.touchscreen.touchStart(stick.x, stick.y);
  for (let i = 1; i <= 6; ++i) {
    await page.touchscreen.touchMove(stick.x, stick.y - 20 * i);
    await sleep(30);
  }
  const held = await state(page);
  await sleep(2000);
  await shot(page, 'walking.png');
  await page.touchscreen.touchEnd();
  await sleep(300);
  const after = (await state(page)).player.position;
  const moved = Math.hypot(after.x - before.x, after.z - before.z);
  check('stick walks', moved > 1.0,
        `moved ${moved.toFixed(2)} m (${JSON.stringify(before)} -> ${JSON.stringify(after)}), ` +
        `stick held: ${JSON.stringify(held?.touchControls?.widgetsHeld)}`);

  // Frame times in the city, over a few seconds of the browser's own pace.
  const f0 = (await state(page)).frames;
  const w0 = Date.now();
  await sleep(5000);
  const sNow = await state(page);
  const frames = sNow.frames.count - f0.count;
  results.figures.cityFrames = frames;
  results.figures.cityMeanFrameMs = frames > 0 ? (Date.now() - w0) / frames : null;
  results.figures.gameFrameMs = { mean: sNow.frames.meanMs, p50: sNow.frames.p50Ms, p95: sNow.frames.p95Ms };
  results.figures.phases = sNow.frames.phases;
  results.figures.render = sNow.render;
  results.figures.renderer = sNow.render?.backend;
  results.figures.web = sNow.web;
  log(`frames in the city: ${frames} in 5 s, ${results.figures.cityMeanFrameMs?.toFixed(1)} ms each`);

  // The canvas follows the page: a phone-sized page at three device pixels per CSS pixel.
  await page.setViewport({ width: 800, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const resized = await waitFor(page, 'the canvas to follow the page',
                                (s) => s.web.canvasWidth === 2400 && s.web.canvasHeight === 1080 && s.render.width === 2400, 15);
  check('canvas follows the page', resized.ok,
        `page 800x360 at ratio 3: canvas ${resized.state?.web?.canvasWidth}x${resized.state?.web?.canvasHeight}, ` +
        `drawn ${resized.state?.render?.width}x${resized.state?.render?.height}`);
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

  // 5. A save at the safehouse, by touch: back to the start on the sidewalk, turn to
  // the door and open it with USE, walk in to the kiosk and USE it.
  const inCity = await state(page);
  const kiosk = inCity.save?.savePoints?.[0];
  const start = { x: -33, z: -9 };
  let saved = null;
  if (kiosk) {
    const kioskAt = flat(kiosk.position);
    await walkTo(page, start, 0.4);
    const facing = await turnTo(page, yawTo(start, kioskAt));
    await tap(page, UI.use);
    const door = await waitFor(page, 'the safehouse door to open', (s) => s.doors?.nearest?.open, 20);
    const walked = await walkTo(page, kioskAt, 1.2, (s) => s.economy?.prompt === kiosk.prompt);
    // Face the kiosk itself: the prompt shows only for what the player looks at.
    const at = flat(walked.state.player.position);
    await turnTo(page, yawTo(at, kioskAt), 4);
    const prompted = await waitFor(page, `the prompt "${kiosk.prompt}"`, (s) => s.economy?.prompt === kiosk.prompt, 10);
    const copiesBefore = prompted.state?.web?.storageCopies ?? 0;
    await tap(page, UI.use);
    const done = await waitFor(page, 'the save',
                               (s) => s.save.lastResult !== 'None' && s.web.storageCopies > copiesBefore && !s.web.storageBusy, 30);
    await shot(page, 'saved.png');
    saved = done.state;
    check('save at the kiosk', done.ok && saved.save.lastResult === 'Saved' && saved.save.filePresent,
          `turned to ${facing.yaw?.toFixed(1)}, door ${door.state?.doors?.nearest?.name} open ${door.state?.doors?.nearest?.open}, ` +
          `${walked.distance?.toFixed(2)} m from the kiosk, prompt "${prompted.state?.economy?.prompt}", ` +
          `result ${saved?.save?.lastResult} "${saved?.save?.lastError}", ` +
          `${saved?.web?.storageCopies - copiesBefore} copies to storage, ${saved?.web?.storageFailures} failures`);
  } else {
    check('save at the kiosk', false, 'no save point in the dump');
  }

  // 4. The setting survives a reload.
  await page.reload({ waitUntil: 'load' });
  const again = await waitFor(page, 'the menu after the reload', menuShown, 180);
  const kept = again.state?.settings?.soundVolume;
  check('setting survives reload', again.ok && Math.abs(kept - 0.25) < 0.02,
        `sound volume after the reload ${kept}, read from storage: ${again.state?.web?.storageLoaded}`);
  await sleep(1000);
  await shot(page, 'menu-reloaded.png');

  // 5, after the reload. The save is still there, and PLAY continues from it.
  if (saved) {
    const savedAt = saved.player.position;
    check('save survives reload', again.state?.save?.filePresent === true,
          `save file "${again.state?.save?.file}" present after the reload: ${again.state?.save?.filePresent}`);
    await tap(page, UI.play);
    const loaded = await waitFor(page, 'the city from the save',
                                 (s) => s.scene === 'World' && s.player && !s.menu.shown && s.save.lastResult === 'LoadApplied', 180);
    const p = loaded.state?.player?.position;
    const off = p ? Math.hypot(p.x - savedAt.x, p.z - savedAt.z) : NaN;
    const yawOff = loaded.state ? Math.abs(angleBetween(loaded.state.movement.yaw, saved.movement.yaw)) : NaN;
    check('play loads the save', loaded.ok && off < 0.25 && yawOff < 2,
          `${loaded.state?.save?.lastResult}: player at ${JSON.stringify(p)}, saved at ${JSON.stringify(savedAt)} ` +
          `(${off.toFixed(2)} m apart), yaw ${loaded.state?.movement?.yaw?.toFixed(1)} against ${saved.movement.yaw.toFixed(1)}`);
    await sleep(2000);
    await shot(page, 'save-loaded.png');
  }

  check('console clean', problems.length === 0, problems.length ? problems.join(' | ') : 'no errors');
  exitCode = problems.length === 0 && failedChecks.length === 0 ? 0 : 1;
} catch (e) {
  problems.push(`test error: ${e.stack || e}`);
  log(`FAIL ${e.stack || e}`);
} finally {
  results.problems = problems;
  results.failedChecks = failedChecks;
  fs.writeFileSync(path.join(out, 'results.json'), JSON.stringify(results, null, 2) + '\n');
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
log(exitCode === 0 ? 'all checks passed'
                   : `failed: ${failedChecks.length} check(s), ${problems.length} error(s) of the page`);
process.exit(exitCode);
