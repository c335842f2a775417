// The headless runner as a program: script lines, state line, exit statuses and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "runner.h"
#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"

namespace {

namespace fs = std::filesystem;

using Result = shell_test::RunnerResult;
using shell_test::ReadFile;

// A game folder of the current case's own, holding a pack of 70 small pictures.
fs::path CaseFolder() {
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path dir = fs::current_path() / (name + ".game");
  if (!fs::exists(dir / "Data/Data.pp")) shell_test::WriteSmallPack(dir);
  return dir;
}

// Runs the runner on `script` in `dir`.
Result RunScript(const std::string& script, const fs::path& dir = CaseFolder()) {
  // CTest may run the cases of this suite at once in the same folder: files per case.
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  return shell_test::RunHeadless(BRINWICK_HEADLESS, dir, script, fs::current_path() / name);
}

TEST(Runner, OneSecondInAFreshGameFolderDraws166Or167Frames) {
  const char* game = std::getenv("BRINWICK_GAME_DIR");
  ASSERT_NE(game, nullptr);
  const fs::path copy = fs::current_path() / "game-copy";
  fs::remove_all(copy);
  fs::create_directories(copy);
  if (fs::exists(game)) fs::copy(game, copy, fs::copy_options::recursive);
  // A key skips the intro (whose pauses stop the clock's frames); then one second of the menu.
  const Result r = RunScript("key Space\nstate\nwait 1000\nstate\n", copy);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string second = r.out.substr(r.out.find('\n') + 1);
  const auto frames = [](const std::string& line) { return std::stoi(line.substr(line.find(" frames=") + 8)); };
  const int drawn = frames(second) - frames(r.out);
  EXPECT_TRUE(drawn == 166 || drawn == 167) << r.out;
  EXPECT_EQ(second.rfind("screen=1 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" windowed=1"), std::string::npos) << r.out;
}

// The backend records every platform call, and the game warps the cursor on every frame: over a
// long script the record must not keep what earlier lines made.
TEST(Runner, TheCallRecordHoldsOnlyTheLastLinesCalls) {
  const fs::path dir = CaseFolder();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::vector<size_t> sizes;
  brinwick::runner::Options options;
  options.afterLine = [&sizes](const plat::headless::Backend& b) { sizes.push_back(b.Calls().size()); };
  std::string text = "key Space\nkey Enter\nexpect screen 2\n";
  for (int i = 0; i < 30; ++i) text += "wait 1000\n";
  std::istringstream script(text);
  std::ostringstream out, err;
  const int status = brinwick::runner::RunScript(script, options, out, err);
  fs::current_path(before);
  ASSERT_EQ(status, 0) << err.str();
  ASSERT_EQ(sizes.size(), 33u);
  ASSERT_GT(sizes[3], 100u) << "a second of the game makes calls";
  for (size_t i = 4; i < sizes.size(); ++i) EXPECT_LT(sizes[i], 2 * sizes[3]) << "after line " << i + 1;
}

TEST(Runner, StateLineHasEveryKeyInOrder) {
  const Result r = RunScript("state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream words(r.out);
  std::string w, keys;
  while (words >> w) keys += w.substr(0, w.find('=')) + ",";
  EXPECT_EQ(keys,
            "screen,phase,level,kills,score,lives,energy,weapon,ammo,frames,windowed,music,sound,unsaved,replays,row,"
            "tape,speed,");
}

TEST(Runner, ExitStatuses) {
  struct Case {
    const char* script;
    int status;
    const char* message;  // expected in stderr, or empty
  } cases[] = {
      {"# a comment\n\nwait 5\nexpect screen 0\nexpect phase -\n", 0, ""},
      {"bogus\n", 2, "line 1"},
      {"wait 10\n\nfrob 3\n", 2, "line 3"},
      {"wait ten\n", 2, "line 1"},
      {"key Nope\n", 2, "line 1"},
      {"event explode\n", 2, "line 1"},
      {"expect nosuch 1\n", 2, "line 1"},
      {"wait 20\nexpect screen 5\n", 1, "line 2"},
      {"wait 20\nexpect frames 0\n", 1, "frames"},
      // Screens by name or number; the message names both screens.
      {"wait 5\nexpect screen Intro\nexpect screen 0\nkey Space\nwait 10\nexpect screen Menu\n", 0, ""},
      {"wait 5\nexpect screen Help1\n", 1, "line 2: expected screen=5 (Help1), got screen=0 (Intro)"},
      {"wait 5\nexpect screen 51\n", 1, "expected screen=51 (Help2), got screen=0 (Intro)"},
      {"expect screen Nowhere\n", 2, "line 1"},
      {"expect screen 6\n", 2, "line 1"},
      // A close request on the intro is ignored: the script runs on.
      {"event close\nexpect screen 0\nwait 10\n", 0, ""},
  };
  for (const Case& c : cases) {
    const Result r = RunScript(c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
  }
}

// A program that ends by itself hands its status to the runner: here the pack is missing.
TEST(Runner, AProgramThatEndsByItselfGivesItsStatus) {
  const fs::path empty = fs::current_path() / "no-pack.game";
  fs::remove_all(empty);
  fs::create_directories(empty);
  const Result r = RunScript("wait 100\nstate\n", empty);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot open file"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");  // the script did not run on
  EXPECT_NE(r.err.find("after line 0, with 2 script lines left unread"), std::string::npos) << r.err;
}

// The player leaves by the menu's Exit and the dialog's Yes: the program ends by itself at the
// Enter. A script that stops there, or has only comments and blank lines after it, passes; one
// with lines after it fails, since those lines (a check among them) never ran.
TEST(Runner, AScriptThatGoesOnAfterTheProgramEndedFails) {
  const std::string leave = "key Space\nwait 300\nkey Escape\nwait 100\nexpect screen 7\nkey Left\nkey Enter\n";
  struct Case {
    std::string after;
    int status;
    const char* message;  // expected in stderr, or empty
  } cases[] = {
      {"", 0, ""},
      {"# the end\n\n   \n", 0, ""},
      {"expect screen 1\n", 1, "line 8: the program ended (status 0) after line 7, with 1 script line left unread"},
      {"wait 100\n# then\nstate\nexpect screen 7\n", 1,
       "line 8: the program ended (status 0) after line 7, with 3 script lines left"},
  };
  for (const Case& c : cases) {
    const Result r = RunScript(leave + c.after);
    EXPECT_EQ(r.status, c.status) << c.after << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.after << r.err;
    EXPECT_EQ(r.out, "") << c.after;  // nothing after the end ran
  }
}

TEST(Runner, ShotWritesThePresentedFrameAsPng) {
  fs::remove(CaseFolder() / "frame.png");
  const Result r = RunScript("wait 20\nshot frame.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = ReadFile(CaseFolder() / "frame.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 800u);
  EXPECT_EQ(be32(20), 600u);
}

TEST(Runner, KeyNames) {
  struct Case {
    const char* name;
    int code;  // -1: unknown
  } cases[] = {{"Escape", 0x01}, {"Enter", 0x1C},     {"Space", 0x39}, {"Up", 0xC8},    {"Down", 0xD0}, {"Left", 0xCB},
               {"Right", 0xCD},  {"Backspace", 0x0E}, {"LCtrl", 0x1D}, {"RCtrl", 0x9D}, {"Q", 0x10},    {"P", 0x19},
               {"A", 0x1E},      {"L", 0x26},         {"Z", 0x2C},     {"M", 0x32},     {"Y", 0x15},    {"N", 0x31},
               {"1", 0x02},      {"9", 0x0A},         {"0", 0x0B},     {"0x39", 0x39},  {"0xC8", 0xC8}, {"a", -1},
               {"0x", -1},       {"0x100", -1},       {"0x00", -1},    {"Foo", -1},     {"", -1}};
  for (const Case& c : cases) {
    uint8_t code = 0;
    const bool known = brinwick::runner::KeyCodeFromName(c.name, &code);
    EXPECT_EQ(known, c.code >= 0) << c.name;
    if (known) {
      EXPECT_EQ(code, c.code) << c.name;
    }
  }
}

}  // namespace

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The intro's frames and pauses on the virtual clock (a frame every 6 ms), then every screen a
// player reaches from the menu with keys and mouse, and the file the exit writes.
TEST(Runner, WalkThroughEveryScreen) {
  const fs::path dir = CaseFolder();
  fs::remove(dir / "Config.cfg");
  const char* script =
      // Intro: 143 frames of the drop, the 1.7 s pause in the 143rd, 70 frames of the slide,
      // the 1 s pause in the 213th; the first menu frame follows at about 3.98 s.
      "wait 850\nexpect screen 0\nexpect frames 141\n"
      "wait 10\nexpect screen 100\nexpect frames 143\n"
      "wait 415\nexpect screen 100\nexpect frames 212\n"
      "key Space\nexpect screen 100\n"  // the slide ignores keys
      "wait 10\nexpect screen 1\nexpect frames 213\n"
      // Options by keys: down to the display row in force, Enter flips it to full screen; the
      // music row by Right; the sound row and the name field by the mouse.
      "key Down\nkey Enter\nexpect screen 3\n"
      "key Down\nkey Enter\nexpect windowed 0\n"
      "key Down\nkey Right\nexpect music 0\n"
      "click 270 375\nexpect sound 0\n"
      "click 400 440\nkey B\nkey O\nkey 7\nkey B\n"
      "wait 20\nkey Escape\nexpect screen 1\n"
      // High scores, the clear question, Cancel, back.
      "click 300 300\nexpect screen 4\n"
      "click 450 535\nexpect screen 8\n"
      "key Right\nkey Enter\nexpect screen 4\n"
      "key Escape\nexpect screen 1\n"
      // Help pages 1 to 6 and back; next on the last page stays.
      "click 250 365\nexpect screen 5\n"
      "move 500 520\nwait 20\nclick 500 520\nexpect screen 51\n"
      "key Enter\nexpect screen 52\nkey Enter\nexpect screen 53\nkey Enter\nexpect screen 54\n"
      "key Enter\nexpect screen 55\nkey Enter\nexpect screen 55\n"
      "key Left\nkey Enter\nexpect screen 54\n"
      "click 60 570\nexpect screen 1\n"
      // Alt+Enter back to a window and again to full screen.
      "alt Enter\nexpect windowed 1\nalt Enter\nexpect windowed 0\n"
      // Exit, no; exit, yes.
      "wait 20\nkey Escape\nexpect screen 7\nkey N\nexpect screen 1\n"
      "click 250 477\nexpect screen 7\nwait 20\nkey Enter\n";
  const Result r = RunScript(script, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  brinwick::Settings chosen;
  chosen.Windowed = false;
  chosen.MusicOn = false;
  chosen.SoundOn = false;
  chosen.PlayerName = "Bob";
  brinwick::HighScoreTable table;
  brinwick::ResetHighScores(table);
  EXPECT_EQ(Bytes(ReadFile(dir / "Config.cfg")), brinwick::EncodeConfig(chosen, table));
}

// The pad steers the menus and pauses the game; a malformed pad line is a script error.
TEST(Runner, PadLines) {
  const Result r = RunScript(
      "wait 100\nkey Enter\nexpect screen 1\n"
      // The stick down to the options, A opens them, Back leaves them.
      "pad stick 0 30000\nwait 5\npad stick 0 -100\npad A\nexpect screen 3\n"
      "pad Back\nexpect screen 1\n"
      // The D-pad up to the start button, A starts a game; Start pauses and resumes it.
      "pad Up\npad A\nexpect screen 2\nwait 20\n"
      "pad Start\nexpect screen 33\npad Start\nexpect screen 2\n"
      // Held while unplugged: nothing stays down, and the pad works after.
      "pad hold Start\nwait 5\nexpect screen 33\npad unplug\nwait 5\npad release Start\n"
      "pad Start\nexpect screen 2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* bad : {"pad Z\n", "pad\n", "pad stick 1\n", "pad stick 40000 0\n", "pad hold\n", "pad press A\n",
                          "pad unplug now\n"}) {
    const Result e = RunScript(std::string("wait 5\n") + bad);
    EXPECT_EQ(e.status, 2) << bad;
    EXPECT_NE(e.err.find("line 2"), std::string::npos) << bad << e.err;
  }
}

// A game that makes the table ends in the name entry; what Enter on it leads to depends on the
// copy having a score server. Without one: the table at once, nothing sent, and the two web
// buttons say there is no server and stay on their screens. With one (the runner's --web-host,
// a closed port here): the send question, and the web buttons open their pages.
struct ServerCase {
  const char* name;
  const char* webHost;   // "" for a copy without a score server
  int afterName;         // the screen Enter on the name entry leads to
  int noServerMessages;  // message boxes saying so
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class RunnerScoreServer : public testing::TestWithParam<ServerCase> {};

TEST_P(RunnerScoreServer, NameEntryAndWebButtons) {
  const ServerCase& c = GetParam();
  const fs::path dir = fs::current_path() / (std::string("server-") + c.name + ".game");
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  // A table of scores below zero, so that the 0 of a game left at once enters it.
  brinwick::Settings settings;
  settings.Windowed = true;
  settings.MusicOn = false;
  settings.SoundOn = false;
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"Low", -1 - i};
  shell_test::WriteConfigFile(dir, settings, table);

  std::string script =
      "wait 100\nkey Enter\nexpect screen 1\n"
      // "Visit our web site", then the start button.
      "move 300 420\nwait 20\nclick 300 420\nwait 20\nexpect screen 1\n"
      "move 300 190\nwait 20\nclick 300 190\nwait 3000\nexpect screen 2\n"
      // Left at once: over, then the name entry.
      "key Escape\nwait 100\nkey Y\nwait 5000\nexpect screen 34\n"
      "key Z\nkey O\nkey E\nwait 20\nkey Enter\nwait 100\n"
      "expect screen " +
      std::to_string(c.afterName) + "\n";
  // On the table: "World high scores" stays on it.
  if (c.afterName == 4) script += "move 400 570\nwait 20\nclick 400 570\nwait 20\nexpect screen 4\n";
  script += "state\n";

  unsetenv("BRINWICK_SCORE_SERVER");
  const Result r = shell_test::RunHeadless(BRINWICK_HEADLESS, dir, script,
                                           fs::current_path() / ("server-" + std::string(c.name)), c.webHost);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  int messages = 0;
  for (size_t at = r.err.find("has no score server set"); at != std::string::npos;
       at = r.err.find("has no score server set", at + 1))
    ++messages;
  EXPECT_EQ(messages, c.noServerMessages) << r.err;
  EXPECT_EQ(r.err.find("the score was not sent"), std::string::npos) << r.err;
  // The entry is in the local table either way: its 0 heads the scores below zero.
  brinwick::Settings readSettings;
  brinwick::HighScoreTable readTable;
  ASSERT_EQ(brinwick::ReadConfig(dir / "Config.cfg", readSettings, readTable), brinwick::ConfigRead::Whole);
  EXPECT_EQ(readTable[0].Score, 0);
  EXPECT_EQ(readTable[1].Score, -1);
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerScoreServer,
                         testing::Values(ServerCase{"none", "", 4, 2}, ServerCase{"loopback", "127.0.0.1:9", 35, 0}),
                         [](const testing::TestParamInfo<ServerCase>& i) { return std::string(i.param.name); });

// A key in the drop goes to the menu at once, and the rest of its batch is dropped.
TEST(Runner, AKeyInTheIntroGoesStraightToTheMenu) {
  const Result r = RunScript("wait 100\nkey Enter\nexpect screen 1\nwait 100\nexpect screen 1\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // No pause happened: 200 ms of frames, not 1.7 s of waiting.
  const int frames = std::stoi(r.out.substr(r.out.find(" frames=") + 8));
  EXPECT_GE(frames, 32);
  EXPECT_LE(frames, 34);
}

// The intro's slide used to ignore Escape with every other key; Escape now leaves it for the
// menu as a key in the drop does, without the pause at its end, and the other keys still do
// nothing. The slide runs from the 143rd frame (860 ms) to the 213th (about 3.98 s).
TEST(Runner, EscapeLeavesTheIntroSlide) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"escape at the slide's start", "wait 860\nexpect screen IntroSlide\nkey Escape\nexpect screen Menu\n"},
      {"escape late in the slide", "wait 1200\nexpect screen IntroSlide\nkey Escape\nexpect screen Menu\n"},
      {"after escape the menu stays and steers",
       "wait 860\nkey Escape\nwait 100\nexpect screen Menu\nkey Down\nkey Enter\nexpect screen Options\n"},
      {"other keys are still ignored",
       "wait 860\nkey Space\nkey Enter\nkey A\nkey Up\nexpect screen IntroSlide\nwait 100\n"
       "expect screen IntroSlide\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunScript(std::string(c.script) + "state\n");
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err << r.out;
  }
  // No pause after the Escape: a tenth of a second later, 16 or 17 more frames.
  const Result r = RunScript("wait 860\nstate\nkey Escape\nwait 100\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto frames = [](const std::string& line) { return std::stoi(line.substr(line.find(" frames=") + 8)); };
  const std::string second = r.out.substr(r.out.find('\n') + 1);
  const int drawn = frames(second) - frames(r.out);
  EXPECT_GE(drawn, 16) << r.out;
  EXPECT_LE(drawn, 18) << r.out;
}

// The window opens with the pointer resting over "High scores": Enter starts a game, where a
// move over the same item would have chosen it. The screen numbers: 2 the game, 3 options, 4
// the table.
TEST(Runner, APointerThatHasNotMovedChoosesNothing) {
  struct Case {
    const char* pointer;
    const char* screen;
  } cases[] = {{"place 300 305", "2"},
               {"move 300 305", "4"},
               // The keys choose "Options" after the pointer went over "High scores"; the window
               // loses the focus and comes back with the pointer where it was.
               {"move 300 305\nwait 50\nkey Up\nevent deactivate\nwait 50\nevent activate\nplace 300 305", "3"}};
  for (const Case& c : cases) {
    const std::string script = std::string("wait 100\nkey Enter\nexpect screen 1\nwait 500\n") + c.pointer +
                               "\nwait 50\nkey Enter\nwait 20\nexpect screen " + c.screen + "\n";
    const Result r = RunScript(script);
    EXPECT_EQ(r.status, 0) << script << r.err;
  }
}

}  // namespace

// --help lists every kind of script line, and each one it lists runs: a command the interpreter
// takes but the help leaves out, or the other way round, fails here.
TEST(Runner, HelpListsEveryScriptLine) {
  const fs::path out = fs::current_path() / "help.out";
  const std::string cmd = std::string("'") + BRINWICK_HEADLESS + "' --help >'" + out.string() + "' 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(out);
  const std::string help = ReadFile(out);
  struct Case {
    const char* usage;  // as the help shows it
    const char* line;   // a line of that kind that runs
  } cases[] = {
      {"wait MS", "wait 5"},
      {"key NAME", "key Space"},
      {"hold NAME", "hold Left"},
      {"release NAME", "release Left"},
      {"alt NAME", "alt Enter"},
      {"move X Y", "move 10 10"},
      {"click X Y", "click 10 10"},
      {"place X Y", "place 10 10"},
      {"mouse DX DY", "mouse 3 -2"},
      {"wheel up|down", "wheel down"},
      {"button down|up", "button up"},
      {"pad BUTTON | hold BUTTON | release BUTTON | stick X Y | unplug", "pad stick 0 0"},
      {"event close|deactivate|activate|minimize|restore|maximize|moved X Y", "event moved 5 5"},
      {"seed N", "seed 3"},
      {"shot FILE", "shot help.png"},
      {"state", "state"},
      {"expect KEY VALUE", "expect sound 1"},
  };
  std::string script;
  for (const Case& c : cases) {
    EXPECT_NE(help.find("\n  " + std::string(c.usage) + "\n"), std::string::npos) << c.usage << " missing in\n" << help;
    script += std::string(c.line) + "\nwait 5\n";
  }
  const Result r = RunScript(script);
  EXPECT_EQ(r.status, 0) << r.err;
  // Every usage line of the help is one of the cases.
  std::istringstream lines(help);
  int usages = 0;
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("  ", 0) == 0 && l.rfind("   ", 0) != 0) ++usages;
  EXPECT_EQ(usages, static_cast<int>(std::size(cases))) << help;
}
