// WAV output and module rendering for listening to and measuring the forge's sounds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace forge {

// Writes 8-bit unsigned mono PCM as a WAV file. Returns false when the file cannot be written.
bool WriteWav8(const std::filesystem::path& out, const std::vector<uint8_t>& samples, uint32_t rate);

// Writes interleaved 16-bit stereo PCM as a WAV file.
bool WriteWav16Stereo(const std::filesystem::path& out, const std::vector<int16_t>& frames, uint32_t rate);

// A module played through libxmp: interleaved 16-bit stereo at `rate`, plus what the player
// reports about the module.
struct Rendering {
  std::vector<int16_t> frames;
  int channels = 0;     // channels of the module
  int totalTimeMs = 0;  // length of one pass through the order list
  int orders = 0;       // entries of the order list
  std::string error;    // empty when the module loaded and played
};

// Loads `module` with libxmp and renders `seconds` of it (repeating as the player does).
Rendering RenderModule(const std::filesystem::path& module, double seconds, int rate = 44100);

// Writes the ten effects as DIR/<index>-<name>.wav. Returns 0 on success.
int WriteEffectWavs(const std::filesystem::path& dir);

// Renders `seconds` of a module into a stereo WAV. Returns 0 on success.
int RenderModuleWav(const std::filesystem::path& module, double seconds, const std::filesystem::path& out);

}  // namespace forge
