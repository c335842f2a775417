// The peer of the game's pace (tests/web/pace.mjs): the worker's loop, and the status object the
// game's page keeps (screen 2, frames stepped, ticks), read from the memory the two share.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const shared = new Int32Array(new SharedArrayBuffer(16));
  const status = { screen: -1, frames: 0, ticks: 0, started: false };
  window.brinwickStatus = status;
  const worker = new Worker('worker.js');
  worker.postMessage({ shared, cost: Number(params.get('cost') || 0), frameSpin: Number(params.get('frameSpin') ?? 1),
                       spin: Number(params.get('spin') || 0) });
  status.started = true;
  function show() {
    status.screen = 2;
    status.frames = Atomics.load(shared, 1);
    status.ticks = Atomics.load(shared, 2);
    requestAnimationFrame(show);
  }
  requestAnimationFrame(show);
})();
