// Synthesis of the ten sound effects, and their output as a compiled-in C++ source.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audio.h"
#include "synth.h"

namespace forge {

namespace synth {
namespace {

// Samples in `seconds` at `rate`, rounded to the nearest sample.
size_t Samples(double seconds, double rate) { return static_cast<size_t>(std::lround(seconds * rate)); }

double Expo(double t, double tau) { return std::exp(-t / tau); }

// A short bright click: a ringing 1.9 kHz burst under a fast-closing window.
std::vector<double> Click(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(11);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double w = std::sin(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
    x[i] = w * Expo(t, 0.0011) * (std::sin(kTwoPi * 1900 * t) + 0.35 * std::sin(kTwoPi * 3100 * t) + 0.15 * rng.Bipolar());
  }
  return x;
}

// A brass-like note: band-limited saw whose brightness opens with the attack.
void Brass(std::vector<double>& x, double rate, double at, double len, double hz, double amp, double vibratoFrom) {
  size_t start = Samples(at, rate);
  size_t n = Samples(len, rate);
  // Brightness: tilt falls from 2.2 (dark) to 1.1 (bright) over 40 ms.
  auto gain = [&](double t) {
    double a = std::min(1.0, t / 0.012);
    double r = std::min(1.0, std::max(0.0, (len - t) / 0.03));
    return amp * a * r * (0.8 + 0.2 * Expo(t, 0.08));
  };
  auto freq = [&](double t) {
    double v = t > vibratoFrom ? 0.006 * std::min(1.0, (t - vibratoFrom) / 0.1) * std::sin(kTwoPi * 6.0 * t) : 0.0;
    return hz * (1.0 + v) * (1.0 - 0.01 * Expo(t, 0.015));
  };
  AddTone(x, start, n, rate, 1.15, 40, freq, gain);
  AddTone(x, start, n, rate, 2.0, 8, freq, [&](double t) { return 0.4 * gain(t) * Expo(t, 0.05); });
}

std::vector<double> Fanfare(size_t n, double rate) {
  std::vector<double> x(n);
  const double step = 0.075;
  Brass(x, rate, 0 * step, step + 0.01, NoteHz("G-4"), 0.6, 9);
  Brass(x, rate, 1 * step, step + 0.01, NoteHz("C-5"), 0.6, 9);
  Brass(x, rate, 2 * step, step + 0.01, NoteHz("E-5"), 0.6, 9);
  double held = static_cast<double>(n) / rate - 3 * step;
  Brass(x, rate, 3 * step, held, NoteHz("G-5"), 0.75, 0.12);
  Brass(x, rate, 3 * step, held, NoteHz("E-5"), 0.45, 0.14);
  Brass(x, rate, 3 * step, held, NoteHz("C-5"), 0.4, 0.16);
  // A lower octave under the held chord for weight.
  Brass(x, rate, 3 * step, held, NoteHz("C-4"), 0.35, 9);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double end = static_cast<double>(n) / rate;
    x[i] *= std::min(1.0, (end - t) / 0.25);
    x[i] = Drive(x[i], 1.2);
  }
  return x;
}

// Four falling "wah" notes of a muted horn, the last one long and sinking.
std::vector<double> SadPhrase(size_t n, double rate) {
  std::vector<double> x(n);
  const char* notes[4] = {"D-4", "C#4", "C-4", "B-3"};
  const double starts[4] = {0.0, 0.30, 0.60, 0.90};
  double total = static_cast<double>(n) / rate;
  for (int k = 0; k < 4; ++k) {
    double len = (k < 3 ? 0.30 : total - starts[k]) - 0.01;
    double hz = NoteHz(notes[k]);
    bool last = k == 3;
    std::vector<double> note(Samples(len, rate));
    auto freq = [&](double t) {
      double sink = last ? std::pow(2.0, -1.5 / 12.0 * std::max(0.0, t - 0.2) / (len - 0.2)) : 1.0 - 0.012 * t / len;
      double vib = last ? 0.012 * std::min(1.0, t / 0.3) * std::sin(kTwoPi * 5.0 * t) : 0.0;
      return hz * sink * (1.0 + vib);
    };
    auto gain = [&](double t) {
      double a = std::min(1.0, t / 0.03);
      double r = std::min(1.0, (len - t) / (last ? 0.45 : 0.05));
      return a * std::max(0.0, r);
    };
    AddTone(note, 0, note.size(), rate, 1.25, 40, freq, gain);
    // The mute: a resonant low-pass that opens and closes on every note ("wah").
    Svf wah;
    for (size_t i = 0; i < note.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      double open = std::sin(kPi * std::min(1.0, t / (last ? 0.9 : len)));
      wah.Set(350 + 1500 * open, 2.5, rate);
      wah.Process(note[i]);
      x[Samples(starts[k], rate) + i] += wah.low;
    }
  }
  for (double& v : x) v = Drive(v, 0.8);
  return x;
}

// One machine-gun round: a crack of band-passed noise over a short low thump.
std::vector<double> GunShot(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(3);
  Svf crack, body;
  crack.Set(1700, 1.2, rate);
  body.Set(500, 0.8, rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    crack.Process(noise);
    body.Process(noise);
    phase += (60 + 160 * Expo(t, 0.012)) / rate;
    double thump = std::sin(kTwoPi * phase) * Expo(t, 0.028);
    x[i] = 1.4 * crack.band * Expo(t, 0.010) + 1.2 * body.low * Expo(t, 0.03) + 0.9 * thump;
    x[i] *= std::min(1.0, t / 0.0008);
    x[i] = Drive(x[i], 2.5);
  }
  return x;
}

// A cannon: a sharp crack, a falling boom and a darkening blast of noise.
std::vector<double> Cannon(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(5);
  Svf blast;
  OnePole dark;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    blast.Set(180 + 2600 * Expo(t, 0.05), 0.9, rate);
    blast.Process(noise);
    dark.Set(3000, rate);
    double crack = dark.Process(noise) * Expo(t, 0.006);
    phase += (38 + 95 * Expo(t, 0.04)) / rate;
    double boom = std::sin(kTwoPi * phase) * Expo(t, 0.14);
    x[i] = 1.3 * crack + 1.1 * blast.low * Expo(t, 0.12) + 1.0 * boom;
    x[i] *= std::min(1.0, t / 0.001);
    x[i] = Drive(x[i], 2.2);
  }
  return x;
}

// An explosion: rumbling, slowly darkening noise with crackles and a sub thump.
std::vector<double> Explosion(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(7);
  Svf rumble;
  OnePole wobble;
  wobble.Set(12, rate);
  double phase = 0;
  double crackle = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    rumble.Set(120 + 2200 * Expo(t, 0.18), 0.8, rate);
    rumble.Process(noise);
    double mod = 0.65 + 0.35 * std::clamp(wobble.Process(rng.Bipolar()) * 18.0, -1.0, 1.0);
    // Sparse crackles, thinning out as the blast dies down.
    if (rng.Unit() < 0.004 * Expo(t, 0.5)) crackle = (rng.Unit() < 0.5 ? -1.0 : 1.0) * (0.5 + 0.5 * rng.Unit());
    crackle *= 0.93;
    phase += (30 + 50 * Expo(t, 0.08)) / rate;
    double sub = std::sin(kTwoPi * phase) * Expo(t, 0.25);
    double env = std::min(1.0, t / 0.004) * (0.3 * Expo(t, 0.06) + 0.7 * Expo(t, 0.45));
    x[i] = env * (1.6 * rumble.low * mod + 0.9 * sub) + 0.5 * crackle * Expo(t, 0.6);
    x[i] = Drive(x[i], 2.0);
  }
  return x;
}

