// Tests of the forge's sound work: effects, the XM writer, the music notation and the two modules.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio.h"
#include "measure.h"
#include "synth.h"
#include "wav.h"
#include "xm.h"

namespace {

using forge::synth::EffectSound;

double Rms(const std::vector<int16_t>& v) {
  double s = 0;
  for (int16_t x : v) s += static_cast<double>(x) * x;
  return v.empty() ? 0 : std::sqrt(s / static_cast<double>(v.size())) / 32768.0;
}

// The notation sources of the modules: from the environment's source tree when set, else the
// folder the build names.
std::string MusicSources() {
  const char* src = std::getenv("BRINWICK_SOURCE_DIR");
  return (src ? std::string(src) + "/assets" : std::string(AUDIO_TEST_ASSETS)) + "/music";
}

std::string GameDir() {
  const char* d = std::getenv("BRINWICK_GAME_DIR");
  return d ? d : "game";
}

// ---- effects ---------------------------------------------------------------------------

struct EffectCase {
  const char* name;
  uint32_t rate;
  size_t length;
};
const EffectCase kEffects[] = {
    {"CheckMenu", 8000, 25}, {"Win", 11025, 9261},   {"Loose", 8000, 13920}, {"Shot", 8000, 880},
    {"Snarad", 11025, 5292}, {"Bomba", 11025, 5292}, {"Expl", 8000, 11200},  {"Vert", 8000, 8000},
    {"Hit", 8000, 6240},     {"Bonus", 11025, 2977},
};

const std::vector<EffectSound>& Effects() {
  static const std::vector<EffectSound> effects = forge::synth::SynthesizeEffects();
  return effects;
}

TEST(Effects, NamesRatesAndLengthsInWaveListOrder) {
  const auto& fx = Effects();
  ASSERT_EQ(fx.size(), std::size(kEffects));
  for (size_t i = 0; i < fx.size(); ++i) {
    SCOPED_TRACE(kEffects[i].name);
    EXPECT_EQ(fx[i].name, kEffects[i].name);
    EXPECT_EQ(fx[i].rate, kEffects[i].rate);
    EXPECT_EQ(fx[i].samples.size(), kEffects[i].length);
  }
  EXPECT_EQ(fx[4].samples, fx[5].samples) << "Bomba plays the cannon recording";
}

TEST(Effects, LoudButNeverClippedAndSilentAtBothEnds) {
  for (const auto& e : Effects()) {
    SCOPED_TRACE(e.name);
    int peak = 0;
    for (uint8_t s : e.samples) {
      EXPECT_NE(s, 0);
      EXPECT_NE(s, 255);
      peak = std::max(peak, std::abs(static_cast<int>(s) - 128));
    }
    double peakDb = 20 * std::log10(peak / 128.0);
    EXPECT_GT(peakDb, -8.0) << "too quiet to use the 8 bits";
    EXPECT_LT(peakDb, -0.5);
    // No click: the first and last samples sit at (or next to) the silence level.
    for (size_t i : {size_t{0}, e.samples.size() - 1}) EXPECT_LE(std::abs(e.samples[i] - 128), 2) << "sample " << i;
    // Not a mere blip: a real share of the recording carries sound.
    double sum = 0;
    for (uint8_t s : e.samples) sum += (s - 128.0) * (s - 128.0);
    EXPECT_GT(std::sqrt(sum / static_cast<double>(e.samples.size())) / 128.0, 0.1);
  }
}

TEST(Effects, RepeatableFromBuildToBuild) {
  auto again = forge::synth::SynthesizeEffects();
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].samples, Effects()[i].samples) << again[i].name;
}

TEST(Effects, RotorRecordingJoinsSeamlesslyWhenRepeated) {
  const auto& v = Effects()[7].samples;
  // Around the join the rotor is between two chops: the 4 ms on either side are quiet next to
  // the chops, so a repeat does not click.
  int peak = 0;
  for (uint8_t s : v) peak = std::max(peak, std::abs(s - 128));
  auto level = [&](size_t from, size_t n) {
    double s = 0;
    for (size_t i = from; i < from + n; ++i) s += std::abs(v[i] - 128.0);
    return s / static_cast<double>(n);
  };
  EXPECT_LT(level(0, 32), 0.12 * peak);
  EXPECT_LT(level(v.size() - 32, 32), 0.12 * peak);
}

TEST(Effects, GeneratedSourceHoldsEveryRecording) {
  ASSERT_EQ(forge::WriteEffectsSource("effects.cpp"), 0);
  std::ifstream in("effects.cpp");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string src = ss.str();
  for (const auto& e : Effects()) {
    SCOPED_TRACE(e.name);
    std::string array = e.name == "Bomba" ? "Snarad" : e.name;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(src, m, std::regex("\\{\"" + e.name + "\", k" + array + ", (\\d+), (\\d+)\\}")));
    EXPECT_EQ(std::stoul(m[1]), e.samples.size());
    EXPECT_EQ(std::stoul(m[2]), e.rate);
    // The array's values are the samples, in order.
    std::string head = "const uint8_t k" + array + "[] = {";
    size_t from = src.find(head);
    ASSERT_NE(from, std::string::npos);
    from += head.size();
    size_t to = src.find('}', from);
    ASSERT_NE(to, std::string::npos);
    std::vector<uint8_t> values;
    std::stringstream list(src.substr(from, to - from));
    for (std::string item; std::getline(list, item, ',');) values.push_back(static_cast<uint8_t>(std::stoi(item)));
    EXPECT_EQ(values, e.samples);
  }
}

