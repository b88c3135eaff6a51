// The page in a real browser: Debian's chromium, headless, with WebGL2 through SwiftShader,
// driven by puppeteer-core against the built site served from 127.0.0.1 by a small server of
// the test's own (which can also leave out a file, as a server missing an asset would).
//
//   node page-test.mjs SITE_DIR CASE [--frames-report]
//
// CASE is one of the names in the cases table below; each runs in a fresh browser profile.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

import {chromium, chromiumArgs, serveSite} from './site-server.mjs';

const [siteArgument, caseName] = process.argv.slice(2);
const siteDir = path.resolve(siteArgument || '.');
const serve = (withhold = []) => serveSite(siteDir, withhold);

// --- Browser ----------------------------------------------------------------------------------

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-page-test-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: chromiumArgs,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// A page that records its console errors and uncaught exceptions.
async function openPage(browser) {
  const page = await browser.newPage();
  // Shorter than the page, so that a key that scrolled it would show.
  await page.setViewport({width: 800, height: 600});
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('uncaught: ' + error.message));
  return {page, problems};
}

// --- Pixels -----------------------------------------------------------------------------------

// Decodes the 8-bit RGB or RGBA, non-interlaced PNG that chromium's screenshots are.
function decodePng(png) {
  let offset = 8, width = 0, height = 0, colorType = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG layout');
      colorType = body[9];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colorType === 6 ? 4 : colorType === 2 ? 3 : 0;
  if (!channels) throw new Error('unexpected PNG colour type ' + colorType);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (line[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k)
        rgba[(y * width + x) * 4 + k] = k < channels ? row[x * channels + k] : 255;
    }
    row.copy(previous);
  }
  return {width, height, rgba};
}

// What the canvas shows now, as counts of pixel kinds. The box fills the middle of the canvas
// under every camera angle the page starts with: `outside` counts blue pixels in the margins
// (the outer tenth left and right, the top tenth), where no particle inside the box can be.
async function look(page) {
  const canvas = await page.$('#canvas');
  const shot = decodePng(Buffer.from(await canvas.screenshot({type: 'png'})));
  const counts = {blue: 0, outside: 0, orange: 0, white: 0};
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const i = (y * shot.width + x) * 4;
      const r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
      if (b > 120 && b > r + 60 && b > g + 20) {
        ++counts.blue;
        if (x < shot.width * 0.1 || x > shot.width * 0.9 || y < shot.height * 0.1)
          ++counts.outside;
      }
      if (r > 180 && g > 60 && g < 170 && b < 90 && r > g + 40) ++counts.orange;
      // The sphere is white, tinted light blue where the box's translucent faces cover it.
      if (r > 120 && g > 140 && b > 170) ++counts.white;
    }
  }
  return {width: shot.width, height: shot.height, counts};
}

// --- Steps ------------------------------------------------------------------------------------

const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Asks the page every 100 ms whether predicate(argument) holds, until it does or the time runs
// out; the timeout names what was awaited.
async function waitUntil(page, predicate, argument, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(predicate, argument)) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await settle(100);
  }
}

async function framesRun(page) {
  return page.evaluate(() => Module._fluidFrameCount());
}

// Waits until the program has run `frames` more frames.
async function waitFrames(page, frames) {
  const start = await framesRun(page);
  await waitUntil(page, (target) => Module._fluidFrameCount() >= target, start + frames, 120000,
                  frames + ' frames');
}

// prepare(page), when given, runs before the page is loaded.
async function startedPage(browser, server, query = '', prepare = null) {
  const {page, problems} = await openPage(browser);
  if (prepare) await prepare(page);
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await waitUntil(page, () => !document.getElementById('canvas').hidden ||
                             !document.getElementById('messages').hidden, null, 120000,
                  'the canvas or the message panel');
  return {page, problems};
}

function check(condition, what) {
  if (!condition) throw new Error('failed: ' + what);
  console.log('ok: ' + what);
}

async function messagePanel(page) {
  return page.evaluate(() => ({
    visible: !document.getElementById('messages').hidden,
    text: document.getElementById('messages').innerText,
    canvasHidden: document.getElementById('canvas').hidden,
  }));
}

// Holds a key for a number of the program's frames.
async function hold(page, key, frames) {
  await page.keyboard.down(key);
  await waitFrames(page, frames);
  await page.keyboard.up(key);
}

// The overlay's white text in the panel's corner of the canvas (the top-left 300 x 280 pixels).
async function overlayTextPixels(page) {
  const shot = decodePng(Buffer.from(await (await page.$('#canvas')).screenshot({type: 'png'})));
  let count = 0;
  for (let y = 0; y < Math.min(280, shot.height); ++y) {
    for (let x = 0; x < Math.min(300, shot.width); ++x) {
      const i = (y * shot.width + x) * 4;
      if (shot.rgba[i] > 235 && shot.rgba[i + 1] > 235 && shot.rgba[i + 2] > 235) ++count;
    }
  }
  return count;
}

// Dispatches key presses and releases on the window in one go, so that no animation frame can
// run between them: `keys` like 'H' (a tap) or 'HH' (two taps).
async function tapWithinOneFrame(page, keys) {
  await page.evaluate((codes) => {
    for (const code of codes) {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, {key: String.fromCharCode(code).toLowerCase(),
                                                      keyCode: code, which: code}));
      }
    }
  }, Array.from(keys, (k) => k.charCodeAt(0)));
}

// Frames per second the page reaches with n particles, measured over `seconds`.
async function frameRate(page, seconds) {
  const before = await framesRun(page);
  const start = Date.now();
  await settle(seconds * 1000);
  return ((await framesRun(page)) - before) * 1000 / (Date.now() - start);
}

// --- The graphics context taken away --------------------------------------------------------

// Before the page loads: every WebGL2 call made on a lost context is noted (its name) in
// window.callsWhileLost, and every console message from then on in `messages`.
async function watchLostContext(page, messages) {
  page.on('console', (message) => messages.push(message.type() + ': ' + message.text()));
  await page.evaluateOnNewDocument(() => {
    window.callsWhileLost = [];
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
      const original = Object.getOwnPropertyDescriptor(proto, name).value;
      if (typeof original !== 'function' || name === 'constructor' || name === 'isContextLost')
        continue;
      proto[name] = function (...args) {
        if (this.isContextLost() && window.callsWhileLost.length < 100)
          window.callsWhileLost.push(name);
        return original.apply(this, args);
      };
    }
  });
}

