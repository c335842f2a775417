// The screens in one table: each value of ScreenState with its name, the unit that draws it and
// takes its keys, presses and commands, the widget group it steers, where Escape leads and
// whether it stands over the frozen snapshot. The window finds the current screen here and
// lists no screen itself.
#pragma once

#include <array>
#include <cstdint>

#include "shell/program_state.h"
#include "shell/screen.h"
#include "widgets/widget_set.h"

namespace brinwick {

// The widget group a screen's keys, presses and commands go to.
enum class WidgetGroup : uint8_t {
  None,  // the intro, the game, the pause and the waiting screen have none
  MainMenu,
  ScoresMenu,
  HelpMenu,
  Options,
  YesNo,  // Y and N press it too
  OkCancel,
};

// What Escape does where the screen's own handling does not say more.
constexpr int32_t kNoEscape = -1;

struct ScreenRow {
  int32_t screen;
  // The screen's name, as the headless runner prints it beside the number.
  const char* name;
  WidgetGroup group;
  // The screen Escape leads to: on the main menu a close request, which brings up the exit
  // dialog; in the game only while playing. kNoEscape where Escape does nothing.
  int32_t escapeTo;
  // Draws the frame frozen by TakeSnapshot behind it, taken by whatever leads there.
  bool overSnapshot;
  // The screen's unit (src/shell/screens/).
  const Screen& (*unit)();
};

// The units, one function each, defined beside their screens in src/shell/screens/.
const Screen& IntroScreen();
const Screen& IntroSlideScreen();
const Screen& MenuScreen();
const Screen& GameScreen();
const Screen& PauseScreen();
const Screen& QuitGameScreen();
const Screen& OptionsScreen();
const Screen& HighScoresScreen();
const Screen& ClearScoresScreen();
const Screen& HelpScreen1();
const Screen& HelpScreen2();
const Screen& HelpScreen3();
const Screen& HelpScreen4();
const Screen& HelpScreen5();
const Screen& HelpScreen6();
const Screen& ExitConfirmScreen();
const Screen& NameEntryScreen();
const Screen& SendScoreScreen();
const Screen& ConnectFailedScreen();
const Screen& PleaseWaitScreen();
const Screen& ReplaysScreen();
const Screen& DeleteReplayScreen();
const Screen& ReplayEndScreen();
// What a value that is no screen draws: the black frame alone.
const Screen& BlankScreen();

inline constexpr std::array<ScreenRow, 23> kScreens = {{
    // Any key at all leaves the intro; Escape leaves its second phase too.
    {ScreenIntro, "Intro", WidgetGroup::None, ScreenMenu, false, IntroScreen},
    {ScreenIntroSlide, "IntroSlide", WidgetGroup::None, ScreenMenu, false, IntroSlideScreen},
    {ScreenMenu, "Menu", WidgetGroup::MainMenu, ScreenExitConfirm, false, MenuScreen},
    {ScreenGame, "Game", WidgetGroup::None, ScreenQuitGame, false, GameScreen},
    {ScreenPause, "Pause", WidgetGroup::None, ScreenGame, true, PauseScreen},
    {ScreenQuitGame, "QuitGame", WidgetGroup::YesNo, ScreenGame, true, QuitGameScreen},
    {ScreenOptions, "Options", WidgetGroup::Options, ScreenMenu, false, OptionsScreen},
    {ScreenHighScores, "HighScores", WidgetGroup::ScoresMenu, ScreenMenu, false, HighScoresScreen},
    {ScreenClearScores, "ClearScores", WidgetGroup::OkCancel, ScreenHighScores, true, ClearScoresScreen},
    {ScreenHelp1, "Help1", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen1},
    {ScreenHelp2, "Help2", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen2},
    {ScreenHelp3, "Help3", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen3},
    {ScreenHelp4, "Help4", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen4},
    {ScreenHelp5, "Help5", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen5},
    {ScreenHelp6, "Help6", WidgetGroup::HelpMenu, ScreenMenu, false, HelpScreen6},
    {ScreenExitConfirm, "ExitConfirm", WidgetGroup::YesNo, ScreenMenu, false, ExitConfirmScreen},
    {ScreenNameEntry, "NameEntry", WidgetGroup::OkCancel, ScreenMenu, false, NameEntryScreen},
    {ScreenSendScore, "SendScore", WidgetGroup::YesNo, ScreenMenu, false, SendScoreScreen},
    {ScreenConnectFailed, "ConnectFailed", WidgetGroup::YesNo, ScreenMenu, false, ConnectFailedScreen},
    // It stands only while the score requests block the program: no key is read under it.
    {ScreenPleaseWait, "PleaseWait", WidgetGroup::None, kNoEscape, false, PleaseWaitScreen},
    {ScreenReplays, "Replays", WidgetGroup::None, ScreenMenu, false, ReplaysScreen},
    {ScreenDeleteReplay, "DeleteReplay", WidgetGroup::YesNo, ScreenReplays, true, DeleteReplayScreen},
    {ScreenReplayEnd, "ReplayEnd", WidgetGroup::None, ScreenReplays, false, ReplayEndScreen},
}};

// The help screens in page order: the previous and next buttons walk it, and page i shows the
// picture screen_slot::HelpPages[i].
inline constexpr std::array<int32_t, 6> kHelpScreens = {ScreenHelp1, ScreenHelp2, ScreenHelp3,
                                                        ScreenHelp4, ScreenHelp5, ScreenHelp6};

// What a value that is no screen gets: no name, no group and no Escape, and the black frame.
inline constexpr ScreenRow kUnknownScreen{kNoEscape, "", WidgetGroup::None, kNoEscape, false, BlankScreen};

// The row of `screen`, kUnknownScreen for a value that is no screen.
constexpr const ScreenRow& FindScreen(int32_t screen) {
  for (const ScreenRow& row : kScreens)
    if (row.screen == screen) return row;
  return kUnknownScreen;
}

// Calls `visit` with the widget group `group` of `widgets` (a ButtonMenu for the menus, a
// OptionRows, a DialogButtons for the dialog pairs); nothing when the group is
// None or not made yet. Returns whether it called.
template <typename Visit>
bool WithGroup(WidgetSet& widgets, WidgetGroup group, Visit&& visit) {
  auto call = [&](auto& instance) {
    if (!instance) return false;
    visit(*instance);
    return true;
  };
  switch (group) {
    case WidgetGroup::MainMenu: return call(widgets.MainMenu);
    case WidgetGroup::ScoresMenu: return call(widgets.ScoresMenu);
    case WidgetGroup::HelpMenu: return call(widgets.HelpMenu);
    case WidgetGroup::Options: return call(widgets.OptionsGroup);
    case WidgetGroup::YesNo: return call(widgets.YesNoButtons);
    case WidgetGroup::OkCancel: return call(widgets.OkCancelButtons);
    case WidgetGroup::None: break;
  }
  return false;
}

// The dialog pair of a YesNo or OkCancel group; null for any other group or before it is made.
inline DialogButtons* DialogPair(WidgetSet& widgets, WidgetGroup group) {
  if (group == WidgetGroup::YesNo) return widgets.YesNoButtons.get();
  if (group == WidgetGroup::OkCancel) return widgets.OkCancelButtons.get();
  return nullptr;
}

// One callable of several lambdas, for WithGroup's three kinds of group.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The six groups in the order the mouse press updates them.
inline constexpr std::array<WidgetGroup, 6> kWidgetGroups = {WidgetGroup::MainMenu, WidgetGroup::ScoresMenu,
                                                             WidgetGroup::HelpMenu, WidgetGroup::Options,
                                                             WidgetGroup::YesNo,    WidgetGroup::OkCancel};

}  // namespace brinwick
