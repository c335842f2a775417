// What a game session needs of the running program: screen state, random numbers, pictures,
// sounds, music, the input devices, the clock and the high-score table. The main window
// implements it; a test implements a small fake.
#pragma once

#include <cstdint>
#include <random>

#include "common/high_scores.h"
#include "common/screens.h"
#include "graphics/pictures.h"
#include "platform/input_devices.h"
#include "platform/types.h"
#include "settings/options.h"

namespace brinwick {

class GameHost {
 public:
  virtual ~GameHost() = default;

  // The screen the next frame draws (common/screens.h); after "Game Over" a session hands
  // back to ScreenMenu or ScreenNameEntry.
  virtual int32_t GetScreenState() const = 0;
  virtual void SetScreenState(int32_t screen) = 0;
  // The system's millisecond tick count, 32-bit, wraps.
  virtual uint32_t TickCount() = 0;
  // The program's one random generator.
  virtual std::mt19937& RandomEngine() = 0;
  // Every picture of the program; the surfaces are replaced by each display rebuild, so a
  // session looks them up every frame and never keeps one.
  virtual const PictureTables& Pictures() = 0;
  // The shell's keyboard and mouse devices; may be null before input is set up.
  virtual plat::InputDevice* Keyboard() = 0;
  virtual plat::InputDevice* Mouse() = 0;
  // Sound effects by their ids (effect::MenuClick .. effect::Bonus, sound/sound_effects.h),
  // plain or placed by a frame position;
  // SetSoundPosition only pans and sets the volume of the item for its next plays.
  virtual void PlayEffect(int index) = 0;
  virtual void PlaySoundAt(int32_t x, int32_t y, int index) = 0;
  virtual void SetSoundPosition(int32_t x, int32_t y, int index) = 0;
  // Music: stops the song; plays a file of the sound folder ("1.xm", "2.xm").
  virtual void StopMusic() = 0;
  virtual void PlaySong(const char* file) = 0;
  // Mouse pointer: shown or hidden; moved to a point in screen coordinates.
  virtual void ShowCursor(bool show) = 0;
  virtual void SetCursorPos(int32_t x, int32_t y) = 0;
  // The main window's rectangle in screen coordinates.
  virtual plat::Rect WindowRect() const = 0;
  virtual const Settings& Config() const = 0;
  virtual const HighScoreTable& HighScores() const = 0;
};

}  // namespace brinwick
