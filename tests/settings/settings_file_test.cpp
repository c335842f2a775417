// settings.ini: the file first written parses back to the defaults, each bad line is named with
// its number while the rest applies, bindings take runner and SDL key names and never leave a game
// key without a key, and the file is written once and never over the player's.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_devices.h"

namespace brinwick {
namespace {

namespace fs = std::filesystem;
using Codes = std::vector<uint8_t>;

// The value of a GameKey is its index in Keys. The result refers into s, so s must outlive it.
const Codes& KeysOf(const PlayerSettings& s, GameKey k) { return s.Keys[static_cast<size_t>(k)]; }

TEST(SettingsFile, TheFirstFileHoldsEveryKeyWithItsDefaultAndACommentAndReadsBackWithoutProblem) {
  const std::string text = DefaultSettingsText();
  // The newline before the key and the " =" after it tie the match to a line that begins with the
  // key; a mention inside a comment does not count.
  for (const char* key : {"music_volume", "effects_volume", "left", "right", "aim_up", "aim_down", "fire",
                          "next_weapon", "pause", "score_server"}) {
    const size_t at = text.find(std::string("\n") + key + " =");
    ASSERT_NE(at, std::string::npos) << key;
    // The line before each key is its comment.
    const size_t lineStart = text.rfind('\n', at - 1);
    // The position at is the newline that ends the comment line, so searching back from at - 1
    // finds the newline before that line, and + 1 its first character. If the comment opens the
    // whole text, rfind gives npos and npos + 1 wraps to 0, which is again its first character.
    EXPECT_EQ(text[lineStart + 1], '#') << key;
  }
  std::vector<std::string> problems;
  const PlayerSettings s = ParseSettings(text, &problems);
  // The streamed part is evaluated only when the check fails, and then the list has an entry, so
  // front() is valid.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_TRUE(s.DefaultKeys());
  EXPECT_EQ(s.MusicVolume, 100);
  EXPECT_EQ(s.EffectsVolume, 100);
  EXPECT_EQ(s.ScoreServer, "");
  // The lists are compared in order: left control first, then right. The extra parentheses keep
  // the macro from splitting the braces at the comma.
  EXPECT_EQ(KeysOf(s, GameKey::Fire), (Codes{plat::kScanLeftCtrl, plat::kScanRightCtrl}));
  EXPECT_EQ(KeysOf(s, GameKey::NextWeapon), (Codes{plat::kScanSpace}));
}

// A file of one bad line between two good ones: the problem is reported with the line's number,
// and both good lines still apply.
struct BadLine {
  const char* line;
  // A part of the expected message, so a case can give just the piece that tells its problem from
  // others.
  const char* problem;
};

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, IsReportedWithItsNumberAndTheRestApplies) {
  const BadLine& c = GetParam();
  const std::string text = std::string("music_volume = 40\n# a comment\n") + c.line + "\neffects_volume=7\n";
  std::vector<std::string> problems;
  const PlayerSettings s = ParseSettings(text, &problems);
  ASSERT_EQ(problems.size(), 1u) << c.line;
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the file name and line number.
  EXPECT_EQ(problems[0].rfind("settings.ini:3: ", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  EXPECT_EQ(s.MusicVolume, 40);
  EXPECT_EQ(s.EffectsVolume, 7);
  // A refused binding is dropped as a whole. For "fire = LCtrl, Hyper" the good half is not kept,
  // as fire with left control alone would no longer be the default pair.
  EXPECT_TRUE(s.DefaultKeys()) << c.line;
}

// Setting names are matched by case, so Music_Volume is unknown. Codes are accepted from 0x01 to
// 0xFF, which puts 0x00 and 0x100 just outside. "left = Right" and "fire = Space" fail because the
// other game key still holds its default there. The tests are named by index, since a gtest name
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLineTest,
    ::testing::Values(BadLine{"music_volume 50", "no '='"}, BadLine{"volume = 50", "unknown key \"volume\""},
                      BadLine{"Music_Volume = 50", "unknown key"}, BadLine{"music_volume = 101", "0 to 100"},
                      BadLine{"music_volume = -1", "0 to 100"}, BadLine{"music_volume = loud", "0 to 100"},
                      BadLine{"music_volume = 5 0", "0 to 100"}, BadLine{"effects_volume =", "0 to 100"},
                      BadLine{"score_server = scores.example.org", "must be a URL"},
                      BadLine{"left =", "left would have no key"}, BadLine{"fire = , ,", "fire would have no key"},
                      BadLine{"left = Leftt", "unknown key name \"Leftt\""},
                      BadLine{"fire = LCtrl, Hyper", "unknown key name \"Hyper\""},
                      BadLine{"pause = 0x100", "unknown key name"}, BadLine{"pause = 0x00", "unknown key name"},
                      BadLine{"pause = Escape", "Escape leaves the game"},
                      BadLine{"left = Right", "left takes Right, which right holds; left stays Left"},
                      BadLine{"fire = Space", "fire takes Space, which next_weapon holds"}),
    [](const ::testing::TestParamInfo<BadLine>& param) { return "line" + std::to_string(param.index); });

// Bindings that are taken, by the key names of the runner and of SDL.
struct Binding {
  // One or more whole lines of a settings file.
  const char* text;
  GameKey key;
  // The exact list expected for key, in the order written; other game keys that the text binds are
  // not compared.
  Codes codes;
};

class BindingTest : public ::testing::TestWithParam<Binding> {};

TEST_P(BindingTest, BindsTheNamedKeys) {
  const Binding& c = GetParam();
  std::vector<std::string> problems;
  const PlayerSettings s = ParseSettings(c.text, &problems);
  EXPECT_TRUE(problems.empty()) << c.text << ": " << problems.front();
  EXPECT_EQ(KeysOf(s, c.key), c.codes) << c.text;
  // Every case moves at least one game key off its default, so a text that was silently ignored
  // would show here.
  EXPECT_FALSE(s.DefaultKeys());
  // The way back, as a key press is looked up: each code must lead to the game key that holds it.
  // The ASSERT comes first because found means nothing when no key holds the code.
  for (uint8_t code : c.codes) {
    GameKey found = GameKey::Pause;
    ASSERT_TRUE(s.KeyFor(code, &found)) << c.text;
    EXPECT_EQ(found, c.key) << c.text;
  }
}

// Key names are taken in either case ("d") and may be mixed with hexadecimal codes: "0x19, Q"
// gives P, then Q. A key named twice in one line is kept once. The two-line swaps pass only if
// clashes are judged after the whole file is read: at the first line, the other game key still has
// its default.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingTest,
    ::testing::Values(Binding{"left = A", GameKey::Left, {plat::kScanA}},
                      Binding{"right = d", GameKey::Right, {plat::kScanD}},
                      Binding{"aim_up = W, Keypad 8", GameKey::AimUp, {plat::kScanW, plat::kScanNumpad8}},
                      Binding{"aim_down = S", GameKey::AimDown, {plat::kScanS}},
                      Binding{"fire = Left Shift", GameKey::Fire, {plat::kScanLeftShift}},
                      Binding{"fire = Return", GameKey::Fire, {plat::kScanEnter}},
                      Binding{"next_weapon = Tab, 1", GameKey::NextWeapon, {plat::kScanTab, plat::kScan1}},
                      Binding{"pause = F1", GameKey::Pause, {plat::kScanF1}},
                      Binding{"pause = 0x19, Q", GameKey::Pause, {plat::kScanP, plat::kScanQ}},
                      Binding{"pause = Q, Q", GameKey::Pause, {plat::kScanQ}},
                      // Swapped in two lines: neither is refused, though each takes the other's default.
                      Binding{"left = Right\nright = Left", GameKey::Right, {plat::kScanLeft}},
                      Binding{"fire = Space\nnext_weapon = LCtrl", GameKey::Fire, {plat::kScanSpace}}),
    [](const ::testing::TestParamInfo<Binding>& param) { return "binding" + std::to_string(param.index); });

TEST(SettingsFile, OfTwoBindingsOfOneKeyTheLaterIsRefused) {
  std::vector<std::string> problems;
  const PlayerSettings s = ParseSettings("left = A\nright = D\n\naim_up = A, W\n", &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "settings.ini:4: aim_up takes A, which left holds; aim_up stays Up");
  EXPECT_EQ(KeysOf(s, GameKey::Left), (Codes{plat::kScanA}));
  EXPECT_EQ(KeysOf(s, GameKey::AimUp), (Codes{plat::kScanUp}));
}

TEST(SettingsFile, KeyNamesGoBothWays) {
  // Code 0 is left out, as it is not a key that a binding can name. The counter is an int because
  // a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 1; code < 256; ++code) {
    const std::string name = KeyName(static_cast<uint8_t>(code));
    uint8_t back = 0;
    // Every code must have a name that reads back, including codes with no common key, so that any
    // binding can be written out and parsed again.
    ASSERT_TRUE(KeyFromName(name, &back)) << name;
    EXPECT_EQ(back, code) << name;
  }
  uint8_t c = 0;
  EXPECT_TRUE(KeyFromName("left ctrl", &c));
  EXPECT_EQ(c, plat::kScanLeftCtrl);
  // Near misses are refused rather than guessed at: F1 is a key name, F01 is not.
  EXPECT_FALSE(KeyFromName("", &c));
  EXPECT_FALSE(KeyFromName("F13", &c));
  EXPECT_FALSE(KeyFromName("F01", &c));
}

