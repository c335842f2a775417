// The presenting primary surface: screen-to-client translation, clipping and presentation.
#include "platform/primary.h"

#include <algorithm>

namespace plat {

PrimarySurface::PrimarySurface(int32_t width, int32_t height, std::function<Point()> clientOrigin,
                               std::function<void(const Surface&)> present)
    : Surface(width, height), clientOrigin_(std::move(clientOrigin)), present_(std::move(present)) {}

HResult PrimarySurface::Blt(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags, uint32_t fillColor) {
  if (!dst) return Surface::Blt(nullptr, src, srcRect, flags, fillColor);
  const Point o = clientOrigin_ ? clientOrigin_() : Point{};
  const Rect d{dst->left - o.x, dst->top - o.y, dst->right - o.x, dst->bottom - o.y};
  return Surface::Blt(&d, src, srcRect, flags, fillColor);
}

HResult PrimarySurface::BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
  const Point o = clientOrigin_ ? clientOrigin_() : Point{};
  if (!src) return DDERR_INVALIDPARAMS;
  // The screen is larger than the client area: a copy that reaches beyond the client area is
  // clipped to it instead of refused.
  Rect s = srcRect ? *srcRect : Rect{0, 0, src->Width(), src->Height()};
  int32_t cx = x - o.x, cy = y - o.y;
  if (cx < 0) s.left -= cx, cx = 0;
  if (cy < 0) s.top -= cy, cy = 0;
  s.right = std::min(s.right, s.left + (Width() - cx));
  s.bottom = std::min(s.bottom, s.top + (Height() - cy));
  if (s.Width() <= 0 || s.Height() <= 0) return DD_OK;
  return Surface::BltFast(cx, cy, src, &s, flags);
}

void PrimarySurface::Written() {
  ++presents_;
  if (present_) present_(*this);
}

}  // namespace plat
