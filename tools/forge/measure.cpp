// Levels and band shares of sampled sounds, for the forge's listening commands and checks.
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace forge::measure {

// Turns sampled sound into figures for level and spectrum. FromPcm8 makes the signed values that
// LoudestPower and BandShare take, and Db converts a mean square such as LoudestPower's into
// decibels. The start and then the count are clamped to the samples, so a range past the end gives
// a shorter or empty result.
std::vector<double> FromPcm8(const std::vector<uint8_t>& samples, size_t from, size_t count) {
  from = std::min(from, samples.size());
  count = std::min(count, samples.size() - from);
  std::vector<double> x(count);
  for (size_t i = 0; i < count; ++i) x[i] = (samples[from + i] - 128.0) / 128.0;
  return x;
}

double LoudestPower(const std::vector<double>& x, double rate, double seconds) {
  const size_t w = std::max<size_t>(1, std::min(x.size(), static_cast<size_t>(seconds * rate)));
  double best = 0, sum = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sum += x[i] * x[i];
    // Taking off the sample that leaves the window keeps a running sum, so the cost does not grow
    // with the window's length.
    if (i >= w) sum -= x[i - w] * x[i - w];
    if (i + 1 >= w) best = std::max(best, sum / static_cast<double>(w));
  }
  return best;
}

double BandShare(const std::vector<double>& x, double rate, double lo, double hi) {
  size_t n = 1;
  while (n < x.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
  for (size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order for the in-place transform
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len *= 2) {
    const std::complex<double> w1 = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= w1) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  double in = 0, all = 0;
  for (size_t k = 0; k < n; ++k) {
    // Bins above n/2 mirror the lower ones: with n = 8 at 8000 Hz, bin 7 counts as 1000 Hz.
    const double f = rate * static_cast<double>(std::min(k, n - k)) / static_cast<double>(n);
    const double p = std::norm(a[k]);
    all += p;
    if (f >= lo && f < hi) in += p;
  }
  return all > 0 ? in / all : 0;
}

// The factor is 10 because the input is a power: 0.25 gives about -6 dB.
double Db(double power) { return 10 * std::log10(std::max(power, 1e-12)); }

}  // namespace forge::measure