// Makes an empty folder under the working directory and deletes whatever an earlier run left
// there. Tests must use different names, or one would wipe the other's files.
fs::path Folder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SettingsFile, IsWrittenOnceAndNeverOverThePlayersEdits) {
  const fs::path dir = Folder("once");
  const fs::path path = dir / kSettingsFileName;
  std::vector<std::string> problems;
  // No file exists yet: this load writes it, and a missing file is not reported as a problem.
  PlayerSettings s = LoadSettings(path, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Read(path), DefaultSettingsText());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next load.
  std::ofstream(path, std::ios::trunc) << "music_volume = 30\nbogus\n";
  s = LoadSettings(path, &problems);
  EXPECT_EQ(s.MusicVolume, 30);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "settings.ini:2: no '=' in \"bogus\"");
  EXPECT_EQ(Read(path), "music_volume = 30\nbogus\n");
  // Unreadable (a folder in its place): the defaults, a line, nothing written.
  const fs::path other = Folder("unreadable") / kSettingsFileName;
  fs::create_directories(other);
  problems.clear();
  s = LoadSettings(other, &problems);
  EXPECT_EQ(s.MusicVolume, 100);
  EXPECT_TRUE(s.DefaultKeys());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("cannot be read"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(other));
}

// What an editor or a slip of the hand puts into the file: each case's text, the problems it
// gives (each a part of the message, by line) and the volume that holds.
struct EditedFile {
  // Also becomes the name of the test, so it may hold only letters, digits and underscores.
  const char* name;
  std::string text;
  std::vector<std::string> problems;
  // Stays at the default of 100 where no line gives a valid volume.
  int musicVolume;
};

