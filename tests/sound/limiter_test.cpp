// The mixer's output limiter: what passes unchanged, what never reaches full scale, how the gain
// falls and comes back, and what it does with numbers that are not sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/limiter.h"

namespace {

constexpr uint32_t kRate = 44100;
const plat::LimiterSettings kDefaults;

// `seconds` of interleaved stereo from a function of the frame index (left, right).
std::vector<float> Signal(double seconds, const std::function<std::pair<float, float>(uint32_t)>& at) {
  const auto frames = static_cast<uint32_t>(seconds * kRate);
  std::vector<float> x(2 * static_cast<size_t>(frames));
  for (uint32_t f = 0; f < frames; ++f) std::tie(x[2 * f], x[2 * f + 1]) = at(f);
  return x;
}

float Sine(double hz, double amplitude, uint32_t f) {
  return static_cast<float>(amplitude * std::sin(2 * M_PI * hz * f / kRate));
}

// Runs the limiter over `x` in mixer-sized blocks; returns how many blocks it changed.
int Limit(plat::Limiter& limiter, std::vector<float>& x, uint32_t block = 512) {
  int changed = 0;
  const auto frames = static_cast<uint32_t>(x.size() / 2);
  for (uint32_t f = 0; f < frames; f += block)
    changed += limiter.Process(x.data() + 2 * f, std::min(block, frames - f));
  return changed;
}

float Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// Signals that stay at or under the threshold: a single sound of the mix, however it is shaped.
struct PassCase {
  const char* name;
  std::function<std::pair<float, float>(uint32_t)> at;
};

TEST(Limiter, SignalsUnderTheThresholdPassUnchanged) {
  const float t = kDefaults.threshold;
  const PassCase cases[] = {
      {"silence",
       [](uint32_t) {
         return std::pair{0.0f, 0.0f};
       }},
      {"a 60 Hz thump at the threshold",
       [&](uint32_t f) {
         return std::pair{Sine(60, t, f), Sine(60, t, f)};
       }},
      {"a 2 kHz crack hard left",
       [&](uint32_t f) {
         return std::pair{Sine(2000, 0.99 * t, f), 0.0f};
       }},
      {"an 8-bit recording at its limits, mixed at the headroom gain",
       [](uint32_t f) {
         const float v = (f / 40) % 2 ? 127.0f * 256.0f : -128.0f * 256.0f;
         return std::pair{0.70794578f * v, 0.70794578f * v};
       }},
      {"a burst that starts at full level",
       [&](uint32_t f) {
         return std::pair{f < 200 ? t : 0.0f, f < 200 ? -t : 0.0f};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Limiter limiter(kRate);
    auto x = Signal(0.5, c.at);
    const auto in = x;
    EXPECT_EQ(Limit(limiter, x), 0);
    EXPECT_EQ(x, in) << "the level of a single sound must not change";
    EXPECT_EQ(limiter.Gain(), 1.0f);
  }
}

// Pile-ups: however loud, nothing reaches the ceiling, let alone full scale.
struct PileCase {
  const char* name;
  double seconds;
  std::function<std::pair<float, float>(uint32_t)> at;
};

TEST(Limiter, PileUpsNeverReachFullScale) {
  const PileCase cases[] = {
      {"five clicks at once, 3 ms", 0.05,
       [](uint32_t f) {
         const float v = f < 132 ? 5 * Sine(1900, 27000, f) : 0.0f;
         return std::pair{v, v};
       }},
      {"explosions over gunfire over music", 2.0,
       [](uint32_t f) {
         const float v = Sine(80, 30000, f) + Sine(500, 20000, f) + ((f / 4410) % 2 ? Sine(2000, 25000, f) : 0.0f) +
                         Sine(220, 8000, f);
         return std::pair{v, 0.7f * v};
       }},
      {"a square wave twenty times full scale", 0.5,
       [](uint32_t f) {
         const float v = (f / 50) % 2 ? 655360.0f : -655360.0f;
         return std::pair{v, -v};
       }},
      {"a single sample spike", 0.1,
       [](uint32_t f) {
         return std::pair{f == 100 ? 1e6f : 0.0f, f == 100 ? -1e6f : 0.0f};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Limiter limiter(kRate);
    auto x = Signal(c.seconds, c.at);
    EXPECT_GT(Limit(limiter, x), 0);
    EXPECT_LT(Peak(x), kDefaults.ceiling);
    EXPECT_LT(Peak(x), 32767.0f);
  }
}

TEST(Limiter, GainFallsWithinTheAttackAndReturnsWithTheRelease) {
  plat::Limiter limiter(kRate);
  const float t = kDefaults.threshold;
  // A steady tone 6 dB over the threshold for 300 ms, then one at half the threshold.
  const uint32_t loud = kRate * 3 / 10;
  auto x = Signal(1.5, [&](uint32_t f) {
    const float v = f < loud ? Sine(1000, 2 * t, f) : Sine(1000, 0.5 * t, f);
    return std::pair{v, v};
  });
  std::vector<float> gains;
  const auto frames = static_cast<uint32_t>(x.size() / 2);
  for (uint32_t f = 0; f < frames; f += 44) {  // about one reading a millisecond
    limiter.Process(x.data() + 2 * f, std::min(44u, frames - f));
    gains.push_back(limiter.Gain());
  }
  auto gainAtMs = [&](double ms) { return gains[static_cast<size_t>(ms)]; };
  // Attack: most of the 6 dB of reduction within a few milliseconds of the onset, not at once.
  EXPECT_GT(gainAtMs(0.0), 0.75f) << "the first millisecond is left to the knee";
  EXPECT_LT(gainAtMs(5), 0.7f);
  EXPECT_LT(gainAtMs(10), 0.6f);
  EXPECT_LT(gainAtMs(30), 0.53f);
  EXPECT_GT(gainAtMs(250), 0.48f);
  EXPECT_LT(gainAtMs(250), 0.52f);
  // The steady loud part comes out at the threshold, give or take the knee.
  EXPECT_LT(Peak(x, 2 * kRate / 10, 2 * loud), 1.05f * t);
  EXPECT_GT(Peak(x, 2 * kRate / 10, 2 * loud), 0.95f * t);
  // Release: no jump back to unity (no pumping on the next sound), but home within a second.
  EXPECT_LT(gainAtMs(330), 0.8f);
  EXPECT_EQ(gainAtMs(1400), 1.0f);
  // Once home, the quiet tone is untouched.
  const float quietPeak = Peak(x, 2 * static_cast<size_t>(1.45 * kRate));
  EXPECT_NEAR(quietPeak, 0.5f * t, 0.01f * t);
}

TEST(Limiter, ResultDoesNotDependOnTheBlockSize) {
  auto make = [] {
    return Signal(0.4, [](uint32_t f) {
      const float v = Sine(90, 40000, f) * std::exp(-static_cast<float>(f) / 8000.0f);
      return std::pair{v, -v};
    });
  };
  auto a = make(), b = make();
  plat::Limiter one(kRate), other(kRate);
  Limit(one, a, 512);
  Limit(other, b, 37);
  EXPECT_EQ(a, b);
}

TEST(Limiter, NumbersThatAreNotSoundsBecomeSilenceAndLeaveNoTrace) {
  plat::Limiter limiter(kRate);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> bad = {nan, 1000.0f, -inf, inf, 500.0f, nan};
  EXPECT_FALSE(limiter.Process(bad.data(), 3));
  EXPECT_EQ(bad, (std::vector<float>{0.0f, 1000.0f, 0.0f, 0.0f, 500.0f, 0.0f}));
  EXPECT_EQ(limiter.Gain(), 1.0f);
  // A loud pile-up, then a long silence: the follower comes to rest at exactly zero instead
  // of sinking through denormal numbers, and a quiet sound afterwards passes untouched.
  auto x = Signal(0.2, [](uint32_t f) { return std::pair{Sine(100, 90000, f), Sine(100, 90000, f)}; });
  Limit(limiter, x);
  std::vector<float> quiet(2 * 20 * kRate, 0.0f);
  Limit(limiter, quiet);
  for (float v : quiet) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(limiter.Gain(), 1.0f);
  std::vector<float> soft = {1e-30f, -1e-30f, 3.0f, -3.0f};
  EXPECT_FALSE(limiter.Process(soft.data(), 2));
  EXPECT_EQ(soft, (std::vector<float>{1e-30f, -1e-30f, 3.0f, -3.0f}));
}

}  // namespace
