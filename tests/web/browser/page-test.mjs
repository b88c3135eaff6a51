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
      const stopped = await framesRun(page);
      await settle(500);
      check(await framesRun(page) === stopped, 'P stops the simulation');
      await press('n');
      await settle(300);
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
  async water(browser) {
    const server = await serve();
    try {
      const {page, problems} = await startedPage(browser, server);
      await waitFrames(page, 240);
      const sprites = await look(page);
      const spriteRate = await frameRate(page, 3);
      await hold(page, 'w', 2);
      await waitFrames(page, 20);
      const water = await look(page);
      const waterRate = await frameRate(page, 3);
      console.log('sprites', JSON.stringify(sprites.counts), spriteRate.toFixed(1), 'frames/s');
      console.log('water', JSON.stringify(water.counts), waterRate.toFixed(1), 'frames/s');
      check(water.counts.blue > 3000, 'the water is blue');
      // The margins' few blue pixels are the axes' and the box's, the same in both views.
      check(water.counts.outside <= sprites.counts.outside + 100, 'the water sits in the box');
      check(water.counts.orange > 200, 'the orange grid still shows');
      check(Math.abs(water.counts.blue - sprites.counts.blue) > sprites.counts.blue / 10,
            'W changes the picture');
      await hold(page, 'w', 2);
      await waitFrames(page, 20);
      const back = await look(page);
      console.log('sprites again', JSON.stringify(back.counts));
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