using forge::measure::BandShare;
using forge::measure::Db;

std::vector<double> Signal(const EffectSound& e, size_t from = 0, size_t n = SIZE_MAX) {
  return forge::measure::FromPcm8(e.samples, from, n);
}

double LoudestPower(const EffectSound& e, double seconds) {
  return forge::measure::LoudestPower(Signal(e), e.rate, seconds);
}

const EffectSound& Effect(const std::string& name) {
  for (const auto& e : Effects())
    if (e.name == name) return e;
  throw std::runtime_error("no effect " + name);
}

TEST(EffectBands, BattleSoundsKeepTheirEnergyWhereSmallSpeakersPlay) {
  // Of every battle sound, at most this share of the energy lies below 200 Hz, where a laptop
  // speaker gives next to nothing back.
  struct Case {
    const char* name;
    double maxBelow200;
  };
  const Case cases[] = {{"Shot", 0.2}, {"Snarad", 0.3}, {"Expl", 0.4}, {"Hit", 0.3}};
  for (const auto& c : cases) {
    const auto& e = Effect(c.name);
    EXPECT_LT(BandShare(Signal(e), e.rate, 0, 200), c.maxBelow200) << c.name;
  }
}

TEST(EffectBands, MachineGunIsACrackOfFiftyToSeventyMillisecondsWithAShortTail) {
  const auto& e = Effect("Shot");
  const size_t ms = e.rate / 1000;
  // The first 10 ms are mostly 1-4 kHz noise, and the whole round is weighted to 1-3 kHz.
  EXPECT_GT(BandShare(Signal(e, 0, 10 * ms), e.rate, 1000, 4000), 0.6);
  EXPECT_GT(BandShare(Signal(e), e.rate, 1000, 3000), 0.5);
  // Level of the 1-4 kHz band over [a, b) ms.
  auto x = Signal(e);
  auto band = [&](size_t a, size_t b) {
    double s = 0;
    for (size_t i = a * ms; i < b * ms; ++i) s += x[i] * x[i];
    return Db(s / static_cast<double>((b - a) * ms) * BandShare(Signal(e, a * ms, (b - a) * ms), e.rate, 1000, 4000));
  };
  // A crack, not a click (a 20 ms click ten times a second buzzes): the band stays within
  // 20 dB of its start until 48 ms; the tail is more than 30 dB under it by 70 ms and the
  // rest of the recording is silent, so one round ends before the next begins.
  const double start = band(0, 3);
  EXPECT_GT(band(45, 48), start - 20);
  EXPECT_LT(band(70, 73), start - 30);
  EXPECT_LT(band(80, 110), start - 45);
}

// The round has body: a share of its energy in a 150-400 Hz thump, and its tail after the crack
// is a few uneven rattles, not one smooth fade: the level over 2 ms windows from 46 to 95 ms
// rises again by 3 dB or more at least twice.
TEST(EffectBands, MachineGunHasBodyAndAnUnevenTail) {
  const auto& e = Effect("Shot");
  const size_t ms = e.rate / 1000;
  EXPECT_GT(BandShare(Signal(e), e.rate, 150, 400), 0.1);
  EXPECT_GT(BandShare(Signal(e, 0, 40 * ms), e.rate, 150, 400), 0.1);
  auto x = Signal(e);
  std::vector<double> levels;
  for (size_t a = 46; a + 2 <= 95; a += 2) {
    double s = 0;
    for (size_t i = a * ms; i < (a + 2) * ms; ++i) s += x[i] * x[i];
    levels.push_back(Db(s / static_cast<double>(2 * ms)));
  }
  int rises = 0;
  double low = levels[0];
  for (double l : levels) {
    if (l > low + 3) ++rises, low = l;
    low = std::min(low, l);
  }
  EXPECT_GE(rises, 2) << "the tail fades smoothly";
}

