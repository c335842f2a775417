// ProgressBar: the 123 x 17 energy bar of the game screen.
#pragma once

#include <cstdint>

#include "graphics/pictures.h"
#include "platform/display.h"

namespace brinwick {

class ProgressBar {
 public:
  static constexpr int32_t kWidth = 123;
  static constexpr int32_t kHeight = 17;

  ProgressBar(uint16_t x, uint16_t y) : X(x), Y(y) {}

  // Width of the filled part for an energy (100 full): 123 - round(123 * (100 - e) / 100),
  // halves to even.
  static int32_t FilledWidth(int8_t energy);
  // Draws the left FilledWidth pixels of SpritePics 33 opaque, then a black rounded frame round
  // the whole bar. Energy 0 or less draws only the frame.
  void Draw(plat::Surface& surface, const PictureTables& pictures, int8_t energy) const;

  uint16_t X;
  uint16_t Y;
};

}  // namespace brinwick
