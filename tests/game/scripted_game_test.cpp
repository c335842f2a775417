// A whole game through the headless runner on the built game's pictures: the start button, a
// few levels fought with the fire button and the arrow keys, "Game Over" and the name entry;
// the same script and seed replay the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"

namespace {

namespace fs = std::filesystem;

// A game folder with the pack of 70 small pictures (the rules do not depend on the pictures, and
// the small ones keep a two-minute game quick under the sanitizers) and a table of low scores
// (50 down to 5), a window and no sound, so that a modest score enters the table.
fs::path GameFolder(const std::string& name) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  brinwick::Settings settings;
  settings.Windowed = true;
  settings.MusicOn = false;
  settings.SoundOn = false;
  settings.PlayerName = "Ada";
  brinwick::HighScoreTable table;
  for (int i = 0; i < brinwick::kHighScoreCount; ++i) table[i] = {"Low", 50 - 5 * i};
  shell_test::WriteConfigFile(dir, settings, table);
  return dir;
}

using Result = shell_test::RunnerResult;

Result RunRunner(const fs::path& dir, const std::string& script) {
  // A closed loopback port as the score server, so that the name entry leads to the send question.
  return shell_test::RunHeadless(BRINWICK_HEADLESS, dir, script, dir / "play", "127.0.0.1:9");
}

// The key=value pairs of one state line.
std::map<std::string, std::string> Pairs(const std::string& line) {
  std::map<std::string, std::string> m;
  std::istringstream words(line);
  std::string w;
  while (words >> w) m[w.substr(0, w.find('='))] = w.substr(w.find('=') + 1);
  return m;
}

std::vector<std::map<std::string, std::string>> States(const std::string& out) {
  std::vector<std::map<std::string, std::string>> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("screen=", 0) == 0) states.push_back(Pairs(line));
  return states;
}

// A fan of shots: the gun turned by two frames' worth (0.06 rad) between shots of weapon 0,
// whose gun fires a bullet every 100 ms while the fire key is held.
std::string Fan(const char* key) {
  std::string s;
  for (int i = 0; i < 14; ++i) s += std::string("hold ") + key + "\nwait 12\nrelease " + key + "\nwait 90\n";
  return s;
}

// One round of the fight, about 8 s: the units come in at the sides and stay near them, so the
// ship runs to the left end and fans its bullets from 2.5 to 3.3 rad and back (up and a little
// to the left), then to the right end and fans from 3.8 to 3.0 and back. Holding a turn key for
// a second puts the gun at the end of its range (1.7 or 4.6) first.
std::string Round() {
  return "hold Left\nhold Down\nwait 700\nrelease Left\nwait 300\nrelease Down\nhold Up\nwait 162\nrelease Up\n" +
         Fan("Up") + Fan("Down") +
         "hold Right\nhold Up\nwait 700\nrelease Right\nwait 300\nrelease Up\nhold Down\nwait 162\nrelease Down\n" +
         Fan("Down") + Fan("Up") + "state\n";
}

std::string Script() {
  std::string s =
      "seed 11\n"
      // Past the intro to the menu, whose first button starts a game.
      "key Space\nwait 100\nexpect screen 1\n"
      "key Enter\nwait 20\nexpect screen 2\nexpect level 1\nexpect lives 3\nexpect score 0\nstate\n"
      // The ship drives in under the banner (about 0.4 s), the banner stays 2 s, then play.
      "wait 200\nexpect phase -1\n"
      "wait 1000\nexpect phase 0\nstate\n"
      "wait 1500\nexpect phase 1\nexpect kills 0\nexpect ammo 99,0,0,0,0\nstate\n"
      "hold LCtrl\n";
  // Fifteen rounds, about two minutes: the five kills of level 1, the ten of level 2, into the storm
  // level 3, where the last ship is lost.
  for (int i = 1; i <= 15; ++i) {
    s += Round();
    if (i == 3) s += "expect level 2\n";
    if (i == 10) s += "expect level 3\n";
  }
  s += "release LCtrl\nexpect phase 3\nexpect lives 0\n"
       // Over, begun in the last round, hands back 4 s after it began: the score beats the table's last entry, so the
       // name entry.
       "wait 1500\nexpect screen 34\nstate\n"
       "key B\nkey O\nwait 20\nkey Enter\nwait 20\nexpect screen 35\nstate\n"
       // Not sent: N leaves for the menu.
       "key N\nwait 20\nexpect screen 1\nstate\n";
  return s;
}

int Number(const std::map<std::string, std::string>& state, const char* key) { return std::stoi(state.at(key)); }

TEST(ScriptedGame, FromTheStartButtonThroughLevelsToTheNameEntryAndTheSameAgain) {
  const std::string script = Script();
  Result a, b;
  const fs::path first = GameFolder("first.game"), second = GameFolder("second.game");
  {
    // The two replays run side by side, each in a folder of its own.
    std::thread other([&] { b = RunRunner(second, script); });
    a = RunRunner(first, script);
    other.join();
  }
  ASSERT_EQ(a.status, 0) << a.err << a.out;
  ASSERT_EQ(b.status, 0) << b.err << b.out;
  EXPECT_EQ(a.out, b.out) << "the same script and seed played a different game";

  // The game's numbers from one state line to the next: a level is left only for the next with
  // its kills restarted, the score only grows, a ship lost takes one life and refills the energy.
  const auto states = States(a.out);
  ASSERT_EQ(states.size(), 3u + 15u + 3u) << a.out;
  int maxLevel = 0;
  for (size_t i = 1; i < states.size(); ++i) {
    const auto &was = states[i - 1], &now = states[i];
    if (Number(now, "screen") != 2) break;
    const int level = Number(now, "level"), lives = Number(now, "lives");
    maxLevel = std::max(maxLevel, level);
    EXPECT_GE(Number(now, "score"), Number(was, "score")) << i;
    EXPECT_TRUE(level == Number(was, "level") || level == Number(was, "level") + 1) << i;
    if (level == Number(was, "level")) {
      EXPECT_GE(Number(now, "kills"), Number(was, "kills")) << i;
    } else {
      EXPECT_LT(Number(now, "kills"), Number(now, "level") * 5) << i;
    }
    EXPECT_TRUE(lives == Number(was, "lives") || lives == Number(was, "lives") - 1) << i;
    if (lives < Number(was, "lives")) {
      EXPECT_EQ(Number(now, "energy"), 100) << i;
    }
  }
  EXPECT_EQ(maxLevel, 3);
  const auto& entry = states[states.size() - 3];
  EXPECT_EQ(entry.at("screen"), "34");
  EXPECT_GT(Number(entry, "score"), 5);  // above the table's last entry, the smallest of the table

  // The table in the file holds the name typed, in its display case, with the final score, first.
  brinwick::Settings settings;
  brinwick::HighScoreTable table;
  ASSERT_EQ(brinwick::ReadConfig(first / brinwick::kConfigFileName, settings, table), brinwick::ConfigRead::Whole);
  EXPECT_EQ(table[0].Name, "Bo");
  EXPECT_EQ(table[0].Score, Number(entry, "score"));
  EXPECT_EQ(table[1].Score, 50);
}

}  // namespace