TEST(EffectBands, CannonBlastSetsThePeakOverAShortBoom) {
  const auto& e = Effect("Snarad");
  auto x = Signal(e);
  // The boom alone (below 200 Hz) is gone after 200 ms: it holds less than a tenth of its
  // energy after that.
  size_t cut = e.rate / 5;
  double lowHead = BandShare(Signal(e, 0, cut), e.rate, 0, 200), lowTail = BandShare(Signal(e, cut), e.rate, 0, 200);
  double head = 0, tail = 0;
  for (size_t i = 0; i < x.size(); ++i) (i < cut ? head : tail) += x[i] * x[i];
  EXPECT_LT(lowTail * tail, 0.1 * lowHead * head);
  // The loudest 5 ms carry mostly the blast's noise above 200 Hz.
  size_t w = e.rate / 200, at = 0;
  double best = 0;
  for (size_t i = 0; i + w <= x.size(); i += w / 2) {
    double s = 0;
    for (size_t k = i; k < i + w; ++k) s += x[k] * x[k];
    if (s > best) best = s, at = i;
  }
  EXPECT_GT(BandShare(Signal(e, at, w), e.rate, 200, 6000), 0.6);
}

TEST(EffectBands, ExplosionCracklesWithoutClicksAndEndsAboveTheEightBitFloor) {
  const auto& e = Effect("Expl");
  const auto& v = e.samples;
  // No click: after the blast no sample steps by more than 12 times the typical step of the
  // 20 samples before it (counted from one step of the 8 bits).
  for (size_t i = e.rate / 10 + 20; i < v.size(); ++i) {
    double s = 0;
    for (size_t k = i - 20; k < i; ++k) s += std::pow(v[k] - v[k - 1], 2);
    double typical = std::max(1.0, std::sqrt(s / 20));
    ASSERT_LE(std::abs(v[i] - v[i - 1]), 12 * typical) << "a click at sample " << i;
  }
  // The tail falls through the grainy levels of the 8 bits (-45 to -35 dBFS over 50 ms)
  // within 150 ms instead of lingering there.
  size_t w = e.rate / 20, grainy = 0;
  auto x = Signal(e);
  for (size_t i = 0; i + w <= x.size(); i += w / 5) {
    double s = 0;
    for (size_t k = i; k < i + w; ++k) s += x[k] * x[k];
    double db = Db(s / static_cast<double>(w));
    if (db > -45 && db < -35) grainy += w / 5;
  }
  EXPECT_LT(grainy, static_cast<size_t>(0.15 * e.rate));
  // Crackle: the explosion keeps a real share of 1.5-3 kHz after its first half second.
  EXPECT_GT(BandShare(Signal(e, e.rate / 2, e.rate / 2), e.rate, 1500, 3000), 0.1);
}

TEST(EffectLevels, SetByRoleAgainstTheGameMusic) {
  forge::Rendering r = forge::RenderModule(GameDir() + "/sound/1.xm", 20.0);
  ASSERT_TRUE(r.error.empty()) << r.error;
  double music = Db(std::pow(Rms(r.frames), 2));
  auto loudest = [](const char* name, double seconds = 0.05) { return Db(LoudestPower(Effect(name), seconds)); };
  auto whole = [](const char* name) {
    auto x = Signal(Effect(name));
    double s = 0;
    for (double v : x) s += v * v;
    return Db(s / static_cast<double>(x.size()));
  };
  // Every effect's loudest 50 ms stands clearly over the music.
  for (const auto& e : Effects()) EXPECT_GT(Db(LoudestPower(e, 0.05)), music + 3) << e.name;
  // The explosion is the loudest battle sound by its loudest 200 ms: 3 dB over the cannon
  // and the intro's impact, 8 dB over the bonus chime, and over the machine gun's steady fire
  // (ten rounds a second, so the level of one whole round) by more than 8 dB.
  for (const char* other : {"Snarad", "Hit", "Vert"}) EXPECT_GT(loudest("Expl", 0.2), loudest(other, 0.2) + 3) << other;
  EXPECT_GT(loudest("Expl", 0.2), loudest("Bonus", 0.2) + 8);
  EXPECT_GT(loudest("Expl", 0.2), whole("Shot") + 8);
  // The machine gun's loudest 50 ms sits 6 to 10 dB under the explosion's.
  EXPECT_GT(loudest("Expl") - loudest("Shot"), 6);
  EXPECT_LT(loudest("Expl") - loudest("Shot"), 10);
  // The jingles are heard over the music, but not 9 dB over it, and never over the explosion.
  for (const char* j : {"Win", "Loose"}) {
    EXPECT_GT(whole(j), music + 2) << j;
    EXPECT_LT(whole(j), music + 9) << j;
    EXPECT_LT(loudest(j), loudest("Expl")) << j;
  }
}

TEST(EffectBands, ExplosionIsAThumpUnderABodyCompressedOverItsFirstHalfSecond) {
  const auto& e = Effect("Expl");
  auto x = Signal(e);
  // A 60-120 Hz thump and a 300-800 Hz body carry real shares of the sound.
  EXPECT_GT(BandShare(x, e.rate, 60, 120), 0.12);
  EXPECT_GT(BandShare(x, e.rate, 300, 800), 0.25);
  // Compressed from 0.1 to 0.6 s: no 50 ms there falls more than 8 dB under the loudest 50 ms
  // of the blast; after 0.6 s it dies away.
  auto level = [&](double from) {
    size_t a = static_cast<size_t>(from * e.rate), n = e.rate / 20;
    double s = 0;
    for (size_t i = a; i < a + n; ++i) s += x[i] * x[i];
    return Db(s / static_cast<double>(n));
  };
  const double blast = Db(LoudestPower(e, 0.05));
  for (double t = 0.1; t < 0.55; t += 0.05) EXPECT_GT(level(t), blast - 8) << "at " << t << " s";
  EXPECT_LT(level(1.2), blast - 20);
}

