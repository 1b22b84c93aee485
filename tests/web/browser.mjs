// What the browser checks share: a static server for the built site on 127.0.0.1 only, Debian's
// chromium started headless with software WebGL 2, and pages that fail on any page or console error.
import {spawnSync} from 'node:child_process';
import {createReadStream, existsSync, mkdtempSync, rmSync, statSync} from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

export function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-cache'});
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it; CHROMIUM=path names another)');
}

export async function launch() {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'oobleck-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`];
  // Chromium will not start as root with its sandbox; players are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          userDataDir: profile, protocolTimeout: 120000});
  browser.on('disconnected', () => setTimeout(() => rmSync(profile, {recursive: true, force: true, maxRetries: 5}), 500));
  return browser;
}

// A page whose errors are collected; `errors` must stay empty.
export async function watchedPage(context, errors) {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.text().startsWith('WebGL:'))
      errors.push(`console ${message.type()}: ${message.text()}`);
  });
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  return page;
}

// The address of the game with a command line.
export function gameUrl(base, args) {
  return args ? `${base}/?args=${encodeURIComponent(args)}` : `${base}/`;
}

// Waits for the run to end (--frames, a benchmark's replay) and returns its exit code.
export async function waitForExit(page, timeout = 90000) {
  await page.waitForFunction(() => window.oobleckExit !== undefined, {timeout, polling: 100});
  return page.evaluate(() => window.oobleckExit);
}

export async function readGameFile(page, file) {
  return page.evaluate((name) => {
    try {
      return window.Module.FS.readFile(name, {encoding: 'utf8'});
    } catch (error) {
      throw new Error(`cannot read ${name} in the page (it holds ${window.Module.FS.readdir('/').join(' ')})`);
    }
  }, file);
}

// The gameplay events of a trace: what every platform must agree on (hashes agree within one only).
export function events(trace) {
  return trace.split('\n').filter((line) => line && !line.includes('"step_hash"') && !line.includes('"event": "log"'));
}
