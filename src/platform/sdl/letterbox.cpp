// Aspect-keeping placement of the frame and the mapping of pointer positions.
#include "platform/sdl/letterbox.h"

#include <cmath>

namespace plat::sdl {

// The frame touches the output on one axis and is centred on the other; an output or frame without
// area gives an empty rectangle, which WindowToFrame then checks for.
Rect FitFrame(int32_t outW, int32_t outH, int32_t frameW, int32_t frameH) {
  if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return {0, 0, 0, 0};
  // Compare outW / outH with frameW / frameH without rounding.
  int32_t w, h;
  // An output of 1920 x 1080 for an 800 x 600 frame gives 1152000 >= 864000, so the height fills
  // and the width becomes 1440, with left at 240.
  if (static_cast<int64_t>(outW) * frameH >= static_cast<int64_t>(outH) * frameW) {
    h = outH;
    w = static_cast<int32_t>(static_cast<int64_t>(outH) * frameW / frameH);
  } else {
    w = outW;
    h = static_cast<int32_t>(static_cast<int64_t>(outW) * frameH / frameW);
  }
  const int32_t left = (outW - w) / 2, top = (outH - h) / 2;
  return {left, top, left + w, top + h};
}

Point WindowToFrame(const Rect& fit, int32_t frameW, int32_t frameH, int32_t x, int32_t y) {
  if (fit.Width() <= 0 || fit.Height() <= 0) return {x, y};
  // Floor, not truncation: one pixel left of a 1440-wide picture gives -0.56, which must become -1
  // and not frame column 0.
  const auto map = [](int32_t v, int32_t origin, int32_t span, int32_t size) {
    return static_cast<int32_t>(std::floor(static_cast<double>(v - origin) * size / span));
  };
  return {map(x, fit.left, fit.Width(), frameW), map(y, fit.top, fit.Height(), frameH)};
}

Point FrameToWindow(const Rect& fit, int32_t frameW, int32_t frameH, int32_t x, int32_t y) {
  if (frameW <= 0 || frameH <= 0) return {x, y};
  // The half pixel aims at the centre: column 1 at span 1440 gives 2.7, so origin + 2.
  const auto map = [](int32_t v, int32_t origin, int32_t span, int32_t size) {
    return origin + static_cast<int32_t>(std::floor((v + 0.5) * span / size));
  };
  return {map(x, fit.left, fit.Width(), frameW), map(y, fit.top, fit.Height(), frameH)};
}

}  // namespace plat::sdl
