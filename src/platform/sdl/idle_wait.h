// When an idle turn of the SDL message loop wakes: whole milliseconds after the last frame's end.
#pragma once

#include <cstdint>

namespace plat::sdl {

// The length of one idle wait at most, in nanoseconds: the keyboard is read at least this often.
inline constexpr int64_t kIdleStepNs = 1'000'000;

// The first wake-up after `now` of the series anchor + k * step (k = 1, 2, ...), all times in
// nanoseconds on one monotonic clock. The anchor is the end of the last turn that drew a frame.
// Woken on that series, a turn sees the millisecond tick counter exactly k ticks past its value
// at the frame's end (the counter counts whole milliseconds of the same kind of clock), so a
// gate of "more than N ticks since the last frame" opens N + 1 ms after it: neither a
// millisecond early, as wake-ups on the counter's own millisecond boundaries would let it when
// the frame ended late in its millisecond, nor late. A `now` before the anchor (a clock read
// out of order) gives the first step.
constexpr int64_t NextIdleWake(int64_t anchor, int64_t now, int64_t step = kIdleStepNs) {
  if (step <= 0) return now;
  if (now < anchor) return anchor + step;
  return anchor + ((now - anchor) / step + 1) * step;
}

}  // namespace plat::sdl
