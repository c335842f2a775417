// The headless runner's state line shows the numbers of the game being played.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runner.h"
#include "screen_names.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/screen_table.h"

namespace {

using namespace brinwick;

// The value of `key` in a state line.
std::string Value(const std::string& line, const std::string& key) {
  const std::string tag = " " + key + "=";
  const size_t at = (" " + line).find(tag);
  if (at == std::string::npos) return "?";
  const size_t from = at + tag.size() - 1;
  return line.substr(from, line.find(' ', from) - from);
}

TEST(RunnerState, GameKeysShowADashBeforeTheFirstGameAndTheSessionsNumbersAfter) {
  plat::headless::Backend backend;
  ProgramState state;
  MainWindow form(backend.platform(), state);
  const runner::Context context{backend, form, state};
  for (const char* key : {"phase", "level", "kills", "score", "lives", "energy", "weapon", "ammo"})
    EXPECT_EQ(Value(runner::StateLine(context), key), "-") << key;

  state.CurrentGame = std::make_unique<GameSession>(form);
  GameSession& g = *state.CurrentGame;
  g.Phase = PhaseArriving;
  g.Level = 12;
  g.Kills = 7;
  g.Score = 1234;
  g.Lives = 2;
  g.Energy = -20;
  g.Weapon = 3;
  g.Ammo = {99, 0, 10, 5, 65535};
  const std::string line = runner::StateLine(context);
  EXPECT_EQ(Value(line, "phase"), "-1");
  EXPECT_EQ(Value(line, "level"), "12");
  EXPECT_EQ(Value(line, "kills"), "7");
  EXPECT_EQ(Value(line, "score"), "1234");
  EXPECT_EQ(Value(line, "lives"), "2");
  EXPECT_EQ(Value(line, "energy"), "-20");
  EXPECT_EQ(Value(line, "weapon"), "3");
  EXPECT_EQ(Value(line, "ammo"), "99,0,10,5,65535");
}

// Every screen of the screen table has one name in the runner and no name stands for two
// screens, so that a new screen cannot be missed by the help and the expect lines.
TEST(RunnerScreens, EveryScreenHasItsOwnName) {
  EXPECT_EQ(runner::kScreenNames.size(), kScreens.size());
  std::set<std::string> names;
  for (const ScreenRow& row : kScreens) {
    const std::string name = runner::ScreenName(row.screen);
    EXPECT_FALSE(name.empty()) << "screen " << row.screen;
    EXPECT_TRUE(names.insert(name).second) << name;
    int32_t back = -1;
    EXPECT_TRUE(runner::ScreenFromName(name, &back) && back == row.screen) << name;
  }
  EXPECT_EQ(runner::ScreenName(6), "");
}

}  // namespace
