// Software surfaces: fills, keyed and stretched blits, locks, device contexts and loss.
#include <gtest/gtest.h>

#include "platform/ddraw.h"

namespace {

using plat::Rect;
using plat::Surface;

TEST(Surface, ColorFillCoversOnlyTheRectangle) {
  Surface s(4, 3);
  Rect r{1, 1, 3, 2};
  ASSERT_EQ(s.Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0x123456), plat::DD_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.Pixel(x, y), (y == 1 && x >= 1 && x < 3) ? 0x123456u : 0u) << x << "," << y;
}

// Colours whose four bytes agree take a byte fill; the others must not.
TEST(Surface, ColorFillWritesTheWholeColourWhateverItsBytes) {
  for (uint32_t color : {0x00000000u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0x00FFFFFFu, 0x01010100u, 0x80000000u}) {
    Surface s(5, 2);
    s.Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x42u);
    Rect r{1, 0, 4, 2};
    ASSERT_EQ(s.Blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL, color), plat::DD_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(s.Pixel(x, y), (x >= 1 && x < 4) ? color : 0x42u) << std::hex << color << " at " << x << "," << y;
  }
}

// A copy within one surface whose source and destination share a row.
TEST(Surface, BltFastWithinOneSurfaceCopiesAnOverlappingRow) {
  Surface s(6, 1);
  for (int x = 0; x < 6; ++x) s.SetPixel(x, 0, static_cast<uint32_t>(10 + x));
  Rect r{0, 0, 4, 1};
  ASSERT_EQ(s.BltFast(2, 0, &s, &r, 0), plat::DD_OK);
  const uint32_t want[6] = {10, 11, 10, 11, 12, 13};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.Pixel(x, 0), want[x]) << x;
}

TEST(Surface, KeyedBltFastSkipsExactKeyOnly) {
  Surface src(3, 1), dst(3, 1);
  src.SetPixel(0, 0, 0x00FF00FF);
  src.SetPixel(1, 0, 0xFFFF00FF);  // differs only in the top byte: drawn
  src.SetPixel(2, 0, 0x00FE00FF);
  src.SetColorKey(0x00FF00FF);
  dst.Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 7);
  ASSERT_EQ(dst.BltFast(0, 0, &src, nullptr, plat::DDBLTFAST_SRCCOLORKEY), plat::DD_OK);
  EXPECT_EQ(dst.Pixel(0, 0), 7u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xFFFF00FFu);
  EXPECT_EQ(dst.Pixel(2, 0), 0x00FE00FFu);
}

TEST(Surface, BltFastOutsideTheDestinationFails) {
  Surface src(10, 10), dst(20, 20);
  EXPECT_EQ(dst.BltFast(15, 0, &src, nullptr, 0), plat::DDERR_INVALIDPARAMS);
  EXPECT_EQ(dst.BltFast(-1, 0, &src, nullptr, 0), plat::DDERR_INVALIDPARAMS);
  EXPECT_EQ(dst.BltFast(10, 10, &src, nullptr, 0), plat::DD_OK);
}

TEST(Surface, StretchBltScalesBySampling) {
  Surface src(2, 1), dst(4, 2);
  src.SetPixel(0, 0, 1);
  src.SetPixel(1, 0, 2);
  ASSERT_EQ(dst.Blt(nullptr, &src, nullptr, plat::DDBLT_WAIT), plat::DD_OK);
  EXPECT_EQ(dst.Pixel(0, 1), 1u);
  EXPECT_EQ(dst.Pixel(1, 1), 1u);
  EXPECT_EQ(dst.Pixel(2, 0), 2u);
  EXPECT_EQ(dst.Pixel(3, 1), 2u);
}

// Destinations that reach past an edge, or lie wholly beside the surface, are clipped: only
// the part inside is written, and a blit that misses the surface writes nothing.
TEST(Surface, BltClipsDestinationsAtEveryEdge) {
  struct Case {
    Rect dst;
    int32_t firstX, firstY;  // where the source's (0, 0) would land
  } cases[] = {{{-2, 0, 2, 3}, -2, 0}, {{6, 1, 10, 4}, 6, 1},   {{1, -2, 5, 1}, 1, -2},
               {{9, 0, 13, 3}, 9, 0},  {{-9, 0, -5, 3}, -9, 0}, {{0, 5, 4, 8}, 0, 5},
               {{-4, -3, 0, 0}, -4, -3}};
  for (const Case& c : cases) {
    Surface src(4, 3), dst(8, 4);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0x100u + static_cast<uint32_t>(y * 16 + x));
    dst.Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 7);
    ASSERT_EQ(dst.Blt(&c.dst, &src, nullptr, plat::DDBLT_WAIT), plat::DD_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const int sx = x - c.firstX, sy = y - c.firstY;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
        EXPECT_EQ(dst.Pixel(x, y), inside ? src.Pixel(sx, sy) : 7u) << c.dst.left << "," << c.dst.top << " at " << x << "," << y;
      }
  }
}

TEST(Surface, LostSurfaceFailsUntilRestored) {
  Surface s(2, 2), src(2, 2);
  s.MarkLost();
  plat::LockedRect lr;
  EXPECT_EQ(s.Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0), plat::DDERR_SURFACELOST);
  EXPECT_EQ(s.Lock(nullptr, &lr, plat::DDLOCK_WAIT), plat::DDERR_SURFACELOST);
  EXPECT_EQ(src.BltFast(0, 0, &s, nullptr, 0), plat::DDERR_SURFACELOST);
  s.SetRestoreRefused(true);
  EXPECT_EQ(s.Restore(), plat::DDERR_SURFACELOST);
  s.SetRestoreRefused(false);
  EXPECT_EQ(s.Restore(), plat::DD_OK);
  EXPECT_EQ(s.Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0), plat::DD_OK);
}

TEST(Surface, LockAndDeviceContextExcludeBlits) {
  Surface s(2, 2), src(2, 2);
  plat::LockedRect lr;
  ASSERT_EQ(s.Lock(nullptr, &lr, 0), plat::DD_OK);
  EXPECT_EQ(lr.pitch, s.Pitch());
  EXPECT_EQ(s.BltFast(0, 0, &src, nullptr, 0), plat::DDERR_SURFACEBUSY);
  EXPECT_EQ(s.GetDC(), plat::DDERR_SURFACEBUSY);
  EXPECT_EQ(s.Unlock(nullptr), plat::DD_OK);
  ASSERT_EQ(s.GetDC(), plat::DD_OK);
  EXPECT_EQ(s.GetDC(), plat::DDERR_DCALREADYCREATED);
  EXPECT_EQ(s.BltFast(0, 0, &src, nullptr, 0), plat::DDERR_SURFACEBUSY);
  EXPECT_EQ(s.ReleaseDC(), plat::DD_OK);
  EXPECT_EQ(s.BltFast(0, 0, &src, nullptr, 0), plat::DD_OK);
}

}  // namespace
