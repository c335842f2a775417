// A virtual game controller of SDL's for the pad suites: plugged in and out like a real one,
// its buttons and axes set by the test.
#pragma once

#include <SDL.h>

namespace sdl_test {

// A virtual pad with every button and axis of a standard controller.
class VirtualPad {
 public:
  VirtualPad() = default;
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  // Plugs it in; false when SDL refuses.
  bool Plug() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ < 0) return false;
    id_ = SDL_JoystickGetDeviceInstanceID(index_);
    joystick_ = SDL_JoystickOpen(index_);  // values are set on an open joystick
    return joystick_ != nullptr;
  }
  void Unplug() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // The device index may have moved since the pad was plugged in.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }
  ~VirtualPad() { Unplug(); }
  // Whether the program has the pad open as a game controller.
  bool OpenedAsController() const { return SDL_GameControllerFromInstanceID(id_) != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }

 private:
  int index_ = -1;
  SDL_JoystickID id_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace sdl_test