// Takes the canvas's context away as a browser would (WEBGL_lose_context), in the same task as
// reading the state, so that no frame can run in between. Returns the state it stood in.
async function loseContext(page) {
  return page.evaluate(() => {
    window.contextLoss = document.getElementById('canvas').getContext('webgl2')
                             .getExtension('WEBGL_lose_context');
    const state = {digest: Module._fluidStateDigest(), frames: Module._fluidFrameCount()};
    window.contextLoss.loseContext();
    return state;
  });
}

async function programState(page) {
  return page.evaluate(() => ({digest: Module._fluidStateDigest(),
                               frames: Module._fluidFrameCount()}));
}

async function graphicsNotice(page) {
  return page.evaluate(() => {
    const notice = document.getElementById('graphics-notice');
    return {shown: !!notice && !notice.hidden, text: notice ? notice.innerText : '',
            canvasHidden: document.getElementById('canvas').hidden};
  });
}

// Waits for the notice in the canvas's place and checks that nothing runs while it shows.
async function checkStandsStill(page, before, seconds) {
  await waitUntil(page, () => {
    const notice = document.getElementById('graphics-notice');
    return notice && !notice.hidden && document.getElementById('canvas').hidden;
  }, null, 20000, "the notice in the canvas's place");
  const notice = await graphicsNotice(page);
  check(notice.text.includes('The browser has taken the graphics away'),
        'the notice says why the fluid waits: ' + notice.text);
  await settle(seconds * 1000);
  const during = await programState(page);
  check(during.frames === before.frames, `no frame ran while the context was lost ` +
        `(${before.frames} then ${during.frames})`);
  check(during.digest === before.digest, 'the simulation stood still');
  const calls = await page.evaluate(() => window.callsWhileLost);
  check(calls.length === 0, 'no WebGL call on the lost context: ' + calls.join(', '));
}

// --- Phones and tablets -----------------------------------------------------------------------

// A phone held upright: 360 x 740 CSS pixels at two device pixels each, a touch screen only.
const phone = {width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const phoneLandscape = {...phone, width: 740, height: 360};

// Fingers through the browser's own touch input (CDP), so that the page gets what a touch screen
// gives it: pointer events of type touch, and scrolling and zooming where the page allows them.
const touchSessions = new WeakMap();
async function touch(page, type, points = []) {
  if (!touchSessions.has(page)) touchSessions.set(page, await page.createCDPSession());
  await touchSessions.get(page).send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, i) => ({x: p.x, y: p.y, id: p.id ?? i}))});
}

// One finger put down at `from`, moved by `by` in `steps` steps, lifted.
async function fingerDrag(page, from, by, steps = 8) {
  await touch(page, 'touchStart', [from]);
  for (let i = 1; i <= steps; ++i) {
    await touch(page, 'touchMove', [{x: Math.round(from.x + by.x * i / steps),
                                     y: Math.round(from.y + by.y * i / steps)}]);
  }
  await touch(page, 'touchEnd');
}

// Two fingers on either side of `centre`, `from` CSS pixels apart, moved until `to` apart.
async function pinch(page, centre, from, to, steps = 8) {
  const at = (gap) => [{x: Math.round(centre.x - gap / 2), y: centre.y, id: 0},
                       {x: Math.round(centre.x + gap / 2), y: centre.y, id: 1}];
  await touch(page, 'touchStart', at(from));
  for (let i = 1; i <= steps; ++i) await touch(page, 'touchMove', at(from + (to - from) * i / steps));
  await touch(page, 'touchEnd');
}

async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return {x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2)};
}

// A finger tapping an element: down and up at its centre.
async function tap(page, selector) {
  const at = await centreOf(page, selector);
  await touch(page, 'touchStart', [at]);
  await touch(page, 'touchEnd');
}

async function camera(page) {
  return page.evaluate(() => ({yaw: Module._fluidCamera(0), pitch: Module._fluidCamera(1),
                               distance: Module._fluidCamera(2),
                               touched: Module._fluidCamera(3) === 1}));
}

// The program's state as the controls show it (see fluidControlState in PageAppMain.cpp).
async function controlState(page) {
  const word = await page.evaluate(() => Module._fluidControlState());
  return {shake: word & 3, sphere: !!(word & 4), translucent: !!(word & 8),
          colour: (word >> 4) & 3, water: !!(word & 64), paused: !!(word & 256),
          overlay: !!(word & 512)};
}

// Canvas pixels per CSS pixel of the picture on the canvas (drawn at 640 x 480, contained in its
// box).
async function canvasScale(page) {
  return page.$eval('#canvas', (c) => {
    const box = c.getBoundingClientRect();
    return Math.max(c.width / box.width, c.height / box.height);
  });
}

const near = (a, b, tolerance = 1e-3) => Math.abs(a - b) <= tolerance;
const kRadiansPerCanvasPixel = 0.005;

// The camera's yaw and pitch after `frames` more frames, to tell whether the scene still turns
// by itself.
async function stillAfter(page, frames) {
  const before = await camera(page);
  await waitFrames(page, frames);
  const after = await camera(page);
  return before.yaw === after.yaw && before.pitch === after.pitch;
}

