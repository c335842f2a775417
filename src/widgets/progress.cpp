// ProgressBar: the energy bar.
#include "widgets/progress.h"

#include <cmath>

#include "graphics/text_draw.h"

namespace brinwick {

// Turns an energy into a pixel width and copies that much of the bar's picture, from its left
// edge, under a full-width frame. Energy 50 gives 61, because 61.5 rounds to the even 62 and 123 -
// 62 = 61.
int32_t ProgressBar::FilledWidth(int8_t energy) {
  return kWidth - static_cast<int32_t>(std::nearbyint(kWidth * (100.0 - energy) / 100.0));
}

void ProgressBar::Draw(plat::Surface& surface, const PictureTables& pictures, int8_t energy) const {
  const int32_t w = FilledWidth(energy);
  plat::Surface* picture = pictures.SpritePics[sprite_slot::EnergyBar].get();
  if (w > 0 && picture) {
    const plat::Rect src{0, 0, w, kHeight};
    const plat::Rect dst{X, Y, X + w, Y + kHeight};
    surface.BlitRect(&dst, picture, &src, plat::kBlitWait);
  }
  DrawRoundFrame(X, Y, kWidth, kHeight, 0x000000, &surface);
}

}  // namespace brinwick
