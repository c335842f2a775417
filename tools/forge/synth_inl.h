// Template and inline parts of the forge's DSP kit (included by synth.h).
#pragma once

#include <cmath>

namespace forge::synth {

template <class Freq, class Gain>
void AddTone(std::vector<double>& out, size_t start, size_t len, double rate, double tilt, int maxHarmonics, Freq freq,
             Gain gain, double oddOnly) {
  double base = 0;
  for (size_t i = 0; i < len && start + i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double f = freq(t);
    double g = gain(t);
    // Summing the phase per sample, instead of using f * t, keeps the wave continuous while freq
    // changes.
    base += f / rate;
    // Dropping whole cycles is harmless because k is an integer.
    base -= std::floor(base);
    double s = 0;
    for (int k = 1; k <= maxHarmonics; ++k) {
      // At 44100 Hz the limit is 19845 Hz, so a 1000 Hz tone stops after harmonic 19.
      if (f * k > 0.45 * rate) break;
      double w = 1.0 / std::pow(static_cast<double>(k), tilt);
      if (k % 2 == 0) w *= 1.0 - oddOnly;
      s += w * std::sin(kTwoPi * std::fmod(base * k, 1.0));
    }
    out[start + i] += g * s;
  }
}

// The division maps 1 to 1 and -1 to -1; amount must not be 0.
inline double Drive(double x, double amount) { return std::tanh(x * amount) / std::tanh(amount); }

}  // namespace forge::synth
