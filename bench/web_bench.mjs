#!/usr/bin/env node
// The web build in Debian's chromium held like a phone (844x390 CSS px at 3x, touch, mobile), against a
// pimoly-server that bench/web_bench.sh started; it prints what a player's phone pays for the game:
//   - the bytes over the wire for a first visit (empty profile) until the menu takes a touch,
//   - the time from the navigation's start to that menu, first visit and second (service worker),
//   - the main thread's CPU per frame of an autopilot run against the floor page (bench/web_floor/:
//     200 sprites and 4 labels on a canvas of the same size), rounds alternating game and floor,
//   - the game's WebAssembly memory at the menu and after 30 s of the run.
// Each round is a new browser with an empty profile; the table shows min, median and max over rounds.
//
//   node bench/web_bench.mjs --origin https://127.0.0.1:PORT --cert SERVER.pem [--rounds N]
//        [--seconds S] [--run-seconds S] [--curl-sizes FILE] [--chromium PATH]
//
//   --origin       the server; the game is at ORIGIN/play/, the floor page at ORIGIN/play/floor/
//   --cert         the server's certificate: chromium trusts exactly its key
//   --rounds       rounds (default 5)
//   --seconds      seconds of frames counted for CPU per frame (default 10)
//   --run-seconds  seconds of autopilot run before the second memory reading (default 30)
//   --curl-sizes   "NAME BODY-BYTES HEADER-BYTES" lines from curl --compressed, shown beside chromium's
//   --chromium     the browser (default: $PIMOLY_CHROMIUM, else /usr/bin/chromium)
//
// Needs puppeteer-core from tests/web/node_modules (npm ci there); it drives the installed chromium.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { PHONE, USER_AGENT, launchPhoneBrowser, spkiOf } from '../tests/web/phone_browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..');
// The tests' copy: the benchmark adds no packages of its own.
const requireFromTests = createRequire(path.join(repo, 'tests', 'web', 'package.json'));
const puppeteer = (await import(pathToFileURL(requireFromTests.resolve('puppeteer-core')).href)).default;

// ---- Options ------------------------------------------------------------------------------------------

function usage(problem) {
  console.error(`error: ${problem}`);
  console.error('usage: node bench/web_bench.mjs --origin https://127.0.0.1:PORT --cert SERVER.pem [--rounds N]');
  console.error('       [--seconds S] [--run-seconds S] [--curl-sizes FILE] [--chromium PATH]');
  process.exit(2);
}
function parseArguments(argv) {
  const options = { rounds: 5, seconds: 10, 'run-seconds': 30 };
  const known = new Set(['--origin', '--cert', '--rounds', '--seconds', '--run-seconds', '--curl-sizes', '--chromium']);
  for (let i = 0; i < argv.length; ++i) {
    let [name, value] = argv[i].split(/=(.*)/s);
    if (!known.has(name)) usage(`unknown option ${name}`);
    if (value === undefined) value = argv[++i];
    if (!value) usage(`${name} needs a value`);
    options[name.slice(2)] = value;
  }
  if (!options.origin || !options.cert) usage('--origin and --cert are required');
  for (const name of ['rounds', 'seconds', 'run-seconds']) {
    const n = Number(options[name]);
    if (!(n > 0) || (name === 'rounds' && !Number.isInteger(n))) usage(`--${name} wants a positive number`);
    options[name] = n;
  }
  return options;
}
const options = parseArguments(process.argv.slice(2));
const chromium = options.chromium || process.env.PIMOLY_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) usage(`no chromium at ${chromium}`);
const gameUrl = `${options.origin}/play/`;
const floorUrl = `${options.origin}/play/floor/index.html`;
if (options['run-seconds'] < options.seconds + 2) usage('--run-seconds must be at least --seconds + 2');

const START_PROMPT = 'UIController/UI_Main/obj_start';
const START_BUTTON = 'UIController/UI_Main/btn_start';
const RESTART_BUTTON = 'UIController/UI_Result/btn_restart';
const MB = 1e6;
const MIB = 1024 * 1024;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const say = (line) => process.stderr.write(`${line}\n`);

// ---- What is started, and stopping it -------------------------------------------------------------------

let loadAtStart = [];
const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'pimoly-web-bench-'));
let browser = null;
async function closeBrowser() {
  const b = browser;
  browser = null;
  if (!b) return;
  const child = b.process();
  await Promise.race([b.close().catch(() => {}), sleep(5000)]);
  if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
}
process.on('exit', () => {
  const child = browser && browser.process();
  if (child && child.exitCode === null) child.kill('SIGKILL');
  fs.rmSync(temp, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    say(`stopped by ${signal}`);
    closeBrowser().finally(() => process.exit(1));
  });
}