// ---- the XM writer ---------------------------------------------------------------------

// A loaded module, released at the end of the scope.
struct Loaded {
  explicit Loaded(const std::string& path) : ctx(xmp_create_context()) {
    ok = xmp_load_module(ctx, path.c_str()) == 0;
    if (ok) xmp_get_module_info(ctx, &info);
  }
  ~Loaded() {
    if (ok) xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  const xmp_event& Event(int pattern, int channel, int row) const {
    const xmp_module* m = info.mod;
    return m->xxt[m->xxp[pattern]->index[channel]]->event[row];
  }
  xmp_context ctx;
  xmp_module_info info{};
  bool ok = false;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(XmWriter, TinyModuleReadsBackThroughLibxmp) {
  forge::xm::Module m;
  m.name = "tiny";
  m.channels = 3;
  m.speed = 5;
  m.bpm = 140;
  m.restart = 1;
  forge::xm::Instrument in;
  in.name = "saw";
  for (int i = 0; i < 100; ++i) in.sample.data.push_back(static_cast<int16_t>(i * 600 - 30000));
  in.sample.loop = true;
  in.sample.loopStart = 20;
  in.sample.loopLength = 50;
  in.sample.volume = 40;
  in.sample.relativeNote = -3;
  in.sample.finetune = 17;
  m.instruments = {in, in};
  forge::xm::Pattern a, b;
  a.rows = 4;
  a.cells.resize(4 * 3);
  a.cells[0] = {49, 1, 0x30, 0, 0};  // C-4, instrument 1, volume 32
  a.cells[1 * 3 + 2] = {forge::xm::kKeyOff, 0, 0, 0, 0};
  a.cells[2 * 3 + 1] = {58, 2, 0x50, 0xA, 0x04};  // all five fields: written unpacked
  a.cells[3 * 3 + 0] = {0, 0, 0, 0xF, 0x07};      // an effect alone
  b.rows = 2;
  b.cells.resize(2 * 3);
  b.cells[1 * 3 + 1] = {96, 1, 0, 0, 0};  // B-7, the top note
  m.patterns = {a, b};
  m.orders = {0, 1, 0};
  WriteFile("tiny.xm", forge::xm::Encode(m));

  Loaded x("tiny.xm");
  ASSERT_TRUE(x.ok);
  const xmp_module* mod = x.info.mod;
  EXPECT_STREQ(mod->name, "tiny");
  EXPECT_EQ(mod->chn, 3);
  EXPECT_GE(mod->pat, 2);  // libxmp may add a blank pattern of its own
  EXPECT_EQ(mod->len, 3);
  EXPECT_EQ(mod->rst, 1);
  EXPECT_EQ(mod->spd, 5);
  EXPECT_EQ(mod->bpm, 140);
  EXPECT_EQ(mod->xxo[0], 0);
  EXPECT_EQ(mod->xxo[1], 1);
  EXPECT_EQ(mod->xxo[2], 0);
  EXPECT_EQ(mod->xxp[0]->rows, 4);
  EXPECT_EQ(mod->xxp[1]->rows, 2);

  // libxmp numbers notes one octave higher than the file (its note 13 is the file's C-0).
  struct Expect {
    int pattern, channel, row, note, ins, fxt, fxp;
  };
  const Expect cells[] = {
      {0, 0, 0, 49 + 12, 1, 0, 0}, {0, 2, 1, XMP_KEY_OFF, 0, 0, 0}, {0, 1, 2, 58 + 12, 2, 0xA, 0x04},
      {0, 0, 3, 0, 0, 0xF, 0x07},  {1, 1, 1, 96 + 12, 1, 0, 0},     {0, 1, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " channel " << c.channel << " row " << c.row);
    const xmp_event& e = x.Event(c.pattern, c.channel, c.row);
    EXPECT_EQ(e.note, c.note);
    EXPECT_EQ(e.ins, c.ins);
    EXPECT_EQ(e.fxt, c.fxt);
    EXPECT_EQ(e.fxp, c.fxp);
  }
  EXPECT_EQ(x.Event(0, 0, 0).vol, 32 + 1);  // libxmp keeps volumes one above the file's
  EXPECT_EQ(x.Event(0, 1, 2).vol, 64 + 1);

  ASSERT_EQ(mod->ins, 2);
  ASSERT_GE(mod->smp, 1);
  const xmp_sample& s = mod->xxs[mod->xxi[0].sub[0].sid];
  EXPECT_EQ(s.len, 100);
  EXPECT_EQ(s.lps, 20);
  EXPECT_EQ(s.lpe, 70);
  EXPECT_TRUE(s.flg & XMP_SAMPLE_16BIT);
  EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP);
  EXPECT_EQ(mod->xxi[0].sub[0].vol, 40);
  EXPECT_EQ(mod->xxi[0].sub[0].xpo, -3);
  EXPECT_EQ(mod->xxi[0].sub[0].fin, 17);
  // The delta coding round-trips: the samples come back as written.
  const int16_t* data = reinterpret_cast<const int16_t*>(s.data);
  for (int i = 0; i < 100; i += 33) EXPECT_EQ(data[i], i * 600 - 30000);
}

TEST(XmWriter, TuningMakesNoteC4SoundC4) {
  // (recording rate, pitch heard at that rate): C-4 must then play the sample at
  // rate * 261.63 / pitch, and C-4 with no tuning plays at 8363 Hz.
  const std::pair<double, double> cases[] = {
      {44100, 261.6255653}, {44100, 440},      {22050, 1000}, {8363, 261.6255653},
      {66977, 261.6255653}, {16744, 65.40639}, {11025, 7000},
  };
  for (const auto& [rate, pitch] : cases) {
    forge::xm::Sample s;
    forge::xm::Tune(s, rate, pitch);
    EXPECT_GE(s.finetune, -128);
    double played = 8363.0 * std::pow(2.0, (s.relativeNote + s.finetune / 128.0) / 12.0);
    EXPECT_NEAR(played / (rate * 261.6255653 / pitch), 1.0, 0.0025) << rate << " Hz, " << pitch << " Hz";
    EXPECT_LE(std::abs(s.finetune), 64) << "the nearest semitone is taken";
  }
}

TEST(XmWriter, RefusesModulesOutsideTheFormat) {
  forge::xm::Module good;
  good.channels = 2;
  good.patterns = {forge::xm::Pattern{1, std::vector<forge::xm::Cell>(2)}};
  good.orders = {0};
  EXPECT_NO_THROW(forge::xm::Encode(good));
  struct Case {
    const char* what;
    void (*spoil)(forge::xm::Module&);
  };
  const Case cases[] = {
      {"no channels", [](forge::xm::Module& m) { m.channels = 0; }},
      {"33 channels", [](forge::xm::Module& m) { m.channels = 33; }},
      {"empty order list", [](forge::xm::Module& m) { m.orders.clear(); }},
      {"order names a missing pattern", [](forge::xm::Module& m) { m.orders = {1}; }},
      {"restart past the end", [](forge::xm::Module& m) { m.restart = 1; }},
      {"cells do not fill the rows", [](forge::xm::Module& m) { m.patterns[0].rows = 2; }},
      {"cell names a missing instrument", [](forge::xm::Module& m) { m.patterns[0].cells[0].instrument = 1; }},
      {"note past key off", [](forge::xm::Module& m) { m.patterns[0].cells[0].note = 98; }},
  };
  for (const auto& c : cases) {
    forge::xm::Module m = good;
    c.spoil(m);
    EXPECT_THROW(forge::xm::Encode(m), std::invalid_argument) << c.what;
  }
}

// ---- the notation ----------------------------------------------------------------------

const char* kHeader =
    "title t\nspeed 6\nbpm 125\nchannels a b\ninstrument lead pluck vol=30 pan=-20\ninstrument hit rim\n"
    "alias x = C-4@hit'20\n";

TEST(Notation, CellsRepeatsAliasesAndTransposition) {
  std::string src = std::string(kHeader) +
                    "track t lead\n  C-4*2 . | ^ E-4'32!A04\n"
                    "track d\n  x . x'64 .*2\n"
                    "pattern p\n  a t+2 t-12\n  b d d\n"
                    "order p p\nrestart 1\n";
  forge::xm::Module m = forge::ParseModule(src, "test.txt");
  EXPECT_EQ(m.channels, 2);
  ASSERT_EQ(m.patterns.size(), 1u);
  ASSERT_EQ(m.patterns[0].rows, 10);
  EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(m.restart, 1);
  ASSERT_EQ(m.instruments.size(), 2u);
  EXPECT_EQ(m.instruments[0].sample.volume, 30);
  EXPECT_EQ(m.instruments[0].sample.panning, 108);
  struct Expect {
    int row, channel, note, ins, vol, fx, param;
  };
  const Expect cells[] = {
      {0, 0, 51, 1, 0, 0, 0},                  // C-4 + 2 = D-4 (C-4 is 49)
      {1, 0, 51, 1, 0, 0, 0},                  // repeated
      {2, 0, 0, 0, 0, 0, 0},                   // empty
      {3, 0, forge::xm::kKeyOff, 0, 0, 0, 0},  // key off is never transposed
      {4, 0, 55, 1, 0x30, 10, 4},              // E-4 + 2, volume 32, effect A04
      {5, 0, 37, 1, 0, 0, 0},                  // second copy an octave down
      {9, 0, 41, 1, 0x30, 10, 4},
      {0, 1, 49, 2, 0x24, 0, 0},  // alias: C-4 on "hit", volume 20
      {2, 1, 49, 2, 0x50, 0, 0},  // alias with its volume replaced
      {4, 1, 0, 0, 0, 0, 0},
      {5, 1, 49, 2, 0x24, 0, 0},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " channel " << c.channel);
    const auto& cell = m.patterns[0].cells[static_cast<size_t>(c.row * 2 + c.channel)];
    EXPECT_EQ(cell.note, c.note);
    EXPECT_EQ(cell.instrument, c.ins);
    EXPECT_EQ(cell.volume, c.vol);
    EXPECT_EQ(cell.effect, c.fx);
    EXPECT_EQ(cell.param, c.param);
  }
}

