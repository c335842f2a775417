// The browser page in the system's headless Chromium, served by brinwick-scores: the intro and
// the menu drawn as the headless runner draws them, a game played by keys at the frame gate,
// the sound graph running, the game's replay kept in IndexedDB and verified natively, the score
// sent and listed on the world page, and the table kept over a reload.
//
// Environment: BRINWICK_PAGE (the built page), BRINWICK_SCORES, BRINWICK_HEADLESS (programs of a
// native build), BRINWICK_GAME_DIR (its game folder), BRINWICK_WEB_OUT (a folder for what the
// suite leaves: logs, frames that differ, the replay).
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { sleep, steer } from './drive.mjs';

// puppeteer-core from the folder scripts/web.sh test-deps installed it into (never the source tree).
const modules = path.resolve(process.env.BRINWICK_NODE_MODULES || path.dirname(fileURLToPath(import.meta.url)));
// Without the suite's modules (the registry could not be reached when the page was built) the
// suite is skipped, and says why.
if (fs.existsSync(path.join(modules, 'unavailable'))) {
  process.stdout.write(fs.readFileSync(path.join(modules, 'unavailable'), 'utf8'));
  process.exit(77);
}
const puppeteer = (await import(pathToFileURL(createRequire(path.join(modules, 'package.json')).resolve('puppeteer-core')).href)).default;

const env = (name) => {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set`);
  return v;
};
const pageDir = env('BRINWICK_PAGE');
const scoresProgram = env('BRINWICK_SCORES');
const runner = env('BRINWICK_HEADLESS');
const gameDir = env('BRINWICK_GAME_DIR');
const out = env('BRINWICK_WEB_OUT');
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-web-'));

// Every wait is for a condition, with a limit of minutes: the machine may be slow or busy.
const kLimitMs = 120000;
async function until(what, probe, limitMs = kLimitMs) {
  const end = Date.now() + limitMs;
  let last;
  for (;;) {
    last = await probe();
    if (last && last.ok) return last.seen;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what} after ${limitMs / 1000} s; last seen: ${JSON.stringify(last && last.seen)}`);
    await sleep(50);
  }
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

