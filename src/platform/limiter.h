// The mixer's output limiter: a soft stereo peak limiter that keeps every sample under full scale.
#pragma once

#include <cstdint>

namespace plat {

// Levels are in the 16-bit sample scale (full scale is 32768); times in milliseconds.
struct LimiterSettings {
  float threshold = 23200.0f;  // -3 dBFS: a signal whose peaks stay at or under it passes unchanged
  float ceiling = 32000.0f;    // -0.2 dBFS: no output sample reaches it, whatever comes in
  float attackMs = 2.0f;       // time constant of the gain's fall when the level rises over the threshold
  float releaseMs = 150.0f;    // time constant of its return to unity after the level falls
};

// Both channels share one gain, so the stereo image stays where the pan put it. The level
// follower tracks the louder channel's magnitude: it rises with the attack and falls with the
// release, and the gain is threshold / level whenever the level stands over the threshold. What
// the follower is too slow to catch (the first milliseconds of a loud onset) is bent by a
// soft knee from the threshold towards the ceiling, which it approaches but never reaches.
// Not thread-safe: the mixer calls it with its lock held.
class Limiter {
 public:
  explicit Limiter(uint32_t rate, LimiterSettings settings = {});

  // Limits `frames` interleaved left/right frames in place. A sample that is not a finite
  // number is taken as silence. Returns true when the block was changed at all (the gain
  // under unity or the knee bending a sample).
  bool Process(float* mix, uint32_t frames);

  // The gain now (1 when nothing is limited).
  float Gain() const;
  const LimiterSettings& Settings() const { return settings_; }

 private:
  float Knee(float v) const;

  LimiterSettings settings_;
  float attack_, release_;  // per-frame smoothing coefficients of the level follower
  float level_ = 0.0f;      // the follower's level, in the sample scale
};

}  // namespace plat
