// The values of ScreenState: which screen the next frame draws. The shell draws and steers them;
// a game session hands over to the menu or the name entry by them.
#pragma once

#include <cstdint>

namespace brinwick {

constexpr int32_t ScreenIntro = 0;
constexpr int32_t ScreenMenu = 1;
constexpr int32_t ScreenGame = 2;
constexpr int32_t ScreenOptions = 3;
constexpr int32_t ScreenHighScores = 4;
constexpr int32_t ScreenHelp1 = 5;
constexpr int32_t ScreenHelp2 = 51;
constexpr int32_t ScreenHelp3 = 52;
constexpr int32_t ScreenHelp4 = 53;
constexpr int32_t ScreenHelp5 = 54;
constexpr int32_t ScreenHelp6 = 55;
constexpr int32_t ScreenExitConfirm = 7;
constexpr int32_t ScreenClearScores = 8;
constexpr int32_t ScreenPause = 33;
constexpr int32_t ScreenNameEntry = 34;
constexpr int32_t ScreenSendScore = 35;
constexpr int32_t ScreenQuitGame = 36;
constexpr int32_t ScreenConnectFailed = 38;
constexpr int32_t ScreenPleaseWait = 39;
constexpr int32_t ScreenReplays = 40;       // the list of saved replays
constexpr int32_t ScreenDeleteReplay = 41;  // "Delete this replay?" over the list
constexpr int32_t ScreenReplayEnd = 42;     // the summary after a replay chosen from the list
constexpr int32_t ScreenIntroSlide = 100;

}  // namespace brinwick
