#!/usr/bin/env node
// Plays the web build in Debian's chromium as a phone would (844x390 CSS px at 3x, touch, landscape),
// served by pimoly-server, and checks what the player sees: the logo and the menu, a run started and
// jumped by real touches, the result, a house ad, the purse after a reload, the game list, the turn
// picture, pausing while hidden, offline play from the service worker, and the page's own messages.
//
//   node tests/web/browser_test.mjs --server build/pimoly-server --web build-web/web
//        [--certs DIR] [--shots DIR] [--chromium PATH] [--content DIR] [--console FILE]
//
//   --server   the pimoly-server executable; it serves --web under /play/
//   --web      the web build's folder (scripts/build-web.sh writes build-web/web)
//   --certs    where scripts/make-certs.sh keeps the certificates (default: in the temporary folder)
//   --shots    where menu.png, run.png, result.png, portrait.png... go (default: the temporary folder)
//   --chromium the browser (default: $PIMOLY_CHROMIUM, else /usr/bin/chromium)
//   --content, --console  the server's content folder and console file (default: the repository's)
//
// Needs `npm ci` in tests/web (puppeteer-core, which drives the installed chromium; it downloads no
// browser). Every case prints PASS or FAIL with its reason (SKIP when a case it builds on failed), then
// "N passed, N failed, N skipped"; the exit status is 1 on any failure or skip. The server, the browser
// and the temporary folder are stopped and removed at the end, whatever happened.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { PHONE, USER_AGENT, launchPhoneBrowser, spkiOf } from './phone_browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

// ---- Options ----------------------------------------------------------------------------------------

function parseArguments(argv) {
  const known = new Set(['--server', '--web', '--certs', '--shots', '--chromium', '--content', '--console']);
  const options = {};
  for (let i = 0; i < argv.length; ++i) {
    let [name, value] = argv[i].split(/=(.*)/s);
    if (name === '--help' || name === '-h') {
      process.stdout.write(fs.readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\nimport ')[0] + '\n');
      process.exit(0);
    }
    if (!known.has(name)) usage(`unknown option ${name}`);
    if (value === undefined) value = argv[++i];
    if (!value) usage(`${name} needs a value`);
    options[name.slice(2)] = value;
  }
  if (!options.server || !options.web) usage('--server and --web are required');
  return options;
}
function usage(problem) {
  console.error(`error: ${problem}`);
  console.error('usage: node tests/web/browser_test.mjs --server PIMOLY-SERVER --web WEB-BUILD [--certs DIR]');
  console.error('       [--shots DIR] [--chromium PATH] [--content DIR] [--console FILE]   (--help for more)');
  process.exit(2);
}

const options = parseArguments(process.argv.slice(2));
const serverPath = path.resolve(options.server);
const webDir = path.resolve(options.web);
const chromium = options.chromium || process.env.PIMOLY_CHROMIUM || '/usr/bin/chromium';
for (const [what, file] of [['pimoly-server', serverPath], ['chromium', chromium]]) {
  if (!fs.existsSync(file)) usage(`no ${what} at ${file}`);
}
for (const file of ['index.html', 'page.js', 'sw.js', 'pimoly.js', 'pimoly.wasm', 'pimoly.data']) {
  if (!fs.existsSync(path.join(webDir, file))) usage(`${webDir} has no ${file}: is it a web build?`);
}

// ---- What is started, and stopping it -----------------------------------------------------------------

const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'pimoly-web-test-'));
const shots = path.resolve(options.shots || path.join(temp, 'shots'));
fs.mkdirSync(shots, { recursive: true });
let server = null;
let browser = null;