class EditedFileTest : public ::testing::TestWithParam<EditedFile> {};

TEST_P(EditedFileTest, IsReadAsThePlayerMeantIt) {
  const EditedFile& c = GetParam();
  std::vector<std::string> problems;
  const PlayerSettings s = ParseSettings(c.text, &problems);
  // The counts must agree before the loop indexes both lists. The message checks for an empty list
  // because problems may be the shorter of the two.
  ASSERT_EQ(problems.size(), c.problems.size()) << c.name << ": " << (problems.empty() ? "" : problems[0]);
  for (size_t i = 0; i < problems.size(); ++i)
    EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << c.name << ": " << problems[i];
  // Messages quote just the start of a long line; otherwise the 10 MiB cases would put 10,485,760
  // bytes into one message.
  for (const std::string& p : problems)
    EXPECT_LE(p.size(), 200u) << c.name << ": a message of " << p.size() << " bytes";
  EXPECT_EQ(s.MusicVolume, c.musicVolume) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditedFileTest,
    ::testing::Values(
        EditedFile{"bom", "\xEF\xBB\xBFmusic_volume = 20\neffects_volume = 3\n", {}, 20},
        EditedFile{"bom_crlf", "\xEF\xBB\xBF# comment\r\nmusic_volume = 21\r\n", {}, 21},
        EditedFile{"given_again",
                   "music_volume = 20\neffects_volume = 3\nmusic_volume = 60\n",
                   {"settings.ini:1: music_volume is given again on line 3"},
                   60},
        EditedFile{"given_three_times",
                   "music_volume = 20\nmusic_volume = 30\n\nmusic_volume = 40\n",
                   {"settings.ini:1: music_volume is given again on line 2",
                    "settings.ini:2: music_volume is given again on line 4"},
                   40},
        EditedFile{"key_given_again",
                   "pause = Q\nmusic_volume = 9\npause = W\n",
                   {"settings.ini:1: pause is given again on line 3"},
                   9},
        EditedFile{"bad_later_line_is_no_repeat",
                   "music_volume = 20\nmusic_volume = loud\n",
                   {"settings.ini:2: music_volume must be"},
                   20},
        EditedFile{"nul",
                   std::string("music_volume = 2\0 0\nmusic_volume = 5\n", 37),
                   {"settings.ini:1: control byte 0x00"},
                   5},
        EditedFile{"escape_byte", "music_volume = 3\x1b[0m\n", {"settings.ini:1: control byte 0x1B"}, 100},
        EditedFile{"delete_byte", "music_volume = 3\x7f\n", {"settings.ini:1: control byte 0x7F"}, 100},
        EditedFile{"tab_is_space", "music_volume\t=\t44\n", {}, 44},
        EditedFile{"long_value",
                   "music_volume = " + std::string(10u << 20, '9') + "\n",
                   {"settings.ini:1: music_volume must"},
                   100},
        EditedFile{
            "long_line", std::string(10u << 20, 'x') + "\nmusic_volume = 8\n", {"settings.ini:1: no '=' in \"xxx"}, 8}),
    [](const ::testing::TestParamInfo<EditedFile>& p) { return std::string(p.param.name); });

