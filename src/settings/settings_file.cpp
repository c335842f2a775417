// settings.ini: its keys and defaults, the key names, the line parser and the first write.
#include "settings/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/player_files.h"
#include "platform/input_devices.h"

namespace brinwick {

namespace {

// Turns the text of settings.ini into a PlayerSettings and writes the first copy of that file.
// LoadSettings reads the file and hands its text to ParseSettings, which starts from the defaults,
// applies each usable line and then undoes bindings that share a key. The rows here supply the
// default bindings, the names ParseSettings looks up and the key lines of DefaultSettingsText, so
// a game key is described in one place. KeyFromName and KeyName translate between written names
// and scan codes over one shared table. Problems are collected as text for the caller, and a
// usable PlayerSettings comes back in each case.
struct GameKeyRow {
  GameKey key;
  const char* name;
  std::vector<uint8_t> defaults;
  const char* comment;
};

// The rows must stand in the order of GameKey, because GameKeyName takes a row by its position and
// not by its key field. Being a local static, the table is built on first use, before any
// PlayerSettings constructor reads it.
const std::vector<GameKeyRow>& GameKeyRows() {
  static const std::vector<GameKeyRow> rows = {
      {GameKey::Left, "left", {plat::kScanLeft}, "sail left"},
      {GameKey::Right, "right", {plat::kScanRight}, "sail right"},
      {GameKey::AimUp, "aim_up", {plat::kScanUp}, "turn the active gun up"},
      {GameKey::AimDown, "aim_down", {plat::kScanDown}, "turn the active gun down"},
      {GameKey::Fire, "fire", {plat::kScanLeftCtrl, plat::kScanRightCtrl}, "fire the active gun"},
      {GameKey::NextWeapon, "next_weapon", {plat::kScanSpace}, "change to the next weapon"},
      {GameKey::Pause, "pause", {plat::kScanP}, "pause and go on"},
  };
  return rows;
}

// Names as the headless runner writes them come first, so that KeyName gives those.
struct NamedKey {
  const char* name;
  uint8_t code;
};
// Both directions search from the front and take the first match. Several names may share a code:
// "Enter" and "Return" both read as the Enter key, while KeyName gives "Enter" for it.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", plat::kScanEscape},
    {"Enter", plat::kScanEnter},
    {"Space", plat::kScanSpace},
    {"Up", plat::kScanUp},
    {"Down", plat::kScanDown},
    {"Left", plat::kScanLeft},
    {"Right", plat::kScanRight},
    {"Backspace", plat::kScanBackspace},
    {"LCtrl", plat::kScanLeftCtrl},
    {"RCtrl", plat::kScanRightCtrl},
    {"LShift", plat::kScanLeftShift},
    {"RShift", plat::kScanRightShift},
    {"LAlt", plat::kScanLeftAlt},
    {"RAlt", plat::kScanRightAlt},
    {"Tab", plat::kScanTab},
    // SDL's names (SDL_GetKeyName) for the same and a few more keys.
    {"Return", plat::kScanEnter},
    {"Left Ctrl", plat::kScanLeftCtrl},
    {"Right Ctrl", plat::kScanRightCtrl},
    {"Left Shift", plat::kScanLeftShift},
    {"Right Shift", plat::kScanRightShift},
    {"Left Alt", plat::kScanLeftAlt},
    {"Right Alt", plat::kScanRightAlt},
    {"CapsLock", plat::kScanCapsLock},
    {"Home", plat::kScanHome},
    {"End", plat::kScanEnd},
    {"PageUp", plat::kScanPageUp},
    {"PageDown", plat::kScanPageDown},
    {"Insert", plat::kScanInsert},
    {"Delete", plat::kScanDelete},
    {"-", plat::kScanMinus},
    {"=", plat::kScanEquals},
    {"[", plat::kScanLeftBracket},
    {"]", plat::kScanRightBracket},
    {";", plat::kScanSemicolon},
    {"'", plat::kScanApostrophe},
    {"`", plat::kScanGrave},
    {"\\", plat::kScanBackslash},
    {",", plat::kScanComma},
    {".", plat::kScanPeriod},
    {"/", plat::kScanSlash},
    {"Keypad 0", plat::kScanNumpad0},
    {"Keypad 1", plat::kScanNumpad1},
    {"Keypad 2", plat::kScanNumpad2},
    {"Keypad 3", plat::kScanNumpad3},
    {"Keypad 4", plat::kScanNumpad4},
    {"Keypad 5", plat::kScanNumpad5},
    {"Keypad 6", plat::kScanNumpad6},
    {"Keypad 7", plat::kScanNumpad7},
    {"Keypad 8", plat::kScanNumpad8},
    {"Keypad 9", plat::kScanNumpad9},
    {"Keypad Enter", plat::kScanNumpadEnter},
};

// Text of nothing but white space comes back empty: the first loop then runs up to b and the
// second has nothing left to do.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool SameText(const std::string& a, const char* b) {
  const std::string bs = b;
  // The sizes are compared first, as std::equal reads as many characters from the second text as
  // the first one has. The casts keep bytes above 0x7F from reaching tolower as negative numbers,
  // which it does not accept.
  return a.size() == bs.size() && std::equal(a.begin(), a.end(), bs.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// settings.ini is a few kilobytes; anything past this is no settings file.
constexpr size_t kMaxSettingsFile = 1u << 20;
// A text of the player's quoted in a message is cut to this many bytes.
constexpr size_t kQuoteLimit = 60;

std::string Quoted(const std::string& text) { return "\"" + Shortened(text, kQuoteLimit) + "\""; }

std::string KeyList(const std::vector<uint8_t>& codes) {
  std::string out;
  for (uint8_t c : codes) out += (out.empty() ? "" : ", ") + KeyName(c);
  return out;
}

}  // namespace

PlayerSettings::PlayerSettings() {
  for (const GameKeyRow& row : GameKeyRows()) Keys[static_cast<size_t>(row.key)] = row.defaults;
}

// The order within a binding counts: "RCtrl, LCtrl" for fire is not the default, which is LCtrl,
// then RCtrl.
bool PlayerSettings::DefaultKeys() const {
  for (const GameKeyRow& row : GameKeyRows())
    if (Keys[static_cast<size_t>(row.key)] != row.defaults) return false;
  return true;
}

// On false, `key` is left untouched. The first game key in enum order would win a shared code, but
// ParseSettings leaves no code shared.
bool PlayerSettings::KeyFor(uint8_t code, GameKey* key) const {
  for (size_t k = 0; k < kGameKeyCount; ++k)
    if (std::find(Keys[k].begin(), Keys[k].end(), code) != Keys[k].end()) {
      *key = static_cast<GameKey>(k);
      return true;
    }
  return false;
}

const char* GameKeyName(GameKey key) { return GameKeyRows()[static_cast<size_t>(key)].name; }

bool KeyFromLetterDigitOrCode(const std::string& name, uint8_t* code) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // The letters in the order of their scan codes, row by row from Q.
    static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    // The zero bytes fill the codes between the letter rows, so that the index is the distance
    // from Q: A stands at index 14, and 0x10 + 14 = 0x1E. The name is a letter here, so it never
    // matches a filler.
    for (size_t i = 0; i < sizeof kRows - 1; ++i)
      if (kRows[i] == name[0]) {
        *code = static_cast<uint8_t>(plat::kScanQ + i);
        return true;
      }
  }
  // The 0 key does not come before 1 in the scan codes, hence its own case; "7" gives kScan1 + 6.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    *code = name[0] == '0' ? plat::kScan0 : static_cast<uint8_t>(plat::kScan1 + (name[0] - '1'));
    return true;
  }
  // One or two hex digits after the prefix, so that strtoul has something to read.
  if (name.size() > 2 && name.size() <= 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(name.c_str() + 2, &end, 16);
    // Text left over, as in "0xG1", code 0 and values above one byte are refused.
    if (*end != '\0' || v == 0 || v > 0xFF) return false;
    *code = static_cast<uint8_t>(v);
    return true;
  }
  return false;
}