async function stopServer() {
  const child = server;
  server = null;
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}
async function cleanUp() {
  if (browser) {
    const b = browser;
    browser = null;
    await Promise.race([b.close().catch(() => {}), sleep(5000)]);
    const child = b.process();
    if (child && child.exitCode === null) child.kill('SIGKILL');
  }
  await stopServer();
  fs.rmSync(temp, { recursive: true, force: true });
}
// The last resort when the test dies on an uncaught error: nothing it started may outlive it.
process.on('exit', () => {
  for (const child of [server, browser && browser.process()]) {
    if (child && child.exitCode === null) child.kill('SIGKILL');
  }
  fs.rmSync(temp, { recursive: true, force: true });
});
// A closed pipe on the output (`| head`) must not stop the clean-up.
process.stdout.on('error', () => {});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    console.error(`stopped by ${signal}`);
    cleanUp().finally(() => process.exit(1));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function withTimeout(promise, seconds, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took over ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// ---- The server --------------------------------------------------------------------------------------

function makeCertificates() {
  const dir = path.resolve(options.certs || path.join(temp, 'certs'));
  const made = spawnSync('bash', [path.join(repo, 'scripts', 'make-certs.sh'), dir], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`scripts/make-certs.sh failed: ${made.stderr || made.error}`);
  const cert = path.join(dir, 'server.pem');
  return { cert, key: path.join(dir, 'server.key'), spki: spkiOf(cert) };
}

async function startServer(certs) {
  const args = ['--address', '127.0.0.1', '--port', '0', '--cert', certs.cert, '--key', certs.key,
    '--database', path.join(temp, 'server.db'), '--web', webDir,
    '--content', path.resolve(options.content || path.join(repo, 'content')),
    '--console', path.resolve(options.console || path.join(repo, 'server', 'console.json'))];
  const child = spawn(serverPath, args, { cwd: temp, stdio: ['ignore', 'pipe', 'pipe'] });
  server = child;
  let output = '';
  const origin = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`pimoly-server did not listen in 20 s: ${output}`)), 20000);
    const read = (chunk) => {
      output += chunk;
      const listening = /listening on (https:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (listening) {
        clearTimeout(timer);
        resolve(listening[1]);
      }
    };
    child.stdout.setEncoding('utf8').on('data', read);
    child.stderr.setEncoding('utf8').on('data', read);
    child.once('error', (error) => reject(error));
    child.once('exit', (code) => reject(new Error(`pimoly-server exited with ${code}: ${output.trim()}`)));
  });
  return origin;
}

// ---- The browser and the phone -------------------------------------------------------------------------

const UPRIGHT = { ...PHONE, width: 390, height: 844, isLandscape: false };

function launchBrowser(spki) {
  return launchPhoneBrowser(puppeteer, { chromium, profile: path.join(temp, 'profile'), spki });
}

// A tab held like the phone, remembering what its page printed for the failure reports.
async function phonePage(context, { beforeLoad, beforeLoadArgument } = {}) {
  const page = await context.newPage();
  page.log = [];
  page.on('console', (message) => page.log.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.log.push(`page error: ${error.message}`));
  page.answers = [];
  page.on('response', (response) =>
    page.answers.push({ path: new URL(response.url()).pathname, worker: response.fromServiceWorker() }),
  );
  page.on('requestfailed', (request) =>
    page.log.push(`request failed: ${request.url()} ${request.failure()?.errorText || ''}`),
  );
  await page.setUserAgent(USER_AGENT);
  await page.setViewport(PHONE);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, beforeLoadArgument);
  return page;
}

// ---- Talking to the game -------------------------------------------------------------------------------

const dumpOf = (page) => page.evaluate(() => window.pimoly.dumpState());
const commandOn = (page, line) => page.evaluate((l) => window.pimoly.command(l), line);
const shown = (page, id) => page.evaluate((i) => !document.getElementById(i).hidden, id);

function brief(dump) {
  if (!dump) return 'no state';
  const runner = dump.runner ? ` runner=${dump.runner.state}/${dump.runner.jumpCount}` : '';
  return `status=${dump.status} screens=${JSON.stringify(dump.screens)} popups=${JSON.stringify(dump.popups)}${runner} ` +
    `paused=${'paused' in dump ? dump.paused : '(no such key)'}`;
}

