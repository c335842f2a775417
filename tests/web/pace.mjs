// Measures the game's pace in headless Chromium (not a test): game frames stepped a second over
// SECONDS of play (fire held, the ship steered, as the browser suite plays), for each page
// folder given, in turns, ROUNDS times; beside them the peer, a bare worker loop with the same
// frame gate and idle waits and no frame to draw (tests/web/peer/), and the same loop with a
// frame of PEER_COST ms spun. Each page is served by a brinwick-scores of its own.
// Usage: BRINWICK_NODE_MODULES=DIR node tests/web/pace.mjs BRINWICK-SCORES SECONDS ROUNDS PAGE-DIR...
//        (PEER_COST: the peer's frame in ms, default 1.0; BRINWICK_CHROMIUM_ARGS: more options)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { sleep, steer } from './drive.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.resolve(process.env.BRINWICK_NODE_MODULES || here);
const puppeteer = (await import(pathToFileURL(createRequire(path.join(modules, 'package.json')).resolve('puppeteer-core')).href)).default;

const [scoresProgram, secondsArg, roundsArg, ...pageDirs] = process.argv.slice(2);
if (!scoresProgram || !pageDirs.length) {
  console.error('usage: node tests/web/pace.mjs BRINWICK-SCORES SECONDS ROUNDS PAGE-DIR...');
  process.exit(2);
}
const seconds = Number(secondsArg || 10), rounds = Number(roundsArg || 3);
const peerCost = Number(process.env.PEER_COST || 1.0);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-pace-'));
async function until(what, probe, limitMs = 120000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const seen = await probe();
    if (seen) return seen;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await sleep(50);
  }
}
const servers = [];
async function serve(dir) {
  const db = path.join(work, `s${servers.length}.db`);
  const server = spawn(scoresProgram, ['--port', '0', '--database', 'sqlite:' + db, '--web-root', dir, '--log-level', 'error'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(server);
  let text = '';
  server.stdout.on('data', (d) => { text += d; });
  await until('the server', async () => /listening on (http:\/\/[0-9.]+:\d+)/.test(text));
  return /listening on (http:\/\/[0-9.]+:\d+)/.exec(text)[1] + '/play/';
}

const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', `--user-data-dir=${profileDir}`,
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
if (process.env.BRINWICK_CHROMIUM_ARGS) args.push(...process.env.BRINWICK_CHROMIUM_ARGS.split(' ').filter(Boolean));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, ignoreDefaultArgs: true,
                                         protocolTimeout: 600000 });

const peer = await serve(path.join(here, 'peer'));
const runs = [{ name: 'peer, no frame', url: `${peer}?cost=0`, game: false },
              { name: `peer, ${peerCost} ms frame`, url: `${peer}?cost=${peerCost}`, game: false }];
for (const dir of pageDirs) runs.push({ name: dir, url: (await serve(dir)) + '?seed=1', game: true });
const results = runs.map(() => []);

async function measure(run) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  const status = () => page.evaluate(() => JSON.parse(JSON.stringify(window.brinwickStatus || {})));
  await page.goto(run.url);
  let stopSteering = null;
  if (run.game) {
    await until('the menu', async () => (await status()).screen === 1);
    await page.focus('#screen');
    await page.keyboard.press('Enter');
    await until('the game', async () => (await status()).screen === 2);
    await page.keyboard.down('Control');
    stopSteering = steer(page);
  } else {
    await until('the loop', async () => (await status()).frames > 10);
  }
  const before = await status();
  await sleep(seconds * 1000);
  const after = await status();
  if (stopSteering) await stopSteering();
  await page.close();
  return { rate: (after.frames - before.frames) / ((after.ticks - before.ticks) / 1000), screen: after.screen };
}

const loads = [];
for (let r = 0; r < rounds; ++r) {
  for (const [k, run] of runs.entries()) {
    const m = await measure(run);
    results[k].push(m.rate);
    loads.push(os.loadavg()[0]);
    console.log(`round ${r + 1}: ${run.name}: ${m.rate.toFixed(1)} frames a second (screen ${m.screen}, load ${os.loadavg()[0].toFixed(1)})`);
  }
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(`\n${seconds} s each, ${rounds} rounds, load average ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)}:`);
for (const [k, run] of runs.entries())
  console.log(`${run.name}: median ${median(results[k]).toFixed(1)} (${results[k].map((x) => x.toFixed(1)).join(' ')}), ` +
              `${(median(results[k]) / median(results[0])).toFixed(3)} of the bare loop's`);
await browser.close();
for (const s of servers) s.kill('SIGTERM');
fs.rmSync(profileDir, { recursive: true, force: true });
fs.rmSync(work, { recursive: true, force: true });
