// Opens the game in a phone-sized page and saves screenshots: node look.mjs OUT_DIR [ARGS]
import path from 'node:path';
import {gameUrl, launch, serve, watchedPage} from './browser.mjs';

const [out, args] = [process.argv[2], process.argv[3] || ''];
const site = path.resolve(new URL('.', import.meta.url).pathname, '../../build/web/site');
const server = await serve(site);
const browser = await launch();
const errors = [];
const page = await watchedPage(browser, errors);
await page.emulate({viewport: {width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true},
                    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
await page.goto(gameUrl(`http://127.0.0.1:${server.address().port}`, args));
await new Promise((resolve) => setTimeout(resolve, Number(process.env.WAIT || 4000)));
await page.screenshot({path: path.join(out, 'web-start.png')});
console.log(JSON.stringify(await page.evaluate(() => ({w: document.getElementById('canvas').width, h: document.getElementById('canvas').height, css: [innerWidth, innerHeight]}))));
console.log(page.lines.slice(0, 20).join('\n'));
console.log(errors.join('\n'));
await browser.close();
server.close();
