// SDL game controller events to the keys of GamepadKeys, with hot-plug.
#include "platform/sdl/gamepad.h"

namespace plat::sdl {

namespace {

// SDL's buttons that stand for keys, and what they are to us.
bool ButtonFromSdl(uint8_t button, PadButton* out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: *out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: *out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: *out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: *out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: *out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: *out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *out = PadButton::DpadRight; return true;
    default: return false;
  }
}

}  // namespace

SdlGamepads::SdlGamepads(InputHub& hub) : keys_(hub) {
  // The pad's releases must arrive while another window has the focus too, or a button let go
  // there would stay held; the keyboard device buffers nothing meanwhile.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Pads plugged in already arrive as device-added events of the first poll.
}

SdlGamepads::~SdlGamepads() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlGamepads::Result SdlGamepads::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is a device index here; every other controller event names the instance.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) return Result::Handled;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (open_.count(id) != 0) {
        SDL_GameControllerClose(c);  // announced twice; the first handle stays
        return Result::Handled;
      }
      open_[id] = c;
      keys_.Plug(id);
      return Result::Handled;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = open_.find(e.cdevice.which);
      if (it == open_.end()) return Result::Handled;
      SDL_GameControllerClose(it->second);
      open_.erase(it);
      keys_.Remove(e.cdevice.which);
      return Result::Removed;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadButton button;
      if (open_.count(e.cbutton.which) != 0 && ButtonFromSdl(e.cbutton.button, &button))
        keys_.Button(e.cbutton.which, button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return Result::Handled;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (open_.count(e.caxis.which) == 0) return Result::Handled;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) keys_.Axis(e.caxis.which, PadAxis::LeftX, e.caxis.value);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) keys_.Axis(e.caxis.which, PadAxis::LeftY, e.caxis.value);
      return Result::Handled;
    default: return Result::Ignored;
  }
}

}  // namespace plat::sdl
