// Measures the browser page (not a test): the size of each file as brinwick-scores sends it
// (gzip) and plain, and the time from navigation to the first frame on the canvas in headless
// Chromium over loopback, a fresh profile each load (nothing cached), median of five.
// Usage: BRINWICK_NODE_MODULES=DIR node tests/web/measure.mjs PAGE-DIR BRINWICK-SCORES
// (DIR: where scripts/web.sh test-deps DIR installed puppeteer-core)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

// puppeteer-core from the folder scripts/web.sh test-deps installed it into (never the source tree).
const modules = path.resolve(process.env.BRINWICK_NODE_MODULES || path.dirname(fileURLToPath(import.meta.url)));
const puppeteer = (await import(pathToFileURL(createRequire(path.join(modules, 'package.json')).resolve('puppeteer-core')).href)).default;

const [pageDir, scoresProgram] = process.argv.slice(2);
if (!pageDir || !scoresProgram) {
  console.error('usage: node tests/web/measure.mjs PAGE-DIR BRINWICK-SCORES');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-measure-'));
const server = spawn(scoresProgram, ['--port', '0', '--database', 'sqlite:' + path.join(work, 's.db'), '--web-root', pageDir,
                                     '--log-level', 'error'], { stdio: ['ignore', 'pipe', 'inherit'] });
let text = '';
server.stdout.on('data', (d) => { text += d; });
const end = Date.now() + 120000;
while (!/listening on (http:\/\/[0-9.]+:\d+)/.test(text)) {
  if (Date.now() > end) throw new Error('the server did not come up: ' + text);
  await new Promise((r) => setTimeout(r, 50));
}
const base = /listening on (http:\/\/[0-9.]+:\d+)/.exec(text)[1];

let plain = 0, sent = 0;
console.log('| file | plain | sent (gzip) |\n|---|---:|---:|');
for (const name of fs.readdirSync(pageDir).filter((n) => !n.startsWith('.')).sort()) {
  const size = fs.statSync(path.join(pageDir, name)).size;
  const r = await fetch(`${base}/play/${name}`, { headers: { 'Accept-Encoding': 'gzip' } });
  // fetch inflates the body; the bytes on the wire are the Content-Length.
  const wire = Number(r.headers.get('content-length'));
  await r.arrayBuffer();
  plain += size;
  sent += wire;
  console.log(`| ${name} | ${(size / 1024).toFixed(0)} KB | ${(wire / 1024).toFixed(0)} KB |`);
}
console.log(`| all | ${(plain / 1048576).toFixed(2)} MB | ${(sent / 1048576).toFixed(2)} MB |`);

const times = [];
for (let i = 0; i < 5; ++i) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, ignoreDefaultArgs: true });
  const page = await browser.newPage();
  const t0 = Date.now();
  await page.goto(`${base}/play/`);
  await page.waitForFunction(() => window.brinwickStatus && window.brinwickStatus.shown > 0, { timeout: 120000, polling: 10 });
  times.push(Date.now() - t0);
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
console.log(`first frame on the canvas: median ${times[2]} ms (${times.join(', ')} ms); load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
server.kill('SIGTERM');
fs.rmSync(work, { recursive: true, force: true });
