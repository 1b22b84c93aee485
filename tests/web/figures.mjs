// The browser build's figures (a benchmark, not a check): node tests/web/figures.mjs
// Download size gzipped, load to the first frame cold (fresh profile) and warm (cached, service worker),
// the displayed frame rate while playing on an emulated phone, and the game's own work per frame there
// (the first 240 frames of level 1's replay under --benchmark, at the phone's drawing-buffer size).
import {readdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {gzipSync} from 'node:zlib';
import {gameUrl, launch, serve, waitForExit, watchedPage} from './browser.mjs';

const root = path.resolve(new URL('.', import.meta.url).pathname, '../..');
const site = path.join(root, 'build/web/site');
const phone = {viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
               userAgent: 'Mozilla/5.0 (Linux; Android 14; phone) AppleWebKit/537.36 Mobile Safari/537.36'};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let total = 0;
for (const file of readdirSync(site)) {
  const size = gzipSync(readFileSync(path.join(site, file)), {level: 9}).length;
  total += size;
}
console.log(`download, gzip -9: ${(total / 1e6).toFixed(2)} MB`);

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
const errors = [];
const page = await watchedPage(browser, errors);
await page.emulate(phone);
// From navigation to the end of the first frame's swap, as the game reports it.
async function launchMs() {
  page.lines = [];
  await page.goto(gameUrl(base, '--benchmark 0 --frames 240'));
  await waitForExit(page, 120000);
  const line = page.lines.find((text) => text.startsWith('{"benchmark"'));
  const figures = JSON.parse(line);
  const started = await page.evaluate(() => window.oobleckStartedAt);
  figures.load_ms = Math.round(started + figures.launch_to_first_frame_ms);
  return {figures};
}
const cold = await launchMs();
await page.evaluate(() => navigator.serviceWorker.ready);
const warm = [];
for (let i = 0; i < 3; ++i) warm.push((await launchMs()).figures);
console.log(`load to first frame, from navigation: cold ${cold.figures.load_ms} ms, warm ${
    warm.map((f) => f.load_ms).join(', ')} ms`);
console.log(`game's own work a frame on the phone (replay, p50 / p99): ${warm.map((f) => `${f.frame_ms_p50} / ${f.frame_ms_p99}`).join(', ')} ms`);
await page.goto(gameUrl(base, ''));
await sleep(3000);
const fps = await page.evaluate(() => new Promise((resolve) => {
  let frames = 0;
  const start = performance.now();
  const tick = () => {
    ++frames;
    if (performance.now() - start < 5000) requestAnimationFrame(tick);
    else resolve(frames / ((performance.now() - start) / 1000));
  };
  requestAnimationFrame(tick);
}));
console.log(`displayed frames a second on the start screen at 412x915x2.625: ${fps.toFixed(1)}`);
if (errors.length) console.log(errors.join('\n'));
await browser.close();
server.close();
