// Options: the settings record, the high-score table's defaults, Config.cfg, and the table's rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/high_scores.h"
#include "platform/types.h"

namespace plat {
class Surface;
}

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

// What the Options unit asks of the rest of the program. The main window implements it (its
// display, the effect switch) and forwards the last three to the options screen's widgets.
class SettingsHooks {
 public:
  virtual ~SettingsHooks() = default;
  // Rebuilds the display for the stored mode: window border, surfaces, pictures, widget groups.
  // At start-up a pack that cannot be read is thrown from here (the program cannot go on).
  virtual void RecreateDisplay() = 0;
  // The main window's SetSoundEnabled.
  virtual void SetSoundEnabled(bool on) = 0;
  // The options screen's toggles: display (true = window), music, sound.
  virtual void SetOptionToggles(bool windowed, bool musicOn, bool soundOn) = 0;
  // The options screen's name field: its text and its character count.
  virtual void SetNameField(const std::string& text, int count) = 0;
  // The name field's current text (read when the file is written).
  virtual std::string NameFieldText() const = 0;
};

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
// is missing, then ApplySettings. Fields the file does not hold whole keep their values in
// `settings` and take the default table's entries in `table`, and the table is then put in
// descending order. A file that is damaged or cannot be opened is left as it is until the next
// WriteConfig. Reading the file never throws; what ApplySettings throws (the display rebuild's
// pack error at start-up, see SettingsHooks::RecreateDisplay) reaches the caller.
ConfigRead ReadConfig(const std::filesystem::path& path, Settings& settings, HighScoreTable& table,
                      SettingsHooks& hooks);

// Takes PlayerName from the name field, then writes the whole file: to a temporary file of this
// write's own in the same folder, renamed over `path`, so that programs sharing the folder can
// write at the same time. On failure the old file stays as it was, a line goes to
// stderr and false comes back; the game goes on.
bool WriteConfig(const std::filesystem::path& path, Settings& settings, const HighScoreTable& table,
                 SettingsHooks& hooks);

// Makes the program follow the settings record: display, effect switch, toggles, name field.
void ApplySettings(const Settings& settings, SettingsHooks& hooks);

// When the name entry is confirmed: inserts (name, score) into the table and writes the file.
bool InsertHighScore(const std::filesystem::path& path, Settings& settings, HighScoreTable& table, SettingsHooks& hooks,
                     const std::string& name, int32_t score);

// The bytes of the file for these settings and this table (texts longer than 255 characters
// are cut to 255).
std::vector<uint8_t> EncodeConfig(const Settings& settings, const HighScoreTable& table);

// One text of the high-score screen.
struct ScoreText {
  int x, y, height, width;
  std::string text;
  plat::Rgb colour;
};
// The thirty texts of the table's ten rows, rank 1 first, as DrawHighScores draws them.
std::vector<ScoreText> HighScoreTexts(const HighScoreTable& table);

// Draws the ten rows of the table into `surface`; every frame of the high-score screen, after
// its background, frame picture and buttons.
void DrawHighScores(plat::Surface& surface, const HighScoreTable& table);

}  // namespace brinwick
