// Replays as a whole: a scripted game through the recording runner leaves a replay that verifies,
// a changed byte, a forged number or another version is refused, the check leaves Config.cfg as
// it was, and a game played in the real window under Xvfb verifies headless.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/replay_file.h"
#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"
#include "shell/own_xvfb.h"
#include "shell/window_picture.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ReadFile;

struct RunResult {
  int status = -1;
  std::string out, err;
};

// The runner with `args` (already quoted), its output caught in files beside the folder.
RunResult Runner(const std::string& args, const fs::path& stem) {
  const std::string out = stem.string() + ".out", err = stem.string() + ".err";
  const int raw = std::system(("'" BRINWICK_HEADLESS "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

RunResult Verify(const fs::path& dir, const fs::path& replay) {
  return Runner("-C '" + dir.string() + "' --verify-replay '" + replay.string() + "'", dir.string() + ".verify");
}

// The small pack and a table of low scores, so that a modest game makes the table.
fs::path GameFolder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  brinwick::Settings settings;
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"Low", 10 - i};
  shell_test::WriteConfigFile(dir, settings, table);
  return dir;
}

std::vector<fs::path> Replays(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / brinwick::kReplayFolder, ec))
    if (e.path().extension() == ".replay") found.push_back(e.path());
  return found;
}

// About thirty seconds of play: sailing to both ends and fanning shots, a weapon change by the
// wheel and by Space, a pause, then leaving by Escape and Yes; "Game Over" hands back to the menu.
std::string Script() {
  std::string s = "seed 5\nkey Space\nwait 100\nkey Enter\nwait 3200\nhold LCtrl\n";
  for (int round = 0; round < 3; ++round) {
    s += "hold Left\nhold Down\nwait 700\nrelease Left\nwait 300\nrelease Down\n";
    for (int i = 0; i < 14; ++i) s += "hold Up\nwait 12\nrelease Up\nwait 90\n";
    s += "wheel up\nkey Space\nwheel down\nmouse 5 -3\nkey P\nwait 300\nkey P\n";
    s += "hold Right\nhold Up\nwait 700\nrelease Right\nwait 300\nrelease Up\n";
    for (int i = 0; i < 14; ++i) s += "hold Down\nwait 12\nrelease Down\nwait 90\n";
  }
  s += "release LCtrl\nkey Escape\nwait 50\nkey Y\nwait 4500\nstate\n";
  return s;
}

// The replay as the recording runner leaves it, recorded once per test in a folder named after
// the test (CTest runs the cases of a suite side by side).
const fs::path& Recorded() {
  static const fs::path replay = [] {
    const std::string name = std::string("recorded.") + testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path dir = GameFolder(name);
    std::ofstream(fs::current_path() / (name + ".script")) << Script();
    const RunResult r =
        Runner("-C '" + dir.string() + "' --record '" + (fs::current_path() / (name + ".script")).string() + "'",
               fs::current_path() / name);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<fs::path> found = Replays(dir);
    EXPECT_EQ(found.size(), 1u) << r.err;
    return found.empty() ? fs::path() : found[0];
  }();
  return replay;
}

brinwick::ReplayReader Open(const std::string& bytes) {
  brinwick::ReplayReader r;
  brinwick::ReplayProblem problem = brinwick::ReplayProblem::None;
  std::string error;
  EXPECT_TRUE(r.Open(bytes, brinwick::ProgramVersion(), &problem, &error)) << error;
  return r;
}

// The replay written again with `change` applied to its header and `extra` copies of its last
// frame added: a file whose checksum is right but whose numbers are not the game's.
std::string Rewritten(const std::string& bytes, void (*change)(brinwick::ReplayHeader&), int extra = 0) {
  brinwick::ReplayReader r = Open(bytes);
  brinwick::ReplayWriter w;
  brinwick::ReplayFrame f;
  auto put = [&](const brinwick::ReplayFrame& frame) {
    for (brinwick::ReplayEvent e : frame.events) w.AddEvent(e);
    uint32_t calls = frame.changes.empty() ? 1 : frame.changes.back().first + 1;
    for (uint32_t c = 0; c < calls; ++c) w.AddTick(frame.TickAt(c));
    w.EndFrame(frame.keys, frame.mouse);
  };
  while (r.Next(f)) put(f);
  for (int i = 0; i < extra; ++i) put(f);
  brinwick::ReplayHeader h = r.Header();
  change(h);
  return w.Finish(h);
}

