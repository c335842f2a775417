// The program-wide state of one running program: the current screen, the desktop size, the
// presentation rectangles, the activation flags and the game session. One object per program,
// owned beside the main form and reached by reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "common/high_scores.h"
#include "common/screens.h"
#include "common/web_address.h"
#include "game/game.h"
#include "graphics/pictures.h"
#include "platform/types.h"
#include "settings/options.h"
#include "settings/settings_file.h"
#include "widgets/widget_set.h"

namespace brinwick {

using plat::kFrameHeight;
using plat::kFrameWidth;

struct ProgramState {
  int32_t ScreenState = ScreenIntro;
  // The screen size when the program started.
  uint16_t DesktopWidth = 0;
  uint16_t DesktopHeight = 0;
  uint32_t IntroCounter = 0;
  // Where the frame is copied to (screen coordinates) and from, in windowed mode.
  plat::Rect TargetRect;
  plat::Rect SourceRect;
  // The window's rectangle when the application last lost activation in windowed mode.
  plat::Rect SavedWindowRect;
  bool SkipNextMinimise = true;
  bool ExitConfirmed = false;
  bool FirstCreate = true;
  // Last pointer position in frame pixels.
  int32_t MouseX = 0;
  int32_t MouseY = 0;
  // The game being played or last played; empty before the first game.
  std::unique_ptr<GameSession> CurrentGame;
  // The program's random numbers; seeded once so that a run can be repeated.
  std::mt19937 Random{0};
  // What the generator was last seeded with and how many numbers were drawn since: a replay
  // starts its game from the same point.
  uint32_t RandomSeed = 0;
  uint64_t RandomDraws = 0;
  void SeedRandom(uint32_t seed) {
    Random.seed(seed);
    RandomSeed = seed;
    RandomDraws = 0;
  }

  // The settings record (all on until Config.cfg is read) and the ten best scores.
  Settings Config;
  HighScoreTable HighScores;
  // Every picture of the program, filled by each display build.
  PictureTables Pictures;
  // The pack read ahead by the program's start, for the first picture load only (then gone).
  std::unique_ptr<PicturePrefetch> Prefetch;
  // The menus, dialog pairs, options group and name field; made by the first picture load.
  WidgetSet Widgets;
  // The folder that Data/Data.pp, sound/ and Config.cfg are found in: empty, the working folder, for the
  // game; a folder of its own for each program a test runs.
  std::filesystem::path WorkingFolder;
  // The base URL of the game's web server (home page, world page, score requests).
  std::string WebBase = DefaultWebBase();
  // True when WebBase was given on the command line (the headless runner's --web-host), which
  // settings.ini does not override.
  bool WebBaseGiven = false;

  // settings.ini, read at start-up.
  PlayerSettings Player;
  // For this start only (the command line): the display mode, silenced music or effects, and a
  // replay to play back once the program is up.
  std::optional<bool> StartWindowed;
  // The mode Config.cfg held while the command line's one is in force: what the file keeps
  // until the player changes the mode (Alt+Enter, the options, maximising).
  std::optional<bool> StoredWindowed;
  bool MuteMusic = false;
  bool MuteSound = false;
  std::filesystem::path ReplayFile;
  // Every game is recorded into replays/ beside Config.cfg (the real window; the runner on
  // request). The last file written, empty when none.
  bool RecordReplays = false;
  std::filesystem::path LastReplaySaved;

  // What could not be saved, one line each for the menus to show until a later save of the
  // same thing succeeds; empty when all is saved.
  std::string TableUnsaved;
  std::string ReplayUnsaved;
  std::string SettingsUnsaved;
  // Set (by a signal handler) when the system asks the program to end: SIGTERM, SIGINT, SIGHUP.
  // The next idle turn ends it as the exit dialog's Yes does. Null when nothing sets it.
  const std::atomic<bool>* EndRequested = nullptr;
};

}  // namespace brinwick
