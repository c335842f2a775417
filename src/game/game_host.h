// What a game session needs of the running program: random numbers, pictures, sounds, the
// input devices and the clock. The main window implements it; a test implements a small fake.
// What the session asks back (screen, song, pointer) comes after each frame as its outcome.
#pragma once

#include <cstdint>
#include <random>

#include "graphics/pictures.h"
#include "platform/input_devices.h"

namespace brinwick {

class GameHost {
 public:
  virtual ~GameHost() = default;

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
};

}  // namespace brinwick
