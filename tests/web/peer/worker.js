// The game loop's idle turns with nothing in them: the frame gate (more than 5 whole ticks since
// the last frame's end), waits of at most a millisecond counted from that end, each an
// Atomics.wait with the time left as its limit, ended early by `spin` ms (by `frameSpin` ms
// where the next frame is due) and the rest spun on the clock; a frame costs `cost` ms, spun.
'use strict';
onmessage = (e) => {
  const { shared, cost, frameSpin, spin } = e.data;
  let anchor = performance.now(), lastTick = Math.floor(anchor), wake = anchor, frameStep = 0, frames = 0;
  for (;;) {
    const start = performance.now();
    if (Math.floor(start) - lastTick > 5) {
      while (performance.now() - start < cost) {}
      lastTick = Math.floor(performance.now());
      frameStep = wake > anchor ? Math.floor((wake - anchor) + 1e-9) : 0;
      anchor = performance.now();
      Atomics.store(shared, 1, ++frames);
      Atomics.store(shared, 2, lastTick);
      continue;
    }
    const now = performance.now();
    wake = anchor + (Math.floor(now - anchor) + 1);
    const step = Math.round(wake - anchor);
    const limit = frameStep > 0 && (step === frameStep || step === frameStep + 1) ? frameSpin : spin;
    for (;;) {
      const left = wake - performance.now();
      if (left <= 0) break;
      if (left > limit) Atomics.wait(shared, 0, 0, left - limit);
    }
  }
};
