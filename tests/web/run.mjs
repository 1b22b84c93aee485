// The browser build's checks, in Debian's chromium (headless, software WebGL 2) and under Node.js:
//   node tests/web/run.mjs            every check; exit 1 when one fails
// The site must be built (cmake --build --preset web). Each browser check fails on any page error,
// console error or WebGL complaint.
import {spawnSync} from 'node:child_process';
import {mkdirSync, readFileSync, rmSync} from 'node:fs';
import path from 'node:path';
import {events, gameUrl, launch, readGameFile, serve, waitForExit, watchedPage} from './browser.mjs';

const root = path.resolve(new URL('.', import.meta.url).pathname, '../..');
const site = path.join(root, 'build/web/site');
const shots = path.join(root, 'build/web/shots');
mkdirSync(shots, {recursive: true});
const phone = {viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
               userAgent: 'Mozilla/5.0 (Linux; Android 14; phone) AppleWebKit/537.36 Mobile Safari/537.36'};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function levelTemplates() {
  const scene = JSON.parse(readFileSync(path.join(root, 'content/scenes/main.json'), 'utf8'));
  const found = [];
  (function walk(value) {
    if (Array.isArray(value)) value.forEach(walk);
    else if (value && typeof value === 'object') {
      if (value.type === 'LevelManager') found.push(...value.Levels.map((level) => level.LevelTemplate));
      Object.values(value).forEach(walk);
    }
  })(scene);
  return found.map((file) => path.basename(file, '.json'));
}

function expectedEvents(name) {
  return events(readFileSync(path.join(root, `tests/fixtures/replays/${name}.trace.jsonl`), 'utf8'));
}

function sameEvents(got, want) {
  for (let i = 0; i < Math.max(got.length, want.length); ++i)
    if (got[i] !== want[i]) return `line ${i + 1}: got ${got[i] ?? '(nothing)'}, want ${want[i] ?? '(nothing)'}`;
  return '';
}

function summary(lines) {
  const line = [...lines].reverse().find((text) => text.startsWith('{"frames"'));
  return line ? JSON.parse(line) : null;
}

const checks = [];
const check = (name, body) => checks.push({name, body});

// Where PLAY sits on the start screen, in the page's CSS pixels: the middle of the green button's pixels
// in the lower half of the picture, read in an animation frame right after the game drew it.
async function playPoint(page) {
  const found = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const {data, width, height} = context.getImageData(0, 0, copy.width, copy.height);
    let count = 0, sx = 0, sy = 0;
    for (let y = Math.floor(height / 2); y < height; y += 2) {
      for (let x = 0; x < width; x += 2) {
        const i = (y * width + x) * 4;
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (g > 150 && g - r > 80 && g - b > 40) {
          ++count;
          sx += x;
          sy += y;
        }
      }
    }
    const box = canvas.getBoundingClientRect();
    resolve(count === 0 ? null : {x: box.x + (sx / count) * box.width / width,
                                  y: box.y + (sy / count) * box.height / height, count});
  })));
  if (!found) throw new Error('no PLAY button on the start screen');
  return found;
}

check('a touch on PLAY starts the level and holding jumps, with no emulated mouse presses', async ({context, errors}) => {
  const page = await watchedPage(context, errors);
  await page.emulate(phone);
  await page.goto(gameUrl(context.base, '--level 1 --frames 420 --trace /trace.jsonl --record /input.jsonl --data-dir /touch'));
  await page.waitForFunction(() => window.Module && window.Module.calledRun, {timeout: 30000});
  await sleep(1200);
  const play = await playPoint(page);
  await page.touchscreen.touchStart(play.x, play.y);
  await sleep(80);
  await page.touchscreen.touchEnd();
  await sleep(1200);
  await page.touchscreen.touchStart(play.x, play.y - 200);
  await sleep(700);
  await page.touchscreen.touchEnd();
  if (await waitForExit(page) !== 0) return 'the run did not end with 0';
  const trace = await readGameFile(page, '/trace.jsonl');
  const input = (await readGameFile(page, '/input.jsonl')).split('\n').filter(Boolean);
  if (!trace.includes('"from": "Start", "to": "Process"')) return 'the touch on PLAY did not start the level';
  if (!trace.includes('"event": "jump"'))
    return `holding did not make the runner jump; pressed ${input.join(' | ')}; traced ${
        events(trace).filter((line) => !line.includes('"sound"')).slice(0, 12).join(' | ')}`;
  const downs = input.filter((line) => line.includes('"down"') || line.includes('"tap"')).length;
  if (downs !== 2) return `two touches gave ${downs} presses (${input.join(' | ')})`;
  return '';
});

check("level 1's stored replay, drawn in the page, wins with the desktop's gameplay events", async ({context, errors}) => {
  const page = await watchedPage(context, errors);
  await page.goto(gameUrl(context.base, '--benchmark 0 --trace /trace.jsonl'));
  if (await waitForExit(page, 120000) !== 0) return 'the benchmark run did not end with 0';
  const benchmark = page.lines.find((line) => line.startsWith('{"benchmark"'));
  console.log(`  ${benchmark}`);
  if (!benchmark || !benchmark.includes('"won": 1')) return 'the replay did not win';
  return sameEvents(events(await readGameFile(page, '/trace.jsonl')), expectedEvents(levelTemplates()[0]));
});

