// The screens in one table: each value of ScreenState with the widget group it steers, where
// Escape leads and whether it stands over the frozen snapshot. The key, mouse and command
// handlers look a screen up here instead of listing the screens again.
#pragma once

#include <array>
#include <cstdint>

#include "shell/program_state.h"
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
  WidgetGroup group;
  // The screen Escape leads to: on the main menu a close request, which brings up the exit
  // dialog; in the game only while playing. kNoEscape where Escape does nothing.
  int32_t escapeTo;
  // Draws the frame frozen by TakeSnapshot behind it, taken by whatever leads there.
  bool overSnapshot;
};

inline constexpr std::array<ScreenRow, 23> kScreens = {{
    {ScreenIntro, WidgetGroup::None, ScreenMenu, false},  // any key at all leaves the intro
    {ScreenIntroSlide, WidgetGroup::None, kNoEscape, false},
    {ScreenMenu, WidgetGroup::MainMenu, ScreenExitConfirm, false},
    {ScreenGame, WidgetGroup::None, ScreenQuitGame, false},
    {ScreenPause, WidgetGroup::None, ScreenGame, true},
    {ScreenQuitGame, WidgetGroup::YesNo, ScreenGame, true},
    {ScreenOptions, WidgetGroup::Options, ScreenMenu, false},
    {ScreenHighScores, WidgetGroup::ScoresMenu, ScreenMenu, false},
    {ScreenClearScores, WidgetGroup::OkCancel, ScreenHighScores, true},
    {ScreenHelp1, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenHelp2, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenHelp3, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenHelp4, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenHelp5, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenHelp6, WidgetGroup::HelpMenu, ScreenMenu, false},
    {ScreenExitConfirm, WidgetGroup::YesNo, ScreenMenu, false},
    {ScreenNameEntry, WidgetGroup::OkCancel, ScreenMenu, false},
    {ScreenSendScore, WidgetGroup::YesNo, ScreenMenu, false},
    {ScreenConnectFailed, WidgetGroup::YesNo, ScreenMenu, false},
    {ScreenPleaseWait, WidgetGroup::None, kNoEscape, false},
    {ScreenReplays, WidgetGroup::None, ScreenMenu, false},  // its own keys (replay_screen.cpp)
    {ScreenDeleteReplay, WidgetGroup::YesNo, ScreenReplays, true},
    {ScreenReplayEnd, WidgetGroup::None, ScreenReplays, false},
}};

// The help screens in page order: the previous and next buttons walk it, and page i shows the
// picture screen_slot::HelpPages[i].
inline constexpr std::array<int32_t, 6> kHelpScreens = {ScreenHelp1, ScreenHelp2, ScreenHelp3,
                                                        ScreenHelp4, ScreenHelp5, ScreenHelp6};

// What a value that is no screen gets: no group and no Escape (it draws only the black frame).
inline constexpr ScreenRow kUnknownScreen{kNoEscape, WidgetGroup::None, kNoEscape, false};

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
