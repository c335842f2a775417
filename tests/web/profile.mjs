// Profiles the browser page (not a test): the game's worker in headless Chromium through the
// DevTools protocol, on the still menu and in a game with fire held and the ship steered, and
// prints the functions that took the most of the worker's time (self time) with the pace reached.
// Build the page with names in its module to read the profile: configure web/ as scripts/web.sh
// does, with -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs, into a folder of its own.
// BRINWICK_NO_PROFILER=1 measures the pace alone; BRINWICK_CHROMIUM_ARGS adds Chromium options.
// Usage: BRINWICK_NODE_MODULES=DIR node tests/web/profile.mjs PAGE-DIR BRINWICK-SCORES [SECONDS] [OUT.cpuprofile]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { sleep, steer } from './drive.mjs';

const modules = path.resolve(process.env.BRINWICK_NODE_MODULES || path.dirname(fileURLToPath(import.meta.url)));
const puppeteer = (await import(pathToFileURL(createRequire(path.join(modules, 'package.json')).resolve('puppeteer-core')).href)).default;

const [pageDir, scoresProgram, secondsArg, saveAs] = process.argv.slice(2);
if (!pageDir || !scoresProgram) {
  console.error('usage: node tests/web/profile.mjs PAGE-DIR BRINWICK-SCORES [SECONDS] [OUT.cpuprofile]');
  process.exit(2);
}
const seconds = Number(secondsArg || 6);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-profile-'));
const server = spawn(scoresProgram, ['--port', '0', '--database', 'sqlite:' + path.join(work, 's.db'), '--web-root', pageDir,
                                     '--log-level', 'error'], { stdio: ['ignore', 'pipe', 'inherit'] });
let text = '';
server.stdout.on('data', (d) => { text += d; });
async function until(what, probe, limitMs = 120000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const seen = await probe();
    if (seen) return seen;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await sleep(50);
  }
}
await until('the server', async () => /listening on (http:\/\/[0-9.]+:\d+)/.test(text));
const base = /listening on (http:\/\/[0-9.]+:\d+)/.exec(text)[1];

const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', `--user-data-dir=${profileDir}`,
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
// More of Chromium's options, to compare (such as --js-flags=--no-liftoff).
if (process.env.BRINWICK_CHROMIUM_ARGS) args.push(...process.env.BRINWICK_CHROMIUM_ARGS.split(' ').filter(Boolean));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, ignoreDefaultArgs: true,
                                         protocolTimeout: 600000 });
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 900 });
page.on('console', (m) => { if (m.text().startsWith('probe')) console.log(m.text()); });
const status = () => page.evaluate(() => JSON.parse(JSON.stringify(window.brinwickStatus)));
await page.goto(`${base}/play/?seed=1`);
await until('the menu', async () => (await status()).screen === 1);

// Self and total time by function in one worker's profile (idle and waits left out of neither:
// the wait shows as emscripten_futex_wait).
function summary(p) {
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'anonymous'})`;
  const self = new Map(), inclusive = new Map();
  let total = 0;
  for (let i = 0; i < p.samples.length; ++i) {
    const n = byId.get(p.samples[i]);
    const t = (p.timeDeltas[i + 1] || 0) / 1000;
    if (name(n) === '(idle)' || name(n) === '(program)') continue;
    total += t;
    self.set(name(n), (self.get(name(n)) || 0) + t);
    const seen = new Set();
    for (let id = n.id; id !== undefined; id = parent.get(id)) seen.add(name(byId.get(id)));
    for (const f of seen) inclusive.set(f, (inclusive.get(f) || 0) + t);
  }
  const sorted = (m) => [...m.entries()].sort((a, b) => b[1] - a[1]);
  return { total, self: sorted(self), inclusive };
}

async function profileFor(what, ms) {
  // BRINWICK_NO_PROFILER=1: the pace alone, with nothing of the profiler's in the way.
  const workers = process.env.BRINWICK_NO_PROFILER ? [] : page.workers();
  const sessions = [];
  for (const w of workers) {
    const c = w.client;
    await c.send('Profiler.enable');
    await c.send('Profiler.setSamplingInterval', { interval: 100 });
    await c.send('Profiler.start');
    sessions.push(c);
  }
  const before = await status();
  await sleep(ms);
  const after = await status();
  const profiles = [];
  for (const c of sessions) profiles.push((await c.send('Profiler.stop')).profile);
  const frames = after.frames - before.frames, ticks = after.ticks - before.ticks;
  console.log(`\n== ${what}: ${frames} frames in ${ticks} ms, ${(frames / (ticks / 1000)).toFixed(1)} a second; ` +
              `load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  const per = (t) => `${(t / Math.max(frames, 1)).toFixed(4).padStart(8)} ms/frame`;
  for (const [k, p] of profiles.entries()) {
    const s = summary(p);
    const loop = s.inclusive.get('brinwick::MainWindow::DrawFrame()');
    const waiting = s.inclusive.get('emscripten_futex_wait') || 0;
    console.log(`-- worker ${k}: ${per(s.total)} sampled, ${per(waiting)} of it waiting` + (loop ? ' (the game loop)' : ''));
    if (!loop && s.total - waiting < 0.05 * s.total) continue;
    for (const f of ['brinwick::MainWindow::DrawFrame()', 'brinwick::MainWindow::DrawScreen()', 'brinwick::MainWindow::PresentFrame()',
                     'brinwick::MainWindow::ClearFrameSurface()', '_emscripten_get_now'])
      if (s.inclusive.get(f)) console.log(`${per(s.inclusive.get(f))} total  ${f}`);
    for (const [name, t] of s.self.slice(0, 25)) console.log(`${per(t)} self   ${name}`);
  }
  return profiles;
}

await profileFor('menu', seconds * 1000);
await page.focus('#screen');
await page.keyboard.press('Enter');
await until('the game', async () => (await status()).screen === 2);
await page.keyboard.down('Control');
const stopSteering = steer(page);
await sleep(1000);
const game = await profileFor('game, fire held', seconds * 1000);
await stopSteering();
const loop = game.find((p) => p.nodes.some((n) => n.callFrame.functionName.includes('MainWindow::DrawFrame')));
if (saveAs && loop) fs.writeFileSync(saveAs, JSON.stringify(loop));
await browser.close();
server.kill('SIGTERM');
fs.rmSync(profileDir, { recursive: true, force: true });
fs.rmSync(work, { recursive: true, force: true });