function launchBrowser(profile) {
  return launchPhoneBrowser(puppeteer, { chromium, profile, spki: spkiOf(options.cert) });
}

// ---- In the page ------------------------------------------------------------------------------------------

// Installed before any of the page's scripts. page.js keeps the game's module to itself, so the wasm
// memory is caught where the page instantiates it; and the moments of the start are taken in the page,
// on its own clock (0 = the navigation's start), checked on every animation frame.
function pageProbe(promptPath) {
  const bench = { memories: [], marks: {}, statuses: [] };
  window.__pimolyBench = bench;
  const keep = (result) => {
    const instance = result instanceof WebAssembly.Instance ? result : result && result.instance;
    if (!instance) return;
    for (const value of Object.values(instance.exports)) {
      if (value instanceof WebAssembly.Memory) bench.memories.push(value);
    }
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    if (typeof original !== 'function') continue;
    WebAssembly[name] = function (...args) {
      return original.apply(this, args).then((result) => {
        keep(result);
        return result;
      });
    };
  }
  document.addEventListener('DOMContentLoaded', () => {
    const game = window.pimoly;
    if (!game || !game.ready) return; // not the game's page
    game.ready.then(() => {
      bench.marks.ready = performance.now();
      const step = () => {
        const now = performance.now();
        try {
          const state = game.dumpState();
          const status = state.status ?? '(none)';
          if (bench.statuses[bench.statuses.length - 1] !== status) bench.statuses.push(status);
          if (state.status === 'Logo' && bench.marks.logo === undefined) bench.marks.logo = now;
          // The status reads "Main" for a moment before the logo too: the menu is the one after it.
          if (state.status === 'Main' && bench.marks.logo !== undefined) {
            if (bench.marks.main === undefined) bench.marks.main = now;
            const prompt = game.command(`object ${promptPath}`);
            if (prompt.ok && JSON.parse(prompt.lines[0]).activeInHierarchy) {
              bench.marks.interactive = now;
              return; // done: no more polling once the menu takes a touch
            }
          }
        } catch {
          // not running yet
        }
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
  });
}

// ---- Watching the wire ---------------------------------------------------------------------------------------

// Every request a CDP session's target finished: its wire bytes (headers and compressed body) and the
// decoded body's.
function watchNetwork(session, who, rows) {
  const open = new Map();
  session.on('Network.requestWillBeSent', (e) => open.set(e.requestId, { who, url: e.request.url, decoded: 0 }));
  session.on('Network.responseReceived', (e) => {
    const row = open.get(e.requestId);
    if (!row) return;
    row.status = e.response.status;
    row.fromServiceWorker = Boolean(e.response.fromServiceWorker);
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    row.encoding = headers['content-encoding'] || '';
  });
  session.on('Network.dataReceived', (e) => {
    const row = open.get(e.requestId);
    if (row) row.decoded += e.dataLength;
  });
  session.on('Network.loadingFinished', (e) => {
    const row = open.get(e.requestId);
    if (!row) return;
    open.delete(e.requestId);
    row.wire = e.encodedDataLength;
    rows.push(row);
  });
  session.on('Network.loadingFailed', (e) => open.delete(e.requestId));
  return session.send('Network.enable');
}

// The service worker's own fetches (its install copies the build) are seen only from its target: it
// is held at its start until this session watches its network.
async function watchServiceWorkers(rows) {
  const session = await browser.target().createCDPSession();
  const connection = session.connection();
  session.on('Target.attachedToTarget', async (event) => {
    const child = connection.session(event.sessionId);
    if (!child) return;
    try {
      if (event.targetInfo.type === 'service_worker') await watchNetwork(child, 'worker', rows);
    } finally {
      await child.send('Runtime.runIfWaitingForDebugger').catch(() => {});
    }
  });
  await session.send('Target.setAutoAttach', {
    autoAttach: true,
    waitForDebuggerOnStart: true,
    flatten: true,
    filter: [{ type: 'service_worker', exclude: false }, { exclude: true }],
  });
  return session;
}

// ---- Driving the game ----------------------------------------------------------------------------------------

const commandOn = (page, line) => page.evaluate((l) => window.pimoly.command(l), line);
const dumpOf = (page) => page.evaluate(() => window.pimoly.dumpState());

async function phonePage(context) {
  const page = await context.newPage();
  page.log = [];
  page.on('console', (message) => page.log.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.log.push(`page error: ${error.message}`));
  await page.setUserAgent(USER_AGENT);
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(pageProbe, START_PROMPT);
  return page;
}

async function untilPage(page, what, fn, seconds, arg) {
  try {
    await page.waitForFunction(fn, { timeout: seconds * 1000, polling: 50 }, arg);
  } catch {
    const failure = await page.evaluate(() => window.pimoly && window.pimoly.failure).catch(() => null);
    const tail = page.log.slice(-8).join(' | ');
    throw new Error(`no ${what} after ${seconds} s${failure ? ` (the page shows "${failure}")` : ''}; ${tail}`);
  }
}

// A visit: from the navigation to the menu that takes a touch. Times are the page's, from its
// navigation's start.
async function visit(page) {
  await page.goto(gameUrl, { waitUntil: 'domcontentloaded', timeout: 60000 });
  await untilPage(page, 'menu taking a touch', () => window.__pimolyBench.marks.interactive !== undefined, 60);
  return page.evaluate(() => {
    const bench = window.__pimolyBench;
    return { ...bench.marks, statuses: bench.statuses, memory: bench.memories.map((m) => m.buffer.byteLength) };
  });
}

async function startRun(page) {
  for (let attempt = 0; attempt < 5; ++attempt) {
    const answer = await commandOn(page, `click ${START_BUTTON}`);
    if (!answer.ok) throw new Error(`click ${START_BUTTON}: ${answer.error}`);
    const deadline = Date.now() + 2000;
    while (Date.now() < deadline) {
      if ((await dumpOf(page)).status === 'Ingame') return;
      await sleep(50);
    }
  }
  throw new Error(`the run did not start: status ${(await dumpOf(page)).status}`);
}

const alive = (state) => state.status === 'Ingame' && !String(state.runner?.state ?? '').startsWith('DEAD');

// The autopilot in the page loses a run now and then: after the continue offer, the result's restart
// starts the next one (the autopilot stays on). Returns the state once a run is on.
async function keepPlaying(page, play) {
  const deadline = Date.now() + 30000;
  let state = await dumpOf(page);
  if (alive(state)) return state;
  ++play.lost;
  let answer = null;
  let clicked = 0;
  while (Date.now() < deadline) {
    // Each press starts the fade to the new run over again: one press, then time for the fade.
    if (state.status === 'Result' && Date.now() - clicked > 2000) {
      answer = await commandOn(page, `click ${RESTART_BUTTON}`);
      clicked = Date.now();
    }
    await sleep(250);
    state = await dumpOf(page);
    if (alive(state)) return state;
  }
  throw new Error(
    `no new run after a lost one: status ${state.status}, runner ${state.runner?.state}, screens ` +
      `${JSON.stringify(state.screens)}, popups ${JSON.stringify(state.popups)}, dialog ${JSON.stringify(state.dialog)}, ` +
      `house ad ${JSON.stringify(state.houseAd ?? null)}; the last click said ${JSON.stringify(answer)}`,
  );
}

const memoryOf = (page) => page.evaluate(() => window.__pimolyBench.memories.map((m) => m.buffer.byteLength));

// CPU over a window of frames. Performance.getMetrics' ThreadTime is the renderer main thread's own CPU
// clock (base::ThreadTicks: what /proc/PID/task/PID/stat counts for that thread), and with the thread-ticks
// time domain TaskDuration and ScriptDuration are CPU time too: the thread that runs the wasm frame, the
// WebGL calls and the page's script. SystemInfo.getProcessInfo adds whole processes: the page's renderer
// and the GPU process, where SwiftShader draws the WebGL.
async function measureCpu(page, metrics, system, frames, seconds) {
  const sample = async () => {
    const [m, processes, frame] = await Promise.all([
      metrics.send('Performance.getMetrics'),
      system.send('SystemInfo.getProcessInfo'),
      frames(),
    ]);
    const values = Object.fromEntries(m.metrics.map((x) => [x.name, x.value]));
    const cpuOf = (type) => processes.processInfo.filter((p) => p.type === type).reduce((sum, p) => sum + p.cpuTime, 0);
    return { values, frame, gpu: cpuOf('GPU'), all: processes.processInfo.reduce((s, p) => s + p.cpuTime, 0), at: Date.now() };
  };
  const a = await sample();
  await sleep(seconds * 1000);
  const b = await sample();
  const n = b.frame - a.frame;
  if (!(n > 0)) throw new Error(`no frames counted in ${seconds} s`);
  const perFrame = (seconds_) => (seconds_ * 1000) / n;
  const d = (name) => b.values[name] - a.values[name];
  return {
    frames: n,
    fps: n / ((b.at - a.at) / 1000),
    thread: perFrame(d('ThreadTime')),
    task: perFrame(d('TaskDuration')),
    script: perFrame(d('ScriptDuration')),
    renderer: perFrame(d('ProcessTime')),
    gpu: perFrame(b.gpu - a.gpu),
    all: perFrame(b.all - a.all),
  };
}

async function metricsSession(page) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable', { timeDomain: 'threadTicks' });
  return session;
}

// ---- A round ------------------------------------------------------------------------------------------------

async function gameRound(system) {
  const rows = [];
  await watchServiceWorkers(rows);
  const context = browser.defaultBrowserContext();
  // The first visit, in the empty profile.
  const first = await phonePage(context);
  for (const p of (await browser.pages()).filter((p) => p !== first)) await p.close();
  const firstNetwork = await first.createCDPSession();
  await watchNetwork(firstNetwork, 'page', rows);
  const firstVisit = await visit(first);
  const firstRows = rows.splice(0);
  // The worker installs after the downloads: wait for it, so the second visit is served by it.
  await first.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    if (!registration.active) throw new Error('no active service worker');
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    if (!navigator.serviceWorker.controller) throw new Error('the page is not controlled by the service worker');
  });
  await sleep(500);
  const installRows = rows.splice(0);
  await first.close();

  // The second visit, in a new tab of the same profile.
  const second = await phonePage(context);
  await second.bringToFront();
  const secondNetwork = await second.createCDPSession();
  await watchNetwork(secondNetwork, 'page', rows);
  const metrics = await metricsSession(second);
  const secondVisit = await visit(second);
  const secondRows = rows.splice(0);
  const canvas = await second.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);

  // A run, played by the autopilot: CPU over its first seconds, memory at its end.
  await startRun(second);
  const runStarted = Date.now();
  const autopilot = await commandOn(second, 'autopilot on');
  if (!autopilot.ok) throw new Error(`autopilot on: ${autopilot.error}`);
  const play = { lost: 0 };
  await sleep(1000); // the HUD's panels easing in are not the run's steady frames
  let cpu = null;
  for (let attempt = 0; attempt < 5 && !cpu; ++attempt) {
    const before = await keepPlaying(second, play);
    const measured = await measureCpu(second, metrics, system, async () => (await dumpOf(second)).frame, options.seconds);
    const after = await dumpOf(second);
    // Only frames of one run that lasted the whole window count.
    if (alive(after) && after.score > before.score) cpu = measured;
  }
  if (!cpu) throw new Error('five runs in a row were lost inside the CPU window');
  while (Date.now() < runStarted + options['run-seconds'] * 1000) {
    await keepPlaying(second, play);
    await sleep(Math.min(500, Math.max(0, runStarted + options['run-seconds'] * 1000 - Date.now())));
  }
  const after = await dumpOf(second);
  const memoryAfterRun = await memoryOf(second);
  await second.close();
  return {
    firstVisit,
    secondVisit,
    firstRows,
    installRows,
    secondRows,
    canvas,
    cpu,
    memoryAtMenu: secondVisit.memory,
    memoryAfterRun,
    runStatus: `${after.status}, score ${Math.round(after.score ?? 0)}, ${play.lost} run(s) lost before`,
  };
}