const cases = {

  // The page starts, draws the water in the box over the orange grid, and the keys act on it.
  async scene(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      const panel = await messagePanel(page);
      check(!panel.visible && !panel.canvasHidden, 'the program started: ' + panel.text);
      const size = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth,
                                                        c.clientHeight]);
      check(size.join() === '640,480,640,480', 'the canvas is 640 x 480 (' + size.join() + ')');
      check(await page.title() === 'SPH法による流体シミュレーション', 'the title');
      // The page's version line, written when the site was built, is the program's own version.
      const versions = await page.evaluate(() => [
        document.getElementById('version').textContent,
        Module.UTF8ToString(Module._fluidVersionText())]);
      check(/^\d+\.\d+\.\d+(-dev(\.[0-9a-z]+)*)?$/.test(versions[0]) && versions[0] === versions[1],
            'the page says the version the program was built as (' + versions.join(' / ') + ')');
      await waitFrames(page, 240);
      const settled = await look(page);
      console.log('settled', JSON.stringify(settled.counts));
      check(settled.counts.blue > 3000, 'blue particles are drawn');
      check(settled.counts.outside * 50 < settled.counts.blue, 'the blue particles sit in the box');
      check(settled.counts.orange > 200, 'the orange grid shows');

      // Arrows, Page Down and Space must not scroll the page, which is taller than the window.
      // Keys are read once per frame, so each is held over a few frames.
      await page.evaluate(() => window.scrollTo(0, 0));
      check(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
            'the page is taller than the window');
      await hold(page, 'ArrowDown', 5);
      await hold(page, 'PageDown', 5);
      await hold(page, 'Space', 3);
      check(await page.evaluate(() => window.scrollY) === 0, 'the page does not scroll');
      await waitFrames(page, 120);
      const sphere = await look(page);
      console.log('sphere', JSON.stringify(sphere.counts));
      check(sphere.counts.white > settled.counts.white + 1500, 'Space brings the white sphere');

      await page.keyboard.down('c');
      await waitFrames(page, 10);
      const colours = await look(page);
      await page.keyboard.up('c');
      console.log('velocity colours', JSON.stringify(colours.counts));
      // Velocity colours: grey at rest, red, green and blue from x, y and z, so most of the blue
      // goes (runs here keep a fifth of it at most).
      check(colours.counts.blue < sphere.counts.blue / 2, 'C changes the particle colours');

      check(await page.evaluate(() => Module._fluidParticleCount()) === 2744,
            'the first block has 2744 particles');
      await hold(page, '5', 5);
      await waitFrames(page, 5);
      check(await page.evaluate(() => Module._fluidParticleCount()) === 9261,
            'holding 5 restarts with 9261 particles');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // H shows the overlay over the canvas and F1 hides it; F12 (kept from the browser's developer
  // tools) saves a 640 x 480 PNG named after the time and offers it as a download of that name.
  async overlayAndScreenshot(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      await waitFrames(page, 30);
      const overlayText = () => overlayTextPixels(page);
      check(await overlayText() < 50, 'no overlay at start');
      await hold(page, 'h', 3);
      await waitFrames(page, 3);
      check(await overlayText() > 1000, 'H shows the overlay');

      await page.evaluate(() => {
        window.offered = [];
        const offer = window.fluidOfferDownload;
        window.fluidOfferDownload = (path, name) => {
          const bytes = Module.FS.readFile(path);
          window.offered.push({name, header: Array.from(bytes.slice(0, 24))});
          offer(path, name);
        };
        window.f12Prevented = null;
        window.addEventListener('keydown', (event) => {
          if (event.key === 'F12') window.f12Prevented = event.defaultPrevented;
        });
      });
      await hold(page, 'F12', 3);
      await waitUntil(page, () => window.offered.length > 0, null, 20000, 'the screenshot');
      const offered = await page.evaluate(() => window.offered);
      check(offered.length === 1, 'one screenshot for one press of F12');
      check(/^fluid-\d{8}-\d{6}\.png$/.test(offered[0].name),
            'the download is named after the time: ' + offered[0].name);
      const h = offered[0].header;
      check(h[1] === 0x50 && h[2] === 0x4e && h[3] === 0x47, 'it is a PNG');
      const be32 = (i) => ((h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]) >>> 0;
      check(be32(16) === 640 && be32(20) === 480, 'of 640 x 480 pixels');
      check(await page.evaluate(() => window.f12Prevented) === true,
            'F12 is kept from the browser');

      await hold(page, 'F1', 3);
      await waitFrames(page, 3);
      check(await overlayText() < 50, 'F1 hides the overlay');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // A keydown and its keyup dispatched within one animation frame count as one press: H toggles
  // the overlay once for each such tap, and two taps within one frame are one press too.
  async quickTaps(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      await waitFrames(page, 30);
      check(await overlayTextPixels(page) < 50, 'no overlay at start');
      let shown = false;
      for (let tap = 1; tap <= 4; ++tap) {
        await tapWithinOneFrame(page, 'H');
        await waitFrames(page, 3);
        shown = !shown;
        const text = await overlayTextPixels(page);
        check(shown ? text > 1000 : text < 50,
              `tap ${tap} of H within one frame ${shown ? 'shows' : 'hides'} the overlay`);
      }
      await tapWithinOneFrame(page, 'HH');
      await waitFrames(page, 3);
      check(await overlayTextPixels(page) > 1000, 'two taps of H within one frame are one press');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // P stops the simulation while the page goes on drawing, N steps it once, P runs it again;
  // the wheel over the canvas brings the eye closer without scrolling the page, and a drag with
  // the left button is taken by the canvas.
  async viewerControls(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      await waitFrames(page, 60);
      // Frames stop counting while paused, so these keys are held for a time, not for frames.
      const press = async (key) => {
        await page.keyboard.down(key);
        await settle(300);
        await page.keyboard.up(key);
        await settle(100);
      };
      await press('p');
      // The frame that sees P may come after the key is up on a busy machine: paused once the
      // count stands still for half a second, which it must do within the time given.
      let stopped = await framesRun(page);
      const end = Date.now() + 60000;
      for (;;) {
        await settle(500);
        const now = await framesRun(page);
        if (now === stopped) break;
        check(Date.now() < end, 'P stops the simulation (still counting after 60 s)');
        stopped = now;
      }
      console.log('ok: P stops the simulation');  // the loop above fails otherwise
      await press('n');
      await waitUntil(page, (target) => Module._fluidFrameCount() >= target, stopped + 1, 60000,
                      'the step N runs');
      await settle(500);
      check(await framesRun(page) === stopped + 1, 'N runs exactly one step');

      await page.evaluate(() => window.scrollTo(0, 0));
      const far = await look(page);
      const box = await (await page.$('#canvas')).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel({deltaY: -400});  // four notches away from the user
      await settle(300);
      check(await page.evaluate(() => window.scrollY) === 0, 'the wheel does not scroll the page');
      const near = await look(page);
      console.log('zoom', JSON.stringify(far.counts), JSON.stringify(near.counts));
      check(near.counts.blue > far.counts.blue * 1.2, 'the wheel brings the eye closer');
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2 + 30, {steps: 6});
      await page.mouse.up();

      await press('p');
      await waitFrames(page, 30);
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // The browser takes the WebGL context away and gives it back, twice: while it is away a
  // notice stands in the canvas's place and nothing runs; when it is back the scene is drawn
  // again and goes on from the state it stood in, without catching up the time in between.
  async contextLostAndRestored(browser) {
    const server = await serve();
    try {
      const messages = [];
      const {page, problems} =
          await startedPage(browser, server, '', (p) => watchLostContext(p, messages));
      await waitFrames(page, 60);
      // The state when the notice goes, before any frame after the return can run, and the frame
      // count in each of the page's next ten animation frames.
      await page.evaluate(() => {
        const hide = window.fluidHideGraphicsNotice;
        window.fluidHideGraphicsNotice = () => {
          window.stateAtReturn = {digest: Module._fluidStateDigest(),
                                  frames: Module._fluidFrameCount()};
          const counts = [];
          const tick = () => {
            counts.push(Module._fluidFrameCount());
            if (counts.length < 10) requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
          window.framesAfterReturn = counts;
          if (hide) hide();
        };
      });
      for (let round = 1; round <= 2; ++round) {
        const before = await loseContext(page);
        await checkStandsStill(page, before, 1.5);
        await page.evaluate(() => {
          window.stateAtReturn = null;
          window.contextLoss.restoreContext();
        });
        await waitUntil(page, () => !document.getElementById('canvas').hidden &&
                                    document.getElementById('graphics-notice').hidden,
                        null, 20000, 'the canvas back in its place');
        const atReturn = await page.evaluate(() => window.stateAtReturn);
        check(atReturn && atReturn.digest === before.digest &&
              atReturn.frames === before.frames,
              `round ${round}: the scene comes back in the state it stood in`);
        await waitFrames(page, 30);
        // One program frame per animation frame at most, from the first on.
        const counts = [before.frames, ...await page.evaluate(() => window.framesAfterReturn)];
        const jumps = counts.slice(1).map((count, i) => count - counts[i]);
        check(counts.length === 11 && jumps.every((jump) => jump >= 0 && jump <= 1),
              'the lost time is not caught up: frames ' + counts.join(' '));
        const after = await programState(page);
        check(after.digest !== before.digest, 'the simulation goes on');
        const picture = await look(page);
        console.log(`round ${round}`, JSON.stringify(picture.counts));
        check(picture.counts.blue > 3000 && picture.counts.orange > 200,
              `round ${round}: the water and the grid are drawn again`);
        check(picture.counts.outside * 50 < picture.counts.blue, 'the water is still in the box');
      }
      // The canvas's own listeners are back too: the wheel over it zooms instead of scrolling.
      await page.evaluate(() => window.scrollTo(0, 0));
      const box = await (await page.$('#canvas')).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel({deltaY: 300});
      await settle(300);
      check(await page.evaluate(() => window.scrollY) === 0,
            'the wheel over the canvas does not scroll the page');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // The browser takes the context away for good: the notice stays, nothing runs, and the page
  // stays quiet (no error, no message repeated every frame).
  async contextNeverRestored(browser) {
    const server = await serve();
    try {
      const messages = [];
      const {page, problems} =
          await startedPage(browser, server, '', (p) => watchLostContext(p, messages));
      await waitFrames(page, 30);
      const before = await loseContext(page);
      const quietFrom = messages.length;
      await checkStandsStill(page, before, 5);
      const notice = await graphicsNotice(page);
      check(notice.shown && notice.canvasHidden, 'the notice stays');
      const rate = await page.evaluate(() => document.getElementById('status').dataset
                                                 .framesPerSecond);
      check(rate === '0.00', 'the status line counts no frames: ' + rate);
      const said = messages.slice(quietFrom);
      check(said.length === 0, 'nothing is written to the console: ' + said.join('; '));
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // A texture the server does not have: its message in the panel, nothing drawn.
  async missingTexture(browser) {
    const server = await serve(['torvanine.dds']);
    try {
      const {page, problems} = await startedPage(browser, server);
      const panel = await messagePanel(page);
      check(panel.visible && panel.canvasHidden, 'the panel shows instead of the canvas');
      check(panel.text.includes('テクスチャがロードできませんでした.'),
            'the texture message: ' + panel.text);
      check(panel.text.includes('torvanine.dds'), 'the panel names the missing file');
      check(problems.some((p) => p.includes('テクスチャがロードできませんでした.')),
            'the message is on the console too');
      check(!problems.some((p) => p.startsWith('uncaught')), 'nothing throws uncaught');
      check(await page.evaluate(() => Module._fluidFrameCount()) === 0, 'no frame ran');
    } finally {
      server.close();
    }
  },

  // W turns the water view on: the pool drawn as one blue body inside the box, with no WebGL
  // error (WebGL2 refuses a draw that reads a target it draws into); W again brings the sprites.
  // The frame rates are taken with the simulation running; the pictures with it paused and the
  // eye held still, so that both views draw the same particles from the same place (the eye
  // turns around the box by itself until a camera key is used, and the margins' blue pixels
  // change with its angle).
  async water(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      await waitFrames(page, 240);
      const spriteRate = await frameRate(page, 3);
      await hold(page, 'w', 2);
      await waitFrames(page, 20);
      const waterRate = await frameRate(page, 3);
      console.log(`frames/s: sprites ${spriteRate.toFixed(1)}, water ${waterRate.toFixed(1)}`);

      // Frames stop counting while paused: a key is held until the page's state shows it, then a
      // moment more for a picture drawn after it.
      const holdUntil = async (key, wanted, what) => {
        await page.keyboard.down(key);
        const end = Date.now() + 60000;
        while (!wanted(await controlState(page))) {
          check(Date.now() < end, what + ' (not seen within 60 s)');
          await settle(100);
        }
        await page.keyboard.up(key);
        await settle(500);
      };
      await holdUntil('p', (s) => s.paused, 'P pauses');
      await page.keyboard.down('ArrowLeft');
      await settle(200);
      await page.keyboard.up('ArrowLeft');
      await settle(500);
      const water = await look(page);
      await holdUntil('w', (s) => !s.water, 'W turns the water view off');
      const sprites = await look(page);
      console.log('sprites', JSON.stringify(sprites.counts));
      console.log('water', JSON.stringify(water.counts));
      check(water.counts.blue > 3000, 'the water is blue');
      // The margins' few blue pixels are the axes' and the box's, the same in both views.
      check(water.counts.outside <= sprites.counts.outside + 100, 'the water sits in the box');
      check(water.counts.orange > 200, 'the orange grid still shows');
      check(Math.abs(water.counts.blue - sprites.counts.blue) > sprites.counts.blue / 10,
            'W changes the picture');
      await holdUntil('w', (s) => s.water, 'W turns the water view on again');
      const waterAgain = await look(page);
      await holdUntil('w', (s) => !s.water, 'W turns the water view off again');
      const back = await look(page);
      console.log('water again', JSON.stringify(waterAgain.counts));
      console.log('sprites again', JSON.stringify(back.counts));
      check(Math.abs(waterAgain.counts.blue - water.counts.blue) < water.counts.blue / 10,
            'W again brings the same water back');
      check(Math.abs(back.counts.blue - sprites.counts.blue) < sprites.counts.blue / 10,
            'W again brings the sprites back');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // No effect file: the effect compiler's message, then the graphics start-up message.
  async missingEffect(browser) {
    const server = await serve(['shader.bin']);
    try {
      const {page, problems} = await startedPage(browser, server);
      await settle(500);
      const panel = await messagePanel(page);
      check(panel.visible && panel.canvasHidden, 'the panel shows instead of the canvas');
      check(panel.text.includes('シェーダーコンパイルエラー') && panel.text.includes('Render初期化エラー'),
            'the effect message and the start-up message: ' + panel.text);
      check(!problems.some((p) => p.startsWith('uncaught')), 'nothing throws uncaught');
    } finally {
      server.close();
    }
  },

  // A browser that gives no WebGL2 context: the device message.
  async noWebGl2(browser) {
    const server = await serve();
    try {
      const {page} = await openPage(browser);
      await page.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
        };
      });
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await waitUntil(page, () => !document.getElementById('messages').hidden, null, 120000,
                      'the message panel');
      await settle(500);
      const panel = await messagePanel(page);
      check(panel.canvasHidden, 'nothing is drawn');
      check(panel.text.includes('Direct3Dデバイスを初期化できませんでした.') &&
            panel.text.includes('Render初期化エラー'), 'the device message: ' + panel.text);
    } finally {
      server.close();
    }
  },

  // Opened from the file system: the page says it must be served.
  async fileUrl(browser) {
    const {page, problems} = await openPage(browser);
    await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
    await waitUntil(page, () => !document.getElementById('messages').hidden, null, 60000,
                    'the message panel');
    const panel = await messagePanel(page);
    check(panel.text.includes('scripts/web') && panel.canvasHidden,
          'the page asks to be served: ' + panel.text);
    check(!problems.some((p) => p.startsWith('uncaught')), 'nothing throws uncaught');
  },

  // The page on a phone, held upright and on its side: the canvas fits the width (and in
  // landscape the height) keeping 4:3, with nothing to scroll sideways; the on-screen controls
  // show, each big enough for a finger and labelled; the key table and the version fit. In a
  // desktop window none of it shows, and a mouse drag turns the scene as before.
  async phoneLayout(browser) {
    const server = await serve();
    try {
      const desktop = await startedPage(browser, server);
      const plain = await desktop.page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        return {touch: document.body.classList.contains('touch'),
                controls: getComputedStyle(document.getElementById('controls')).display,
                size: [canvas.clientWidth, canvas.clientHeight]};
      });
      check(!plain.touch && plain.controls === 'none', 'in a desktop window no controls show');
      check(plain.size.join() === '640,480', 'the canvas is shown at 640 x 480 (' + plain.size + ')');
      const box = await (await desktop.page.$('#canvas')).boundingBox();
      const mouseDrag = async (dx, dy) => {
        await desktop.page.mouse.move(box.x + 300, box.y + 200);
        await desktop.page.mouse.down();
        await desktop.page.mouse.move(box.x + 300 + dx, box.y + 200 + dy, {steps: 5});
        await desktop.page.mouse.up();
        await waitFrames(desktop.page, 3);
      };
      await mouseDrag(10, 0);  // stops the automatic turn
      const before = await camera(desktop.page);
      await mouseDrag(100, 40);
      const after = await camera(desktop.page);
      check(near(after.yaw - before.yaw, 100 * kRadiansPerCanvasPixel, 1e-5) &&
            near(after.pitch - before.pitch, 40 * kRadiansPerCanvasPixel, 1e-5),
            'a mouse drag turns 0.005 radians per pixel, as before');
      check(desktop.problems.length === 0, 'no console error: ' + desktop.problems.join('; '));
      await desktop.page.close();

      for (const [held, viewport] of [['upright', phone], ['on its side', phoneLandscape]]) {
        const {page, problems} = await startedPage(browser, server, '',
                                                   (p) => p.setViewport(viewport));
        const layout = await page.evaluate(() => {
          const rect = (selector) => document.querySelector(selector).getBoundingClientRect();
          const canvas = document.getElementById('canvas');
          const buttons = Array.from(document.querySelectorAll('#controls button'));
          const small = (b) => b.getBoundingClientRect().width < 44 ||
                               b.getBoundingClientRect().height < 44;
          window.scrollBy(100, 0);
          return {scrollWidth: document.documentElement.scrollWidth, scrollX: window.scrollX,
                  innerWidth, innerHeight, canvas: rect('#canvas').toJSON(),
                  buffer: [canvas.width, canvas.height],
                  controlsShown: !document.getElementById('controls').hidden,
                  buttons: buttons.length, small: buttons.filter(small).map((b) => b.textContent),
                  unlabelled: buttons.filter((b) => !b.getAttribute('aria-label'))
                                     .map((b) => b.textContent),
                  outside: buttons.filter((b) => b.getBoundingClientRect().right > innerWidth)
                                  .map((b) => b.textContent),
                  keys: rect('.keys').toJSON(), version: rect('.version').toJSON(),
                  keyNames: Array.from(document.querySelectorAll('.keys th'),
                                       (th) => th.textContent.trim())};
        });
        const c = layout.canvas;
        console.log(held, JSON.stringify({canvas: c, scrollWidth: layout.scrollWidth}));
        check(layout.scrollWidth <= layout.innerWidth && layout.scrollX === 0,
              `${held}: nothing to scroll sideways (${layout.scrollWidth} px)`);
        check(c.left >= 0 && c.right <= layout.innerWidth && c.width > 300,
              `${held}: the canvas fits the width`);
        check(near(c.width / c.height, 4 / 3, 0.01), `${held}: the canvas keeps 4:3`);
        check(layout.buffer.join() === '640,480', `${held}: the picture is drawn at 640 x 480`);
        if (viewport.width > viewport.height)
          check(c.bottom <= layout.innerHeight, `${held}: the canvas fits the height`);
        check(layout.controlsShown && layout.buttons >= 18, `${held}: the controls show`);
        check(layout.small.length === 0, `${held}: every control is 44 px at least: ` +
              layout.small.join(', '));
        check(layout.unlabelled.length === 0, `${held}: every control has a label`);
        check(layout.outside.length === 0, `${held}: every control is on the screen`);
        check(layout.keys.right <= layout.innerWidth && layout.version.right <= layout.innerWidth,
              `${held}: the key table and the version fit the width`);
        check(layout.keyNames.includes('W'), `${held}: the key table names W`);
        check(problems.length === 0, 'no console error: ' + problems.join('; '));
        await page.close();
      }
    } finally {
      server.close();
    }
  },

  // Fingers on the canvas of a phone: a tap moves nothing; one finger turns and tilts the scene
  // as far as a mouse drag of the same length (0.005 radians per canvas pixel) within the tilt's
  // limits, and the first drag stops the automatic turn; two fingers move the eye within the
  // wheel's limits; the page neither scrolls nor zooms under them. Three fingers and cancelled
  // touches leave the camera sane.
  async touchCamera(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server, '', (p) => p.setViewport(phone));
      await waitFrames(page, 30);
      check(!(await stillAfter(page, 5)), 'the scene turns by itself at first');
      const centre = await centreOf(page, '#canvas');
      const scale = await canvasScale(page);
      check(scale > 1.5, 'the canvas is shown smaller than its picture: ' + scale.toFixed(3));

      const beforeTap = await camera(page);
      await tap(page, '#canvas');
      await waitFrames(page, 3);
      const afterTap = await camera(page);
      check(afterTap.pitch === beforeTap.pitch && afterTap.distance === beforeTap.distance &&
            !afterTap.touched, 'a tap on the canvas moves nothing');

      await fingerDrag(page, centre, {x: 20, y: 0});
      await waitFrames(page, 3);
      check((await camera(page)).touched && await stillAfter(page, 10),
            'the first drag stops the automatic turn');

      const a = await camera(page);
      await fingerDrag(page, centre, {x: 80, y: 30});
      await waitFrames(page, 3);
      const b = await camera(page);
      console.log('finger', (b.yaw - a.yaw).toFixed(5), (b.pitch - a.pitch).toFixed(5));
      check(near(b.yaw - a.yaw, 80 * scale * kRadiansPerCanvasPixel) &&
            near(b.pitch - a.pitch, 30 * scale * kRadiansPerCanvasPixel),
            'one finger turns and tilts 0.005 radians per canvas pixel');
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x + 80, centre.y + 30, {steps: 8});
      await page.mouse.up();
      await waitFrames(page, 3);
      const c = await camera(page);
      console.log('mouse', (c.yaw - b.yaw).toFixed(5), (c.pitch - b.pitch).toFixed(5));
      check(near(c.yaw - b.yaw, b.yaw - a.yaw, 1e-4) && near(c.pitch - b.pitch, b.pitch - a.pitch, 1e-4),
            'a mouse drag of the same length turns as far');

      // Dragged far beyond the canvas, the finger goes on tilting up to the limits.
      await fingerDrag(page, centre, {x: 0, y: 500}, 10);
      await waitFrames(page, 3);
      check((await camera(page)).pitch === Math.fround(1.553343), 'the tilt stops at 89 degrees');
      await fingerDrag(page, centre, {x: 0, y: 5 - centre.y}, 10);
      await waitFrames(page, 3);
      check((await camera(page)).pitch === Math.fround(0.17453294), 'and at 10 degrees');

      const far = await camera(page);
      await pinch(page, centre, 60, 200);
      await waitFrames(page, 3);
      const closer = await camera(page);
      console.log('pinch', far.distance, closer.distance);
      check(near(far.distance - closer.distance, (200 - 60) * scale / 25 * 2, 0.05),
            'spreading two fingers brings the eye closer, a wheel notch per 25 canvas pixels');
      check(closer.yaw === far.yaw && closer.pitch === far.pitch, 'a pinch does not turn');
      await pinch(page, centre, 320, 20);
      await waitFrames(page, 3);
      check((await camera(page)).distance === 48, 'pinching moves the eye away, to 48 at most');
      await pinch(page, centre, 20, 320);
      await waitFrames(page, 3);
      check((await camera(page)).distance === 4, 'and spreading brings it to 4 at least');

      const view = await page.evaluate(() => ({y: scrollY, x: scrollX,
                                               zoom: visualViewport.scale}));
      check(view.x === 0 && view.y === 0 && view.zoom === 1,
            'the page neither scrolls nor zooms under the fingers: ' + JSON.stringify(view));
      // Elsewhere the page scrolls as usual (the check above could see it).
      const keys = await centreOf(page, '.version');
      await fingerDrag(page, {x: keys.x, y: Math.min(keys.y, 700)}, {x: 0, y: -300}, 10);
      await settle(500);
      check(await page.evaluate(() => scrollY) > 0, 'a finger on the key table scrolls the page');
      await page.evaluate(() => window.scrollTo(0, 0));
      await settle(300);

      // Five fingers, moved, then the touch cancelled; a drag cut off by a cancel.
      const fingers = [0, 1, 2, 3, 4].map((id) => ({x: centre.x - 100 + id * 50, y: centre.y, id}));
      await touch(page, 'touchStart', fingers);
      for (let step = 1; step <= 5; ++step)
        await touch(page, 'touchMove', fingers.map((f) => ({...f, x: f.x + step * 7, y: f.y - step * 5})));
      await touch(page, 'touchCancel');
      await touch(page, 'touchStart', [centre]);
      await touch(page, 'touchMove', [{x: centre.x + 30, y: centre.y}]);
      await touch(page, 'touchCancel');
      await waitFrames(page, 3);
      const sane = await camera(page);
      check(Number.isFinite(sane.yaw) && sane.pitch >= Math.fround(0.17453294) &&
            sane.pitch <= Math.fround(1.553343) && sane.distance >= 4 && sane.distance <= 48,
            'many fingers and cancelled touches leave the camera sane: ' + JSON.stringify(sane));
      const d = await camera(page);
      await fingerDrag(page, centre, {x: 50, y: 0});
      await waitFrames(page, 3);
      check(near((await camera(page)).yaw - d.yaw, 50 * scale * kRadiansPerCanvasPixel),
            'and a drag after them turns exactly as far again');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // The on-screen controls on a phone, each tapped with a finger: one table of control and the
  // state it changes; the colour chooser holds its colour; Step runs one frame while paused; the
  // restart buttons; Picture offers the download. Controls show state changed by keys, keys still
  // work after a control was used, a tap within one frame counts once, and a control tapped while
  // the graphics are gone acts when they are back.
  async touchControls(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server, '', (p) => p.setViewport(phone));
      await waitFrames(page, 30);
      const control = (key) => `#controls button[data-key="${key}"]`;
      const shown = (selector) => page.$eval(selector, (b) => ({
        text: b.querySelector('b') ? b.querySelector('b').textContent : '',
        pressed: b.getAttribute('aria-pressed'), current: b.classList.contains('current'),
        unavailable: b.getAttribute('aria-disabled') === 'true'}));
      // The state after a tap is read once the page has shown it (frames stop while paused).
      const afterTap = async (selector) => {
        await tap(page, selector);
        await settle(400);
      };

      // Control, its key code, the state it changes, and what state and control show over three
      // taps (text: the control's state word; pressed: its aria-pressed).
      const toggles = [
        ['Shake', 83, (s) => s.shake, [0, 1, 2, 0], 'text', ['still', 'gentle', 'strong', 'still']],
        ['Sphere in/out', 32, (s) => s.sphere, [false, true, false, true], 'text',
         ['out', 'in', 'out', 'in']],
        ['Sphere look', 65, (s) => s.translucent, [false, true, false, true], 'text',
         ['opaque', 'translucent', 'opaque', 'translucent']],
        ['Water', 87, (s) => s.water, [false, true, false, false], 'text', ['off', 'on', 'off', 'off']],
        ['Overlay', 72, (s) => s.overlay, [false, true, false, false], 'pressed',
         ['false', 'true', 'false', 'false']],
        ['Pause', 80, (s) => s.paused, [false, true, false, false], 'pressed',
         ['false', 'true', 'false', 'false']],
      ];
      for (const [name, key, field, values, how, shows] of toggles) {
        for (let i = 0; i < values.length; ++i) {
          if (i > 0) {
            if (values[i] === values[i - 1]) continue;
            await afterTap(control(key));
          }
          const state = field(await controlState(page));
          const show = (await shown(control(key)))[how];
          check(state === values[i] && show === shows[i],
                `${name} after ${i} taps: ${state} shown as ${show}`);
        }
      }

      // Step: one frame while paused, greyed while running.
      check((await shown(control(78))).unavailable, 'Step is greyed while running');
      await afterTap(control(80));
      const paused = await framesRun(page);
      check(!(await shown(control(78))).unavailable, 'Step is offered while paused');
      await afterTap(control(78));
      check(await framesRun(page) === paused + 1, 'Step runs exactly one frame');
      await afterTap(control(80));
      check(!(await controlState(page)).paused, 'Pause again runs the simulation');

      // The colour chooser holds its key while its choice stands.
      for (const [colour, name] of [[1, 'Velocity'], [2, 'Density'], [0, 'Blue']]) {
        await tap(page, `#controls button[data-colour="${colour}"]`);
        await waitFrames(page, 30);
        const state = await controlState(page);
        const pressed = await page.$$eval('#controls button[data-colour]',
                                          (bs) => bs.map((b) => b.getAttribute('aria-pressed')));
        check(state.colour === colour && pressed[colour] === 'true' &&
              pressed.filter((p) => p === 'true').length === 1,
              `${name} colours the particles and stays chosen (${state.colour}, ${pressed})`);
      }

      // Picture: the screenshot key, a PNG offered for download.
      await page.evaluate(() => {
        window.offered = [];
        const offer = window.fluidOfferDownload;
        window.fluidOfferDownload = (path, name) => {
          window.offered.push(name);
          offer(path, name);
        };
      });
      await tap(page, control(123));
      await waitUntil(page, () => window.offered.length > 0, null, 20000, 'the screenshot');
      await settle(300);
      const offered = await page.evaluate(() => window.offered);
      check(offered.length === 1 && /^fluid-\d{8}-\d{6}\.png$/.test(offered[0]),
            'Picture offers one screenshot: ' + offered.join());

      // The controls show what keys changed, and keys work after a control was used.
      await hold(page, 's', 3);
      await waitFrames(page, 3);
      check((await shown(control(83))).text === 'gentle', 'Shake shows the mode S chose');
      await page.keyboard.down('c');
      await waitFrames(page, 5);
      check(await page.$eval('#controls button[data-colour="1"]',
                             (b) => b.getAttribute('aria-pressed')) === 'true',
            'the chooser shows velocity colours while C is held');
      await page.keyboard.up('c');
      const sphere = (await controlState(page)).sphere;
      await tap(page, control(32));
      await waitFrames(page, 3);
      check((await controlState(page)).sphere === !sphere, 'the Sphere control toggles the sphere');
      check(await page.evaluate(() => !document.activeElement ||
                                      document.activeElement.tagName !== 'BUTTON'),
            'the control keeps no focus');
      await page.keyboard.press('Space');
      await waitFrames(page, 3);
      check((await controlState(page)).sphere === sphere, 'then Space on the keyboard toggles it back');
      check(await page.evaluate(() => scrollY) === 0, 'and Space does not scroll the page');

      // A press and release within one animation frame count once.
      const shake = (await controlState(page)).shake;
      await page.evaluate((selector) => {
        const button = document.querySelector(selector);
        for (const type of ['pointerdown', 'pointerup']) {
          button.dispatchEvent(new PointerEvent(type, {pointerId: 7, pointerType: 'touch',
                                                        isPrimary: true, button: 0,
                                                        bubbles: true, cancelable: true}));
        }
      }, control(83));
      await waitFrames(page, 5);
      check((await controlState(page)).shake === (shake + 1) % 3,
            'a tap within one frame advances the shaking once');

      // Restart with each count, then with the same count again.
      for (const [count, key] of [[1331, 49], [2744, 50], [4096, 51], [6859, 52], [9261, 53],
                                  [1331, 49], [1331, 90]]) {
        await tap(page, control(key));
        await waitUntil(page, (n) => Module._fluidParticleCount() === n, count, 20000,
                        count + ' particles');
        await waitFrames(page, 2);
        check(key === 90 || (await shown(control(key))).current,
              `${key === 90 ? 'Again' : count} restarts with ${count} particles, shown as current`);
      }

      // While the graphics are gone a tap waits for the first frame after their return.
      const before = (await controlState(page)).shake;
      await loseContext(page);
      await waitUntil(page, () => !document.getElementById('graphics-notice').hidden, null, 20000,
                      'the notice');
      await tap(page, control(83));
      await settle(500);
      check((await controlState(page)).shake === before, 'nothing acts while the graphics are gone');
      await page.evaluate(() => window.contextLoss.restoreContext());
      await waitUntil(page, () => !document.getElementById('canvas').hidden, null, 20000,
                      'the canvas back');
      await waitFrames(page, 3);
      check((await controlState(page)).shake === (before + 1) % 3,
            'the tap acts once the graphics are back');

      // Full screen: the canvas alone, still turned by a finger as far per canvas pixel.
      await tap(page, '#full-screen');
      await waitUntil(page, () => document.fullscreenElement === document.getElementById('stage') ||
                                  document.getElementById('stage').classList.contains('alone'),
                      null, 5000, 'the canvas alone');
      await settle(500);
      const whole = await page.evaluate(() => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        const controls = document.getElementById('controls').getBoundingClientRect();
        return {box: box.toJSON(), innerWidth, innerHeight, api: !!document.fullscreenElement,
                controlsCovered: document.elementFromPoint(controls.x + 5, controls.y + 5)
                                   ?.closest('#controls') === null};
      });
      console.log('full screen', JSON.stringify(whole));
      check(whole.box.width >= whole.innerWidth - 1 && whole.controlsCovered,
            'the canvas alone fills the screen');
      const scale = await canvasScale(page);
      const middle = await centreOf(page, '#canvas');
      await fingerDrag(page, middle, {x: 10, y: 0});  // stops the automatic turn
      await waitFrames(page, 3);
      const start = await camera(page);
      await fingerDrag(page, middle, {x: 60, y: 0});
      await waitFrames(page, 3);
      const turned = (await camera(page)).yaw - start.yaw;
      console.log('full screen turn', turned.toFixed(5), 'canvas pixels per CSS pixel', scale);
      check(near(turned, 60 * scale * kRadiansPerCanvasPixel),
            'a finger turns as far per canvas pixel in full screen');
      await tap(page, '#leave-full-screen');
      await waitUntil(page, () => !document.fullscreenElement &&
                                  !document.getElementById('stage').classList.contains('alone'),
                      null, 5000, 'the page back');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      server.close();
    }
  },

  // Home screen and no network: the manifest is JSON with a name, a start, landscape and icons
  // that load at their sizes; the service worker keeps every file of the site under the page's
  // version, drops an older version's files when a newer one is served, and a second load without
  // the network (the server gone too) starts the program from what it kept.
  async offline(browser) {
    const server = await serve();
    let serving = true;
    try {
      const {page, problems} = await startedPage(browser, server);
      const manifestText = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=manifest]').href)).text());
      const manifest = JSON.parse(manifestText);
      check(manifest.name && manifest.short_name && manifest.start_url && manifest.display &&
            manifest.orientation === 'landscape', 'the manifest names the app, its start and ' +
            'landscape');
      for (const size of [192, 512]) {
        const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
        const loaded = icon && await page.evaluate((src) => new Promise((resolve) => {
          const image = new Image();
          image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
          image.onerror = () => resolve(null);
          image.src = src;
        }), icon.src);
        check(loaded && loaded.join() === `${size},${size}`, `the ${size} px icon loads`);
      }

      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      const version = await page.$eval('#version', (v) => v.textContent);
      const kept = await page.evaluate(async () => {
        const names = await caches.keys();
        const files = [];
        for (const name of names) {
          for (const request of await (await caches.open(name)).keys())
            files.push(new URL(request.url).pathname.replace(/^\//, '') || './');
        }
        return {names, files};
      });
      check(kept.names.join() === 'fluid-sph-' + version, 'one store, named by the version: ' +
            kept.names.join());
      const siteFiles = fs.readdirSync(siteDir).filter((f) => f !== 'sw.js' && !f.endsWith('.txt'));
      const missing = siteFiles.filter((f) => !kept.files.includes(f));
      check(missing.length === 0 && kept.files.includes('./'),
            'it keeps every file of the site: missing ' + missing.join(', '));

      // A newer version: its files kept, the older version's dropped.
      await page.evaluate(async () => {
        await (await caches.open('fluid-sph-0.0.1')).put('stale', new Response('old'));
        await navigator.serviceWorker.register('sw.js?version=newer');
      });
      await waitUntil(page, async () => (await caches.keys()).join() === 'fluid-sph-newer', null,
                      30000, 'only the newer version kept');
      console.log('ok: a newer version drops the older versions\' stores');  // waited for above

      // The network gone: the page and its program come from what the worker kept.
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions',
                     {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      server.close();
      server.closeAllConnections();
      serving = false;
      await page.reload();
      await waitUntil(page, () => !document.getElementById('canvas').hidden ||
                                  !document.getElementById('messages').hidden, null, 120000,
                      'the canvas or the message panel');
      const panel = await messagePanel(page);
      check(!panel.visible && !panel.canvasHidden, 'the program starts without the network: ' +
            panel.text);
      await waitFrames(page, 30);
      check(await page.$eval('#version', (v) => v.textContent) === version, 'the same version');
      check(problems.length === 0, 'no console error or uncaught exception: ' + problems.join('; '));
    } finally {
      if (serving) server.close();
    }
  },

  // Frame rates at 2744 and 9261 particles (a figure, not a check).
  async frameRates(browser) {
    const server = await serve();
    try {
      const {page} = await startedPage(browser, server);
      await waitFrames(page, 120);
      const small = await frameRate(page, 5);
      await hold(page, '5', 5);
      await waitFrames(page, 60);
      const large = await frameRate(page, 5);
      console.log(`frames per second: 2744 particles ${small.toFixed(1)}, ` +
                  `9261 particles ${large.toFixed(1)}`);
    } finally {
      server.close();
    }
  },
};

if (!cases[caseName]) {
  console.error(`usage: node page-test.mjs SITE_DIR (${Object.keys(cases).join('|')})`);
  process.exit(2);
}
const {browser, close} = await launch();
try {
  await cases[caseName](browser);
} catch (error) {
  console.error(error.stack || String(error));
  process.exitCode = 1;
} finally {
  await close();
}
