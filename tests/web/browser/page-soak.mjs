// Soak run of the web page in headless chromium: random key presses and holds drawn from a fixed
// seed (every key the program reads, several at once), left-button drags and wheel steps on the
// canvas and window resizes, for a given time. Checks that no console error or uncaught exception
// appears, that the page keeps drawing (its animation frames go on), and that its memory stays
// flat after the warm-up: the JavaScript heap, measured after a forced garbage collection through
// the DevTools protocol (Performance.getMetrics), within the slack, and the program's WebAssembly
// memory not grown at all.
//
//   node page-soak.mjs SITE_DIR [--seconds S] [--seed N] [--warmup S] [--heap-slack-kib K]
//
// Prints the figures; exit status 0 when every check held, 1 otherwise.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import {chromium, chromiumArgs, serveSite} from './site-server.mjs';

const argv = process.argv.slice(2);
const siteDir = path.resolve(argv[0] || '.');
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at > 0 && at + 1 < argv.length ? Number(argv[at + 1]) : fallback;
};
const seconds = option('--seconds', 180);
const seed = option('--seed', 20261212);
const warmup = option('--warmup', Math.min(60, seconds / 2));
const heapSlackKiB = option('--heap-slack-kib', 2048);

const serve = () => serveSite(siteDir);

// mulberry32: a small generator with a 32-bit state, so that a seed gives the same run.
function generator(state) {
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = generator(seed >>> 0);
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

// The keys the program reads, with weights that make screenshots and restarts rarer.
const keys = [
  ['ArrowLeft', 6], ['ArrowRight', 6], ['ArrowUp', 6], ['ArrowDown', 6], ['PageUp', 5],
  ['PageDown', 5], ['c', 4], ['x', 4], ['s', 4], ['a', 4], ['Space', 4], ['z', 2], ['1', 1],
  ['2', 1], ['3', 1], ['4', 1], ['5', 1], ['h', 3], ['F1', 3], ['p', 3], ['n', 3], ['F12', 1],
  ['w', 3],
];
const totalWeight = keys.reduce((sum, [, weight]) => sum + weight, 0);
function pickKey() {
  let r = random() * totalWeight;
  for (const [key, weight] of keys) {
    if ((r -= weight) < 0) return key;
  }
  return keys[0][0];
}

const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fluid-page-soak-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args: [...chromiumArgs, '--js-flags=--expose-gc'],
});
const server = await serve();
const figures = {presses: 0, drags: 0, wheelSteps: 0, resizes: 0, samples: []};
const problems = [];
let failure = '';
try {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('uncaught: ' + error.message));
  // Animation frames counted by the page itself: they go on while the simulation is paused.
  await page.evaluateOnNewDocument(() => {
    window.soakAnimationFrames = 0;
    const count = () => {
      ++window.soakAnimationFrames;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  // A screenshot the page offers as a download is refused rather than written somewhere.
  await session.send('Browser.setDownloadBehavior', {behavior: 'deny'}).catch(() => {});

  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const start = Date.now();
  while (await page.evaluate(() => document.getElementById('canvas').hidden)) {
    if (Date.now() - start > 120000) throw new Error('the canvas did not appear within 120 s');
    await settle(100);
  }
  const canvas = await page.$('#canvas');

  // Memory after a forced collection: the JavaScript heap in use and the WebAssembly memory.
  const sample = async (t) => {
    await session.send('HeapProfiler.collectGarbage').catch(() => {});
    const {metrics} = await session.send('Performance.getMetrics');
    const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
    const state = await page.evaluate(() => ({
      wasm: typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength
                                              : Module.HEAPU8 ? Module.HEAPU8.length : -1,
      frames: Module._fluidFrameCount(),
      animationFrames: window.soakAnimationFrames,
    }));
    figures.samples.push({t, heapKiB: Math.round(heap / 1024), wasmKiB: state.wasm / 1024,
                          frames: state.frames, animationFrames: state.animationFrames});
  };

  const held = new Map();  // key -> release time
  const driveStart = Date.now();
  let nextSample = driveStart;
  const elapsed = () => (Date.now() - driveStart) / 1000;
  while (elapsed() < seconds) {
    const now = Date.now();
    for (const [key, at] of held) {
      if (at <= now) {
        await page.keyboard.up(key);
        held.delete(key);
      }
    }
    if (now >= nextSample) {
      await sample(elapsed());
      const samples = figures.samples;
      if (samples.length > 1 &&
          samples.at(-1).animationFrames <= samples.at(-2).animationFrames) {
        failure = 'the page stopped drawing';
        break;
      }
      nextSample += 5000;
    }
    const choice = between(0, 99);
    if (choice < 70) {
      const key = pickKey();
      if (held.size < 4 && !held.has(key)) {
        await page.keyboard.down(key);
        held.set(key, Date.now() + (between(0, 9) < 8 ? between(10, 150) : between(150, 2000)));
        ++figures.presses;
      }
    } else {
      const box = await canvas.boundingBox();
      if (box && box.width > 2 && box.height > 2) {
        const x = box.x + between(1, box.width - 2), y = box.y + between(1, box.height - 2);
        await page.mouse.move(x, y);
        if (choice < 85) {
          await page.mouse.down({button: 'left'});
          const steps = between(2, 12);
          for (let i = 0; i < steps; ++i)
            await page.mouse.move(x + between(-120, 120), y + between(-120, 120), {steps: 2});
          await page.mouse.up({button: 'left'});
          ++figures.drags;
        } else if (choice < 97) {
          const clicks = between(1, 4);
          for (let i = 0; i < clicks; ++i)
            await page.mouse.wheel({deltaY: random() < 0.5 ? -100 : 100});
          figures.wheelSteps += clicks;
        } else {
          await page.setViewport({width: between(400, 1200), height: between(300, 900)});
          ++figures.resizes;
        }
      }
    }
    await settle(between(5, 60));
  }
  for (const key of held.keys()) await page.keyboard.up(key);
  if (!failure) await sample(elapsed());
  figures.fluidFrames = await page.evaluate(() => Module._fluidFrameCount());
} catch (error) {
  failure = error.stack || String(error);
} finally {
  server.close();
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
}

const samples = figures.samples;
const warm = samples.find((s) => s.t >= warmup);
const after = samples.filter((s) => s.t >= warmup);
const peak = (list, field) => Math.max(...list.map((s) => s[field]));
const heapDrift = warm ? peak(after, 'heapKiB') - warm.heapKiB : NaN;
const wasmGrowth = warm ? peak(after, 'wasmKiB') - warm.wasmKiB : NaN;
if (!failure && problems.length) failure = problems.slice(0, 5).join('; ');
if (!failure && !warm) failure = 'no memory sample after the warm-up';
if (!failure && heapDrift > heapSlackKiB)
  failure = `the JavaScript heap grew ${heapDrift} KiB after the warm-up`;
if (!failure && wasmGrowth > 0)
  failure = `the WebAssembly memory grew ${wasmGrowth} KiB after the warm-up`;

console.log(`page soak: seed ${seed}, ${seconds} s (warm-up ${warmup} s)`);
console.log(`  program frames ${figures.fluidFrames}, animation frames ` +
            `${samples.length ? samples.at(-1).animationFrames : 0}, key presses ` +
            `${figures.presses}, drags ${figures.drags}, wheel steps ${figures.wheelSteps}, ` +
            `resizes ${figures.resizes}`);
if (samples.length) {
  console.log(`  JS heap: first ${samples[0].heapKiB} KiB, after warm-up ${warm?.heapKiB} KiB, ` +
              `peak ${peak(samples, 'heapKiB')} KiB, drift after warm-up ${heapDrift} KiB ` +
              `(slack ${heapSlackKiB})`);
  console.log(`  wasm memory: first ${samples[0].wasmKiB} KiB, peak ${peak(samples, 'wasmKiB')} ` +
              `KiB, growth after warm-up ${wasmGrowth} KiB`);
}
console.log(`  console errors and uncaught exceptions: ${problems.length}`);
if (failure) {
  console.log('FAILED: ' + failure);
  process.exitCode = 1;
} else {
  console.log('passed');
}
