// The primary surface both backends present through: blits into it arrive in screen
// coordinates and land in the window's client area; every successful write is presented.
#pragma once

#include <functional>

#include "platform/app.h"
#include "platform/display.h"

namespace plat {

// Holds the picture shown in the main window's client area (the frame's size). Destination
// rectangles and points are in screen coordinates and are moved by the client area's screen
// origin at the moment of the blit; what falls outside the client area is clipped away.
class ScreenSurfaceImpl : public Surface {
 public:
  // clientOrigin: where the client area's top-left is on screen now. present: shows the
  // surface's pixels (called after every successful write).
  ScreenSurfaceImpl(int32_t width, int32_t height, std::function<Point()> clientOrigin,
                    std::function<void(const Surface&)> present);

  StatusCode BlitRect(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags,
                      uint32_t fillColor = 0) override;
  StatusCode BlitAt(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) override;

  // How many writes were presented.
  uint64_t Presents() const { return presents_; }

 protected:
  void Written() override;

 private:
  std::function<Point()> clientOrigin_;
  std::function<void(const Surface&)> present_;
  uint64_t presents_ = 0;
};

}  // namespace plat
