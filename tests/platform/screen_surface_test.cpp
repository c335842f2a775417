// The presenting primary surface: screen coordinates land in the client area, clipped.
#include <gtest/gtest.h>

#include "platform/screen_surface.h"

namespace {

using namespace plat;

TEST(ScreenSurfaceImpl, BlitsArriveInClientCoordinatesAndPresent) {
  struct Case {
    Point origin;
    Rect target;       // screen coordinates
    Point firstPixel;  // where the source's (0, 0) lands in the client area
  } cases[] = {
      {{0, 0}, {0, 0, 8, 6}, {0, 0}}, {{100, 50}, {100, 50, 108, 56}, {0, 0}}, {{100, 50}, {102, 51, 110, 57}, {2, 1}}};
  for (const Case& c : cases) {
    int shown = 0;
    ScreenSurfaceImpl screen(
        8, 6, [&] { return c.origin; }, [&](const Surface&) { ++shown; });
    Surface frame(8, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) frame.SetPixel(x, y, 0x010000u * (y + 1) + x + 1);
    ASSERT_EQ(screen.BlitRect(&c.target, &frame, nullptr, kBlitWait), kOk);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(screen.Pixel(c.firstPixel.x, c.firstPixel.y), frame.Pixel(0, 0));
    if (c.firstPixel.x > 0) {
      EXPECT_EQ(screen.Pixel(0, c.firstPixel.y), 0u);  // outside the copy
    }
  }
}

TEST(ScreenSurfaceImpl, FastCopiesClipToTheClientArea) {
  int shown = 0;
  ScreenSurfaceImpl screen(
      4, 4,
      [] {
        return Point{10, 10};
      },
      [&](const Surface&) { ++shown; });
  Surface frame(4, 4);
  frame.BlitRect(nullptr, nullptr, nullptr, kBlitFill, 0x777777);
  // A copy at screen (12, 12) covers only the client's lower right quarter.
  ASSERT_EQ(screen.BlitAt(12, 12, &frame, nullptr, kBlitAtWait), kOk);
  EXPECT_EQ(screen.Pixel(1, 1), 0u);
  EXPECT_EQ(screen.Pixel(2, 2), 0x777777u);
  EXPECT_EQ(screen.Pixel(3, 3), 0x777777u);
  EXPECT_EQ(shown, 1);
  // A copy that fails (the frame is locked) shows nothing.
  LockedRect locked;
  ASSERT_EQ(frame.Lock(nullptr, &locked, kLockWait), kOk);
  EXPECT_EQ(screen.BlitAt(10, 10, &frame, nullptr, kBlitAtWait), kSurfaceBusy);
  EXPECT_EQ(shown, 1);
  frame.Unlock(nullptr);
}

}  // namespace
