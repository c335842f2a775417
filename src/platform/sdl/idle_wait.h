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

// How far two clocks' rates may be apart over a gate's length (the tick counter's and the
// waits'), in nanoseconds: a few microseconds over 5 ms is 600 parts per million.
inline constexpr int64_t kIdleRateMarginNs = 3'000;

// The first wake-up of the series above that can find the frame gate open, when the loop's
// handler reads `ticksLeft` more ticks of the millisecond counter to wait at `now` or after
// it; every earlier wake-up of the series would find it shut and may be left out (an event
// still wakes the loop). The counter moves at most one tick per step and one more for its own
// boundary, so a wake-up less than ticksLeft - 1 steps after now is shut; ticksLeft 0 or 1
// gives the next wake-up of the series, as NextIdleWake does.
constexpr int64_t FirstUsefulWake(int64_t anchor, int64_t now, uint32_t ticksLeft, int64_t step = kIdleStepNs,
                                  int64_t margin = kIdleRateMarginNs) {
  const int64_t next = NextIdleWake(anchor, now, step);
  if (ticksLeft <= 1 || step <= 0) return next;
  const int64_t shutBefore = now + static_cast<int64_t>(ticksLeft - 1) * step - margin;
  if (next >= shutBefore) return next;
  return NextIdleWake(anchor, shutBefore - 1, step);
}

// The wake-up of the turn after this one when the turns left out by FirstUsefulWake are left
// out but the one before the first useful wake-up is made: the frame's turn then follows a
// one-millisecond step from a turn, as it does when every turn is made.
constexpr int64_t IdleTurnWake(int64_t anchor, int64_t now, uint32_t ticksLeft, int64_t step = kIdleStepNs) {
  const int64_t next = NextIdleWake(anchor, now, step);
  const int64_t before = FirstUsefulWake(anchor, now, ticksLeft, step) - step;
  return before > next ? before : next;
}

}  // namespace plat::sdl
