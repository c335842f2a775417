// The top panel with the heads-up display painted over it, kept from one frame to the next.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/display.h"

namespace brinwick {

// While the numbers the display shows stay the same, a frame's panel rows are copied from the
// last frame's drawing in place of the panel's blit and the display drawn anew over it (text,
// icons and frames cost more than a copy of the rows). The display must draw inside the panel's
// rectangle: what it drew outside would be missing from a copy.
class PanelCache {
 public:
  struct Key {
    const plat::Surface* panel = nullptr;
    const void* pictures = nullptr;
    uint8_t weapon = 0;
    std::array<uint16_t, 5> ammunition{};
    uint8_t lives = 0;
    int8_t energy = 0;
    uint8_t level = 0;
    int32_t score = 0;
    bool operator==(const Key&) const = default;
  };

  // Draws `panel` opaque at the frame's origin and `paint` over it onto `frame`, or, for the
  // key drawn the last two times, copies the panel's rows that drawing left.
  void Draw(plat::Surface& frame, plat::Surface& panel, const Key& key,
            const std::function<void(plat::Surface&)>& paint);
  // True when the last Draw copied the rows.
  bool Copied() const { return copied_; }

 private:
  std::unique_ptr<plat::Surface> rows_;
  Key key_;
  bool seen_ = false;   // key_ was drawn last
  bool valid_ = false;  // rows_ holds key_'s drawing
  bool copied_ = false;
};

}  // namespace brinwick