TEST(Notation, MalformedSourcesNameTheLine) {
  struct Case {
    const char* body;  // appended after the 7 header lines
    const char* where;
  };
  const Case cases[] = {
      {"track t lead\n  C-4 H-4\n", "test.txt:9:"},
      {"track t lead\n  C-4\ntrack u lead\n  C-4 C-4\npattern p\n  a t\n  b u\norder p\n", "test.txt:15:"},
      {"pattern p\n  a nosuch\norder p\n", "test.txt:9:"},
      {"pattern p\n  c _4\n", "test.txt:9:"},
      {"track t lead\n  C-1\npattern p\n  a t-24\norder p\n", "test.txt:11:"},
      {"track t lead\n  C-4'65\n", "test.txt:9:"},
      {"instrument z theremin\n", "test.txt:8:"},
      {"track t lead\n  C-4\npattern p\n  a t\norder p q\n", "test.txt:12:"},
      {"track t lead\n  C-4\npattern p\n  a t\norder p\nrestart 1\n", "test.txt:13:"},
      {"", "test.txt:7: no order list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      forge::ParseModule(std::string(kHeader) + c.body, "test.txt");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
}

// ---- instruments -----------------------------------------------------------------------

// Fundamental of a stereo rendering, from the strongest autocorrelation between 250 and 800 Hz.
double Pitch(const std::vector<int16_t>& frames, int rate, size_t from, size_t n) {
  std::vector<double> mono(n);
  for (size_t i = 0; i < n; ++i) mono[i] = frames[2 * (from + i)] + frames[2 * (from + i) + 1];
  int best = 0;
  double bestScore = -1;
  for (int lag = rate / 800; lag <= rate / 250; ++lag) {
    double s = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < n; ++i) s += mono[i] * mono[i + static_cast<size_t>(lag)];
    if (s > bestScore) bestScore = s, best = lag;
  }
  // Refine between neighbouring lags with a parabola.
  auto at = [&](int lag) {
    double s = 0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < n; ++i) s += mono[i] * mono[i + static_cast<size_t>(lag)];
    return s;
  };
  double l = at(best - 1), c = at(best), r = at(best + 1);
  double shift = (l - r) / (2 * (l - 2 * c + r));
  return rate / (best + shift);
}

