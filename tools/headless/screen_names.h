// The names the runner gives the screens beside their numbers (the values of ScreenState), in
// its help, in `expect screen` lines and in their failure messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "common/screens.h"

namespace brinwick::runner {

inline constexpr std::array<std::pair<int32_t, const char*>, 23> kScreenNames = {{
    {ScreenIntro, "Intro"},
    {ScreenIntroSlide, "IntroSlide"},
    {ScreenMenu, "Menu"},
    {ScreenGame, "Game"},
    {ScreenPause, "Pause"},
    {ScreenQuitGame, "QuitGame"},
    {ScreenOptions, "Options"},
    {ScreenHighScores, "HighScores"},
    {ScreenClearScores, "ClearScores"},
    {ScreenHelp1, "Help1"},
    {ScreenHelp2, "Help2"},
    {ScreenHelp3, "Help3"},
    {ScreenHelp4, "Help4"},
    {ScreenHelp5, "Help5"},
    {ScreenHelp6, "Help6"},
    {ScreenExitConfirm, "ExitConfirm"},
    {ScreenNameEntry, "NameEntry"},
    {ScreenSendScore, "SendScore"},
    {ScreenConnectFailed, "ConnectFailed"},
    {ScreenPleaseWait, "PleaseWait"},
    {ScreenReplays, "Replays"},
    {ScreenDeleteReplay, "DeleteReplay"},
    {ScreenReplayEnd, "ReplayEnd"},
}};

// The name of screen `screen`; empty for a value that is no screen.
inline std::string ScreenName(int32_t screen) {
  for (const auto& [value, name] : kScreenNames)
    if (value == screen) return name;
  return {};
}

// The number of a screen given by name or by number; false when it is neither.
inline bool ScreenFromName(const std::string& text, int32_t* screen) {
  for (const auto& [value, name] : kScreenNames) {
    if (text == name || text == std::to_string(value)) {
      *screen = value;
      return true;
    }
  }
  return false;
}

}  // namespace brinwick::runner
