// Game pads as keys: the controls of a pad (buttons, D-pad, left stick) press and let go of the
// keyboard's key codes, merged with the real keyboard in the InputHub. Backend side: the SDL
// backend feeds it the game controller events, the headless twin its script.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "platform/input_devices.h"

namespace plat {

// The controls of a pad that stand for keys, by their place on a standard pad (A is the lower
// face button, X the left one).
enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

// The two axes of the left stick; negative is left and up.
enum class PadAxis : uint8_t { LeftX, LeftY };

// The stick's travel is -32768 .. 32767. A direction takes hold beyond kStickPress and lets go
// inside kStickRelease, so that a resting stick, or one wobbling at the edge, sends nothing.
constexpr int32_t kStickPress = 16384;
constexpr int32_t kStickRelease = 10240;

// The key a button stands for in a layout; 0 for none.
uint8_t PadKeyFor(PadButton button, PadLayout layout);

// One per backend, feeding the hub it is given (which must outlive it). Pads are told apart by
// an id of the backend's choosing; a pad not seen before is taken as plugged in.
class GamepadKeys {
 public:
  explicit GamepadKeys(InputHub& hub) : hub_(hub) {}
  ~GamepadKeys();
  GamepadKeys(const GamepadKeys&) = delete;
  GamepadKeys& operator=(const GamepadKeys&) = delete;

  // A button went down or up. A press takes the key of the hub's current layout and keeps it
  // until the button is let go.
  void Button(int32_t pad, PadButton button, bool down);
  // The stick's position on one axis.
  void Axis(int32_t pad, PadAxis axis, int32_t value);
  // A pad was plugged in (its first control does as much).
  void Plug(int32_t pad) { pads_[pad]; }
  // The pad is gone: every key it holds is let go. False when the pad was not known.
  bool Remove(int32_t pad);
  // The pads known now.
  size_t Pads() const { return pads_.size(); }

 private:
  // Controls that hold a key: the buttons, then the stick's four directions.
  static constexpr size_t kStickLeft = static_cast<size_t>(PadButton::Count);
  static constexpr size_t kStickRight = kStickLeft + 1;
  static constexpr size_t kStickUp = kStickLeft + 2;
  static constexpr size_t kStickDown = kStickLeft + 3;
  static constexpr size_t kControls = kStickLeft + 4;

  struct Pad {
    std::array<uint8_t, kControls> held{};  // the key each control holds, 0 for none
  };
  void Press(Pad& pad, size_t control, uint8_t key);
  void Let(Pad& pad, size_t control);

  InputHub& hub_;
  std::map<int32_t, Pad> pads_;
};

}  // namespace plat
