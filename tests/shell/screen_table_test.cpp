// The screen table walked row by row against the running program: every screen has one row,
// its group exists once the widgets are made, Escape leads where the row says, and exactly the
// rows over the snapshot draw the frozen frame.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/screen_table.h"
#include "shell/shell_program.h"

namespace {

using namespace brinwick;
using shell_test::ShellProgram;

// Every value of ScreenState (common/screens.h).
constexpr int32_t kEveryScreen[] = {
    ScreenIntro,       ScreenMenu,       ScreenGame,      ScreenOptions,      ScreenHighScores, ScreenHelp1,
    ScreenHelp2,       ScreenHelp3,      ScreenHelp4,     ScreenHelp5,        ScreenHelp6,      ScreenExitConfirm,
    ScreenClearScores, ScreenPause,      ScreenNameEntry, ScreenSendScore,    ScreenQuitGame,   ScreenConnectFailed,
    ScreenPleaseWait,  ScreenIntroSlide, ScreenReplays,   ScreenDeleteReplay, ScreenReplayEnd};

std::string Name(const ScreenRow& row) { return "screen " + std::to_string(row.screen); }

TEST(ScreenTable, EveryScreenHasOneRowAndEveryEscapeLeadsToAScreen) {
  std::set<int32_t> rows;
  for (const ScreenRow& row : kScreens) {
    EXPECT_TRUE(rows.insert(row.screen).second) << Name(row) << " has two rows";
    if (row.escapeTo != kNoEscape) {
      EXPECT_EQ(FindScreen(row.escapeTo).screen, row.escapeTo) << Name(row);
    }
  }
  for (int32_t screen : kEveryScreen) EXPECT_EQ(FindScreen(screen).screen, screen) << "no row for " << screen;
  EXPECT_EQ(rows.size(), std::size(kEveryScreen));
  EXPECT_EQ(&FindScreen(6), &kUnknownScreen);
  for (int32_t screen : kHelpScreens) EXPECT_EQ(FindScreen(screen).group, WidgetGroup::HelpMenu) << screen;
}

TEST(ScreenTable, EachRowsGroupIsMadeWithTheWidgets) {
  ShellProgram p;
  ASSERT_TRUE(p.W().Created());
  for (const ScreenRow& row : kScreens) {
    int calls = 0;
    const bool called = WithGroup(p.W(), row.group, [&](auto&) { ++calls; });
    EXPECT_EQ(called, row.group != WidgetGroup::None) << Name(row);
    EXPECT_EQ(calls, called ? 1 : 0) << Name(row);
    EXPECT_EQ(DialogPair(p.W(), row.group) != nullptr,
              row.group == WidgetGroup::YesNo || row.group == WidgetGroup::OkCancel)
        << Name(row);
  }
}

// Escape on each screen, with a game running where the screen belongs to one. On the main menu
// Escape is a close request, which the close query turns into the exit dialog; the options
// group goes back through its Back item; a row without an Escape keeps its screen.
TEST(ScreenTable, EscapeLeadsWhereTheRowSays) {
  for (const ScreenRow& row : kScreens) {
    ShellProgram p(row.screen, false, "." + std::to_string(row.screen));
    p.Game(PhasePlaying);
    p.state.ScreenState = row.screen;
    p.Keys({plat::kScanEscape});
    EXPECT_EQ(p.state.ScreenState, row.escapeTo == kNoEscape ? row.screen : row.escapeTo) << Name(row);
  }
}

// The names the runner prints and takes: one for each row, never two rows with one name.
TEST(ScreenTable, EveryRowHasANameOfItsOwn) {
  std::set<std::string> names;
  for (const ScreenRow& row : kScreens) {
    EXPECT_STRNE(row.name, "") << Name(row);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
  }
}

// The snapshot holds one colour that no screen draws; the bottom-left corner, which no dialog,
// text or widget covers, shows whether the screen drew the frozen frame behind it.
TEST(ScreenTable, ExactlyTheRowsOverTheSnapshotDrawIt) {
  constexpr uint32_t kFrozen = 0x123456;
  for (const ScreenRow& row : kScreens) {
    ShellProgram p(ScreenMenu, false, "." + std::to_string(row.screen));
    p.Game(PhasePlaying);
    ASSERT_TRUE(p.form->SnapshotSurface && p.form->FrameSurface);
    p.form->SnapshotSurface->BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill | plat::kBlitWait, kFrozen);
    p.state.ScreenState = row.screen;
    p.form->ClearFrameSurface();
    p.form->DrawScreen();
    EXPECT_EQ(p.form->FrameSurface->Pixel(4, 595) == kFrozen, row.overSnapshot) << Name(row);
  }
}

}  // namespace
