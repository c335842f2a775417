// The replay screen through the runner: the list newest first from the menu and the table,
// chosen by keys and pointer; a replay played with its speeds, pause, single steps and leave;
// delete after the question; a file the reader refuses listed but not played; and no playback
// touches the table, Config.cfg or the replays folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/replay_file.h"
#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ReadFile;

// Two recorded games (the second after the first, with a higher score) in a folder of the
// case's own, and a low table so that a modest game makes it.
fs::path FolderWithTwoGames(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  brinwick::Settings settings;
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"Low", 10 - i};
  shell_test::WriteConfigFile(dir, settings, table);
  // Each game: start, fire about, leave by Escape and Yes; "Game Over" goes to the name entry
  // or the menu.
  const std::string game =
      "key Enter\nwait 3200\nhold LCtrl\nhold Left\nwait 1500\nrelease Left\nhold Up\nwait 300\nrelease Up\n"
      "hold Right\nwait 1500\nrelease Right\nrelease LCtrl\nkey Escape\nwait 50\nkey Y\nwait 4500\nkey Escape\nwait "
      "100\n";
  const std::string script = "seed 3\nkey Space\nwait 100\n" + game + "wait 1100\n" + game;
  fs::path scriptFile = dir;
  scriptFile += ".record.script";
  std::ofstream(scriptFile) << script;
  const int raw = std::system(
      ("'" BRINWICK_HEADLESS "' -C '" + dir.string() + "' --record '" + scriptFile.string() + "' >/dev/null 2>&1")
          .c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  return dir;
}

// Every `state` line of a run as key -> value maps.
std::vector<std::map<std::string, std::string>> States(const std::string& out) {
  std::vector<std::map<std::string, std::string>> states;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> s;
    std::istringstream words(line);
    for (std::string w; words >> w;)
      if (w.find('=') != std::string::npos) s[w.substr(0, w.find('='))] = w.substr(w.find('=') + 1);
    if (s.count("screen")) states.push_back(s);
  }
  return states;
}

struct Flow {
  const char* name;
  std::string script;  // after the intro has been left; its expect lines are the checks
};

// Rows: 0 the newer game, 1 the older. The list is at y 228 + 26 * row, x from 48.
const Flow kFlows[] = {
    {"list_from_menu_by_key",
     "key R\nwait 50\nexpect screen 40\nexpect replays 2\nexpect row 0\nkey Down\nexpect row 1\nkey Down\n"
     "expect row 1\nkey Up\nexpect row 0\nkey Escape\nwait 50\nexpect screen 1\n"},
    {"list_from_menu_by_pointer", "click 380 532\nwait 50\nexpect screen 40\nexpect replays 2\n"},
    {"list_from_the_table_by_key",
     "key Down\nkey Down\nkey Enter\nwait 50\nexpect screen 4\nkey R\nwait 50\nexpect screen 40\n"},
    {"list_from_the_table_by_pointer",
     "key Down\nkey Down\nkey Enter\nwait 50\nexpect screen 4\nclick 680 570\nwait 50\nexpect screen 40\n"
     "click 80 570\nwait 50\nexpect screen 1\n"},
    {"pointer_chooses_and_plays",
     "key R\nwait 50\nmove 100 262\nwait 20\nexpect row 1\nmove 100 236\nwait 20\nexpect row 0\nclick 100 262\n"
     "wait 50\nexpect screen 2\nexpect speed x1\n"},
    {"play_then_leave_to_the_summary_and_back",
     "key R\nwait 50\nkey Enter\nwait 500\nexpect screen 2\nkey Escape\nwait 50\nexpect screen 42\nexpect speed -\n"
     "key Enter\nwait 50\nexpect screen 40\nexpect replays 2\n"},
    {"play_to_the_end_at_x8",
     "key R\nwait 50\nkey Down\nkey Enter\nwait 100\nkey 8\nwait 50\nexpect speed x8\nwait 30000\nexpect screen 42\n"
     "key Enter\nwait 50\nexpect screen 40\n"},
    {"speed_back_to_x1", "key R\nwait 50\nkey Enter\nwait 100\nkey 4\nexpect speed x4\nkey 1\nexpect speed x1\n"},
    {"delete_asks_and_no_keeps_it",
     "key R\nwait 50\nkey 0xD3\nwait 50\nexpect screen 41\nkey N\nwait 50\nexpect screen 40\nexpect replays 2\n"
     "key 0xD3\nwait 50\nkey Escape\nwait 50\nexpect screen 40\nexpect replays 2\n"},
    {"delete_with_yes_removes_it",
     "key R\nwait 50\nkey Down\nkey 0xD3\nwait 50\nexpect screen 41\nkey Y\nwait 50\nexpect screen 40\n"
     "expect replays 1\nexpect row 0\n"},
};

class ReplayScreenFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(ReplayScreenFlow, GoesWhereThePlayerLeads) {
  const Flow& f = GetParam();
  const fs::path dir = FolderWithTwoGames(std::string("flow.") + f.name);
  const std::vector<fs::path> before = brinwick::GameReplays(dir / brinwick::kReplayFolder);
  ASSERT_EQ(before.size(), 2u);
  const std::string config = ReadFile(dir / "Config.cfg");
  // Recording stays on: a playback must not add a replay of its own.
  fs::path scriptFile = dir;
  scriptFile += ".flow.script";
  std::ofstream(scriptFile) << "key Space\nwait 100\n" + f.script + "state\n";
  const std::string out = dir.string() + ".out";
  const int raw = std::system(
      ("'" BRINWICK_HEADLESS "' -C '" + dir.string() + "' --record '" + scriptFile.string() + "' >'" + out + "' 2>&1")
          .c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << f.name << ":\n" << ReadFile(out);
  EXPECT_EQ(ReadFile(dir / "Config.cfg"), config) << f.name << ": the table or the settings changed";
  const size_t deleted = std::string(f.name).find("removes") != std::string::npos ? 1 : 0;
  const std::vector<fs::path> after = brinwick::GameReplays(dir / brinwick::kReplayFolder);
  EXPECT_EQ(after.size(), before.size() - deleted) << f.name;
  if (deleted) {
    // The older one, on row 1, went.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], before[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Flows, ReplayScreenFlow, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& p) { return std::string(p.param.name); });

// Pausing stops the tape, each Right steps exactly one game frame, and at x8 the same time of
// play covers eight times the frames of x1 (virtual time: the same on any machine).
TEST(ReplayScreen, PauseStepsOneFrameAndTheSpeedsScaleThePace) {
  const fs::path dir = FolderWithTwoGames("pace");
  fs::path scriptFile = dir;
  scriptFile += ".pace.script";
  std::ofstream(scriptFile) << "key Space\nwait 100\nkey R\nwait 50\nkey Down\nkey Enter\nwait 1500\n"
                               "state\nwait 600\nstate\n"                         // 0, 1: 600 ms at x1
                               "key 8\nstate\nwait 150\nstate\n"                  // 2, 3: 150 ms at x8
                               "key 1\nkey P\nwait 50\nstate\n"                   // 4: paused
                               "wait 1000\nstate\n"                               // 5: still paused
                               "key Right\nwait 50\nstate\n"                      // 6: one step
                               "key Right\nwait 50\nkey 0x34\nwait 50\nstate\n";  // 7: two more
  const std::string out = dir.string() + ".out";
  const int raw = std::system(
      ("'" BRINWICK_HEADLESS "' -C '" + dir.string() + "' '" + scriptFile.string() + "' >'" + out + "' 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(out);
  const auto s = States(ReadFile(out));
  ASSERT_EQ(s.size(), 8u) << ReadFile(out);
  auto tape = [&](size_t i) { return std::stoll(s[i].at("tape")); };
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s[i].at("screen"), "2") << "state " << i << ": the replay ended early";
  // Frames per 600 ms of the real (virtual) clock at each speed.
  const long long atX1 = tape(1) - tape(0), atX8 = 4 * (tape(3) - tape(2));
  EXPECT_GT(atX1, 40) << "600 ms of play at x1 stepped " << atX1 << " frames";
  EXPECT_GE(atX8, 6 * atX1) << "per 600 ms x1 stepped " << atX1 << " frames, x8 " << atX8;
  EXPECT_LE(atX8, 10 * atX1) << "per 600 ms x1 stepped " << atX1 << " frames, x8 " << atX8;
  EXPECT_EQ(s[4].at("screen"), "33");
  EXPECT_EQ(tape(5), tape(4)) << "the tape ran while paused";
  EXPECT_EQ(tape(6), tape(5) + 1) << "one step";
  EXPECT_EQ(tape(7), tape(6) + 2) << "two more steps";
  EXPECT_EQ(s[7].at("screen"), "33") << "a step left the pause";
}

// A file the reader refuses is listed as it is named, marked unplayable, and Enter on it stays
// on the list.
TEST(ReplayScreen, AReplayTheReaderRefusesIsListedButNotPlayed) {
  const fs::path dir = FolderWithTwoGames("refused");
  // Newer than both games, so on row 0.
  std::ofstream(dir / brinwick::kReplayFolder / "2099-01-01_00-00-00_77_top.replay")
      << "brinwick-replay 1\nversion x\n\n";
  const shell_test::RunnerResult r = shell_test::RunHeadless(
      BRINWICK_HEADLESS, dir,
      "key Space\nwait 100\nkey R\nwait 50\nexpect replays 3\nexpect row 0\nkey Enter\nwait 100\nexpect screen 40\n"
      "expect speed -\nshot " +
          (dir.string() + ".png") + "\nkey Down\nkey Enter\nwait 100\nexpect screen 2\n",
      dir.string() + ".run");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
