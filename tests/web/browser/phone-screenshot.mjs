// The picture of the page on a phone for the documentation (docs/images/web-phone.png): headless
// chromium at 360 x 740 CSS pixels, two device pixels each, touch only, once the water has
// settled with the sphere in it.
//
//   node phone-screenshot.mjs SITE_DIR OUT.png
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import {chromium, chromiumArgs, serveSite} from './site-server.mjs';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node phone-screenshot.mjs SITE_DIR OUT.png');
  process.exit(2);
}
const server = await serveSite(path.resolve(site));
const browser = await puppeteer.launch({executablePath: chromium, headless: true,
                                        args: chromiumArgs});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 360, height: 740, deviceScaleFactor: 2, isMobile: true,
                          hasTouch: true});
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => !document.getElementById('canvas').hidden, {timeout: 120000});
  await page.waitForFunction(() => Module._fluidFrameCount() > 240, {timeout: 300000});
  // Space: the sphere goes into the water.
  await page.evaluate(() => Module._fluidControlKey(32, 1));
  await page.evaluate(() => Module._fluidControlKey(32, 0));
  await page.waitForFunction(() => Module._fluidFrameCount() > 400, {timeout: 300000});
  await page.screenshot({path: out});
} finally {
  await browser.close();
  server.close();
}
