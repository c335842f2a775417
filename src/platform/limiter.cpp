// The mixer's output limiter: level follower, gain and soft knee.
#include "platform/limiter.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// The per-frame coefficient of a one-pole follower with time constant `ms`.
float Coefficient(float ms, uint32_t rate) {
  const double frames = std::max(1e-3, static_cast<double>(ms)) * 1e-3 * (rate == 0 ? 44100 : rate);
  return static_cast<float>(1.0 - std::exp(-1.0 / frames));
}

// Under this the follower is taken as silent, so it never decays into denormal numbers.
constexpr float kFloor = 1e-3f;

}  // namespace

Limiter::Limiter(uint32_t rate, LimiterSettings settings)
    : settings_(settings),
      attack_(Coefficient(settings.attackMs, rate)),
      release_(Coefficient(settings.releaseMs, rate)) {
  settings_.ceiling = std::max(settings_.ceiling, settings_.threshold * 1.0001f);
}

float Limiter::Gain() const { return level_ > settings_.threshold ? settings_.threshold / level_ : 1.0f; }

// Identity up to the threshold; above it a tanh curve whose slope is 1 at the threshold and
// which tends to the ceiling, so the output stays strictly under it.
float Limiter::Knee(float v) const {
  const float a = std::fabs(v), t = settings_.threshold;
  if (a <= t) return v;
  const float room = settings_.ceiling - t;
  const float bent = t + room * std::tanh((a - t) / room);
  return std::copysign(std::min(bent, std::nextafter(settings_.ceiling, 0.0f)), v);
}

bool Limiter::Process(float* mix, uint32_t frames) {
  bool changed = false;
  for (uint32_t f = 0; f < frames; ++f) {
    float& l = mix[2 * f];
    float& r = mix[2 * f + 1];
    if (!std::isfinite(l)) l = 0.0f;
    if (!std::isfinite(r)) r = 0.0f;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    level_ += (peak > level_ ? attack_ : release_) * (peak - level_);
    if (level_ < kFloor) level_ = 0.0f;
    const float gain = Gain();
    if (gain < 1.0f) {
      l *= gain;
      r *= gain;
      changed = true;
    }
    if (std::fabs(l) > settings_.threshold || std::fabs(r) > settings_.threshold) {
      l = Knee(l);
      r = Knee(r);
      changed = true;
    }
  }
  return changed;
}

}  // namespace plat
