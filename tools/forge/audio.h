// The forge's sound work: the compiled-in effects and the two tracker modules.
#pragma once

#include <filesystem>

namespace forge {

// Writes a C++ source defining the ten effect recordings (see src/sound/effect_recordings.h).
// Returns 0 on success.
int WriteEffectsSource(const std::filesystem::path& out);

// Turns a module written in the notation under assets/music/ into an XM file. Returns 0 on
// success; prints the problem and returns 1 on a malformed source.
int WriteModule(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace forge