TEST(Instruments, PitchedKindsPlayTheWrittenNote) {
  for (const char* kind : {"bass", "lead", "pad", "pluck", "epiano", "flute", "bell"}) {
    SCOPED_TRACE(kind);
    std::string src = std::string("title t\nspeed 6\nbpm 125\nchannels a\ninstrument i ") + kind +
                      "\ntrack t i\n  A-4 .*31\npattern p\n  a t\norder p\n";
    WriteFile("pitch.xm", forge::xm::Encode(forge::ParseModule(src, "pitch.txt")));
    forge::Rendering r = forge::RenderModule("pitch.xm", 0.6);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_NEAR(Pitch(r.frames, 44100, 8820, 8192), 440.0, 3.0);
  }
}

TEST(Instruments, EveryKindMakesSoundAndUnknownKindsAreRefused) {
  for (const char* kind : {"kick", "snare", "rim", "clap", "hat", "openhat", "crash", "bass", "lead", "pad", "pluck",
                           "epiano", "flute", "bell"}) {
    forge::xm::Instrument in;
    ASSERT_TRUE(forge::synth::MakeInstrument(kind, in)) << kind;
    EXPECT_GT(Rms(in.sample.data), 0.05) << kind;
    if (in.sample.loop) {
      EXPECT_LE(in.sample.loopStart + in.sample.loopLength, in.sample.data.size()) << kind;
    }
  }
  forge::xm::Instrument in;
  EXPECT_FALSE(forge::synth::MakeInstrument("kazoo", in));
}

TEST(Instruments, LoopedTonesJoinWithoutAStep) {
  for (const char* kind : {"bass", "lead", "pad", "flute"}) {
    forge::xm::Instrument in;
    ASSERT_TRUE(forge::synth::MakeInstrument(kind, in));
    const auto& d = in.sample.data;
    ASSERT_TRUE(in.sample.loop) << kind;
    size_t end = in.sample.loopStart + in.sample.loopLength - 1;
    // The jump from the loop's last sample back to its first is no larger than an ordinary step.
    int maxStep = 0;
    for (size_t i = in.sample.loopStart + 1; i <= end; ++i) maxStep = std::max(maxStep, std::abs(d[i] - d[i - 1]));
    EXPECT_LE(std::abs(d[in.sample.loopStart] - d[end]), maxStep) << kind;
  }
}

