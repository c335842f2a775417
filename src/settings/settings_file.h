// settings.ini: the player's volumes, game keys and score server, beside Config.cfg. Text lines
// "key = value", "#" comments; written once with every key's default, never over the player's.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brinwick {

inline constexpr const char* kSettingsFileName = "settings.ini";

// The game keys, in play only (the menus keep their keys).
enum class GameKey : uint8_t { Left, Right, AimUp, AimDown, Fire, NextWeapon, Pause };
inline constexpr size_t kGameKeyCount = 7;

struct PlayerSettings {
  // 0..100, a factor on the game's own levels (100 leaves them as they are).
  int MusicVolume = 100;
  int EffectsVolume = 100;
  // The scan codes bound to each game key; never empty.
  std::array<std::vector<uint8_t>, kGameKeyCount> Keys;
  // Overrides the build's score server when not empty.
  std::string ScoreServer;

  PlayerSettings();
  // True when every key has its default binding.
  bool DefaultKeys() const;
  // The game key a scan code is bound to, or false.
  bool KeyFor(uint8_t code, GameKey* key) const;
};

// The settings key of a game key ("left", "aim_up", ...).
const char* GameKeyName(GameKey key);
// The scan code of a key name: the headless runner's names (Escape, Enter, Space, Up, Down,
// Left, Right, Backspace, LCtrl, RCtrl, A-Z, 0-9, 0x..) or an SDL key name ("Left Ctrl",
// "Return", "Keypad 4", ...), letters in either case; false when unknown.
bool KeyFromName(const std::string& name, uint8_t* code);
// The scan code of a key written as one character or a number: an upper-case letter A-Z, a digit
// 0-9, or a code 0x01-0xFF; false for anything else. The runner's key names end here too.
bool KeyFromLetterDigitOrCode(const std::string& name, uint8_t* code);
// The name a scan code is written with (the runner's where it has one); empty when it has none.
std::string KeyName(uint8_t code);

// The file as first written: every key with its default and a one-line comment.
std::string DefaultSettingsText();

// Reads `text` over the defaults. Each line that cannot be used (no "=", an unknown key, a bad
// value, a binding that leaves a game key without a key or takes one another game key holds)
// adds "settings.ini:LINE: what is wrong" to `problems`; the rest applies.
PlayerSettings ParseSettings(const std::string& text, std::vector<std::string>* problems);

// At start-up: reads the file at `path`, or writes the defaults there when it is missing (a
// failed write is a line in `problems`); an unreadable file means the defaults.
PlayerSettings LoadSettings(const std::filesystem::path& path, std::vector<std::string>* problems);

}  // namespace brinwick
