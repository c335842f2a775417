// The page's side of the game: the module's start-up, the player's files in IndexedDB, the
// canvas fed with the newest finished frame at the display's pace, keyboard, mouse, wheel and
// focus posted to the game's worker, full screen, the audio worklet and the replays.
'use strict';

(function () {
  const kWidth = 800, kHeight = 600;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(kWidth, kHeight);
  const canvasWords = new Uint32Array(image.data.buffer);
  const messages = document.getElementById('messages');

  // What the page reaches, for the player's curiosity and the page's own tests.
  const status = {
    screen: -1,    // the program's screen
    frames: 0,     // game frames stepped
    ticks: 0,      // the program's tick count
    weapon: -1,    // while a game is played, the chosen weapon (-1 otherwise)
    stocked: [],   // while a game is played, the weapons with ammunition
    wheelWeaponChanges: 0, // wheel notches the game took as weapon changes
    shown: 0,      // frames put on the canvas
    shownFrame: 0, // the number of the frame on the canvas among those the program finished
    published: 0,  // frames the program finished
    started: false,
    ended: null,   // the program's exit status once it ended
    saved: 0,      // player files written to storage
    stored: [],    // their names, as loaded at the start
    audio: { state: 'off', frames: 0, peak: 0, underruns: 0 },
    messages: [],
  };
  window.brinwickStatus = status;

  const params = new URLSearchParams(location.search);
  const args = ['--origin', location.origin];
  // ?capture=N keeps the first frame numbered N or later that reaches the canvas, with its number
  // and screen, in window.brinwickCapture (for the page's tests, which compare it with the
  // headless runner's frame of that number).
  const capture = Number(params.get('capture') || 0);
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  if (params.get('replay')) args.push('--replay', params.get('replay'));

  // --- the player's files -----------------------------------------------------------------
  // Config.cfg, settings.ini and replays/ live in /game beside the packed Data/ and sound/; every
  // save of the game ends in a rename over the file (or a removal), and each is written through
  // to IndexedDB at once, keyed by its name in the folder.
  const kFolder = '/game/';
  let db = null;
  function openDb() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('brinwick', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('files');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  // The program's calls may name files relative to its working folder (/game).
  function absolute(path) {
    const parts = [];
    for (const part of (path.startsWith('/') ? path : FS.cwd() + '/' + path).split('/')) {
      if (part === '..') parts.pop();
      else if (part && part !== '.') parts.push(part);
    }
    return '/' + parts.join('/');
  }
  function playerName(path) {
    if (typeof path !== 'string') return null;
    path = absolute(path);
    if (!path.startsWith(kFolder)) return null;
    const name = path.slice(kFolder.length);
    if (name === 'Config.cfg' || name === 'settings.ini') return name;
    if (/^replays\/[^/.][^/]*\.replay$/.test(name)) return name;
    return null;
  }
  function store(name) {
    if (!db) return;
    const bytes = FS.readFile(kFolder + name);
    const tx = db.transaction('files', 'readwrite');
    tx.objectStore('files').put(bytes, name);
    tx.oncomplete = () => { status.saved++; };
  }
  function forget(name) {
    if (!db) return;
    db.transaction('files', 'readwrite').objectStore('files').delete(name);
  }
  function loadStored() {
    return new Promise((resolve) => {
      const tx = db.transaction('files', 'readonly');
      const files = tx.objectStore('files');
      const keys = files.getAllKeys();
      const values = files.getAll();
      tx.oncomplete = () => resolve(keys.result.map((k, i) => [k, values.result[i]]));
      tx.onerror = () => resolve([]);
    });
  }
  function watchSaves() {
    const rename = FS.rename, unlink = FS.unlink;
    FS.rename = function (from, to) {
      const result = rename.call(FS, from, to);
      const old = playerName(from), now = playerName(to);
      if (old && old !== now) forget(old);
      if (now) store(now);
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.call(FS, path);
      const name = playerName(path);
      if (name) forget(name);
      return result;
    };
  }

  // --- the canvas ------------------------------------------------------------------------------
  function show() {
    if (status.started) {
      const at = Module._brinwick_take_frame();
      if (at) {
        // The frame's 0x00RRGGBB words to canvas bytes R, G, B, A (the word 0xAABBGGRR).
        const frame = HEAPU32.subarray(at >> 2, (at >> 2) + kWidth * kHeight);
        for (let i = 0; i < frame.length; ++i) {
          const p = frame[i];
          canvasWords[i] = 0xFF000000 | (p & 0xFF00) | ((p >>> 16) & 0xFF) | ((p & 0xFF) << 16);
        }
        context.putImageData(image, 0, 0);
        status.shown++;
        status.shownFrame = Module._brinwick_frame_serial();
        if (capture && !window.brinwickCapture && status.shownFrame >= capture)
          window.brinwickCapture = { frame: status.shownFrame, screen: Module._brinwick_status_screen(), pixels: image.data.slice() };
      }
      status.screen = Module._brinwick_status_screen();
      status.frames = Module._brinwick_status_frames();
      status.ticks = Module._brinwick_status_ticks();
      status.weapon = Module._brinwick_status_weapon();
      const stocked = Module._brinwick_status_stocked();
      status.stocked = [0, 1, 2, 3, 4].filter((w) => stocked & (1 << w));
      status.wheelWeaponChanges = Module._brinwick_status_wheel_weapon_changes();
      status.published = Module._brinwick_frames_published();
    }
    requestAnimationFrame(show);
  }

  // The frame pixel under a page point: the canvas shows the frame scaled with its aspect kept.
  function framePoint(event) {
    const r = canvas.getBoundingClientRect();
    const scale = Math.min(r.width / kWidth, r.height / kHeight);
    const left = r.left + (r.width - kWidth * scale) / 2, top = r.top + (r.height - kHeight * scale) / 2;
    const x = Math.floor((event.clientX - left) / scale), y = Math.floor((event.clientY - top) / scale);
    return [Math.max(0, Math.min(kWidth - 1, x)), Math.max(0, Math.min(kHeight - 1, y))];
  }

  // --- input -------------------------------------------------------------------------------------
  // KeyboardEvent.code to the game's key codes (the standard keyboard's scan codes).
  const kKeys = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07,
    Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E,
    Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
    KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C,
    ControlLeft: 0x1D, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23,
    KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29,
    ShiftLeft: 0x2A, Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30,
    KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36,
    NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D,
    F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45,
    ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4A,
    Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50,
    Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, F11: 0x57, F12: 0x58, NumpadEnter: 0x9C,
    ControlRight: 0x9D, NumpadDivide: 0xB5, PrintScreen: 0xB7, AltRight: 0xB8, Pause: 0xC5,
    Home: 0xC7, ArrowUp: 0xC8, PageUp: 0xC9, ArrowLeft: 0xCB, ArrowRight: 0xCD, End: 0xCF,
    ArrowDown: 0xD0, PageDown: 0xD1, Insert: 0xD2, Delete: 0xD3, MetaLeft: 0xDB, MetaRight: 0xDC,
    ContextMenu: 0xDD,
  };
  const post = (type, a, b, c, d) => { if (status.started) Module._brinwick_post(type, a | 0, b | 0, c | 0, d | 0); };
  const mods = (e) => (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
  const gameHasKeys = () => document.activeElement === canvas || document.activeElement === document.body;

  window.addEventListener('keydown', (e) => {
    startSound();
    const code = kKeys[e.code];
    if (code === undefined || !gameHasKeys()) return;
    // F5 and F11, F12 stay the browser's; every other key is the game's alone.
    if (e.code !== 'F5' && e.code !== 'F11' && e.code !== 'F12') e.preventDefault();
    post(1, code, mods(e), e.repeat ? 1 : 0, 0);
  });
  window.addEventListener('keyup', (e) => {
    const code = kKeys[e.code];
    if (code !== undefined) post(2, code, 0, 0, 0);
  });
  const button = (e) => (e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : 3);
  canvas.addEventListener('mousemove', (e) => { const [x, y] = framePoint(e); post(3, x, y, e.movementX, e.movementY); });
  canvas.addEventListener('mousedown', (e) => {
    startSound();
    canvas.focus();
    const [x, y] = framePoint(e);
    post(4, x, y, button(e), 0);
    e.preventDefault();
  });
  window.addEventListener('mouseup', (e) => { const [x, y] = framePoint(e); post(5, x, y, button(e), 0); });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.deltaY === 0) return;
    const [x, y] = framePoint(e);
    post(6, x, y, e.deltaY < 0 ? 1 : -1, 0);
  }, { passive: false });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Leaving the page (another window, another tab) pauses a game, as leaving the window does.
  window.addEventListener('blur', () => post(7, 0));
  window.addEventListener('focus', () => post(7, 1));
  document.addEventListener('visibilitychange', () => post(7, document.hidden ? 0 : 1));

  // --- full screen ------------------------------------------------------------------------
  const stage = document.getElementById('stage');
  document.addEventListener('fullscreenchange', () => { if (!document.fullscreenElement) post(8, 0); });
  document.getElementById('fullscreen').addEventListener('click', () => {
    // The game's own toggle (Alt+Enter), so that the program knows it is in full screen.
    canvas.focus();
    post(1, 0x1C, 2, 0, 0);
    post(2, 0x1C, 0, 0, 0);
  });

  // --- sound ---------------------------------------------------------------------------------
  // The game mixes into a ring in its memory; the worklet plays it. A browser lets sound start
  // only after the player's first key or click.
  let audio = null;
  function startSound() {
    if (audio || !status.started || typeof AudioWorkletNode === 'undefined') return;
    audio = new AudioContext({ sampleRate: 44100 });
    audio.audioWorklet.addModule('sound-worklet.js').then(() => {
      const node = new AudioWorkletNode(audio, 'brinwick-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      const layout = (i) => Module._brinwick_sound_layout(i);
      node.port.onmessage = (m) => {
        Object.assign(status.audio, m.data);
        status.audio.state = audio.state;
      };
      node.port.postMessage({ memory: wasmMemory.buffer, samples: layout(0), written: layout(1), read: layout(2), frames: layout(3) });
      node.connect(audio.destination);
      audio.onstatechange = () => {
        status.audio.state = audio.state;
        post(9, audio.state === 'running' ? 1 : 0);
      };
      return audio.resume();
    }).then(() => {
      status.audio.state = audio.state;
      post(9, audio.state === 'running' ? 1 : 0);
    }).catch((e) => { status.audio.state = 'failed: ' + e; });
  }

  // --- replays ---------------------------------------------------------------------------------
  const list = document.getElementById('replay-list');
  document.getElementById('replays').addEventListener('click', () => {
    list.hidden = !list.hidden;
    list.textContent = '';
    if (list.hidden || !status.started) return;
    let names = [];
    try { names = FS.readdir(kFolder + 'replays').filter((n) => n.endsWith('.replay')).sort().reverse(); } catch (e) { }
    if (names.length === 0) list.textContent = 'No replays yet: every game played is kept here.';
    for (const name of names) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([FS.readFile(kFolder + 'replays/' + name)], { type: 'application/octet-stream' }));
      const play = document.createElement('a');
      play.textContent = ' (play back)';
      play.href = '?replay=' + encodeURIComponent('replays/' + name);
      item.append(link, play);
      list.append(item);
    }
  });
  document.getElementById('open-replay').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (!file || !status.started) return;
    const name = file.name.replace(/[^A-Za-z0-9_.-]/g, '_').replace(/^\.+/, '');
    const safe = name.endsWith('.replay') ? name : name + '.replay';
    file.arrayBuffer().then((bytes) => {
      FS.mkdirTree(kFolder + 'replays');
      FS.writeFile(kFolder + 'replays/' + safe, new Uint8Array(bytes));
      const tx = db.transaction('files', 'readwrite');
      tx.objectStore('files').put(new Uint8Array(bytes), 'replays/' + safe);
      tx.oncomplete = () => { location.search = '?replay=' + encodeURIComponent('replays/' + safe); };
    });
  });

  function say(text) {
    status.messages.push(text);
    const p = document.createElement('p');
    p.textContent = text;
    messages.append(p);
  }

  // --- the module --------------------------------------------------------------------------------
  window.Module = {
    arguments: args,
    preRun: [() => {
      Module.addRunDependency('player-files');
      openDb().then((opened) => {
        db = opened;
        return loadStored();
      }).then((files) => {
        for (const [name, bytes] of files) {
          if (!playerName(kFolder + name)) continue;
          const dir = (kFolder + name).replace(/\/[^/]*$/, '');
          FS.mkdirTree(dir);
          FS.writeFile(kFolder + name, bytes);
          status.stored.push(name);
        }
      }).catch((e) => say('The browser keeps no files for this page (' + e + '); nothing is saved.'))
        .finally(() => {
          watchSaves();
          Module.removeRunDependency('player-files');
        });
    }],
    onRuntimeInitialized: () => {
      status.started = true;
      document.getElementById('loading').hidden = true;
      canvas.focus();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    brinwickFullScreen: (on) => {
      if (on && !document.fullscreenElement) stage.requestFullscreen().catch(() => post(8, 0));
      else if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
    },
    brinwickCursor: (visible) => { canvas.style.cursor = visible ? 'default' : 'none'; },
    brinwickOpen: (url) => { window.open(url, '_blank', 'noopener'); },
    brinwickMessage: say,
    brinwickEnded: (code) => {
      status.ended = code;
      say('The game has ended. Reload the page to play again.');
    },
  };
  if (!window.crossOriginIsolated) say('This page needs to be served cross-origin isolated (by brinwick-scores) to run.');
  requestAnimationFrame(show);
})();