TEST(Replays, AScriptedGameRecordedByTheRunnerVerifiesAndLeavesTheTableAsItWas) {
  const fs::path& replay = Recorded();
  ASSERT_FALSE(replay.empty());
  const std::string bytes = ReadFile(replay);
  const brinwick::ReplayReader r = Open(bytes);
  const brinwick::ReplayHeader& h = r.Header();
  EXPECT_EQ(h.seed, 5u);
  // The score beat the low table: the game handed over to the name entry.
  EXPECT_EQ(h.end, "name");
  EXPECT_GT(h.score, 1);
  EXPECT_GT(h.frames, 2000u);
  // The file is named by its date, time and score, and marked as one that made the table.
  EXPECT_NE(replay.filename().string().find("_" + std::to_string(h.score) + "_top.replay"), std::string::npos)
      << replay;

  const fs::path dir = GameFolder("verify");
  const std::string config = ReadFile(dir / "Config.cfg");
  const RunResult v = Verify(dir, replay);
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_NE(v.out.find("screen=1 phase=3 "), std::string::npos) << v.out;
  EXPECT_NE(v.out.find(" score=" + std::to_string(h.score) + " "), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("replay frames=" + std::to_string(h.frames) + " recorded_frames=" + std::to_string(h.frames)),
            std::string::npos)
      << v.out;
  // Checking a replay records none, never reaches the name entry and changes no byte of Config.cfg.
  EXPECT_EQ(ReadFile(dir / "Config.cfg"), config);
  EXPECT_TRUE(Replays(dir).empty());
}

TEST(Replays, AChangedByteIsRefusedAsDamaged) {
  const fs::path& replay = Recorded();
  ASSERT_FALSE(replay.empty());
  const std::string bytes = ReadFile(replay);
  const size_t body = bytes.find("\n\n") + 2;
  const fs::path dir = GameFolder("damaged");
  // A byte of the header's magic, of a number, of the checksum, and of the body's start and end.
  const size_t places[] = {3, bytes.find("score ") + 6, bytes.find("crc32 ") + 7, body, body + 10, bytes.size() - 1};
  for (size_t at : places) {
    std::string bad = bytes;
    bad[at] = static_cast<char>(bad[at] ^ 0x04);
    const fs::path file = dir / ("bad-" + std::to_string(at) + ".replay");
    std::ofstream(file, std::ios::binary) << bad;
    const RunResult v = Verify(dir, file);
    EXPECT_EQ(v.status, 2) << "byte " << at << ": " << v.out << v.err;
    const bool named = v.err.find("damaged") != std::string::npos || v.err.find("not a replay") != std::string::npos;
    EXPECT_TRUE(named) << v.err;
  }
}