// --- the headless runner's frames ---------------------------------------------------------------
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error(`${file}: not an 8-bit, non-interlaced PNG`);
      type = data[9];
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const channels = type === 2 ? 3 : type === 6 ? 4 : 0;
  if (!channels) throw new Error(`${file}: colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, rgba = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride), row = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      rgba.set(row.subarray(x * channels, x * channels + 3), (y * width + x) * 4);
      rgba[(y * width + x) * 4 + 3] = 255;
    }
    prev.set(row);
  }
  return { width, height, rgba };
}

function writePpm(file, rgba, width, height) {
  const body = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) body.set(rgba.subarray(i * 4, i * 4 + 3), i * 3);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), body]));
}

function runRunner(script, folder, extra = []) {
  const file = path.join(work, 'script.txt');
  fs.writeFileSync(file, script);
  const r = spawnSync(runner, ['-C', folder, ...extra, file], { encoding: 'utf8', timeout: 600000 });
  if (r.status !== 0) throw new Error(`the runner failed (${r.status}): ${r.stderr}`);
  return r.stdout;
}

// The runner's picture of drawn frame `frame` from the start (seed 1, as the page is started).
// The page's game folder and the runner's start from the same Config.cfg.
let configBytes = null;
function runnerFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(gameDir, folder, { recursive: true });
  for (const f of ['Config.cfg', 'settings.ini']) fs.rmSync(path.join(folder, f), { force: true });
  fs.rmSync(path.join(folder, 'replays'), { recursive: true, force: true });
  if (configBytes) fs.writeFileSync(path.join(folder, 'Config.cfg'), Buffer.from(configBytes));
}
function runnerFrame(frame, name) {
  const folder = path.join(work, 'runner-' + name);
  runnerFolder(folder);
  // Where the frame falls on the runner's virtual clock: one state line a millisecond.
  const lines = runRunner('seed 1\n' + 'wait 1\nstate\n'.repeat(Math.ceil(frame * 8 + 200)), folder).trim().split('\n');
  const at = lines.findIndex((l) => Number(/ frames=(\d+)/.exec(l)[1]) >= frame);
  if (at < 0 || Number(/ frames=(\d+)/.exec(lines[at])[1]) !== frame) throw new Error(`the runner never drew frame ${frame}`);
  runnerFolder(folder);
  const shot = path.join(work, name + '.png');
  runRunner(`seed 1\nwait ${at + 1}\nshot ${shot}\nstate\n`, folder);
  return readPng(shot);
}

// `nearly`: the pixels may differ by one step of a channel in a few antialiased edge pixels (the
// text of the moving intro blends one level apart in a handful of pixels), never by more.
function compare(what, canvas, reference, nearly = 0) {
  let differ = 0, far = 0;
  for (let i = 0; i < canvas.length; i += 4) {
    const d = Math.max(Math.abs(canvas[i] - reference[i]), Math.abs(canvas[i + 1] - reference[i + 1]),
                       Math.abs(canvas[i + 2] - reference[i + 2]));
    if (d > 0) differ++;
    if (d > 1) far++;
  }
  if (differ) {
    writePpm(path.join(out, what + '-browser.ppm'), canvas, 800, 600);
    writePpm(path.join(out, what + '-runner.ppm'), reference, 800, 600);
  }
  check(far === 0 && differ <= nearly, `${what} drawn as the headless runner draws it`,
        `${differ} of 480000 pixels differ, ${far} of them by more than one level`);
}

// --- the score server with the page ---------------------------------------------------------
const serverLog = path.join(out, 'server.log');
const server = spawn(scoresProgram, ['--port', '0', '--database', 'sqlite:' + path.join(work, 'scores.db'), '--web-root', pageDir],
  { stdio: ['ignore', 'pipe', 'pipe'] });
let serverText = '';
server.stdout.on('data', (d) => { serverText += d; fs.appendFileSync(serverLog, d); });
server.stderr.on('data', (d) => { serverText += d; fs.appendFileSync(serverLog, d); });
let browser = null;
let profile = null;

async function main() {
  const listening = await until('the score server to listen', async () => {
    const m = /listening on (http:\/\/[0-9.]+:\d+)/.exec(serverText);
    return { ok: !!m, seen: m ? m[1] : serverText };
  });
  const base = listening;
  const play = base + '/play/';

  // The page as the server sends it: compressed, tagged, revalidated.
  const first = await fetch(play + 'brinwick.wasm', { headers: { 'Accept-Encoding': 'gzip' } });
  const tag = first.headers.get('etag');
  check(first.status === 200 && first.headers.get('content-type') === 'application/wasm' &&
        first.headers.get('content-encoding') === 'gzip' && !!tag, 'the module is served compressed with its type and ETag',
        `${first.status} ${first.headers.get('content-type')} ${first.headers.get('content-encoding')} ${tag}`);
  const again = await fetch(play + 'brinwick.wasm', { headers: { 'If-None-Match': tag } });
  check(again.status === 304, 'a second fetch with the ETag is answered 304', String(again.status));

  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brinwick-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                // No window of its own to focus: the page's sound may start without a gesture.
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, ignoreDefaultArgs: true, protocolTimeout: 600000 });
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => fs.appendFileSync(path.join(out, 'console.log'), m.text() + '\n'));
  const status = () => page.evaluate(() => JSON.parse(JSON.stringify(window.brinwickStatus)));
  const waitScreen = (screen, what) => until(what, async () => { const s = await status(); return { ok: s.screen === screen, seen: s }; });

  // A table of scores below zero, put into the page's storage before the game starts, so that
  // any final score enters it (the names are masked with the file's byte 0xB7).
  const masked = (s) => [s.length, ...[...s].map((c) => c.charCodeAt(0) ^ 0xB7)];
  const config = [1, 1, 1, ...masked('Browser')];
  for (let i = 0; i < 10; ++i) config.push(...masked('Nobody'), 255 - i, 255, 255, 255);
  configBytes = config;
  // Written from a page of the same origin that runs no game, so that no save of the game's own
  // can land after it.
  await page.goto(base + '/play/no-game-here');
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const open = indexedDB.open('brinwick', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(new Uint8Array(bytes), 'Config.cfg');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), config);

  await page.goto(play + '?seed=1&capture=20');
  const started = await until('the page to start again with the stored file', async () => {
    const s = await status();
    return { ok: s.started && s.shownFrame >= 20, seen: s };
  });
  check(started.stored.includes('Config.cfg'), 'the stored Config.cfg was loaded at the start', JSON.stringify(started.stored));
  check(await page.evaluate(() => window.crossOriginIsolated), 'the page runs cross-origin isolated');

  // The intro: one frame of it, by its number, against the runner's frame of that number.
  const intro = await page.evaluate(() => {
    const c = window.brinwickCapture;
    return c ? { frame: c.frame, screen: c.screen, pixels: Array.from(c.pixels) } : { frame: 0, screen: -1, pixels: [] };
  });
  if (intro.screen === 0) compare(`intro-frame-${intro.frame}`, Uint8Array.from(intro.pixels), runnerFrame(intro.frame, 'intro').rgba, 50);
  else check(false, 'an intro frame was caught', JSON.stringify({ frame: intro.frame, screen: intro.screen }));

  // The menu, once the intro and its slide are over (it holds still).
  await waitScreen(1, 'the menu');
  await until('a menu frame on the canvas', async () => {
    const s = await status();
    return { ok: s.shown > started.shown + 2 && s.screen === 1, seen: s };
  });
  await sleep(300);
  const menu = await page.evaluate(() => Array.from(document.getElementById('screen').getContext('2d').getImageData(0, 0, 800, 600).data));
  compare('menu', Uint8Array.from(menu), runnerFrame(700, 'menu').rgba);

  // A game by keys: Enter starts it; fire held and the ship steered for ten seconds and more.
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await waitScreen(2, 'the game to start');
  const mouse = page.mouse;
  await mouse.move(500, 400);
  await page.keyboard.down('Control');
  await mouse.down();
  const before = await status();
  const t0 = Date.now();
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.down(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    await sleep(900);
    await page.keyboard.up(i % 2 ? 'ArrowLeft' : 'ArrowRight');
  }
  const after = await status();
  const wall = (Date.now() - t0) / 1000;
  await mouse.up();
  await page.keyboard.up('Control');
  const frames = after.frames - before.frames, ticks = after.ticks - before.ticks;
  const perSecond = frames / (ticks / 1000);
  fs.writeFileSync(path.join(out, 'pace.txt'), `frames ${frames} over ${ticks} ticks (${wall.toFixed(1)} s of the page's clock): ${perSecond.toFixed(1)} frames a second; shown ${after.shown - before.shown}; load ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}\n`);
  console.log(`pace: ${frames} frames over ${ticks} ms: ${perSecond.toFixed(1)} a second (load ${os.loadavg()[0].toFixed(1)})`);
  check(after.screen === 2 && frames > 0, 'the game stepped while it was played', JSON.stringify({ frames, screen: after.screen }));
  // The gate: more than 5 ticks from one frame's end to the next frame, so never more frames
  // than one in 6 ticks, however fast the page's loop turns.
  check(frames <= ticks / 6 + 1, 'the frames keep the 6 ms gate', `${frames} frames in ${ticks} ticks`);
  check(after.shown - before.shown <= frames, 'the canvas shows no more frames than were drawn',
        `${after.shown - before.shown} shown of ${frames}`);
  check(after.audio.state === 'running' && after.audio.frames > before.audio.frames && after.audio.peak > 0.01,
        'the sound graph runs and plays the mix', JSON.stringify(after.audio));

  // The wheel over the canvas changes the weapon as in the window: in play, a notch up takes
  // the next weapon with ammunition (the first gun when none is stocked above; nothing at the
  // last weapon), a notch down the stocked one below (or the first gun), and the game notes
  // each in its replay. The game starts with the first gun alone: the notches are turned at
  // once, then again once it has picked up another weapon's ammunition, if it does within a
  // minute and a half of play.
  const playingWith = (s) => s.screen === 2 && s.weapon >= 0;
  const afterUp = (s) => s.stocked.find((w) => w > s.weapon) ?? 0;
  const afterDown = (s) => [0, ...s.stocked.filter((w) => w > 0 && w < s.weapon)].pop();
  // One notch and what the rules give for it; a level ending in between (the wheel is for play
  // only) sends the notch again once play goes on.
  async function notch(deltaY, what) {
    for (let attempt = 0; attempt < 5; ++attempt) {
      const from = await until('play, to turn the wheel in', async () => {
        const s = await status();
        return { ok: playingWith(s) && (deltaY > 0 || s.weapon !== 4), seen: s };
      });
      const want = deltaY < 0 ? afterUp(from) : afterDown(from);
      await mouse.wheel({ deltaY });
      const seen = await until(`the game to take ${what}`, async () => {
        const s = await status();
        return { ok: s.wheelWeaponChanges > from.wheelWeaponChanges || !playingWith(s), seen: s };
      }, 60000);
      if (seen.wheelWeaponChanges > from.wheelWeaponChanges) {
        // The weapon once that frame's status is out (it is the rules' at once).
        const now = await until(`the weapon after ${what}`, async () => {
          const s = await status();
          return { ok: s.weapon === want || !playingWith(s) || s.frames > seen.frames + 2, seen: s };
        }, 60000);
        return { from, want, taken: seen.wheelWeaponChanges - from.wheelWeaponChanges, weapon: now.weapon };
      }
    }
    return { from: await status(), want: -2, taken: 0, weapon: -2 };
  }
  async function notches(when) {
    const up = await notch(-100, 'a wheel notch up');
    check(up.taken === 1 && up.weapon === up.want, `a wheel notch up on the canvas changes the weapon as the rules say (${when})`,
          `weapon ${up.from.weapon} -> ${up.weapon}, the rules' ${up.want} (stocked ${JSON.stringify(up.from.stocked)}), ${up.taken} taken`);
    const down = await notch(100, 'a wheel notch down');
    check(down.taken === 1 && down.weapon === down.want, `a wheel notch down on the canvas changes the weapon as the rules say (${when})`,
          `weapon ${down.from.weapon} -> ${down.weapon}, the rules' ${down.want} (stocked ${JSON.stringify(down.from.stocked)}), ${down.taken} taken`);
    return up;
  }
  const firstTurn = await notches('first');
  if (afterUp(firstTurn.from) === 0) {
    await page.keyboard.down('Control');
    const stopSteering = steer(page);
    let stocked = null;
    try {
      stocked = await until('the game to pick up ammunition for a second weapon', async () => {
        const s = await status();
        return { ok: s.screen !== 2 || s.stocked.some((w) => w > 0), seen: s };
      }, 90000);
    } catch (e) {
      console.log(`note: ${e.message}; the wheel was seen to change no weapon but the first gun`);
    } finally {
      await stopSteering();
      await page.keyboard.up('Control');
    }
    if (stocked && stocked.screen === 2) {
      const again = await notches('with a second weapon stocked');
      check(again.weapon > 0, 'the notch up took a stocked weapon', JSON.stringify(again));
    }
  }

  // Leaving the page pauses the game, as leaving the window does; P goes on with it.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const paused = await waitScreen(33, 'the pause after the page lost the focus');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.keyboard.press('KeyP');
  const resumed = await waitScreen(2, 'the game again after P');
  check(paused.frames <= resumed.frames, 'losing the focus pauses the game, P goes on', `${paused.screen} then ${resumed.screen}`);

  // Leave the game: the name entry (the score beats the table), the name, the offer to send.
  const savedBefore = after.saved;
  await page.keyboard.press('Escape');
  await waitScreen(36, 'the quit question');
  await page.keyboard.press('KeyY');
  const entry = await waitScreen(34, 'the name entry');
  for (const k of ['KeyZ', 'KeyO', 'KeyE']) await page.keyboard.press(k);
  await page.keyboard.press('Enter');
  await waitScreen(35, 'the offer to send the score');
  await page.keyboard.press('Enter');
  await waitScreen(4, 'the high-score table after sending');
  await until('the replay and the table written to storage', async () => {
    const s = await status();
    const files = await page.evaluate(() => {
      const list = (d) => { try { return FS.readdir(d).filter((n) => n !== '.' && n !== '..'); } catch (e) { return String(e); } };
      return { game: list('/game'), replays: list('/game/replays') };
    });
    return { ok: s.saved >= savedBefore + 2, seen: { saved: s.saved, screen: s.screen, files } };
  });
  const stored = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('brinwick', 1);
    open.onsuccess = () => {
      const files = open.result.transaction('files', 'readonly').objectStore('files');
      const keys = files.getAllKeys();
      keys.onsuccess = () => {
        const replays = keys.result.filter((k) => k.startsWith('replays/'));
        const wanted = [...replays, 'Config.cfg'];
        const got = {};
        let left = wanted.length;
        for (const k of wanted) {
          const r = files.get(k);
          r.onsuccess = () => { got[k] = Array.from(r.result || []); if (--left === 0) resolve(got); };
        }
      };
    };
  }));
  const replayNames = Object.keys(stored).filter((k) => k.startsWith('replays/'));
  check(replayNames.length === 1 && /_top\.replay$/.test(replayNames[0]), 'the game\'s replay is in the browser\'s storage', replayNames.join(', '));
  if (replayNames.length > 0) {
    const file = path.join(out, path.basename(replayNames[0]));
    fs.writeFileSync(file, Buffer.from(stored[replayNames[0]]));
    const folder = path.join(work, 'verify');
    runnerFolder(folder);
    const verified = spawnSync(runner, ['-C', folder, '--verify-replay', file], { encoding: 'utf8', timeout: 600000 });
    check(verified.status === 0, 'the browser\'s replay verifies natively', (verified.stdout + verified.stderr).trim().split('\n').pop());
  }

  // The table: Zoe's score in Config.cfg, the same score on the world page.
  const table = Buffer.from(stored['Config.cfg'] || []);
  const unmask = (at) => ({ text: [...table.subarray(at + 1, at + 1 + table[at])].map((b) => String.fromCharCode(b ^ 0xB7)).join(''), next: at + 1 + table[at] });
  let at = unmask(3).next;
  const rows = [];
  for (let i = 0; i < 10 && at < table.length; ++i) {
    const name = unmask(at);
    rows.push([name.text, table.readInt32LE(name.next)]);
    at = name.next + 4;
  }
  const zoe = rows.find((r) => r[0] === 'Zoe');
  check(!!zoe, 'the new score is in the stored table', JSON.stringify(rows));
  const world = await (await fetch(base + '/cgi/version.pl?prg=Brinwick&show&type=0')).text();
  check(!!zoe && world.includes(`<td class="name">Zoe</td>`) && world.includes(`<td class="score">${zoe[1]}</td>`),
        'the score sent from the page is listed on the world page', zoe ? `score ${zoe[1]}` : 'no score');
  check(/GET \/cgi\/version\.pl\?hs&prg=Brinwick&inf=[0-9a-z]* 200 /.test(serverText), 'the submission reached the page\'s own server');

  // The pointer in the menus: a click on an item is taken by the item under it. The table's
  // "world page" item opens the world table in a new tab, at the page's own server.
  const clickFrame = async (x, y) => {
    // Frame pixel (x, y) to the page: the canvas shows the frame scaled with its aspect kept.
    const at = await page.evaluate((fx, fy) => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const scale = Math.min(r.width / 800, r.height / 600);
      return { x: r.left + (r.width - 800 * scale) / 2 + (fx + 0.5) * scale, y: r.top + (r.height - 600 * scale) / 2 + (fy + 0.5) * scale };
    }, x, y);
    await page.mouse.move(at.x - 3, at.y - 3);
    await page.mouse.click(at.x, at.y);
  };
  const worldAddress = `${base}/cgi/version.pl?prg=Brinwick&show&type=0`;
  await clickFrame(418, 571);
  const opened = await browser.waitForTarget((t) => t.url() === worldAddress, { timeout: kLimitMs }).catch(() => null);
  check(!!opened, '"World high scores" opens the world page in a new tab',
        opened ? opened.url() : `no tab at ${worldAddress}; tabs: ${browser.targets().map((t) => t.url()).join(', ')}`);
  if (opened) {
    const world = await opened.page();
    if (world) {
      await world.waitForFunction(() => document.readyState === 'complete', { timeout: kLimitMs }).catch(() => {});
      const text = await world.evaluate(() => document.body ? document.body.innerText : '');
      check(text.includes('Zoe'), 'the world page in the new tab lists the score sent', text.slice(0, 120));
      await world.close();
    }
  }
  await page.bringToFront();
  await clickFrame(81, 570);
  const backInMenu = await waitScreen(1, 'the menu after a click on "back"');
  check(backInMenu.screen === 1, 'a click on "back" in the table opens the menu', JSON.stringify({ screen: backInMenu.screen }));
  await clickFrame(350, 308);
  const tableAgain = await waitScreen(4, 'the table after a click on its menu item');
  check(tableAgain.screen === 4, 'a click on the menu\'s high-score item opens the table', JSON.stringify({ screen: tableAgain.screen }));

  // Full screen by the page's button (the game's own Alt+Enter): the canvas fills the screen
  // with its aspect kept and the game goes on drawing; the browser's own way out (as Escape)
  // brings the window back.
  await page.click('#fullscreen');
  const full = await until('the canvas in full screen', async () => {
    const seen = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { element: document.fullscreenElement ? document.fullscreenElement.id : null, width: r.width, height: r.height,
               innerWidth, innerHeight, frames: window.brinwickStatus.frames };
    });
    return { ok: seen.element === 'stage' && seen.width === seen.innerWidth && seen.height === seen.innerHeight, seen };
  });
  const fullFrames = await until('frames drawn in full screen', async () => {
    const s = await status();
    return { ok: s.frames > full.frames + 30, seen: s.frames };
  });
  check(fullFrames > full.frames, 'in full screen the canvas fills the screen and the game keeps drawing',
        `${full.width} x ${full.height} of ${full.innerWidth} x ${full.innerHeight}, ${fullFrames - full.frames} frames more`);
  await page.evaluate(() => document.exitFullscreen());
  const windowed = await until('the page out of full screen', async () => {
    const seen = await page.evaluate(() => ({ element: document.fullscreenElement, frames: window.brinwickStatus.frames }));
    return { ok: seen.element === null, seen };
  });
  const windowedFrames = await until('frames drawn after full screen', async () => {
    const s = await status();
    return { ok: s.frames > windowed.frames + 30 && s.screen === 4, seen: s };
  });
  check(windowedFrames.screen === 4, 'leaving full screen goes on with the game in the page', JSON.stringify({ screen: windowedFrames.screen }));

  // A reload keeps the table and the replay.
  await page.reload();
  const reloaded = await until('the page after a reload', async () => { const s = await status(); return { ok: s.started, seen: s }; });
  const kept = await page.evaluate(() => Array.from(FS.readFile('/game/Config.cfg')));
  check(Buffer.from(kept).equals(table) && reloaded.stored.includes(replayNames[0]), 'a reload keeps the table and the replay',
        JSON.stringify(reloaded.stored));
  check(errors.length === 0, 'no error on the page', errors.join('; '));
}

try {
  await main();
} catch (e) {
  failures++;
  console.log('FAIL ' + (e && e.stack || e));
} finally {
  if (browser) await browser.close().catch(() => {});
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  server.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `${failures} checks failed (what the suite kept is in ${out})` : 'every check passed');
process.exit(failures ? 1 : 0);