// The game's state, read every `everyMs` until `done` holds; the reason names the last state seen.
async function until(page, what, done, seconds, everyMs = 100) {
  const deadline = Date.now() + seconds * 1000;
  let dump = null;
  let problem = null;
  for (;;) {
    try {
      dump = await dumpOf(page);
      problem = null;
      if (done(dump)) return dump;
    } catch (error) {
      problem = error.message; // not running yet, or no more: the deadline decides
    }
    if (Date.now() > deadline) {
      const failure = await page.evaluate(() => window.pimoly && window.pimoly.failure).catch(() => null);
      const state = problem ? `dump: ${problem}` : brief(dump);
      throw new Error(`no ${what} after ${seconds} s (${state}${failure ? `; the page shows "${failure}"` : ''})`);
    }
    await sleep(everyMs);
  }
}
// A page condition polled the same way.
async function untilPage(page, what, fn, seconds, arg) {
  try {
    await page.waitForFunction(fn, { timeout: seconds * 1000, polling: 100 }, arg);
  } catch {
    throw new Error(`no ${what} after ${seconds} s`);
  }
}

async function objectOf(page, objectPath) {
  const answer = await commandOn(page, `object ${objectPath}`);
  if (!answer.ok) throw new Error(`object ${objectPath}: ${answer.error}`);
  return JSON.parse(answer.lines[0]);
}
// A click through the game's ray cast, retried while the element is still sliding in or covered.
async function click(page, objectPath, seconds = 3) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const answer = await commandOn(page, `click ${objectPath}`);
    if (!answer.ok) throw new Error(`click ${objectPath}: ${answer.error}`);
    const said = answer.lines.join(' ');
    if (!/not pressed/.test(said)) return;
    if (Date.now() > deadline) throw new Error(`click ${objectPath}: ${said}`);
    await sleep(150);
  }
}

async function canvasCentre(page) {
  return page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
}
async function touchCanvas(page) {
  const { x, y } = await canvasCentre(page);
  await page.touchscreen.tap(x, y);
}

// Loaded, running, and on the main menu with its prompt up (touches before it start nothing).
async function toMenu(page, what) {
  try {
    await withTimeout(page.evaluate(() => window.pimoly.ready.then(() => true)), 90, 'the game');
  } catch (error) {
    const failure = await page.evaluate(() => window.pimoly && window.pimoly.failure).catch(() => null);
    throw new Error(`${what}: the game did not start (${failure || error.message})`);
  }
  const statuses = [];
  const menu = await until(
    page,
    'main menu',
    (d) => {
      const status = d.status ?? 'none';
      if (statuses[statuses.length - 1] !== status) statuses.push(status);
      return d.status === 'Main' && Array.isArray(d.screens) && d.screens.includes('UI_Main');
    },
    30,
  );
  const deadline = Date.now() + 10000;
  while (!(await objectOf(page, 'UIController/UI_Main/obj_start')).activeInHierarchy) {
    if (Date.now() > deadline) throw new Error(`${what}: "Tap to start" did not show in 10 s`);
    await sleep(150);
  }
  return { menu, statuses };
}

// ---- The cases -------------------------------------------------------------------------------------------