// ---- the game's two modules ------------------------------------------------------------

class Modules : public testing::TestWithParam<const char*> {};

TEST_P(Modules, PlaysWithSoundAndTheRightLength) {
  std::string path = GameDir() + "/sound/" + GetParam();
  forge::Rendering r = forge::RenderModule(path, 5.0);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_GE(r.channels, 4);
  EXPECT_GE(r.totalTimeMs, 60000);
  EXPECT_LE(r.totalTimeMs, 120000);
  EXPECT_GT(Rms(r.frames), 0.03) << "the first seconds are (nearly) silent";
}

TEST_P(Modules, LoopsBackToTheRestartWithoutAGapOrClipping) {
  std::string path = GameDir() + "/sound/" + GetParam();
  Loaded x(path);
  ASSERT_TRUE(x.ok);
  const int rate = 44100;
  ASSERT_EQ(xmp_start_player(x.ctx, rate, 0), 0);
  const int last = x.info.mod->len - 1;
  xmp_set_position(x.ctx, last);
  // Play the last order and on into the repeat, in 20 ms blocks.
  std::vector<int16_t> block(static_cast<size_t>(rate / 50) * 2);
  int quietRun = 0, longestQuiet = 0, clipped = 0;
  bool wrapped = false;
  int posAfterWrap = -1;
  for (int i = 0; i < 50 * 14 && !(wrapped && quietRun == 0 && i > 50 * 12); ++i) {
    xmp_play_buffer(x.ctx, block.data(), static_cast<int>(block.size() * 2), 0);
    xmp_frame_info fi;
    xmp_get_frame_info(x.ctx, &fi);
    if (!wrapped && fi.pos != last) {
      wrapped = true;
      posAfterWrap = fi.pos;
    }
    for (int16_t v : block) clipped += v == 32767 || v == -32768;
    quietRun = Rms(block) < 0.003 ? quietRun + 1 : 0;
    longestQuiet = std::max(longestQuiet, quietRun);
  }
  xmp_end_player(x.ctx);
  ASSERT_TRUE(wrapped) << "the last order never ended";
  EXPECT_EQ(posAfterWrap, x.info.mod->rst);
  EXPECT_LE(longestQuiet, 4) << "a silent stretch of " << longestQuiet * 20 << " ms";
  EXPECT_EQ(clipped, 0);
}

// Where a module's energy lies and how loud it is over time, from its first 40 s as the game
// plays it: the game music must not be a wall of kick and bass that a laptop speaker loses,
// the menu music not a muffled one, and the menu music, heard from start-up, not a quiet
// start (the game music builds up over its first bars, under the fanfare).
struct BalanceCase {
  const char* module;
  double maxBelow150, minAbove1k, minAbove2500;  // shares of the energy
  double maxRmsDb;                               // the whole, leaving room for the effects
  double maxIntroDip, maxDip;                    // dB: the first 10 s under the rest; any 5 s under the whole
};

TEST(ModuleBalance, BandsAndLoudnessOverTime) {
  const BalanceCase cases[] = {{"1.xm", 0.45, 0.12, 0.07, -19.5, 3, 6.5}, {"2.xm", 0.4, 0.11, 0.02, -17.0, 1.5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    const double seconds = 40;
    forge::Rendering r = forge::RenderModule(GameDir() + "/sound/" + c.module, seconds);
    ASSERT_TRUE(r.error.empty()) << r.error;
    const double rate = 44100;
    std::vector<double> mono(r.frames.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (r.frames[2 * i] + r.frames[2 * i + 1]) / 65536.0;
    EXPECT_LT(BandShare(mono, rate, 0, 150), c.maxBelow150);
    EXPECT_GT(BandShare(mono, rate, 1000, rate), c.minAbove1k);
    EXPECT_GT(BandShare(mono, rate, 2500, rate), c.minAbove2500);
    auto level = [&](double from, double to) {
      double sum = 0;
      const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
      for (size_t i = 2 * a; i < 2 * b; ++i) sum += std::pow(r.frames[i] / 32768.0, 2);
      return Db(sum / static_cast<double>(2 * (b - a)));
    };
    const double whole = level(0, seconds);
    EXPECT_LT(whole, c.maxRmsDb);
    EXPECT_GT(level(0, 10), level(10, seconds) - c.maxIntroDip);
    for (double t = 0; t < seconds; t += 5) EXPECT_GT(level(t, t + 5), whole - c.maxDip) << "at " << t << " s";
    int peak = 0;
    for (int16_t v : r.frames) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(Db(std::pow(peak / 32768.0, 2)), -3.0) << "the music alone must leave the effects headroom";
  }
}

// The menus' tune must sound bright on small speakers (a share of its energy above 4 kHz), the
// game's tune must not spend its headroom below what a laptop plays (20-63 Hz) and must carry
// its lead and chords in the 1-4 kHz band that stays audible under the effects.
struct BandCase {
  const char* module;
  double lo, hi;    // Hz
  double min, max;  // bounds of the band's share of the energy
};

TEST(ModuleBalance, EnergyWhereSmallSpeakersPlayIt) {
  const BandCase cases[] = {
      {"2.xm", 4000, 22050, 0.04, 1.0},
      {"1.xm", 20, 63, 0.0, 0.12},
      {"1.xm", 1000, 4000, 0.12, 1.0},
  };
  std::map<std::string, std::vector<double>> mono;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.module << " " << c.lo << "-" << c.hi << " Hz");
    auto& x = mono[c.module];
    if (x.empty()) {
      forge::Rendering r = forge::RenderModule(GameDir() + "/sound/" + c.module, 40);
      ASSERT_TRUE(r.error.empty()) << r.error;
      x.resize(r.frames.size() / 2);
      for (size_t i = 0; i < x.size(); ++i) x[i] = (r.frames[2 * i] + r.frames[2 * i + 1]) / 65536.0;
    }
    const double share = BandShare(x, 44100, c.lo, c.hi);
    EXPECT_GE(share, c.min);
    EXPECT_LE(share, c.max);
    std::printf("%s %g-%g Hz: %.1f %%\n", c.module, c.lo, c.hi, 100 * share);
  }
}