check('money earned survives a reload and a closed and reopened page', async ({context, errors}) => {
  const page = await watchedPage(context, errors);
  await page.goto(gameUrl(context.base, '--level 0 --levels 1 --input /content/replays/' + levelTemplates()[0] +
                                            '.jsonl --data-dir /keep'));
  if (await waitForExit(page, 120000) !== 0) return 'the level run did not end with 0';
  const earned = summary(page.lines);
  if (!earned || earned.money <= 0 || earned.won !== 1) return `the level was not won with money: ${JSON.stringify(earned)}`;
  const look = gameUrl(context.base, '--frames 3 --data-dir /keep');
  page.lines = [];
  await page.goto(look);
  await waitForExit(page);
  const reloaded = summary(page.lines);
  if (!reloaded || reloaded.money !== earned.money) return `after a reload: ${JSON.stringify(reloaded)}, earned ${earned.money}`;
  await page.close();
  const again = await watchedPage(context, errors);
  await again.goto(look);
  await waitForExit(again);
  const reopened = summary(again.lines);
  if (!reopened || reopened.money !== earned.money) return `after reopening: ${JSON.stringify(reopened)}, earned ${earned.money}`;
  return '';
});

check('with the server stopped, a reload starts the game from the service worker', async ({context, errors, stopServer}) => {
  const page = await watchedPage(context, errors);
  await page.goto(gameUrl(context.base, ''));
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && navigator.serviceWorker.controller !== null;
  }, {timeout: 30000, polling: 200}).catch(() => page.reload());
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
  await stopServer();
  page.lines = [];
  await page.goto(gameUrl(context.base, '--frames 30'));
  if (await waitForExit(page) !== 0) return 'the offline run did not end with 0';
  if (!summary(page.lines)) return 'the offline run printed no summary';
  return '';
});

check('an emulated phone draws a sharp, unscrolled frame; a landscape screen a portrait one', async ({context, errors}) => {
  const page = await watchedPage(context, errors);
  await page.emulate(phone);
  await page.goto(gameUrl(context.base, ''));
  await page.waitForFunction(() => window.Module && window.Module.calledRun, {timeout: 30000});
  await sleep(2500);
  const phoneLook = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return {width: canvas.width, height: canvas.height, css: [r.width, r.height], scroll: [scrollX, scrollY],
            page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight]};
  });
  await page.screenshot({path: path.join(shots, 'phone-412x915.png')});
  const want = [412 * 2.625, 915 * 2.625];
  if (Math.abs(phoneLook.width - want[0]) > 1 || Math.abs(phoneLook.height - want[1]) > 1)
    return `the drawing buffer is ${phoneLook.width}x${phoneLook.height}, not ${want.join('x')}: ${JSON.stringify(phoneLook)}`;
  if (phoneLook.css[0] !== 412 || phoneLook.css[1] !== 915) return `the canvas does not fill the phone: ${JSON.stringify(phoneLook)}`;
  if (phoneLook.scroll.some((v) => v !== 0) || phoneLook.page[0] > 412 || phoneLook.page[1] > 915)
    return `the page scrolls: ${JSON.stringify(phoneLook)}`;
  await page.emulate({viewport: {width: 1280, height: 720, deviceScaleFactor: 1}, userAgent: ''});
  await page.goto(gameUrl(context.base, ''));
  await page.waitForFunction(() => window.Module && window.Module.calledRun, {timeout: 30000});
  await sleep(2500);
  const wide = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height];
  });
  await page.screenshot({path: path.join(shots, 'landscape-1280x720.png')});
  if (wide[3] !== 720 || Math.abs(wide[2] - 405) > 1 || Math.abs(wide[0] - (1280 - wide[2]) / 2) > 1)
    return `a landscape screen is not letterboxed in portrait: ${JSON.stringify(wide)}`;
  return '';
});

function nodeReplays() {
  const failures = [];
  levelTemplates().forEach((name, index) => {
    const trace = path.join(root, `build/web/node-${name}.trace.jsonl`);
    rmSync(trace, {force: true});
    const run = spawnSync('node', ['--no-experimental-fetch', path.join(root, 'build/web/src/oobleck_node.js'), '--headless',
                                   '--content', path.join(root, 'content'), '--level', String(index), '--levels', '1',
                                   '--input', path.join(root, `content/replays/${name}.jsonl`), '--trace', trace,
                                   '--data-dir', path.join(root, `build/web/node-data-${name}`)],
                          {encoding: 'utf8'});
    if (run.status !== 0) failures.push(`${name}: exit ${run.status}: ${run.stderr.slice(-400)}`);
    else {
      const differs = sameEvents(events(readFileSync(trace, 'utf8')), expectedEvents(name));
      if (differs) failures.push(`${name}: ${differs}`);
    }
  });
  return failures.join('\n');
}

let failed = 0;
const nodeResult = nodeReplays();
console.log(`${nodeResult ? 'FAIL' : 'ok  '} every stored replay under Node.js plays to the desktop's gameplay events`);
if (nodeResult) {
  console.log(nodeResult);
  ++failed;
}
for (const {name, body} of checks.filter((c) => !process.env.ONLY || c.name.includes(process.env.ONLY))) {
  let server = await serve(site);
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const browser = await launch();
  const context = await browser.createBrowserContext();
  context.base = `http://127.0.0.1:${server.address().port}`;
  const errors = [];
  const stopServer = () => new Promise((resolve) => {
    for (const socket of sockets) socket.destroy();
    server.close(resolve);
    server = null;
  });
  let problem;
  try {
    problem = await body({context, errors, stopServer});
  } catch (error) {
    problem = `threw: ${error.stack || error}`;
  }
  if (!problem && errors.length) problem = errors.slice(0, 5).join('\n');
  console.log(`${problem ? 'FAIL' : 'ok  '} ${name}`);
  if (problem) {
    console.log(`  ${problem}`);
    ++failed;
  }
  await browser.close();
  if (server) server.close();
}
process.exit(failed ? 1 : 0);
