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
    x[i] =
        w * Expo(t, 0.0011) * (std::sin(kTwoPi * 1900 * t) + 0.35 * std::sin(kTwoPi * 3100 * t) + 0.15 * rng.Bipolar());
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

// Raised-cosine window of a burst: 0 at both ends, 1 in the middle, `len` seconds long.
double Burst(double t, double len) { return t <= 0 || t >= len ? 0.0 : 0.5 - 0.5 * std::cos(kTwoPi * t / len); }

// One machine-gun round: a 50 ms crack of noise weighted to 1-3 kHz that starts hard and
// thins out, a little mid-band snap for small speakers, a thump of body at 150-400 Hz under it,
// and a tail of a few uneven rattles, low in the mids, that is gone 20 ms after the crack. At
// ten rounds a second each crack nearly meets the next, so the rounds read as a rattle of shots
// instead of a 10 Hz buzz of clicks, and the body keeps the rattle from thinning to a hiss.
std::vector<double> GunShot(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(3);
  Svf crack, edge, snap, body, rattle;
  crack.Set(1800, 1.1, rate);
  edge.Set(2800, 1.4, rate);
  snap.Set(700, 1.4, rate);
  body.Set(260, 1.6, rate);
  rattle.Set(420, 2.4, rate);
  // The tail's rattles: where each starts (s) and how loud it is, uneven on purpose.
  const double rattles[][2] = {{0.048, 0.9}, {0.055, 0.7}, {0.061, 0.8}};
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    crack.Process(noise);
    edge.Process(noise);
    snap.Process(noise);
    body.Process(noise);
    rattle.Process(noise);
    // The crack: full for 3 ms, down about 17 dB by 45 ms, and then closed within 25 ms more.
    double crackEnv = std::min(1.0, t / 0.0006) * (t < 0.003 ? 1.0 : Expo(t - 0.003, 0.021)) *
                      (t < 0.05 ? 1.0 : Expo(t - 0.05, 0.007));
    double snapEnv = std::min(1.0, t / 0.001) * Expo(t, 0.014);
    // The body: a tone falling from 330 to 170 Hz over band-passed noise round 260 Hz.
    phase += (170 + 160 * Expo(t, 0.012)) / rate;
    double bodyEnv = std::min(1.0, t / 0.002) * Expo(t, 0.026);
    double thump = (0.8 * std::sin(kTwoPi * phase) + 1.4 * body.band) * bodyEnv;
    double tail = 0;
    for (const auto& r : rattles)
      if (t >= r[0]) tail += r[1] * std::min(1.0, (t - r[0]) / 0.0008) * Expo(t - r[0], 0.0012);
    // Everything closes after the last rattle, so one round ends before the next begins.
    const double close = t < 0.065 ? 1.0 : Expo(t - 0.065, 0.003);
    x[i] = (1.6 * (crack.band + 0.45 * edge.band) * crackEnv + 0.45 * snap.band * snapEnv + 1.0 * thump +
            1.2 * rattle.band * tail) *
           close;
    x[i] = Drive(x[i], 1.6);
  }
  return x;
}

// A cannon: a blast of noise that opens bright and darkens, which sets the peak, over a boom
// that falls from 110 to 55 Hz and is gone after about 150 ms, and a short rolling echo.
std::vector<double> Cannon(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(5);
  Svf blast, body;
  body.Set(380, 1.1, rate);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    blast.Set(600 + 3400 * Expo(t, 0.035), 0.8, rate);
    blast.Process(noise);
    body.Process(noise);
    double blastEnv = std::min(1.0, t / 0.0008) * (0.75 * Expo(t, 0.03) + 0.25 * Expo(t, 0.14));
    double bodyEnv = std::min(1.0, t / 0.002) * Expo(t, 0.07);
    phase += (55 + 55 * Expo(t, 0.03)) / rate;
    double boom = std::sin(kTwoPi * phase) * std::min(1.0, t / 0.003) * Expo(t, 0.045);
    x[i] = 1.5 * (blast.low + 0.6 * blast.band) * blastEnv + 0.9 * body.band * bodyEnv + 0.35 * boom;
    x[i] = Drive(x[i], 1.8);
  }
  return x;
}

