// Game pad controls to keys: the layout table, the stick's dead zone and the holds of each pad.
#include "platform/gamepad.h"

#include <iterator>

namespace plat {

namespace {

// The key of each button, in play and in the menus (in PadButton order).
struct PadKeys {
  uint8_t game;
  uint8_t menus;
};
constexpr PadKeys kPadKeys[] = {
    {kScanLeftCtrl, kScanEnter},  // A: fire; choose
    {0, kScanEscape},             // B: back, in the menus only
    {kScanSpace, kScanSpace},     // X: next weapon
    {0, 0},                       // Y
    {kScanEscape, kScanEscape},   // Back
    {kScanP, kScanEnter},         // Start: pause; P would type a letter into the name fields
    {kScanSpace, kScanSpace},     // left shoulder: next weapon
    {kScanSpace, kScanSpace},     // right shoulder: next weapon
    {kScanUp, kScanUp},
    {kScanDown, kScanDown},
    {kScanLeft, kScanLeft},
    {kScanRight, kScanRight},
};
static_assert(std::size(kPadKeys) == static_cast<size_t>(PadButton::Count));

}  // namespace

uint8_t PadKeyFor(PadButton button, PadLayout layout) {
  const auto i = static_cast<size_t>(button);
  if (i >= std::size(kPadKeys)) return 0;
  return layout == PadLayout::Game ? kPadKeys[i].game : kPadKeys[i].menus;
}

GamepadKeys::~GamepadKeys() {
  while (!pads_.empty()) Remove(pads_.begin()->first);
}

void GamepadKeys::Press(Pad& pad, size_t control, uint8_t key) {
  if (pad.held[control] != 0 || key == 0) return;
  pad.held[control] = key;
  hub_.PadKeyDown(key);
}

void GamepadKeys::Let(Pad& pad, size_t control) {
  const uint8_t key = pad.held[control];
  if (key == 0) return;
  pad.held[control] = 0;
  hub_.PadKeyUp(key);
}

void GamepadKeys::Button(int32_t pad, PadButton button, bool down) {
  const auto control = static_cast<size_t>(button);
  if (control >= static_cast<size_t>(PadButton::Count)) return;
  Pad& p = pads_[pad];
  if (down) Press(p, control, PadKeyFor(button, hub_.CurrentPadLayout()));
  else Let(p, control);
}

void GamepadKeys::Axis(int32_t pad, PadAxis axis, int32_t value) {
  Pad& p = pads_[pad];
  const size_t negative = axis == PadAxis::LeftX ? kStickLeft : kStickUp;
  const size_t positive = axis == PadAxis::LeftX ? kStickRight : kStickDown;
  const uint8_t negativeKey = axis == PadAxis::LeftX ? kScanLeft : kScanUp;
  const uint8_t positiveKey = axis == PadAxis::LeftX ? kScanRight : kScanDown;
  // A held direction lets go once the stick is back near the middle, or across it.
  if (p.held[negative] != 0 && value > -kStickRelease) Let(p, negative);
  if (p.held[positive] != 0 && value < kStickRelease) Let(p, positive);
  if (value <= -kStickPress) Press(p, negative, negativeKey);
  if (value >= kStickPress) Press(p, positive, positiveKey);
}

bool GamepadKeys::Remove(int32_t pad) {
  auto it = pads_.find(pad);
  if (it == pads_.end()) return false;
  for (size_t c = 0; c < kControls; ++c) Let(it->second, c);
  pads_.erase(it);
  return true;
}

}  // namespace plat
