// WAV files of the effects and of modules rendered with libxmp (the listening tool).
#include "wav.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "measure.h"
#include "synth.h"

namespace forge {

namespace {

// Writes PCM samples as WAV files and prints their levels, for synthesized effects and for modules
// played through libxmp. Header fields are emitted byte by byte in little-endian order, and the
// samples follow as one raw block. The module path renders into memory first, checks the error
// text, then prints levels and writes the file. The effect path handles one sound at a time and
// stops at the first file it cannot write.
void Put16(std::ofstream& f, uint32_t v) {
  char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  f.write(b, 2);
}
void Put32(std::ofstream& f, uint32_t v) {
  // Low half first, so 0x00010024 is written as 24 00 01 00.
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

bool WriteWav(const std::filesystem::path& out, const void* data, uint32_t bytes, uint16_t channels, uint32_t rate,
              uint16_t bits) {
  std::ofstream f(out, std::ios::binary);
  if (!f) return false;
  // Bytes per frame across all channels: 16-bit stereo gives 4, and at 44100 Hz a byte rate of
  // 176400.
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  Put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * align);
  Put16(f, align);
  Put16(f, bits);
  f.write("data", 4);
  Put32(f, bytes);
  f.write(static_cast<const char*>(data), bytes);
  return static_cast<bool>(f);
}

// Peak and RMS in dBFS of samples given as offsets from silence, full scale `full`.
template <class T>
void PrintLevels(const char* label, const std::vector<T>& v, double silence, double full) {
  double peak = 0, sum = 0;
  for (T x : v) {
    // Scales to -1..1 around silence. An 8-bit sample of 64 becomes (64 - 128) / 128 = -0.5, which
    // is about -6 dBFS.
    double d = (static_cast<double>(x) - silence) / full;
    peak = std::max(peak, std::fabs(d));
    sum += d * d;
  }
  double rms = v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
  // The floor of 1e-9 keeps the logarithm finite, so silent or empty input prints -180 dBFS.
  std::printf("%-10s peak %6.1f dBFS  rms %6.1f dBFS\n", label, 20 * std::log10(std::max(peak, 1e-9)),
              20 * std::log10(std::max(rms, 1e-9)));
}

}  // namespace

bool WriteWav8(const std::filesystem::path& out, const std::vector<uint8_t>& samples, uint32_t rate) {
  return WriteWav(out, samples.data(), static_cast<uint32_t>(samples.size()), 1, rate, 8);
}

bool WriteWav16Stereo(const std::filesystem::path& out, const std::vector<int16_t>& frames, uint32_t rate) {
  // 16-bit little-endian; this machine is little-endian like every target of the game.
  return WriteWav(out, frames.data(), static_cast<uint32_t>(frames.size() * 2), 2, rate, 16);
}

// Failure is reported through r.error, which stays empty on success. Each exit frees the context,
// and a module that was loaded is released before that.
Rendering RenderModule(const std::filesystem::path& module, double seconds, int rate) {
  Rendering r;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, module.string().c_str()) != 0) {
    r.error = "libxmp cannot load " + module.string();
    xmp_free_context(ctx);
    return r;
  }
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  // The module data belongs to the context, so the counts are copied out before it is released.
  r.channels = mi.mod->chn;
  r.orders = mi.mod->len;
  if (xmp_start_player(ctx, rate, 0) != 0) {
    r.error = "libxmp cannot start the player";
  } else {
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    r.totalTimeMs = fi.total_time;
    // Truncates to whole frames before doubling for stereo, so the count is always even: 1.5 s at
    // 44100 Hz gives 66150 frames and 132300 samples.
    size_t total = static_cast<size_t>(seconds * rate) * 2;
    r.frames.resize(total);
    const size_t chunk = 4096;
    for (size_t at = 0; at < total; at += chunk) {
      size_t n = std::min(chunk, total - at);
      // The size is passed in bytes, hence n * 2. The final 0 turns off loop checking, so a
      // request longer than the module carries on into its repeat.
      xmp_play_buffer(ctx, r.frames.data() + at, static_cast<int>(n * 2), 0);
    }
    xmp_end_player(ctx);
  }
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return r;
}

// Returns 0 or 1 like an exit code. Files written before a failure stay on disk.
int WriteEffectWavs(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  auto effects = synth::SynthesizeEffects();
  for (size_t i = 0; i < effects.size(); ++i) {
    auto path = dir / (std::to_string(i) + "-" + effects[i].name + ".wav");
    if (!WriteWav8(path, effects[i].samples, effects[i].rate)) {
      std::fprintf(stderr, "forge: cannot write %s\n", path.string().c_str());
      return 1;
    }
    const auto& e = effects[i];
    std::printf("%zu %-9s %5u Hz %6zu samples %5.3f s  ", i, e.name.c_str(), e.rate, e.samples.size(),
                static_cast<double>(e.samples.size()) / e.rate);
    PrintLevels("", e.samples, 128.0, 128.0);
    // Where the energy lies: above 1 kHz (what a small speaker gives back well), below 200 Hz
    // (what it loses), and above 1 kHz within the first 10 ms (the attack).
    const auto x = measure::FromPcm8(e.samples);
    // A hundredth of the rate is 10 ms of samples, for example 220 at 22050 Hz.
    const auto head = measure::FromPcm8(e.samples, 0, e.rate / 100);
    std::printf(
        "    loudest 50 ms %6.1f dBFS  200 ms %6.1f dBFS  above 1 kHz %3.0f %%  below 200 Hz %3.0f %%  first 10 ms "
        "above 1 kHz %3.0f %%\n",
        measure::Db(measure::LoudestPower(x, e.rate, 0.05)), measure::Db(measure::LoudestPower(x, e.rate, 0.2)),
        100 * measure::BandShare(x, e.rate, 1000, 1e9), 100 * measure::BandShare(x, e.rate, 0, 200),
        100 * measure::BandShare(head, e.rate, 1000, 1e9));
  }
  return 0;
}

int RenderModuleWav(const std::filesystem::path& module, double seconds, const std::filesystem::path& out) {
  Rendering r = RenderModule(module, seconds);
  if (!r.error.empty()) {
    std::fprintf(stderr, "forge: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("%s: %d channels, %d orders, one pass %.2f s\n", module.string().c_str(), r.channels, r.orders,
              r.totalTimeMs / 1000.0);
  PrintLevels("rendered", r.frames, 0.0, 32768.0);
  // The rate in the header must equal the one RenderModule used by default above, or the file
  // plays at the wrong pitch and speed.
  if (!WriteWav16Stereo(out, r.frames, 44100)) {
    std::fprintf(stderr, "forge: cannot write %s\n", out.string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace forge