// An explosion: a thump falling from 120 to 60 Hz, a 300-800 Hz body of noise that darkens,
// a rumble, and bursts of band-passed crackle that thin out as it dies. Every crackle is a few
// milliseconds of 1.5-3 kHz noise under a raised-cosine window, so none of them steps. From
// 0.1 to 0.6 s the sound is compressed (its slow envelope is held near the level of the
// blast), so the whole first half second is loud, not just its first 50 ms; then it falls
// steeply instead of lingering near the 8-bit floor.
std::vector<double> Explosion(size_t n, double rate) {
  std::vector<double> x(n);
  Rng rng(7);
  Svf rumble, body, crackBand;
  crackBand.Set(2200, 1.3, rate);
  OnePole wobble;
  wobble.Set(10, rate);
  double phase = 0;
  double end = static_cast<double>(n) / rate;
  double burstAt = -1, burstLen = 0, burstAmp = 0;
  auto slow = [](double t) { return 0.4 * Expo(t, 0.05) + 0.6 * Expo(t, 0.5); };
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = rng.Bipolar();
    rumble.Set(160 + 900 * Expo(t, 0.1), 0.8, rate);
    rumble.Process(noise);
    body.Set(300 + 500 * Expo(t, 0.25), 1.0, rate);
    body.Process(noise);
    double mod = 0.75 + 0.25 * std::clamp(wobble.Process(rng.Bipolar()) * 18.0, -1.0, 1.0);
    // A new crackle may start once the last one is over; they come thick at first, then rarely.
    if (t - burstAt > burstLen && t < end - 0.35 && rng.Unit() < 0.006 * Expo(t, 0.5)) {
      burstAt = t;
      burstLen = 0.003 + 0.006 * rng.Unit();
      burstAmp = (0.5 + 0.5 * rng.Unit()) * Expo(t, 0.6);
    }
    crackBand.Process(rng.Bipolar() * burstAmp * Burst(t - burstAt, burstLen));
    phase += (60 + 60 * Expo(t, 0.06)) / rate;
    double thump = std::sin(kTwoPi * phase) * std::min(1.0, t / 0.003) * (0.6 * Expo(t, 0.09) + 0.4 * Expo(t, 0.4));
    // The slow envelope: the blast, then a plateau that the compression holds up to 0.6 s
    // (the envelope's fall after 0.1 s is taken back by three quarters of its decibels), then
    // a tail whose last 0.4 s close smoothly to silence.
    double blast = slow(t);
    double held = std::pow(slow(std::clamp(t, 0.1, 0.6)) / slow(0.1), -0.75);
    double tail = t < end - 0.45 ? 1.0 : std::pow(std::cos(0.5 * kPi * std::min(1.0, (t - end + 0.45) / 0.42)), 2);
    double env = std::min(1.0, t / 0.003) * blast * held * tail;
    x[i] = env * mod * (0.9 * rumble.low + 2.0 * body.band) + env * 1.1 * thump + 0.8 * crackBand.band * tail;
    x[i] = Drive(x[i], 4.0);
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

// The intro's impact: a metallic clang ringing out over a dull thud and a puff of dust. The
// clang and the dust carry it; the thud (falling 180 to 70 Hz) only gives it weight.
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
    dust.Set(400 + 2600 * Expo(t, 0.03), 0.9, rate);
    dust.Process(rng.Bipolar());
    phase += (70 + 110 * Expo(t, 0.025)) / rate;
    double thump = std::sin(kTwoPi * phase) * Expo(t, 0.09);
    double clang = 0;
    for (int k = 0; k < 5; ++k)
      clang += amps[k] * std::sin(kTwoPi * partials[k] * t * (1 + 0.002 * Expo(t, 0.05))) * Expo(t, decays[k]);
    x[i] =
        std::min(1.0, t / 0.0015) * (0.55 * thump + 1.0 * clang + 1.1 * (dust.low + 0.5 * dust.band) * Expo(t, 0.08));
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
  // Peaks by role, in dBFS. The battle sounds stand over the game music, the explosion
  // loudest by its dense, compressed first half second; the machine gun, which fires ten
  // times a second, peaks 6.5 dB under the explosion, its body filling what the peak leaves; the cannon a little under
  // the explosion. The two jingles are long and dense, so they peak 6 dB lower than the rest to stay within a few
  // decibels of the music; the bonus chime, a reward and not a battle sound, peaks 5 dB lower than the rest.
  const double kFull = -1.5, kJingle = -7.5, kCannon = -3.5, kImpact = -2.5, kChime = -6.5, kShot = -8.0;
  std::vector<EffectSound> out;
  auto add = [&](const char* name, uint32_t rate, size_t length, std::vector<double> (*make)(size_t, double),
                 double peakDb, double fadeIn, double fadeOut) {
    out.push_back({name, rate, ToPcm8(make(length, rate), rate, peakDb, fadeIn, fadeOut)});
  };
  add("CheckMenu", 8000, 25, Click, kFull, 0.25, 0.5);
  add("Win", 11025, 9261, Fanfare, kJingle, 2, 20);
  add("Loose", 8000, 13920, SadPhrase, kJingle, 2, 30);
  add("Shot", 8000, 880, GunShot, kShot, 0.5, 15);
  add("Snarad", 11025, 5292, Cannon, kCannon, 0.5, 40);
  out.push_back({"Bomba", out.back().rate, out.back().samples});
  add("Expl", 8000, 11200, Explosion, kFull, 1, 60);
  add("Vert", 8000, 8000, Rotor, kFull, 2, 2);
  add("Hit", 8000, 6240, Impact, kImpact, 1, 60);
  add("Bonus", 11025, 2977, Chime, kChime, 1, 20);
  return out;
}

}  // namespace synth

int WriteEffectsSource(const std::filesystem::path& out) {
  auto effects = synth::SynthesizeEffects();
  std::ofstream f(out);
  f << "// Generated by the forge: the ten sound-effect recordings.\n#include \"sound/effect_recordings.h\"\n\n"
       "namespace brinwick {\nnamespace {\n";
  for (const auto& e : effects) {
    if (e.name == "Bomba") continue;  // shares ShellShot's samples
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