// A first start on a full disk (a file size limit stands for it): no settings.ini at all, so
// that the next start writes the commented defaults, and the problem is said.
TEST(SettingsFile, AFirstWriteThatFailsLeavesNoFile) {
  const fs::path dir = Folder("full");
  const fs::path path = dir / kSettingsFileName;
  // The file size limit holds for a whole process, and a lowered hard limit cannot simply be
  // raised again, so it is set in a child. The parent can still write files afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal kills the process at the limit. Ignored, it lets the write fail with
    // an error that LoadSettings can report.
    signal(SIGXFSZ, SIG_IGN);
    // 64 bytes are too few for the defaults: the ten setting names with their " =" alone take 101.
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<std::string> problems;
    const PlayerSettings s = LoadSettings(path, &problems);
    const bool said = problems.size() == 1 && problems[0].find("cannot be written") != std::string::npos;
    // The child reports through its exit status, since a failed EXPECT in it would not reach the
    // parent. _exit skips the exit handlers and buffered output copied from the parent by the
    // fork.
    _exit(said && s.DefaultKeys() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED comes first because a child killed by a signal has no exit status to read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write was not reported";
  EXPECT_FALSE(fs::exists(path)) << "a settings.ini of " << fs::file_size(path) << " bytes was left";
  EXPECT_TRUE(fs::is_empty(dir)) << "a temporary file was left";
  // The next start, with room, writes the defaults.
  std::vector<std::string> problems;
  LoadSettings(path, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Read(path), DefaultSettingsText());
}

// A pipe or a device in the file's place is refused at once (a read would never end).
TEST(SettingsFile, APipeOrADeviceIsRefusedWithoutWaiting) {
  const fs::path dir = Folder("pipe");
  const fs::path pipe = dir / kSettingsFileName;
  // Opening a pipe for reading blocks until a writer comes, and none does here; /dev/zero opens
  // but has no end. A test that hangs therefore means the file type was not checked before the
  // read.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& path : {pipe, fs::path("/dev/zero")}) {
    std::vector<std::string> problems;
    const PlayerSettings s = LoadSettings(path, &problems);
    ASSERT_EQ(problems.size(), 1u) << path;
    EXPECT_NE(problems[0].find("not a file"), std::string::npos) << problems[0];
    EXPECT_TRUE(s.DefaultKeys());
  }
}

}  // namespace
}  // namespace brinwick