TEST(Replays, NumbersThatAreNotTheGamesAreNamed) {
  const fs::path& replay = Recorded();
  ASSERT_FALSE(replay.empty());
  const std::string bytes = ReadFile(replay);
  const brinwick::ReplayHeader h = Open(bytes).Header();
  const fs::path dir = GameFolder("forged");
  struct Case {
    std::string file;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {Rewritten(bytes, [](brinwick::ReplayHeader&) {}), 0, ""},
      {Rewritten(bytes, [](brinwick::ReplayHeader& x) { x.score += 1; }), 1,
       "the final score is " + std::to_string(h.score) + ", the replay recorded " + std::to_string(h.score + 1)},
      // The game ends where it ended; frames recorded after it are not its own.
      {Rewritten(
           bytes, [](brinwick::ReplayHeader&) {}, 25),
       1, "the game ran " + std::to_string(h.frames) + " frames, the replay recorded " + std::to_string(h.frames + 25)},
      // The rules decide, not the program's version; a file from before the rules were numbered
      // is still held to the program's version.
      {Rewritten(bytes, [](brinwick::ReplayHeader& x) { x.version = "0.1.0"; }), 0, ""},
      {Rewritten(bytes, [](brinwick::ReplayHeader& x) { x.rules += 1; }), 2,
       "from another version: played by rules " + std::to_string(brinwick::kRulesVersion + 1)},
      {Rewritten(bytes,
                 [](brinwick::ReplayHeader& x) {
                   x.version = "0.1.0";
                   x.rules = 0;
                 }),
       2, "from another version: recorded by version 0.1.0"},
      {Rewritten(bytes, [](brinwick::ReplayHeader& x) { x.rules = 0; }), 0, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path file = dir / ("case-" + std::to_string(n++) + ".replay");
    std::ofstream(file, std::ios::binary) << c.file;
    const RunResult v = Verify(dir, file);
    EXPECT_EQ(v.status, c.status) << c.says << "\n" << v.out << v.err;
    EXPECT_NE(v.err.find(c.says), std::string::npos) << v.err;
  }
}

// The last line of a check: frames and scores, the replay's rules and its game's digest.
std::string ResultLine(const std::string& out) {
  const size_t at = out.rfind("replay frames=");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(Replays, TheRulesSteppedAloneEndAsTheDrawnPlaybackDoes) {
  const fs::path& replay = Recorded();
  ASSERT_FALSE(replay.empty());
  const std::string bytes = ReadFile(replay);
  const fs::path dir = GameFolder("unseen");
  const std::string files[] = {
      bytes,
      Rewritten(bytes, [](brinwick::ReplayHeader& x) { x.score += 1; }),
      Rewritten(
          bytes, [](brinwick::ReplayHeader&) {}, 25),
  };
  int n = 0;
  for (const std::string& bytesOfCase : files) {
    const fs::path file = dir / ("case-" + std::to_string(n++) + ".replay");
    std::ofstream(file, std::ios::binary) << bytesOfCase;
    const RunResult unseen = Verify(dir, file);
    const RunResult drawn =
        Runner("-C '" + dir.string() + "' --drawn --verify-replay '" + file.string() + "'", dir.string() + ".drawn");
    EXPECT_EQ(unseen.status, drawn.status) << unseen.err << drawn.err;
    EXPECT_FALSE(ResultLine(unseen.out).empty()) << unseen.out;
    EXPECT_EQ(ResultLine(unseen.out), ResultLine(drawn.out));
    // The drawn one drew every frame it stepped; the other none.
    EXPECT_NE(unseen.out.find(" frames=0 "), std::string::npos) << unseen.out;
    EXPECT_EQ(drawn.out.find(" frames=0 "), std::string::npos) << drawn.out;
  }
}

#if BRINWICK_WINDOW_PICTURES
// xdotool's key down and up on the display, held for `ms`.
void Press(const std::string& xdotool, const std::string& key, int ms) {
  std::system(("'" + xdotool + "' keydown " + key).c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::system(("'" + xdotool + "' keyup " + key).c_str());
}

using shell_test::Picture;
using shell_test::Rect;
using Clock = std::chrono::steady_clock;

constexpr Rect kWhole{0, 0, 800, 600};
constexpr Rect kTopPanel{0, 0, 800, 72};
constexpr Rect kDialog{210, 200, 380, 200};

// The screens the real window goes through, as the headless runner draws them from the same
// data: the main menu with "Start game" chosen, the game's first frames and the quit dialog over
// them. The window shows the same frame pixel for pixel, so a screen is told by how much of a
// part of it the window shares with these.
struct Screens {
  Picture menu, game, quit;

  // The main menu, whatever item is chosen (another one lights up 3 to 5% of the frame).
  bool Menu(const Picture& p) const { return shell_test::Match(p, menu, kWhole) >= 0.9; }
  bool StartChosen(const Picture& p) const { return shell_test::Match(p, menu, kWhole) >= 0.99; }
  // The top panel at the start of a game: level 1, no score, three ships, full energy.
  bool Game(const Picture& p) const { return shell_test::Match(p, game, kTopPanel) >= 0.9; }
  // The dialog box over the game (the menu's exit dialog has the same box, not the panel); the
  // score and the ammunition in the panel may have changed by then.
  bool Quit(const Picture& p) const {
    return shell_test::Match(p, quit, kDialog) >= 0.9 && shell_test::Match(p, game, kTopPanel) >= 0.6;
  }
  std::string Seen(const Picture& p) const {
    return "the window shares " + std::to_string(shell_test::Match(p, menu, kWhole)) + " of the menu, " +
           std::to_string(shell_test::Match(p, game, kTopPanel)) + " of the game's top panel and " +
           std::to_string(shell_test::Match(p, quit, kDialog)) + " of the quit dialog";
  }
};

bool DrawScreens(const fs::path& data, Screens* screens, std::string* error) {
  const fs::path dir = fs::current_path() / "window-game.reference";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(data / "Data", dir / "Data", fs::copy_options::recursive);
  const std::string menu = (dir / "menu.png").string(), game = (dir / "game.png").string(),
                    quit = (dir / "quit.png").string();
  std::ofstream(dir / "screens.script") << "key Space\nwait 100\nshot " << menu << "\nkey Enter\nwait 3200\nshot "
                                        << game << "\nkey Escape\nwait 100\nshot " << quit << "\n";
  const RunResult r = Runner("-C '" + dir.string() + "' '" + (dir / "screens.script").string() + "'", dir);
  if (r.status != 0) {
    *error = "the runner did not draw the screens: " + r.err;
    return false;
  }
  return shell_test::ReadPng(menu, &screens->menu, error) && shell_test::ReadPng(game, &screens->game, error) &&
         shell_test::ReadPng(quit, &screens->quit, error);
}

// Watches the game's window: captures it until a picture passes `seen`, the game ends or
// `limit` passes. The last picture is kept for the failure message.
struct Watch {
  shell_test::WindowCapture& window;
  pid_t pid;
  Picture last;
  std::string ended;

  bool Until(const std::function<bool(const Picture&)>& seen, Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    do {
      if (window.Capture(&last) && seen(last)) return true;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = "the game ended (status " + std::to_string(status) + "); ";
        pid = -1;
        return false;
      }
      if (pid < 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return false;
  }
  // What the window showed last, written beside the test as NAME.png, and where.
  std::string Kept(const Screens& screens, const std::string& name) const {
    const fs::path file = fs::current_path() / ("window-game." + name + ".png");
    const bool written = shell_test::WritePng(file.string(), last);
    return ended + screens.Seen(last) + (written ? " (the last picture is " + file.string() + ")" : "");
  }
};
#endif

// The real game in a window on its own X server, played with xdotool: each step waits until the
// window shows what the step needs (the menu, the game, the quit dialog), however slowly the
// machine starts or draws, and the replay it writes verifies headless.
TEST(Replays, AGamePlayedInTheRealWindowVerifiesHeadless) {
#if !BRINWICK_WINDOW_PICTURES
  GTEST_SKIP() << "built without Xlib";
#else
  const std::string xdotool = shell_test::FindOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  const auto server = shell_test::OwnDisplay();
  if (!server) return;
  const fs::path work = fs::current_path() / "window-game";
  fs::remove_all(work);
  const char* game = std::getenv("BRINWICK_GAME_DIR");
  ASSERT_TRUE(game && fs::exists(fs::path(game) / "Data/Data.pp"));
  Screens screens;
  std::string error;
  ASSERT_TRUE(DrawScreens(game, &screens, &error)) << error;
  fs::create_directories(work);
  fs::copy(fs::path(game) / "Data", work / "Data", fs::copy_options::recursive);
  fs::copy(fs::path(game) / "sound", work / "sound", fs::copy_options::recursive);

  const pid_t pid = fork();
  if (pid == 0) {
    shell_test::DetachChild();
    if (chdir(work.c_str()) != 0) _exit(126);
    execl(BRINWICK_GAME, BRINWICK_GAME, "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  struct Killer {
    pid_t pid;
    ~Killer() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } killer{pid};
  shell_test::WindowCapture window(server->Display());
  ASSERT_TRUE(window.Connected());
  const Clock::time_point start = Clock::now();
  while (!window.Find("Brinwick") && Clock::now() - start < std::chrono::minutes(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(window.Find("Brinwick")) << "no viewable game window within two minutes: " << window.Describe("Brinwick");
  Watch watch{window, pid, {}, {}};
  const auto menu = [&](const Picture& p) { return screens.Menu(p); };
  const auto playing = [&](const Picture& p) { return screens.Game(p); };
  const auto quit = [&](const Picture& p) { return screens.Quit(p); };

  // The intro runs its course (its second half ignores keys); the start button, once it shows.
  ASSERT_TRUE(watch.Until(menu, std::chrono::minutes(2)))
      << "no main menu within two minutes of the window: " << watch.Kept(screens, "menu");
  // The server's pointer sits in the middle of the screen, over "High scores", and the menu
  // follows it when the window maps there: Up until "Start game" is chosen.
  const auto startChosen = [&](const Picture& p) { return screens.StartChosen(p); };
  bool chosen = watch.Until(startChosen, std::chrono::seconds(1));
  for (const Clock::time_point begin = Clock::now(); !chosen && Clock::now() - begin < std::chrono::minutes(2);) {
    Press(xdotool, "Up", 100);
    chosen = watch.Until(startChosen, std::chrono::seconds(5));
    if (!watch.ended.empty()) break;
  }
  ASSERT_TRUE(chosen) << "\"Start game\" not chosen within two minutes of pressing Up on the menu: "
                      << watch.Kept(screens, "start");
  Press(xdotool, "Return", 100);
  ASSERT_TRUE(watch.Until(playing, std::chrono::minutes(1)))
      << "no game within a minute of Return on the menu: " << watch.Kept(screens, "game");
  // A few seconds of play: sailing, aiming and firing, a weapon change and a pause.
  std::system(("'" + xdotool + "' keydown Control_L").c_str());
  Press(xdotool, "Left", 800);
  Press(xdotool, "Up", 300);
  Press(xdotool, "Right", 1500);
  Press(xdotool, "space", 100);
  Press(xdotool, "p", 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Press(xdotool, "p", 100);
  Press(xdotool, "Down", 300);
  std::system(("'" + xdotool + "' keyup Control_L").c_str());
  // Escape asks only once the level's banner has gone: pressed again while the game still shows.
  bool asked = false;
  for (const Clock::time_point begin = Clock::now(); !asked && Clock::now() - begin < std::chrono::minutes(2);) {
    Press(xdotool, "Escape", 100);
    asked = watch.Until(quit, std::chrono::seconds(5));
    if (!watch.ended.empty()) break;
  }
  ASSERT_TRUE(asked) << "no quit dialog within two minutes of pressing Escape in the game: "
                     << watch.Kept(screens, "quit");
  std::printf("the quit dialog: %s\n", screens.Seen(watch.last).c_str());
  Press(xdotool, "y", 100);
  // "Game Over" hands back to the menu, and the replay is written then.
  std::vector<fs::path> found;
  ASSERT_TRUE(watch.Until(
      [&](const Picture& p) {
        found = Replays(work);
        return !found.empty() && screens.Menu(p);
      },
      std::chrono::minutes(2)))
      << "no replay and menu within two minutes of leaving the game: " << found.size() << " replay(s), "
      << watch.Kept(screens, "over");
  ASSERT_EQ(found.size(), 1u);
  const brinwick::ReplayHeader h = Open(ReadFile(found[0])).Header();
  EXPECT_EQ(h.end, "menu");
  EXPECT_GT(h.frames, 100u) << "a game from the start button to the quit dialog's Yes and its end";
  const RunResult v = Verify(work, found[0]);
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  std::printf("the window game ran %llu frames\n", static_cast<unsigned long long>(h.frames));
#endif
}

}  // namespace
