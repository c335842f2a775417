// Small DSP kit of the forge: a repeatable noise source, filters, tones and PCM conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forge::xm {
struct Instrument;
}

namespace forge::synth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// A small deterministic generator (xorshift32), so every build makes the same sounds.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  double Bipolar() { return static_cast<double>(Next()) / 2147483648.0 - 1.0; }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next()) / 4294967296.0; }

 private:
  uint32_t state_;
};

// State-variable filter (Chamberlin, two passes per sample for stability up to rate/4).
class Svf {
 public:
  // cutoff in Hz, resonance q >= 0.5 (0.707 is flat), rate in Hz.
  void Set(double cutoff, double q, double rate);
  void Process(double x);
  double low = 0, band = 0, high = 0;

 private:
  double f_ = 0.1, damp_ = 1.4;
};

// One-pole low-pass, for smoothing and darkening.
class OnePole {
 public:
  void Set(double cutoff, double rate);
  double Process(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1, y_ = 0;
};

// Frequency of a note given in semitones from A4 (440 Hz).
double NoteHz(double semitonesFromA4);
// Frequency of a note named like "C-4", "F#3" (A-4 = 440 Hz). Throws on a bad name.
double NoteHz(const std::string& name);

// Adds a band-limited tone to out[start, start + len): harmonics k = 1.. with weight
// amp(k) / k^tilt, only below 0.45 * rate. freq and gain are evaluated per sample (seconds
// from the tone's start) so pitch slides, vibrato and envelopes come for free.
template <class Freq, class Gain>
void AddTone(std::vector<double>& out, size_t start, size_t len, double rate, double tilt, int maxHarmonics, Freq freq,
             Gain gain, double oddOnly = 0.0);

// Scales to the given peak (in dBFS), fades the first and last fadeMs milliseconds with a
// raised cosine and converts to 8-bit unsigned PCM (128 is silence).
std::vector<uint8_t> ToPcm8(std::vector<double> x, double rate, double peakDb, double fadeInMs, double fadeOutMs);

// Scales to the given peak (dBFS) and converts to 16-bit signed PCM.
std::vector<int16_t> ToPcm16(const std::vector<double>& x, double peakDb);

// Soft saturation that keeps small signals linear.
inline double Drive(double x, double amount);

// One synthesised sound effect: its sound-bank name, rate in Hz and 8-bit unsigned samples.
struct EffectSound {
  std::string name;
  uint32_t rate;
  std::vector<uint8_t> samples;
};

// The ten effects in sound-bank order (MenuClick .. Bonus); BombDrop holds the same samples as
// ShellShot. Deterministic: every call returns the same data.
std::vector<EffectSound> SynthesizeEffects();

// Fills `out` with a synthesised tracker instrument of the given kind (kick, snare, hat,
// openhat, crash, rim, clap, bass, lead, pad, pluck, epiano, flute, bell), tuned so note C-4 sounds C-4.
// Returns false for an unknown kind.
bool MakeInstrument(const std::string& kind, xm::Instrument& out);

}  // namespace forge::synth

#include "synth_inl.h"
