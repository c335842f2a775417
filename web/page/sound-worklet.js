// The audio worklet: plays the game's sound ring (16-bit stereo at 44100 Hz, written by the
// game's mixing thread in the shared wasm memory) and reports what it played.
'use strict';

class BrinwickSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = null;
    this.played = 0;
    this.peak = 0;
    this.underruns = 0;
    this.blocks = 0;
    this.port.onmessage = (m) => {
      const d = m.data;
      this.ring = {
        samples: new Int16Array(d.memory, d.samples, d.frames * 2),
        counters: new Uint32Array(d.memory),
        written: d.written >> 2,
        read: d.read >> 2,
        frames: d.frames,
      };
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const n = left.length;
    let got = 0;
    if (this.ring) {
      const r = this.ring;
      const written = Atomics.load(r.counters, r.written);
      let read = Atomics.load(r.counters, r.read);
      got = Math.min(n, (written - read) >>> 0);
      for (let i = 0; i < got; ++i, ++read) {
        const at = (read % r.frames) * 2;
        const l = r.samples[at] / 32768, rr = r.samples[at + 1] / 32768;
        left[i] = l;
        right[i] = rr;
        const a = Math.max(Math.abs(l), Math.abs(rr));
        if (a > this.peak) this.peak = a;
      }
      Atomics.store(r.counters, r.read, read >>> 0);
      this.played += got;
      if (got < n) this.underruns++;
    }
    for (let i = got; i < n; ++i) left[i] = right[i] = 0;
    if (++this.blocks % 100 === 0) this.port.postMessage({ frames: this.played, peak: this.peak, underruns: this.underruns });
    return true;
  }
}

registerProcessor('brinwick-sound', BrinwickSound);
