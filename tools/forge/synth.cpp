// Filters, note frequencies and PCM conversion of the forge's DSP kit.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace forge::synth {

void Svf::Set(double cutoff, double q, double rate) {
  // Two passes per sample: each pass runs at twice the rate.
  double fc = std::min(cutoff, rate * 0.24);
  // The 0.24 cap limits f_ to about 0.74, so at 44100 Hz a cutoff above 10584 Hz acts as 10584.
  f_ = 2.0 * std::sin(kPi * fc / (2.0 * rate));
  damp_ = 1.0 / std::max(q, 0.5);
}

void Svf::Process(double x) {
  for (int pass = 0; pass < 2; ++pass) {
    // Order matters: low takes the band of the previous pass, high needs the new low, and band
    // then integrates the new high. State carries over between calls.
    low += f_ * band;
    high = x - low - damp_ * band;
    band += f_ * high;
  }
}

void OnePole::Set(double cutoff, double rate) { a_ = 1.0 - std::exp(-kTwoPi * cutoff / rate); }

double NoteHz(double semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

double NoteHz(const std::string& name) {
  static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() != 3 || name[0] < 'A' || name[0] > 'G' || (name[1] != '-' && name[1] != '#') || name[2] < '0' ||
      name[2] > '9')
    throw std::invalid_argument("bad note name " + name);
  // Semitones count from C-0, so A-4 is 57 and gives 0 below. F#3 is 5 + 1 + 36 = 42, hence -15
  // and about 185 Hz.
  int semis = kOffsets[name[0] - 'A'] + (name[1] == '#' ? 1 : 0) + 12 * (name[2] - '0');
  return NoteHz(static_cast<double>(semis - (9 + 12 * 4)));
}

namespace {
double Peak(const std::vector<double>& x) {
  double p = 0;
  for (double v : x) p = std::max(p, std::fabs(v));
  return p;
}
}  // namespace

std::vector<uint8_t> ToPcm8(std::vector<double> x, double rate, double peakDb, double fadeInMs, double fadeOutMs) {
  size_t n = x.size();
  auto fade = [&](size_t len, bool in) {
    // A fade longer than the sound shrinks to fit; overlapping fades multiply.
    len = std::min(len, n);
    for (size_t i = 0; i < len; ++i) {
      // The weight starts at 0, so the outermost sample becomes silent.
      double w = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(len));
      x[in ? i : n - 1 - i] *= w;
    }
  };
  fade(static_cast<size_t>(fadeInMs * rate / 1000.0), true);
  fade(static_cast<size_t>(fadeOutMs * rate / 1000.0), false);
  // Measured after the fades, so the loudest remaining sample still reaches peakDb.
  double p = Peak(x);
  // Silence or empty input gets scale 0, which avoids dividing by zero and yields 128 throughout.
  double scale = p > 0 ? 127.0 * std::pow(10.0, peakDb / 20.0) / p : 0.0;
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    long v = 128 + std::lround(x[i] * scale);
    out[i] = static_cast<uint8_t>(std::clamp(v, 1L, 255L));
  }
  return out;
}

std::vector<int16_t> ToPcm16(const std::vector<double>& x, double peakDb) {
  double p = Peak(x);
  // At -0.5 dB the loudest sample lands near 30934; the clamp below acts only for a peakDb above
  // 0.
  double scale = p > 0 ? 32767.0 * std::pow(10.0, peakDb / 20.0) / p : 0.0;
  std::vector<int16_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lround(x[i] * scale), -32767L, 32767L));
  return out;
}

}  // namespace forge::synth
