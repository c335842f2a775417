// The SDL backend's game pads: SDL's game controllers, opened as they are plugged in and closed
// as they go, their buttons and left stick turned into keys of the keyboard device.
#pragma once

#include <SDL.h>

#include <map>

#include "platform/gamepad.h"

namespace plat::sdl {

class SdlGamepads {
 public:
  // Starts SDL's game controller support (after the video subsystem); without it, or when it
  // cannot start, there are simply no pads. `hub` must outlive this object.
  explicit SdlGamepads(InputHub& hub);
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  enum class Result { Ignored, Handled, Removed };
  // Takes the controller events (plugged in, unplugged, buttons, axes) and leaves every other
  // event alone. Removed when a pad in use was unplugged.
  Result Handle(const SDL_Event& e);
  // Pads open now.
  size_t Open() const { return open_.size(); }

 private:
  bool started_ = false;
  GamepadKeys keys_;
  // Open controllers by their joystick instance id.
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace plat::sdl