async function floorRound(system) {
  // A context of its own: no service worker, nothing of the game's.
  const context = await browser.createBrowserContext();
  try {
    const page = await phonePage(context);
    await page.bringToFront();
    const metrics = await metricsSession(page);
    await page.goto(floorUrl, { waitUntil: 'domcontentloaded', timeout: 60000 });
    // 0 until the program runs (its exports throw before the module is instantiated).
    const framesInPage = () => {
      try {
        return window.Module._reference_frames();
      } catch {
        return 0;
      }
    };
    const frames = () => page.evaluate(framesInPage);
    await untilPage(page, 'floor frames', () => {
      try {
        return window.Module._reference_frames() > 60;
      } catch {
        return false;
      }
    }, 30);
    await sleep(1000);
    const cpu = await measureCpu(page, metrics, system, frames, options.seconds);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    const renderer = page.log.find((line) => line.includes('renderer:')) || '';
    return { cpu, canvas, renderer };
  } finally {
    await context.close();
  }
}

// ---- Figures --------------------------------------------------------------------------------------------------

const sum = (rows) => rows.reduce((s, r) => s + (r.wire || 0), 0);
function stats(values) {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return null;
  const mid = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  return { min: v[0], median: mid, max: v[v.length - 1] };
}

function readCurlSizes(file) {
  const sizes = new Map();
  if (!file) return sizes;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const [name, body, header] = line.trim().split(/\s+/);
    if (name && body) sizes.set(name, { body: Number(body), header: Number(header) || 0 });
  }
  return sizes;
}

