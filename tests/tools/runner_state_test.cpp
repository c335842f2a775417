// The headless runner's state line shows the numbers of the game being played.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/game.h"
#include "layout.h"
#include "platform/headless/headless.h"
#include "runner.h"
#include "screen_names.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/screen_table.h"
#include "shell/shell_program.h"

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

// The scripts read the screens and the menus' places from --layout: every screen of the table
// by its name, and every item of each menu in its order with its rectangle, as the widgets have
// them (a printer that dropped, reordered or swapped a value would send the scripts astray).
TEST(RunnerLayout, PrintsEveryScreenAndEveryMenuItemInOrder) {
  std::ostringstream out;
  runner::PrintLayout(out);
  const std::string json = out.str();
  for (const ScreenRow& row : kScreens)
    EXPECT_NE(json.find("\"" + std::string(row.name) + "\": " + std::to_string(row.screen)), std::string::npos)
        << row.name;
  // Each menu's items as the printer wrote them: name and the four numbers.
  const std::regex item(R"re(\{"name": "(\w+)", "rect": \[(\d+), (\d+), (\d+), (\d+)\]\})re");
  auto itemsOf = [&](const std::string& menu) {
    const size_t from = json.find("\"" + menu + "\": [");
    const size_t to = json.find(']', json.find("}]", from));
    const std::string part = json.substr(from, to - from);
    std::vector<std::pair<std::string, plat::Rect>> items;
    for (std::sregex_iterator i(part.begin(), part.end(), item), end; i != end; ++i)
      items.push_back({(*i)[1], {std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4]), std::stoi((*i)[5])}});
    return items;
  };
  shell_test::ShellProgram p;
  const auto check = [&](const char* menu, const auto& table, const std::vector<plat::Rect>& widgetRects) {
    const auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), table.size()) << menu;
    ASSERT_EQ(widgetRects.size(), table.size()) << menu;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].first, table[i].name) << menu << " " << i;
      EXPECT_EQ(items[i].second, widgetRects[i]) << menu << " " << items[i].first;
    }
  };
  const auto rects = [](const ButtonMenu& menu) {
    std::vector<plat::Rect> found;
    for (const MenuButton& b : menu.Buttons()) found.push_back(b.Rect);
    return found;
  };
  const WidgetSet& w = p.state.Widgets;
  check("main", kMainMenuItems, rects(*w.MainMenu));
  check("scores", kScoresMenuItems, rects(*w.ScoresMenu));
  check("help", kHelpMenuItems, rects(*w.HelpMenu));
  const OptionRows& o = *w.OptionsGroup;
  check("options", kOptionsItems,
        {o.Rows[0].First, o.Rows[0].Second, o.Rows[1].First, o.Rows[1].Second, o.Rows[2].First, o.Rows[2].Second,
         o.BackButton.Rect});
  check("yes_no", kYesNoItems, {w.YesNoButtons->Rects[0], w.YesNoButtons->Rects[1]});
  check("ok_cancel", kOkCancelItems, {w.OkCancelButtons->Rects[0], w.OkCancelButtons->Rects[1]});
}

}  // namespace
