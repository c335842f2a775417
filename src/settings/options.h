// Options: the settings record, the high-score table's defaults and Config.cfg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/high_scores.h"

namespace brinwick {

// The settings record; every field keeps its initial value until ReadConfig.
struct Settings {
  bool Windowed = true;
  bool SoundOn = true;
  bool MusicOn = true;
  std::string PlayerName;
};

// The file name, relative to the working folder.
inline constexpr const char* kConfigFileName = "Config.cfg";

// How ReadConfig found the file.
enum class ConfigRead {
  Whole,       // every field read from the file
  Created,     // missing: written with the current settings and the default table, read back
  Partial,     // ended early or held a length past its end: the fields read whole are kept
  Unreadable,  // exists but cannot be opened: current settings, default table
};

// Replaces the whole table by "Anonymous" 1000, 900, ... 100.
void ResetHighScores(HighScoreTable& table);

// At start-up. Fills `settings` and `table` from the file at `path`, creating it first when it
// is missing. Fields the file does not hold whole keep their values in `settings` and take the
// default table's entries in `table`, and the table is then put in descending order. A file that
// is damaged or cannot be opened is left as it is until the next WriteConfig. Never throws; the
// caller then makes the program follow what was read.
ConfigRead ReadConfig(const std::filesystem::path& path, Settings& settings, HighScoreTable& table);

// Writes the whole file: to a temporary file of this write's own in the same folder, renamed
// over `path`, so that programs sharing the folder can write at the same time. On failure the
// old file stays as it was, a line goes to stderr and false comes back; the game goes on.
bool WriteConfig(const std::filesystem::path& path, const Settings& settings, const HighScoreTable& table);

// When the name entry is confirmed: inserts (name, score) into the table and writes the file.
bool InsertHighScore(const std::filesystem::path& path, const Settings& settings, HighScoreTable& table,
                     const std::string& name, int32_t score);

// The bytes of the file for these settings and this table (texts longer than 255 characters
// are cut to 255).
std::vector<uint8_t> EncodeConfig(const Settings& settings, const HighScoreTable& table);

}  // namespace brinwick