// Every note that the pads (and the menu's bell) hold during a bar belongs to the chord that
// the bar's accompaniment spells out: a held pad note a semitone off the chord clashes for the
// whole bar.
struct HarmonyCase {
  const char* source;
  const char* chordChannel;
  std::vector<std::string> voices;
  std::string ringing;  // a voice whose notes die away within their bar (the bell)
};

TEST(ModuleHarmony, HeldVoicesSoundTonesOfTheBarsChord) {
  const HarmonyCase cases[] = {{"1.txt", "arp", {"pad1", "pad2", "pad3"}, ""},
                               {"2.txt", "keys", {"pad1", "pad2", "pad3", "bell"}, "bell"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::ifstream in(MusicSources() + "/" + c.source);
    ASSERT_TRUE(in) << "cannot read the module's source";
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    forge::xm::Module m = forge::ParseModule(text, c.source);
    // Channel numbers by name, from the source's channel line.
    std::vector<std::string> names;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(text, line, std::regex("\nchannels ([^\n]*)")));
    std::stringstream list(line[1].str());
    for (std::string n; list >> n;) names.push_back(n);
    auto channel = [&](const std::string& n) {
      return static_cast<int>(std::find(names.begin(), names.end(), n) - names.begin());
    };
    const std::set<std::string> kDrums = {"kick", "rim", "hat", "ohat", "crash", "snare", "clap"};
    const int chords = channel(c.chordChannel);
    ASSERT_LT(chords, m.channels);
    int checked = 0;
    for (size_t p = 0; p < m.patterns.size(); ++p) {
      const auto& pat = m.patterns[p];
      auto cell = [&](int row, int ch) { return pat.cells[static_cast<size_t>(row * m.channels + ch)]; };
      for (const auto& voice : c.voices) {
        const int v = channel(voice);
        ASSERT_LT(v, m.channels) << voice;
        int sounding = 0;  // the voice's note, 0 for none
        for (int bar = 0; bar * 16 < pat.rows; ++bar) {
          std::set<int> chord;
          for (int r = bar * 16; r < std::min(pat.rows, bar * 16 + 16); ++r)
            if (int n = cell(r, chords).note; n && n != forge::xm::kKeyOff) chord.insert(n % 12);
          if (voice == c.ringing) sounding = 0;
          bool reported = false;  // one report per voice and bar
          for (int r = bar * 16; r < std::min(pat.rows, bar * 16 + 16); ++r) {
            const auto& at = cell(r, v);
            // A drum hit on the voice's channel (a crash swell) has no pitch and ends the note.
            if (at.note && at.instrument && kDrums.count(m.instruments[at.instrument - 1u].name)) {
              sounding = 0;
              continue;
            }
            if (at.note) sounding = at.note == forge::xm::kKeyOff ? 0 : at.note;
            if (!sounding || chord.empty()) continue;
            ++checked;
            if (!chord.count(sounding % 12) && !reported) {
              reported = true;
              ADD_FAILURE() << "pattern " << p << " bar " << bar + 1 << " row " << r % 16 << ": " << voice << " note "
                            << static_cast<int>(sounding) << " outside the chord";
            }
          }
        }
      }
    }
    EXPECT_GT(checked, 100) << "the voices were not found";
  }
}

INSTANTIATE_TEST_SUITE_P(Game, Modules, testing::Values("1.xm", "2.xm"),
                         [](const testing::TestParamInfo<const char*>& p) {
                           return p.param[0] == '1' ? "game" : "menus";
                         });

}  // namespace