const outcomes = new Map(); // case id -> PASS, FAIL or SKIP
let logged = []; // the tabs whose console a failure shows
async function step(id, title, needs, body) {
  const missing = needs.filter((n) => outcomes.get(n) !== 'PASS');
  if (missing.length) {
    outcomes.set(id, 'SKIP');
    console.log(`SKIP ${title}: it needs the ${missing.join(', ')} case`);
    return;
  }
  const started = Date.now();
  try {
    const detail = await body();
    outcomes.set(id, 'PASS');
    console.log(`PASS ${title}${detail ? `: ${detail}` : ''} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    outcomes.set(id, 'FAIL');
    console.log(`FAIL ${title}: ${error && error.message ? error.message : error}`);
    for (const tab of logged) {
      for (const line of tab.log.slice(-12)) console.log(`     | ${line}`);
    }
  }
}
const check = (ok, reason) => {
  if (!ok) throw new Error(reason);
};
const shot = (page, name) => page.screenshot({ path: path.join(shots, name) });

const TEXT = {
  noWasm: 'This browser cannot run the game: it has no WebAssembly.',
  noWebGL: 'This browser cannot run the game: WebGL is off or missing.',
  loadFailed: 'Could not load the game. Check your connection and reload.',
  noStorage: 'Your progress will not be kept in this browser.',
  turn: 'Turn your phone',
};

// Screen size -> the canvas's CSS box [left, top, width, height]; the backing store is the game's, at the
// ratio the page passes (3x capped to 2).
const LAYOUTS = [
  { screen: [844, 390], box: [0, 0, 844, 390] },
  { screen: [1000, 390], box: [45, 0, 910, 390] }, // wider than 21:9: bars left and right
  { screen: [600, 500], box: [0, 25, 600, 450] }, // narrower than 4:3: bars above and below
];
async function checkLayouts(page) {
  for (const { screen, box } of LAYOUTS) {
    await page.setViewport({ ...PHONE, width: screen[0], height: screen[1] });
    const [left, top, width, height] = box;
    const want = { left, top, width, height, pixelWidth: width * 2, pixelHeight: height * 2 };
    const matches = (w) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return r.left === w.left && r.top === w.top && r.width === w.width && r.height === w.height &&
        c.width === w.pixelWidth && c.height === w.pixelHeight;
    };
    try {
      await untilPage(page, 'layout', matches, 3, want);
    } catch {
      const got = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return `${r.width}x${r.height} at ${r.left},${r.top} with a ${c.width}x${c.height} backing`;
      });
      throw new Error(`at ${screen.join('x')} the canvas is ${got}; wanted ${JSON.stringify(want)}`);
    }
  }
}

async function checkManifest(page) {
  const cdp = await page.createCDPSession();
  const { errors, data } = await cdp.send('Page.getAppManifest');
  await cdp.detach();
  check(errors.length === 0, `manifest errors: ${errors.map((e) => e.message).join('; ')}`);
  const manifest = JSON.parse(data);
  check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape',
    `display ${manifest.display}, orientation ${manifest.orientation}`);
  for (const icon of manifest.icons) {
    const size = await page.evaluate((src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
      img.onerror = () => resolve('unreadable');
      img.src = src;
    }), icon.src);
    check(size === icon.sizes, `${icon.src} is ${size}, the manifest says ${icon.sizes}`);
  }
}

// The page's own messages, each in a fresh profile (no service worker, no stored progress): what the
// browser lacks or what fails, and what the page must then say.
const PAGE_CASES = [
  {
    id: 'no-wasm',
    title: 'without WebAssembly the page says so and downloads nothing',
    beforeLoad: () => {
      delete window.WebAssembly;
    },
    message: TEXT.noWasm,
    shot: 'message_no_wasm.png',
  },
  {
    id: 'no-webgl',
    title: 'without WebGL the page says so and downloads nothing',
    beforeLoad: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/i.test(type) ? null : getContext.call(this, type, ...rest);
      };
    },
    message: TEXT.noWebGL,
  },
  {
    id: 'download-failed',
    title: 'a failed download of pimoly.data says so, and Retry then starts the game',
    failData: true,
    message: TEXT.loadFailed,
    shot: 'message_download_failed.png',
  },
  {
    id: 'no-indexeddb',
    title: 'without IndexedDB the notice shows and the game still reaches the menu',
    beforeLoad: () => {
      delete window.indexedDB;
    },
    shot: 'notice_no_storage.png',
  },
];

async function pageCase(c, url) {
  const fresh = await browser.createBrowserContext();
  try {
    const tab = await phonePage(fresh, { beforeLoad: c.beforeLoad });
    logged = [tab];
    const asked = [];
    let failData = Boolean(c.failData);
    await tab.setRequestInterception(true);
    tab.on('request', (request) => {
      const name = new URL(request.url()).pathname.split('/').pop();
      asked.push(name);
      if (failData && name === 'pimoly.data') request.abort('failed');
      else request.continue();
    });
    await tab.goto(url, { waitUntil: 'load' });
    if (!c.message) {
      await untilPage(tab, 'notice', () => !document.getElementById('notice').hidden, 10);
      const said = await tab.evaluate(() => document.getElementById('notice-text').textContent);
      check(said === TEXT.noStorage, `the notice reads "${said}"`);
      check(await tab.evaluate(() => window.pimoly.storage === 'memory'), 'the game was not told to keep memory only');
      await toMenu(tab, 'without IndexedDB');
      if (c.shot) await shot(tab, c.shot);
      await tab.tap('#notice-close');
      await untilPage(tab, 'notice dismissed', () => document.getElementById('notice').hidden, 3);
      return 'the menu, and the notice went at a touch';
    }
    await untilPage(tab, 'message', () => !document.getElementById('message').hidden, 30);
    const said = await tab.evaluate(() => document.getElementById('message-text').textContent);
    check(said === c.message, `the message reads "${said}"`);
    check(!(await shown(tab, 'loading')), 'the loading screen is still up under the message');
    if (c.shot) await shot(tab, c.shot);
    if (!c.failData) {
      const downloads = asked.filter((n) => /^pimoly\.(js|wasm|data)$/.test(n));
      check(downloads.length === 0, `it downloaded ${downloads.join(', ')}`);
      return '';
    }
    check(await shown(tab, 'message-retry'), 'no Retry button');
    failData = false;
    await tab.tap('#message-retry');
    await toMenu(tab, 'after Retry');
    check(!(await shown(tab, 'message')), 'the message stayed up over the game');
    return 'the menu after Retry';
  } finally {
    await fresh.close();
  }
}

// The browser's languages -> the page's language (its <html lang>); the messages change with it.
const LANGUAGES = [
  { languages: ['ko-KR', 'en-US'], lang: 'ko' },
  { languages: ['ja'], lang: 'ja' },
  { languages: ['zh-TW'], lang: 'zh-Hant' },
  { languages: ['zh-HK'], lang: 'zh-Hant' },
  { languages: ['zh-CN'], lang: 'zh-Hans' },
  { languages: ['zh'], lang: 'zh-Hans' },
  { languages: ['fr-FR', 'ja-JP'], lang: 'ja' }, // the first the game speaks
  { languages: ['fr-FR'], lang: 'en' },
];
async function checkLanguages(url) {
  const fresh = await browser.createBrowserContext();
  try {
    for (const { languages, lang } of LANGUAGES) {
      // Stopped before any download by a missing WebAssembly: only the words matter here.
      const tab = await phonePage(fresh, {
        beforeLoad: (list) => {
          Object.defineProperty(navigator, 'languages', { get: () => list });
          Object.defineProperty(navigator, 'language', { get: () => list[0] });
          delete window.WebAssembly;
        },
        beforeLoadArgument: languages,
      });
      logged = [tab];
      await tab.goto(url, { waitUntil: 'load' });
      await untilPage(tab, 'message', () => !document.getElementById('message').hidden, 10);
      const seen = await tab.evaluate(() => ({
        lang: document.documentElement.lang,
        message: document.getElementById('message-text').textContent,
      }));
      check(seen.lang === lang, `${languages.join(',')}: the page speaks ${seen.lang}, not ${lang}`);
      check((seen.message === TEXT.noWasm) === (lang === 'en'), `${languages.join(',')}: the message reads "${seen.message}"`);
      await tab.close();
    }
  } finally {
    await fresh.close();
  }
}

// ---- The save file shared with the desktop build -------------------------------------------------------

const SAVE_FILE = '/data/savedGames_En.gd';
// The page's data folder as emscripten keeps it in IndexedDB: database "/data", store "FILE_DATA".
function readStoredFile(name) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(name);
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        const record = get.result;
        open.result.close();
        resolve(record ? Array.from(record.contents, (b) => b.toString(16).padStart(2, '0')).join('') : null);
      };
    };
  });
}
function writeStoredFile(name, hex) {
  // The game left as the page did, saving: the copy it keeps in localStorage until its write-back lands
  // would otherwise win over this newer file at the next start.
  localStorage.removeItem('pimoly-data-backup');
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const bytes = new Uint8Array(hex.match(/../g).map((h) => parseInt(h, 16)));
      const put = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA')
        .put({ timestamp: new Date(), mode: 33188, contents: bytes }, name);
      put.onerror = () => reject(put.error);
      put.onsuccess = () => {
        open.result.close();
        resolve();
      };
    };
  });
}
// The desktop game, headless, started from a save file (hex); its dumps and the save file it left.
function playDesktop(saveHex, lines) {
  const game = path.join(path.dirname(serverPath), 'pimoly');
  check(fs.existsSync(game), `no desktop game at ${game}`);
  const data = fs.mkdtempSync(path.join(temp, 'desktop-'));
  const script = [`datafile ${path.basename(SAVE_FILE)} ${saveHex}`, ...lines].join('\n') + '\n';
  const run = spawnSync(game, ['--headless', '-', '--data-dir', data], { input: script, encoding: 'utf8', timeout: 60000 });
  check(run.status === 0, `the desktop game failed (${run.status}): ${(run.stderr || '').slice(-300)}`);
  const dumps = run.stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  check(dumps.length === 2, `the desktop game printed ${dumps.length} dumps`);
  const saveHexAfter = fs.readFileSync(path.join(data, path.basename(SAVE_FILE))).toString('hex');
  return { dumps, saveHex: saveHexAfter };
}

async function main() {
  const certs = makeCertificates();
  const origin = await startServer(certs);
  const url = `${origin}/play/`;
  browser = await launchBrowser(certs.spki);
  // The phone's own profile: the service worker and the stored progress carry across its reloads.
  const context = browser.defaultBrowserContext();
  const page = await phonePage(context);

  const onPhone = async (body) => {
    logged = [page];
    return body();
  };
  await step('load', 'the page loads, shows the logo and then the menu', [], () => onPhone(async () => {
    const response = await page.goto(url, { waitUntil: 'load' });
    check(response && response.ok(), `the page answered ${response && response.status()}`);
    const { statuses } = await toMenu(page, 'first load');
    check(statuses.includes('Logo'), `the logo never showed (statuses: ${statuses.join(' > ')})`);
    check(!(await shown(page, 'loading')), 'the loading screen is still up over the menu');
    check(await page.evaluate(() => window.pimoly.storage === 'indexeddb'), 'the progress is not kept in IndexedDB');
    const refused = page.log.filter((line) => /Content Security Policy|Refused to/i.test(line));
    check(refused.length === 0, `the page broke its Content-Security-Policy: ${refused.join(' | ')}`);
    await shot(page, 'menu.png');
    return statuses.join(' > ');
  }));

  await step('manifest', 'the manifest installs the game full screen and sideways, with both icons', ['load'],
    () => onPhone(() => checkManifest(page)));

  await step('layout', 'the canvas fills the screen between 4:3 and 21:9, at 2 device pixels per CSS pixel', ['load'],
    () => onPhone(async () => {
      try {
        await checkLayouts(page);
      } finally {
        await page.setViewport(PHONE);
      }
    }));

  await step('run', 'a real touch starts a run and another jumps', ['load'], () => onPhone(async () => {
    // The page's first touch: the one that also asks for full screen.
    await touchCanvas(page);
    try {
      await until(page, 'run', (d) => d.status === 'Ingame', 5);
    } catch (error) {
      const fullscreen = await page.evaluate(() => Boolean(document.fullscreenElement));
      await touchCanvas(page);
      const again = await until(page, 'run', (d) => d.status === 'Ingame', 5).then(
        () => 'a second touch then started it', () => 'a second touch did not either');
      throw new Error(`the first touch was lost: ${error.message}; ${again} (full screen: ${fullscreen})`);
    }
    // On the ground first, so the jump seen is this touch's.
    await until(page, 'runner running on the ground',
      (d) => d.ingameState === 'Ingame_normal' && d.runner && d.runner.state === 'WALK' && d.runner.jumpCount === 0, 10, 30);
    await touchCanvas(page);
    const jumped = await until(page, 'jump', (d) => d.runner.jumpCount > 0 || d.runner.state === 'JUMPUP', 3, 30);
    await shot(page, 'run.png');
    return `runner ${jumped.runner.state}, jumpCount ${jumped.runner.jumpCount}`;
  }));

  await step('result', 'left alone, the runner dies and the result shows', ['run'], () => onPhone(async () => {
    const result = await until(page, 'result', (d) => d.status === 'Result', 120, 250);
    const deadline = Date.now() + 5000;
    while (!(await objectOf(page, 'UIController/UI_Result/obj_bonusCoin')).activeInHierarchy) {
      if (Date.now() > deadline) throw new Error('the bonus video button did not show on the result');
      await sleep(150);
    }
    await shot(page, 'result.png');
    return `score ${Math.round(result.score)}, coins ${result.coins}`;
  }));

  let purse = null;
  await step('house-ad', "the result's video plays a house ad from the server and pays its coins", ['result'],
    () => onPhone(async () => {
      const before = (await dumpOf(page)).coins;
      await click(page, 'UIController/UI_Result/obj_bonusCoin');
      const playing = await until(page, 'house ad', (d) => d.houseAd && typeof d.houseAd === 'object', 10);
      await shot(page, 'house_ad.png');
      await until(page, 'rewarded end of the video', (d) => d.houseAd && d.houseAd.rewarded && d.houseAd.closable, 25, 250);
      await click(page, 'HouseAdUI/btn_close');
      const after = await until(page, 'bonus coins', (d) => !d.houseAd && d.coins > before, 5);
      purse = after.coins;
      return `creative ${playing.houseAd.creative}; coins ${before} -> ${after.coins}`;
    }));

  await step('purse', 'the purse survives a reload', ['load'], () => onPhone(async () => {
    const before = purse ?? (await dumpOf(page)).coins;
    await page.reload({ waitUntil: 'load' });
    const { menu } = await toMenu(page, 'reload');
    check(menu.coins === before, `coins ${before} before the reload, ${menu.coins} after`);
    return `coins ${menu.coins}`;
  }));

  await step('save-file', "the page's save file is the desktop's: the desktop game reads it, and the page reads one the desktop wrote",
    ['purse'], () => onPhone(async () => {
      const inPage = await dumpOf(page);
      const pageSave = await page.evaluate(readStoredFile, SAVE_FILE);
      check(pageSave, 'the page has no save file in IndexedDB');
      // The desktop game starts from the page's file, then spends 50 coins on the shield and quits, which
      // saves its own file.
      const desktop = playDesktop(pageSave, ['frames 360', 'dump', 'click UIController/UI_Main/grp_shield/btn_shield', 'frames 30', 'dump', 'quit']);
      check(desktop.dumps[0].coins === inPage.coins, `the desktop read ${desktop.dumps[0].coins} coins, the page had ${inPage.coins}`);
      const spent = desktop.dumps[1].coins;
      check(spent !== inPage.coins, `the desktop's shield cost nothing (${spent} coins)`);
      // Into the page's storage from a page of the same origin with no game in it, then the game again.
      const origin = new URL(page.url()).origin;
      await page.goto(`${origin}/play/manifest.webmanifest`);
      await page.evaluate(writeStoredFile, SAVE_FILE, desktop.saveHex);
      await page.goto(`${origin}/play/`, { waitUntil: 'load' });
      const { menu } = await toMenu(page, 'the desktop\'s save');
      check(menu.coins === spent, `the page read ${menu.coins} coins from the desktop's save, which holds ${spent}`);
      purse = menu.coins;
      return `page ${inPage.coins} coins -> desktop ${desktop.dumps[0].coins}, shield -> ${spent} -> page ${menu.coins}`;
    }));

  await step('game-list', "the game list shows the server's games and banners", ['load'], () => onPhone(async () => {
    await click(page, 'UIController/UI_Main/btn_gamelist');
    const list = await until(page, 'game list with banners',
      (d) => Array.isArray(d.gameList) && d.gameList.length > 0 && d.gameList.some((row) => row.banner), 15, 250);
    await shot(page, 'game_list.png');
    await click(page, 'UIController/UI_Main/obj_popup/obj_popup_list/btn_close');
    await until(page, 'closed game list', (d) => d.gameList === null, 5);
    return list.gameList.map((row) => `${row.name}${row.banner ? '' : ' (no banner)'}`).join(', ');
  }));

  await step('portrait', 'held upright, the turn picture shows and the game pauses; turned back, it resumes', ['load'],
    () => onPhone(async () => {
      await page.setViewport(UPRIGHT);
      try {
        await untilPage(page, 'turn picture', () => !document.getElementById('turn').hidden, 3);
        await shot(page, 'portrait.png');
        const picture = await page.evaluate(() => {
          const img = document.querySelector('#turn img');
          return { loaded: img.complete && img.naturalWidth > 0, text: document.querySelector('#turn .line').textContent };
        });
        check(picture.loaded, 'turn.svg did not load');
        check(picture.text === TEXT.turn, `the turn line reads "${picture.text}"`);
        await until(page, 'pause', (d) => d.paused === true, 3);
      } finally {
        await page.setViewport(PHONE);
      }
      await untilPage(page, 'turn picture gone', () => document.getElementById('turn').hidden, 3);
      await until(page, 'resume', (d) => d.paused === false, 3);
    }));

  await step('hidden', 'hidden behind another tab, the game pauses; in front again, it resumes', ['load'],
    () => onPhone(async () => {
      // A real hide: chromium hides a tab when another one is brought to the front.
      const other = await context.newPage();
      try {
        await other.bringToFront();
        await untilPage(page, 'hidden page', () => document.visibilityState === 'hidden', 5);
        await until(page, 'pause', (d) => d.paused === true, 3);
      } finally {
        await other.close();
        await page.bringToFront();
      }
      await untilPage(page, 'visible page', () => document.visibilityState === 'visible', 5);
      await until(page, 'resume', (d) => d.paused === false, 3);
      return 'by bringing another tab to the front';
    }));

  // Before going offline: these need the server.
  for (const c of PAGE_CASES) await step(c.id, c.title, [], () => pageCase(c, url));
  await step('languages', "the page's words follow the browser's language among the game's five", [],
    () => checkLanguages(url));

  await step('offline', 'offline, the service worker starts the game and a service button ends in its dialog', ['load'],
    () => onPhone(async () => {
      const worker = await page.evaluate(async () => {
        const ready = await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 15000, null))]);
        return { active: Boolean(ready && ready.active), controlled: Boolean(navigator.serviceWorker.controller), caches: await caches.keys() };
      });
      check(worker.active, 'the service worker did not activate');
      check(worker.controlled, 'the page is not controlled by the service worker');
      // Online, since the first reload: the game's files came from the worker, the services never did.
      const answered = (prefix) => page.answers.filter((a) => a.path.startsWith(prefix));
      check(answered('/play/pimoly.').some((a) => a.worker), 'no file of the game was answered by the service worker');
      const services = [...answered('/v1/'), ...answered('/cdn/')];
      check(services.length > 0, 'the game asked no service before going offline');
      const intercepted = services.filter((a) => a.worker).map((a) => a.path);
      check(intercepted.length === 0, `the service worker answered ${intercepted.join(', ')}`);

      await stopServer();
      await page.reload({ waitUntil: 'load' });
      await toMenu(page, 'offline reload');
      await click(page, 'UIController/UI_Main/btn_setting');
      await click(page, 'UIController/UI_Main/obj_popup/obj_popup_setting/grp_button/btn_save');
      // The sign-in question may come first (answered yes); the end is the one-button dialog saying what failed.
      const deadline = Date.now() + 20000;
      for (;;) {
        const left = Math.max(1, (deadline - Date.now()) / 1000);
        const d = await until(page, 'dialog', (x) => x.dialog !== null && x.dialog !== undefined, left);
        if (d.dialog.buttons.length < 2) {
          await shot(page, 'offline_dialog.png');
          return `cache ${worker.caches.join(', ')}; dialog "${d.dialog.message.replace(/\n/g, ' ')}"`;
        }
        const answer = await commandOn(page, 'answer OK');
        check(answer.ok, `answer OK: ${answer.error}`);
        await until(page, 'next dialog', (x) => !x.dialog || x.dialog.message !== d.dialog.message, 3);
      }
    }));
}

let crashed = null;
try {
  await main();
} catch (error) {
  crashed = error;
  console.log(`FAIL the test could not run: ${error && error.stack ? error.stack : error}`);
} finally {
  await cleanUp();
}
const count = (outcome) => [...outcomes.values()].filter((o) => o === outcome).length;
const failed = count('FAIL') + (crashed ? 1 : 0);
if (options.shots) console.log(`screenshots in ${shots}`);
console.log(`${count('PASS')} passed, ${failed} failed, ${count('SKIP')} skipped`);
process.exit(failed || count('SKIP') ? 1 : 0);