// A helicopter rotor: 13 chops a second, each a thud of band-passed noise, over a faint
// turbine whine. The sample starts and ends between two chops, so it repeats seamlessly.
std::vector<double> Rotor(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(9);
  Svf air;
  air.Set(420, 1.6, rate);
  const double chops = 13;  // whole chops in the recording
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double period = static_cast<double>(n) / rate / chops;
    double p = std::fmod(t / period + 0.92, 1.0);  // position within the current chop
    double env = p < 0.06 ? p / 0.06 : Expo(p - 0.06, 0.13);
    air.Process(rng.Bipolar());
    double tc = p * period;
    double body = std::sin(kTwoPi * 70.0 * tc) * Expo(tc, 0.02);  // the low "whup" of each blade
    double whine = 0.05 * std::sin(kTwoPi * 1200.0 * t) + 0.03 * std::sin(kTwoPi * 2400.0 * t);
    x[i] = env * (1.5 * air.band + 0.6 * body) + whine;
    x[i] = Drive(x[i], 1.8);
  }
  return x;
}

// The intro's impact: a heavy thump with a metallic clang ringing out.
std::vector<double> Impact(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(13);
  Svf dust;
  const double partials[5] = {347, 811, 1193, 1733, 2467};
  const double decays[5] = {0.35, 0.28, 0.22, 0.16, 0.11};
  const double amps[5] = {0.45, 0.35, 0.28, 0.2, 0.14};
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    dust.Set(200 + 3000 * Expo(t, 0.03), 0.8, rate);
    dust.Process(rng.Bipolar());
    phase += (42 + 110 * Expo(t, 0.03)) / rate;
    double thump = std::sin(kTwoPi * phase) * Expo(t, 0.2);
    double clang = 0;
    for (int k = 0; k < 5; ++k) clang += amps[k] * std::sin(kTwoPi * partials[k] * t * (1 + 0.002 * Expo(t, 0.05))) * Expo(t, decays[k]);
    x[i] = std::min(1.0, t / 0.0015) * (1.2 * thump + 0.7 * clang + 1.2 * dust.low * Expo(t, 0.09));
    x[i] = Drive(x[i], 1.8);
  }
  return x;
}

