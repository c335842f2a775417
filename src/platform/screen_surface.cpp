// The presenting primary surface: screen-to-client translation, clipping and presentation.
#include "platform/screen_surface.h"

#include <algorithm>

namespace plat {

ScreenSurfaceImpl::ScreenSurfaceImpl(int32_t width, int32_t height, std::function<Point()> clientOrigin,
                                     std::function<void(const Surface&)> present)
    : Surface(width, height), clientOrigin_(std::move(clientOrigin)), present_(std::move(present)) {}

StatusCode ScreenSurfaceImpl::BlitRect(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags,
                                       uint32_t fillColor) {
  if (!dst) return Surface::BlitRect(nullptr, src, srcRect, flags, fillColor);
  const Point o = clientOrigin_ ? clientOrigin_() : Point{};
  const Rect d{dst->left - o.x, dst->top - o.y, dst->right - o.x, dst->bottom - o.y};
  return Surface::BlitRect(&d, src, srcRect, flags, fillColor);
}

StatusCode ScreenSurfaceImpl::BlitAt(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
  const Point o = clientOrigin_ ? clientOrigin_() : Point{};
  if (!src) return kInvalidParams;
  // The screen is larger than the client area: a copy that reaches beyond the client area is
  // clipped to it instead of refused.
  Rect s = srcRect ? *srcRect : Rect{0, 0, src->Width(), src->Height()};
  int32_t cx = x - o.x, cy = y - o.y;
  if (cx < 0) s.left -= cx, cx = 0;
  if (cy < 0) s.top -= cy, cy = 0;
  s.right = std::min(s.right, s.left + (Width() - cx));
  s.bottom = std::min(s.bottom, s.top + (Height() - cy));
  if (s.Width() <= 0 || s.Height() <= 0) return kOk;
  return Surface::BlitAt(cx, cy, src, &s, flags);
}

void ScreenSurfaceImpl::Written() {
  ++presents_;
  if (present_) present_(*this);
}

}  // namespace plat