// Tries the name table first, then F1 to F12, then single letters, and leaves digits and 0x codes
// to KeyFromLetterDigitOrCode. `code` is written only when the name is known.
bool KeyFromName(const std::string& name, uint8_t* code) {
  for (const NamedKey& k : kNamedKeys)
    if (SameText(name, k.name)) {
      *code = k.code;
      return true;
    }
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    const int n = std::atoi(name.c_str() + 1);
    // Comparing with the number written back refuses "F01", which atoi reads as 1. F1 to F10 have
    // consecutive codes; F11 and F12 do not follow on from them and are handled below.
    if (n >= 1 && n <= 10 && std::to_string(n) == name.substr(1)) {
      *code = static_cast<uint8_t>(plat::kScanF1 + n - 1);
      return true;
    }
    if (n == 11 || n == 12) {
      *code = n == 11 ? plat::kScanF11 : plat::kScanF12;
      return true;
    }
  }
  // Letters in either case.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return KeyFromLetterDigitOrCode(
        std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))), code);
  return KeyFromLetterDigitOrCode(name, code);
}

std::string KeyName(uint8_t code) {
  for (const NamedKey& k : kNamedKeys)
    if (k.code == code) return k.name;
  // Letters and digits are found by trying each one through KeyFromName, so their codes are kept
  // in one place and the name given reads back as the same code.
  for (char ch = 'A'; ch <= 'Z'; ++ch) {
    uint8_t c = 0;
    if (KeyFromName(std::string(1, ch), &c) && c == code) return std::string(1, ch);
  }
  for (char ch = '0'; ch <= '9'; ++ch) {
    uint8_t c = 0;
    if (KeyFromName(std::string(1, ch), &c) && c == code) return std::string(1, ch);
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", code);
  return hex;
}

// The volumes here are literals that must agree with the initial values in PlayerSettings, since
// LoadSettings returns those, not this text, on the first start. The key lines come from the rows,
// for example "fire = LCtrl, RCtrl".
std::string DefaultSettingsText() {
  std::ostringstream o;
  o << "# Brinwick settings: one \"key = value\" per line; a line starting with # is a comment.\n"
       "# Written once with the defaults; the game never writes over it. Config.cfg keeps the rest.\n"
       "\n"
       "# Music volume, 0 (silent) to 100 (the game's own level).\n"
       "music_volume = 100\n"
       "# Sound effects volume, 0 (silent) to 100 (the game's own level).\n"
       "effects_volume = 100\n"
       "\n"
       "# Game keys, in play only (the menus keep theirs): one or more key names separated by commas,\n"
       "# as Left, Space, LCtrl, A, 7, an SDL key name such as \"Left Shift\" or \"Keypad 4\", or 0x.. codes.\n";
  for (const GameKeyRow& row : GameKeyRows())
    o << "# " << row.comment << "\n" << row.name << " = " << KeyList(row.defaults) << "\n";
  o << "\n"
       "# Score server base URL (http://host:port); empty for the build's. BRINWICK_SCORE_SERVER in the\n"
       "# environment overrides it.\n"
       "score_server =\n";
  return o.str();
}

PlayerSettings ParseSettings(const std::string& text, std::vector<std::string>* problems) {
  PlayerSettings s;
  const PlayerSettings defaults;
  // Which line last bound each game key (0 for its default), for conflicts found afterwards.
  std::array<int, kGameKeyCount> boundAt{};
  std::istringstream in(text);
  std::string line;
  auto report = [&](int number, const std::string& what) {
    problems->push_back(std::string(kSettingsFileName) + ":" + std::to_string(number) + ": " + what);
  };
  // The line each key was last given on, for a key given twice.
  std::vector<std::pair<std::string, int>> givenAt;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline leaves the carriage return of a Windows line end, and the control byte check below
    // would refuse every such line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A byte-order mark an editor put before the first line.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // Tabs pass, and so do bytes from 0x80 up, as in UTF-8 text. A zero byte is caught here too;
    // strtol below would take it for the end of the value.
    const auto control = std::find_if(line.begin(), line.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return (u < 0x20 && u != '\t') || u == 0x7F;
    });
    if (control != line.end()) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*control));
      report(number, std::string("control byte ") + code + " in the line; the line is left out");
      continue;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first "=" divides the line, so a value may hold more of them, as a URL can.
    const size_t eq = trimmed.find('=');
    if (eq == std::string::npos) {
      report(number, "no '=' in " + Quoted(trimmed));
      continue;
    }
    const std::string key = Trim(trimmed.substr(0, eq));
    const std::string value = Trim(trimmed.substr(eq + 1));
    // A line that applies over an earlier one of the same key: the last still wins, as it
    // always did, and the player learns which line that is.
    auto given = [&] {
      const auto earlier = std::find_if(givenAt.begin(), givenAt.end(),
                                        [&](const std::pair<std::string, int>& g) { return g.first == key; });
      if (earlier == givenAt.end()) {
        givenAt.emplace_back(key, number);
        return;
      }
      report(earlier->second, key + " is given again on line " + std::to_string(number) + ", which holds");
      earlier->second = number;
    };
    if (key == "music_volume" || key == "effects_volume") {
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      // The test for an empty value is needed because strtol reads it as 0 with nothing left over,
      // which would silence the sound. "50%" fails on the rest, and a number too large for long
      // comes back as its limit, beyond 100.
      if (value.empty() || *end != '\0' || v < 0 || v > 100) {
        report(number, key + " must be a whole number from 0 to 100, not " + Quoted(value));
        continue;
      }
      (key == "music_volume" ? s.MusicVolume : s.EffectsVolume) = static_cast<int>(v);
      given();
      continue;
    }
    if (key == "score_server") {
      if (!value.empty() && value.find("://") == std::string::npos) {
        report(number, "score_server must be a URL such as http://host:port, not " + Quoted(value));
        continue;
      }
      s.ScoreServer = value;
      given();
      continue;
    }
    const auto& rows = GameKeyRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const GameKeyRow& r) { return key == r.name; });
    if (row == rows.end()) {
      report(number, "unknown key " + Quoted(key));
      continue;
    }
    std::vector<uint8_t> codes;
    std::string bad;
    std::stringstream names(value);
    for (std::string name; std::getline(names, name, ',');) {
      name = Trim(name);
      uint8_t code = 0;
      // Stray commas are harmless: "A,,B," binds A and B.
      if (name.empty()) continue;
      if (!KeyFromName(name, &code)) bad += (bad.empty() ? "" : ", ") + name;
      else if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    // One unknown name refuses the whole line, and the game key keeps what it had before.
    if (!bad.empty()) {
      report(number, "unknown key name " + Quoted(bad) + " for " + key);
      continue;
    }
    if (std::find(codes.begin(), codes.end(), plat::kScanEscape) != codes.end()) {
      report(number, "Escape leaves the game and cannot be bound to " + key);
      continue;
    }
    if (codes.empty()) {
      report(number, key + " would have no key");
      continue;
    }
    // Replaces the binding instead of adding to it: "fire = A" takes both Ctrl keys away from
    // fire.
    s.Keys[static_cast<size_t>(row->key)] = codes;
    boundAt[static_cast<size_t>(row->key)] = number;
    given();
  }
  // One key for two game keys: the binding written last is refused and its game key goes back
  // to its default, until no key is shared (the defaults share none).
  for (bool again = true; again;) {
    again = false;
    for (size_t a = 0; a < kGameKeyCount && !again; ++a)
      for (size_t b = 0; b < kGameKeyCount && !again; ++b) {
        if (a == b) continue;
        for (uint8_t code : s.Keys[a]) {
          if (std::find(s.Keys[b].begin(), s.Keys[b].end(), code) == s.Keys[b].end()) continue;
          const size_t undo = boundAt[a] >= boundAt[b] ? a : b;
          const size_t other = undo == a ? b : a;
          report(boundAt[undo], std::string(GameKeyName(static_cast<GameKey>(undo))) + " takes " + KeyName(code) +
                                    ", which " + GameKeyName(static_cast<GameKey>(other)) + " holds; " +
                                    GameKeyName(static_cast<GameKey>(undo)) + " stays " + KeyList(defaults.Keys[undo]));
          s.Keys[undo] = defaults.Keys[undo];
          // Only after the report, which still needs the line number.
          boundAt[undo] = 0;
          again = true;
          break;
        }
      }
  }
  return s;
}

PlayerSettings LoadSettings(const std::filesystem::path& path, std::vector<std::string>* problems) {
  std::string text, error;
  bool missing = false;
  if (!ReadRegularFile(path, kMaxSettingsFile, &text, &error, &missing)) {
    // Only a missing file is created. One that exists but cannot be read, or is refused for its
    // size, is left alone.
    if (!missing) {
      problems->push_back(std::string(kSettingsFileName) + ": cannot be read (" + Shortened(error, 200) +
                          "); the defaults apply");
      return PlayerSettings{};
    }
    // First start: the commented defaults, whole or not at all, and never over a file that
    // appeared meanwhile (another copy of the game, the player).
    bool exists = false;
    // Finding that the file exists by now is not reported as a problem; its contents are not read
    // in this run, which goes on with the defaults.
    if (!WriteFileWhole(path, DefaultSettingsText(), false, &error, &exists) && !exists)
      problems->push_back(std::string(kSettingsFileName) + ": cannot be written (" + Shortened(error, 200) +
                          "); the defaults apply");
    return PlayerSettings{};
  }
  return ParseSettings(text, problems);
}

}  // namespace brinwick
