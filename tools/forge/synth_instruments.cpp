// The forge's tracker instruments: drums from noise and swept sines, tones from additive synthesis.
#include <algorithm>
#include <cmath>
#include <functional>

#include "synth.h"
#include "xm.h"

namespace forge::synth {

namespace {

const double kC4 = 261.6255653005986;

double Expo(double t, double tau) { return std::exp(-t / tau); }

// One voice of an additive tone: `extra` whole cycles more than the base over the loop, which
// detunes it by extra / loopPeriods of a semitone-free ratio while keeping the loop seamless.
struct Voice {
  int extra;
  double gain;
};

// A periodic tone of P samples per base period. The recording holds `attackPeriods` periods
// in which harmonic amplitudes follow amp(k, t), then (when looping) `loopPeriods` periods with
// the amplitudes frozen at the end of the attack, which repeat without a seam.
std::vector<double> Additive(int P, int loopPeriods, int attackPeriods, bool loop, const std::vector<Voice>& voices,
                             int harmonics, double rate, const std::function<double(int, double)>& amp) {
  size_t attack = static_cast<size_t>(attackPeriods) * static_cast<size_t>(P);
  size_t total = attack + (loop ? static_cast<size_t>(loopPeriods) * static_cast<size_t>(P) : 0);
  std::vector<double> x(total, 0.0);
  Rng rng(1234);
  double span = static_cast<double>(loopPeriods) * P;  // samples in which the base does loopPeriods cycles
  std::vector<double> amps(static_cast<size_t>(harmonics) + 1);
  for (const Voice& v : voices) {
    std::vector<double> offset(static_cast<size_t>(harmonics) + 1);
    for (double& o : offset) o = rng.Unit();
    double cyclesPerSample = (loopPeriods + v.extra) / span;
    for (size_t i = 0; i < total; ++i) {
      if (i % 64 == 0 && i <= attack) {
        double t = static_cast<double>(std::min(i, attack)) / rate;
        for (int k = 1; k <= harmonics; ++k) amps[static_cast<size_t>(k)] = amp(k, t);
      }
      double ph = std::fmod(cyclesPerSample * static_cast<double>(i), 1.0);
      double s = 0;
      for (int k = 1; k <= harmonics; ++k) {
        double a = amps[static_cast<size_t>(k)];
        if (a != 0) s += a * std::sin(kTwoPi * (std::fmod(ph * k, 1.0) + offset[static_cast<size_t>(k)]));
      }
      x[i] += v.gain * s;
    }
  }
  return x;
}

void Finish(xm::Instrument& in, const std::vector<double>& x, double rate, double pitch) {
  in.sample.data = ToPcm16(x, -0.5);
  xm::Tune(in.sample, rate, pitch);
}

// Drum recordings play at their own rate on C-4.
void Drum(xm::Instrument& in, size_t n, double rate, const std::function<double(double, Rng&)>& f) {
  std::vector<double> x(n);
  Rng rng(77);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double fade = std::min(1.0, static_cast<double>(n - i) / (0.01 * rate));
    x[i] = f(t, rng) * fade;
  }
  Finish(in, x, rate, kC4);
}

void Kick(xm::Instrument& in) {
  const double rate = 44100;
  double phase = 0;
  Drum(in, static_cast<size_t>(0.45 * rate), rate, [&](double t, Rng& rng) {
    phase += (46 + 120 * Expo(t, 0.03)) / rate;
    double body = std::sin(kTwoPi * phase) * Expo(t, 0.22);
    double click = rng.Bipolar() * Expo(t, 0.002) * 0.4;
    return Drive(body + click, 1.6);
  });
}

// A tight kick for fast music: the sweep settles at 64 Hz, not in the sub-bass a small speaker
// cannot play, the body dies sooner, and a short beater click carries the beat at 2-4 kHz.
void Punch(xm::Instrument& in) {
  const double rate = 44100;
  double phase = 0;
  Svf bp;
  bp.Set(3000, 1.2, rate);
  Drum(in, static_cast<size_t>(0.3 * rate), rate, [&](double t, Rng& rng) {
    phase += (64 + 150 * Expo(t, 0.025)) / rate;
    double body = std::sin(kTwoPi * phase) * Expo(t, 0.11);
    bp.Process(rng.Bipolar());
    double click = bp.band * Expo(t, 0.006) * 0.9;
    return Drive(body + click, 1.5);
  });
}

// A shaker: a bright swish of noise above 5 kHz with a soft attack, for sixteenths that make a
// slow tune sparkle.
void Shaker(xm::Instrument& in) {
  const double rate = 44100;
  Svf hp, bp;
  hp.Set(5200, 0.7, rate);
  bp.Set(8500, 1.4, rate);
  Drum(in, static_cast<size_t>(0.09 * rate), rate, [&](double t, Rng& rng) {
    hp.Process(rng.Bipolar());
    bp.Process(hp.high);
    double env = std::min(1.0, t / 0.006) * Expo(std::max(0.0, t - 0.006), 0.022);
    return (0.6 * hp.high + 0.9 * bp.band) * env;
  });
}

void Snare(xm::Instrument& in) {
  const double rate = 44100;
  Svf hp;
  hp.Set(1800, 0.7, rate);
  Drum(in, static_cast<size_t>(0.32 * rate), rate, [&](double t, Rng& rng) {
    hp.Process(rng.Bipolar());
    double tone = (std::sin(kTwoPi * 185 * t) + 0.6 * std::sin(kTwoPi * 330 * t)) * Expo(t, 0.045);
    double rattle = (hp.high * 1.2 + 0.3 * hp.band) * Expo(t, 0.09);
    return Drive(0.6 * tone + rattle, 1.4) * std::min(1.0, t / 0.0005);
  });
}

// A hand clap: three quick bursts of band-passed noise and a short tail.
void Clap(xm::Instrument& in) {
  const double rate = 44100;
  Svf bp;
  bp.Set(1300, 1.8, rate);
  Drum(in, static_cast<size_t>(0.25 * rate), rate, [&](double t, Rng& rng) {
    double env = 0;
    for (double at : {0.0, 0.009, 0.018}) {
      if (t >= at) env = std::max(env, Expo(t - at, 0.006));
    }
    env = std::max(env, 0.5 * Expo(std::max(0.0, t - 0.02), 0.07) * (t >= 0.02 ? 1.0 : 0.0));
    bp.Process(rng.Bipolar());
    return bp.band * env * std::min(1.0, t / 0.0005);
  });
}

void Rim(xm::Instrument& in) {
  const double rate = 44100;
  Svf bp;
  bp.Set(2200, 4, rate);
  Drum(in, static_cast<size_t>(0.08 * rate), rate, [&](double t, Rng& rng) {
    bp.Process(rng.Bipolar() * Expo(t, 0.002));
    return (std::sin(kTwoPi * 1650 * t) * 0.7 + std::sin(kTwoPi * 520 * t) * 0.5) * Expo(t, 0.012) + bp.band * 2;
  });
}

void Hat(xm::Instrument& in, double decay, double length) {
  const double rate = 44100;
  Svf hp, hp2;
  hp.Set(7000, 0.7, rate);
  hp2.Set(5000, 0.7, rate);
  Drum(in, static_cast<size_t>(length * rate), rate, [&](double t, Rng& rng) {
    // Noise plus a few square partials gives the metallic colour of a cymbal.
    double metal = 0;
    const double f[4] = {3135, 4187, 5273, 6980};
    for (double hz : f) metal += std::sin(kTwoPi * hz * t) > 0 ? 0.15 : -0.15;
    hp.Process(rng.Bipolar() + metal);
    hp2.Process(hp.high);
    return hp2.high * Expo(t, decay) * std::min(1.0, t / 0.0004);
  });
}

void Crash(xm::Instrument& in) {
  const double rate = 44100;
  Svf hp, bp;
  hp.Set(3500, 0.7, rate);
  bp.Set(6500, 1.0, rate);
  Drum(in, static_cast<size_t>(1.8 * rate), rate, [&](double t, Rng& rng) {
    double metal = 0;
    const double f[6] = {2349, 3011, 3701, 4433, 5921, 7213};
    for (double hz : f) metal += std::sin(kTwoPi * hz * t) > 0 ? 0.1 : -0.1;
    hp.Process(rng.Bipolar() + metal);
    bp.Process(hp.high);
    return (hp.high * 0.7 + bp.band * 0.6) * (0.4 * Expo(t, 0.08) + 0.6 * Expo(t, 0.7)) * std::min(1.0, t / 0.001);
  });
}

// A round bass: band-limited saw with a closing filter, settling on a steady looped tone.
void Bass(xm::Instrument& in) {
  const double pitch = kC4 / 4;  // recorded at C-2
  const int P = 256;
  const double rate = P * pitch;
  auto x = Additive(P, 4, 48, true, {{0, 1.0}}, 60, rate, [](int k, double t) {
    double cut = 5 + 16 * Expo(t, 0.08);
    double lp = 1.0 / std::sqrt(1 + std::pow(k / cut, 4.0));
    return (k == 1 ? 1.6 : 1.0) / k * lp;
  });
  Finish(in, x, rate, pitch);
  in.sample.loop = true;
  in.sample.loopStart = 48 * P;
  in.sample.loopLength = 4 * P;
  in.volume = {{{0, 64}, {6, 52}, {20, 44}, {24, 0}}, 2, -1, -1};
  in.fadeout = 0x800;
}

// A lead between square and saw, two voices a few cents apart, with auto-vibrato.
void Lead(xm::Instrument& in) {
  const double pitch = kC4 * 2;  // recorded at C-5
  const int P = 128;
  const double rate = P * pitch;
  auto x = Additive(P, 96, 16, true, {{0, 1.0}, {1, 0.7}}, 20, rate, [](int k, double t) {
    double w = (k % 2 ? 1.0 : 0.6) / k;
    // Open up to the 12th harmonic, so that its notes (A-4 to D-6) carry through 1-4 kHz and
    // reach into 2-6 kHz.
    double bright = 1.0 / (1 + std::pow(k / (12.0 + 6.0 * Expo(t, 0.05)), 2.0));
    return w * bright;
  });
  Finish(in, x, rate, pitch);
  in.sample.loop = true;
  in.sample.loopStart = 16 * P;
  in.sample.loopLength = 96 * P;
  in.volume = {{{0, 0}, {1, 64}, {8, 50}, {40, 44}, {44, 0}}, 3, -1, -1};
  in.fadeout = 0x600;
  in.vibratoType = 0;
  in.vibratoSweep = 48;
  in.vibratoDepth = 3;
  in.vibratoRate = 12;
}

// A warm pad: three saw voices spread a few cents apart, slow attack and long release.
void Pad(xm::Instrument& in) {
  const double pitch = kC4;
  const int P = 256;
  const double rate = P * pitch;
  auto x = Additive(P, 128, 0, true, {{0, 1.0}, {1, 0.8}, {-1, 0.8}}, 24, rate,
                    [](int k, double) { return 1.0 / k * std::exp(-k / 7.0); });
  Finish(in, x, rate, pitch);
  in.sample.loop = true;
  in.sample.loopStart = 0;
  in.sample.loopLength = 128 * P;
  in.volume = {{{0, 0}, {18, 64}, {60, 52}, {64, 0}}, 2, -1, -1};
  in.fadeout = 0x180;
}

// A plucked string: bright harmonics dying faster than the fundamental, but ringing long enough
// to carry its arpeggios at 1-4 kHz.
void Pluck(xm::Instrument& in) {
  const double pitch = kC4;
  const int P = 128;
  const double rate = P * pitch;
  int periods = static_cast<int>(0.9 * pitch);
  auto x = Additive(P, 1, periods, false, {{0, 1.0}}, 30, rate, [](int k, double t) {
    return 1.0 / k * Expo(t, 0.35 / (1 + 0.25 * k)) * std::min(1.0, t / 0.002 + 0.2);
  });
  Finish(in, x, rate, pitch);
}

// An electric piano: a soft fundamental with a fast bell-like tine on top, whose partials up to
// the 14th give its chords a bright edge at 2-5 kHz.
void EPiano(xm::Instrument& in) {
  const double pitch = kC4;
  const int P = 128;
  const double rate = P * pitch;
  int periods = static_cast<int>(1.6 * pitch);
  auto x = Additive(P, 1, periods, false, {{0, 1.0}}, 16, rate, [](int k, double t) {
    double env = std::min(1.0, t / 0.003);
    switch (k) {
      case 1: return env * Expo(t, 0.9);
      case 2: return env * 0.35 * Expo(t, 0.4);
      case 3: return env * 0.12 * Expo(t, 0.25);
      case 5: return env * 0.08 * Expo(t, 0.12);
      case 7: return env * 0.14 * Expo(t, 0.07);
      case 10: return env * 0.10 * Expo(t, 0.05);
      case 14: return env * 0.10 * Expo(t, 0.035);
      default: return 0.0;
    }
  });
  Finish(in, x, rate, pitch);
}

// A small bell: the electric piano's body with bright, quickly fading upper partials (the
// 4th, 6th and 9th), which ring in the 2-6 kHz band over its high notes.
void Bell(xm::Instrument& in) {
  const double pitch = kC4;
  const int P = 128;
  const double rate = P * pitch;
  int periods = static_cast<int>(1.4 * pitch);
  auto x = Additive(P, 1, periods, false, {{0, 1.0}}, 16, rate, [](int k, double t) {
    double env = std::min(1.0, t / 0.002);
    switch (k) {
      case 1: return env * Expo(t, 0.7);
      case 2: return env * 0.3 * Expo(t, 0.35);
      case 4: return env * 0.35 * Expo(t, 0.22);
      case 6: return env * 0.25 * Expo(t, 0.14);
      case 9: return env * 0.18 * Expo(t, 0.08);
      default: return 0.0;
    }
  });
  Finish(in, x, rate, pitch);
}

// A flute-like lead with gentle vibrato: a strong fundamental and an airy row of upper
// harmonics, falling slowly up to the 10th, which put its melody (D-5 to E-6) into the 2-6 kHz
// presence band and above.
void Flute(xm::Instrument& in) {
  const double pitch = kC4 * 2;
  const int P = 128;
  const double rate = P * pitch;
  auto x = Additive(P, 64, 0, true, {{0, 1.0}}, 10, rate, [](int k, double) {
    const double a[11] = {0, 1.0, 0.36, 0.30, 0.22, 0.18, 0.15, 0.12, 0.10, 0.08, 0.06};
    return a[k];
  });
  Finish(in, x, rate, pitch);
  in.sample.loop = true;
  in.sample.loopStart = 0;
  in.sample.loopLength = 64 * P;
  in.volume = {{{0, 0}, {4, 64}, {30, 54}, {34, 0}}, 2, -1, -1};
  in.fadeout = 0x300;
  in.vibratoSweep = 60;
  in.vibratoDepth = 4;
  in.vibratoRate = 10;
}

}  // namespace

bool MakeInstrument(const std::string& kind, xm::Instrument& out) {
  out = xm::Instrument{};
  static const std::pair<const char*, std::function<void(xm::Instrument&)>> kKinds[] = {
      {"kick", Kick},
      {"punch", Punch},
      {"shaker", Shaker},
      {"snare", Snare},
      {"rim", Rim},
      {"clap", Clap},
      {"hat", [](xm::Instrument& i) { Hat(i, 0.03, 0.12); }},
      {"openhat", [](xm::Instrument& i) { Hat(i, 0.16, 0.45); }},
      {"crash", Crash},
      {"bass", Bass},
      {"lead", Lead},
      {"pad", Pad},
      {"pluck", Pluck},
      {"epiano", EPiano},
      {"flute", Flute},
      {"bell", Bell},
  };
  for (const auto& [name, make] : kKinds) {
    if (kind == name) {
      make(out);
      return true;
    }
  }
  return false;
}

}  // namespace forge::synth