async function main() {
  loadAtStart = os.loadavg();
  const rounds = [];
  for (let round = 1; round <= options.rounds; ++round) {
    const profile = path.join(temp, `profile-${round}`);
    browser = await launchBrowser(profile);
    try {
      const system = await browser.target().createCDPSession();
      const game = await gameRound(system);
      const floor = await floorRound(system);
      rounds.push({ ...game, floor, browserVersion: await browser.version() });
      const g = game.cpu;
      const f = floor.cpu;
      say(
        `round ${round}: first visit ${(sum(game.firstRows) / MB).toFixed(2)} MB, menu at ` +
          `${(game.firstVisit.interactive / 1000).toFixed(2)} s / ${(game.secondVisit.interactive / 1000).toFixed(2)} s; ` +
          `CPU per frame game ${g.thread.toFixed(2)} ms (${g.fps.toFixed(0)} fps), floor ${f.thread.toFixed(2)} ms ` +
          `(${f.fps.toFixed(0)} fps); wasm ${(game.memoryAfterRun[0] / MIB).toFixed(0)} MiB after the run (${game.runStatus})`,
      );
    } finally {
      await closeBrowser();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  report(rounds);
}

function report(rounds) {
  const mb = (x) => `${(x / MB).toFixed(2)} MB`;
  const kb = (x) => `${(x / 1000).toFixed(1)} kB`;
  const mib = (x) => `${(x / MIB).toFixed(1)} MiB`;
  const sec = (x) => `${(x / 1000).toFixed(2)} s`;
  const ms = (x) => `${x.toFixed(2)} ms`;
  const times = (x) => `${x.toFixed(2)}x`;
  const lines = [];
  const row = (figure, goal, values, format) => {
    const s = stats(values);
    lines.push(`| ${figure} | ${goal} | ${s ? `${format(s.min)} | ${format(s.median)} | ${format(s.max)}` : '- | - | -'} |`);
  };
  const first = rounds[0];
  console.log(
    `web build at ${gameUrl}: ${first.browserVersion}, --headless=new, WebGL on SwiftShader; ` +
      `phone ${PHONE.width}x${PHONE.height} CSS px at ${PHONE.deviceScaleFactor}x (game canvas ${first.canvas.join('x')}, ` +
      `floor canvas ${first.floor.canvas.join('x')}); ${rounds.length} rounds, CPU over ${options.seconds} s of frames`,
  );
  console.log(`floor page: ${first.floor.renderer.replace(/^\w+: /, '')}`);
  // SwiftShader draws on several cores: a busy machine shows in every figure but the bytes.
  console.log(`load average at the start ${loadAtStart.map((x) => x.toFixed(1)).join(' ')}, at the end ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} (${os.cpus().length} CPUs)`);
  console.log('');
  lines.push('| Figure | Goal | min | median | max |', '|---|---|---|---|---|');
  row('First-load transfer (empty profile, to the menu; wire bytes)', '≤ 8 MB', rounds.map((r) => sum(r.firstRows)), mb);
  row('  of which the service worker\'s own fetches', '', rounds.map((r) => sum(r.firstRows.filter((x) => x.who === 'worker'))), kb);
  row('  after the menu, until the service worker is active', '', rounds.map((r) => sum(r.installRows)), kb);
  row('  second visit\'s transfer', '', rounds.map((r) => sum(r.secondRows)), kb);
  row('Navigation to the menu taking a touch, first visit', '≤ 2.5 s', rounds.map((r) => r.firstVisit.interactive), sec);
  row('  first visit: the game running (ready)', '', rounds.map((r) => r.firstVisit.ready), sec);
  row('  first visit: the logo\'s first frame', '', rounds.map((r) => r.firstVisit.logo), sec);
  row('  first visit: status "Main" after the logo', '', rounds.map((r) => r.firstVisit.main), sec);
  row('Navigation to the menu taking a touch, second visit', '≤ 2.5 s', rounds.map((r) => r.secondVisit.interactive), sec);
  row('  second visit: the game running (ready)', '', rounds.map((r) => r.secondVisit.ready), sec);
  row('Main-thread CPU per frame, game (autopilot run)', '', rounds.map((r) => r.cpu.thread), ms);
  row('Main-thread CPU per frame, floor (200 sprites, 4 labels)', '', rounds.map((r) => r.floor.cpu.thread), ms);
  row('Main-thread CPU per frame, game / floor', '≤ 1.25x', rounds.map((r) => r.cpu.thread / r.floor.cpu.thread), times);
  row('  TaskDuration per frame, game / floor', '', rounds.map((r) => r.cpu.task / r.floor.cpu.task), times);
  row('  script per frame, game', '', rounds.map((r) => r.cpu.script), ms);
  row('  script per frame, floor', '', rounds.map((r) => r.floor.cpu.script), ms);
  row('  renderer process per frame, game', '', rounds.map((r) => r.cpu.renderer), ms);
  row('  renderer process per frame, floor', '', rounds.map((r) => r.floor.cpu.renderer), ms);
  row('  GPU process (SwiftShader) per frame, game', '', rounds.map((r) => r.cpu.gpu), ms);
  row('  GPU process (SwiftShader) per frame, floor', '', rounds.map((r) => r.floor.cpu.gpu), ms);
  row('  all chromium processes per frame, game / floor', '', rounds.map((r) => r.cpu.all / r.floor.cpu.all), times);
  row('  frames per second, game', '', rounds.map((r) => r.cpu.fps), (x) => x.toFixed(1));
  row('  frames per second, floor', '', rounds.map((r) => r.floor.cpu.fps), (x) => x.toFixed(1));
  row('WebAssembly memory at the menu', '≤ 64 MB', rounds.map((r) => r.memoryAtMenu[0]), mib);
  row(`WebAssembly memory after ${options['run-seconds']} s of autopilot run`, '≤ 64 MB', rounds.map((r) => r.memoryAfterRun[0]), mib);
  console.log(lines.join('\n'));
  console.log('');
  console.log(`runs at the memory reading: ${rounds.map((r) => r.runStatus).join('; ')}`);
  console.log(`statuses of the first visit: ${first.firstVisit.statuses.join(' > ')}`);

  // The largest files of the first visit, beside what curl --compressed got for the same file. The
  // page's own requests: the worker's revalidations of the same files are a few hundred bytes each.
  const curl = readCurlSizes(options['curl-sizes']);
  const byFile = new Map();
  for (const r of first.firstRows.filter((x) => x.who === 'page')) {
    const name = new URL(r.url).pathname.replace(/^\/play\//, '') || 'index.html';
    const kept = byFile.get(name) || { wire: 0, decoded: 0, requests: 0, encoding: r.encoding };
    kept.wire += r.wire;
    kept.decoded += r.decoded;
    kept.requests += 1;
    byFile.set(name, kept);
  }
  const largest = [...byFile.entries()].sort((a, b) => b[1].wire - a[1].wire).slice(0, 8);
  console.log('');
  console.log('Largest files of the first visit (round 1, the page\'s requests):');
  console.log('');
  console.log('| File | Requests | Wire bytes (chromium) | curl --compressed body + headers | Decoded | Encoding |');
  console.log('|---|---|---|---|---|---|');
  for (const [name, f] of largest) {
    const c = curl.get(name);
    const curlText = c ? `${c.body} + ${c.header} = ${c.body + c.header}` : '-';
    console.log(`| ${name} | ${f.requests} | ${f.wire} | ${curlText} | ${f.decoded} | ${f.encoding || 'none'} |`);
  }
  const total = sum(first.firstRows);
  const known = largest.filter(([name]) => curl.has(name));
  if (known.length) {
    const mismatched = known.filter(([name, f]) => {
      const c = curl.get(name);
      return f.requests === 1 && Math.abs(f.wire - (c.body + c.header)) > 256;
    });
    console.log('');
    console.log(
      mismatched.length
        ? `check: chromium's wire bytes differ from curl's for ${mismatched.map(([n]) => n).join(', ')}`
        : `check: chromium's wire bytes agree with curl --compressed (within 256 bytes of headers) for every file fetched once; ` +
            `the first visit's ${first.firstRows.length} requests sum to ${total} bytes`,
    );
  }
}

try {
  await main();
} catch (error) {
  console.error(`error: ${error && error.stack ? error.stack : error}`);
  await closeBrowser();
  process.exit(1);
}
await closeBrowser();