// A rising four-note bell arpeggio.
std::vector<double> Chime(size_t n, double rate) {
  std::vector<double> x(n);
  const char* notes[4] = {"C-6", "E-6", "G-6", "C-7"};
  for (int k = 0; k < 4; ++k) {
    double at = 0.042 * k;
    size_t start = Samples(at, rate);
    double hz = NoteHz(notes[k]);
    double amp = k == 3 ? 1.0 : 0.75;
    for (size_t i = start; i < n; ++i) {
      double t = static_cast<double>(i - start) / rate;
      double env = std::min(1.0, t / 0.002) * Expo(t, k == 3 ? 0.085 : 0.05);
      // A light FM bell: the modulator index fades fast, leaving a purer tone.
      double mod = 1.6 * Expo(t, 0.02) * std::sin(kTwoPi * hz * 2.0 * t);
      x[i] += amp * env * (std::sin(kTwoPi * hz * t + mod) + 0.25 * std::sin(kTwoPi * hz * 2.0 * t));
    }
  }
  return x;
}

}  // namespace

std::vector<EffectSound> SynthesizeEffects() {
  const double kPeakDb = -1.5;
  std::vector<EffectSound> out;
  auto add = [&](const char* name, uint32_t rate, size_t length, std::vector<double> (*make)(size_t, double),
                 double fadeIn, double fadeOut) {
    out.push_back({name, rate, ToPcm8(make(length, rate), rate, kPeakDb, fadeIn, fadeOut)});
  };
  add("CheckMenu", 8000, 25, Click, 0.25, 0.5);
  add("Win", 11025, 9261, Fanfare, 2, 20);
  add("Loose", 8000, 13920, SadPhrase, 2, 30);
  add("Shot", 8000, 880, GunShot, 0.5, 15);
  add("Snarad", 11025, 5292, Cannon, 0.5, 40);
  out.push_back({"Bomba", out.back().rate, out.back().samples});
  add("Expl", 8000, 11200, Explosion, 1, 60);
  add("Vert", 8000, 8000, Rotor, 2, 2);
  add("Hit", 8000, 6240, Impact, 1, 60);
  add("Bonus", 11025, 2977, Chime, 1, 20);
  return out;
}

}  // namespace synth

int WriteEffectsSource(const std::filesystem::path& out) {
  auto effects = synth::SynthesizeEffects();
  std::ofstream f(out);
  f << "// Generated by the forge: the ten sound-effect recordings.\n#include \"sound/effect_recordings.h\"\n\n"
       "namespace brinwick {\nnamespace {\n";
  for (const auto& e : effects) {
    if (e.name == "Bomba") continue;  // shares Snarad's samples
    f << "const uint8_t k" << e.name << "[] = {";
    for (size_t n = 0; n < e.samples.size(); ++n) {
      if (n % 24 == 0) f << "\n    ";
      f << static_cast<int>(e.samples[n]) << (n + 1 < e.samples.size() ? "," : "");
    }
    f << "};\n";
  }
  f << "}  // namespace\n\nconst EffectRecording kEffectRecordings[kEffectCount] = {\n";
  for (const auto& e : effects) {
    const char* data = e.name == "Bomba" ? "Snarad" : e.name.c_str();
    f << "    {\"" << e.name << "\", k" << data << ", " << e.samples.size() << ", " << e.rate << "},\n";
  }
  f << "};\n\n}  // namespace brinwick\n";
  return f ? 0 : 1;
}

}  // namespace forge
