// Software surfaces: fills, keyed and stretched blits, locks, device contexts and loss.
#include <gtest/gtest.h>

#include "platform/display.h"

namespace {

using plat::Rect;
using plat::Surface;

TEST(Surface, ColorFillCoversOnlyTheRectangle) {
  Surface s(4, 3);
  // Right and bottom are exclusive: {1, 1, 3, 2} is just the two pixels (1, 1) and (2, 1).
  Rect r{1, 1, 3, 2};
  ASSERT_EQ(s.BlitRect(&r, nullptr, nullptr, plat::kBlitFill | plat::kBlitWait, 0x123456), plat::kOk);
  // Pixels outside the rectangle are compared with 0, so this also needs a new surface to start
  // out zeroed.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.Pixel(x, y), (y == 1 && x >= 1 && x < 3) ? 0x123456u : 0u) << x << "," << y;
}

// Colours whose four bytes agree take a byte fill; the others must not.
TEST(Surface, ColorFillWritesTheWholeColourWhateverItsBytes) {
  // The last three have one byte unlike the rest, at the top or the bottom. Filling with the low
  // byte alone would turn 0x00FFFFFF into 0xFFFFFFFF and 0x01010100 into 0.
  for (uint32_t color : {0x00000000u, 0xFFFFFFFFu, 0x7F7F7F7Fu, 0x00FFFFFFu, 0x01010100u, 0x80000000u}) {
    Surface s(5, 2);
    s.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x42u);
    // Narrower than the surface, so columns 0 and 4 keep 0x42 and show a fill that runs past
    // either end of a row.
    Rect r{1, 0, 4, 2};
    ASSERT_EQ(s.BlitRect(&r, nullptr, nullptr, plat::kBlitFill, color), plat::kOk);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(s.Pixel(x, y), (x >= 1 && x < 4) ? color : 0x42u) << std::hex << color << " at " << x << "," << y;
  }
}

// A copy within one surface whose source and destination share a row.
TEST(Surface, BlitAtWithinOneSurfaceCopiesAnOverlappingRow) {
  Surface s(6, 1);
  for (int x = 0; x < 6; ++x) s.SetPixel(x, 0, static_cast<uint32_t>(10 + x));
  // Columns 0 to 3 go to 2 to 5, so columns 2 and 3 are both read and written. Copying pixel by
  // pixel from the left would read them after they changed and end in 10, 11 instead of 12, 13.
  Rect r{0, 0, 4, 1};
  ASSERT_EQ(s.BlitAt(2, 0, &s, &r, 0), plat::kOk);
  const uint32_t want[6] = {10, 11, 10, 11, 12, 13};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.Pixel(x, 0), want[x]) << x;
}

// The key is the source's and is compared over all 32 bits; where it matches, the destination's 7
// stays.
TEST(Surface, KeyedBlitAtSkipsExactKeyOnly) {
  Surface src(3, 1), dst(3, 1);
  src.SetPixel(0, 0, 0x00FF00FF);
  src.SetPixel(1, 0, 0xFFFF00FF);  // differs only in the top byte: drawn
  src.SetPixel(2, 0, 0x00FE00FF);
  src.SetColorKey(0x00FF00FF);
  dst.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 7);
  ASSERT_EQ(dst.BlitAt(0, 0, &src, nullptr, plat::kBlitAtKeyed), plat::kOk);
  EXPECT_EQ(dst.Pixel(0, 0), 7u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xFFFF00FFu);
  EXPECT_EQ(dst.Pixel(2, 0), 0x00FE00FFu);
}

// Unlike BlitRect, BlitAt does not clip: 15 + 10 passes the width of 20 and is refused, while 10 +
// 10 ends exactly on the edge and fits.
TEST(Surface, BlitAtOutsideTheDestinationFails) {
  Surface src(10, 10), dst(20, 20);
  EXPECT_EQ(dst.BlitAt(15, 0, &src, nullptr, 0), plat::kInvalidParams);
  EXPECT_EQ(dst.BlitAt(-1, 0, &src, nullptr, 0), plat::kInvalidParams);
  EXPECT_EQ(dst.BlitAt(10, 10, &src, nullptr, 0), plat::kOk);
}

// Null rectangles stand for the whole surfaces. Two columns spread over four, so each source pixel
// fills two, and the single source row fills both rows.
TEST(Surface, StretchBlitScalesBySampling) {
  Surface src(2, 1), dst(4, 2);
  src.SetPixel(0, 0, 1);
  src.SetPixel(1, 0, 2);
  ASSERT_EQ(dst.BlitRect(nullptr, &src, nullptr, plat::kBlitWait), plat::kOk);
  EXPECT_EQ(dst.Pixel(0, 1), 1u);
  EXPECT_EQ(dst.Pixel(1, 1), 1u);
  EXPECT_EQ(dst.Pixel(2, 0), 2u);
  EXPECT_EQ(dst.Pixel(3, 1), 2u);
}

// Destinations that reach past an edge, or lie wholly beside the surface, are clipped: only
// the part inside is written, and a blit that misses the surface writes nothing.
TEST(Surface, BlitRectClipsDestinationsAtEveryEdge) {
  // Each rectangle is 4 by 3 like the source, so nothing is scaled and clipping has to skip source
  // pixels, not squeeze them: {-2, 0, 2, 3} shows source columns 2 and 3 at x 0 and 1.
  struct Case {
    Rect dst;
    int32_t firstX, firstY;  // where the source's (0, 0) would land
  } cases[] = {{{-2, 0, 2, 3}, -2, 0},  {{6, 1, 10, 4}, 6, 1}, {{1, -2, 5, 1}, 1, -2},  {{9, 0, 13, 3}, 9, 0},
               {{-9, 0, -5, 3}, -9, 0}, {{0, 5, 4, 8}, 0, 5},  {{-4, -3, 0, 0}, -4, -3}};
  for (const Case& c : cases) {
    Surface src(4, 3), dst(8, 4);
    // Values run from 0x100 to 0x123, all different and none equal to the background 7, so a
    // shifted copy shows.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0x100u + static_cast<uint32_t>(y * 16 + x));
    dst.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 7);
    // A destination wholly outside still returns kOk.
    ASSERT_EQ(dst.BlitRect(&c.dst, &src, nullptr, plat::kBlitWait), plat::kOk);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // Maps the output pixel back to the source pixel that should lie there; outside 4 by 3 the
        // background must remain.
        const int sx = x - c.firstX, sy = y - c.firstY;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
        EXPECT_EQ(dst.Pixel(x, y), inside ? src.Pixel(sx, sy) : 7u)
            << c.dst.left << "," << c.dst.top << " at " << x << "," << y;
      }
  }
}

// A lock and a borrowed canvas shut each other out, and a locked surface is refused as a blit's
// source as well as its destination.
TEST(Surface, ALockedOrBorrowedSurfaceIsBusyUntilGivenBack) {
  Surface s(2, 2), src(2, 2);
  plat::LockedRect lr;
  ASSERT_EQ(s.Lock(nullptr, &lr, plat::kLockWait), plat::kOk);
  EXPECT_EQ(s.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0), plat::kSurfaceBusy);
  EXPECT_EQ(src.BlitAt(0, 0, &s, nullptr, 0), plat::kSurfaceBusy);
  EXPECT_EQ(s.BorrowCanvas(), plat::kSurfaceBusy);
  ASSERT_EQ(s.Unlock(nullptr), plat::kOk);
  ASSERT_EQ(s.BorrowCanvas(), plat::kOk);
  EXPECT_EQ(s.Lock(nullptr, &lr, plat::kLockWait), plat::kSurfaceBusy);
  EXPECT_EQ(s.BlitAt(0, 0, &src, nullptr, 0), plat::kSurfaceBusy);
  ASSERT_EQ(s.ReturnCanvas(), plat::kOk);
  EXPECT_EQ(s.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0), plat::kOk);
  EXPECT_EQ(src.BlitAt(0, 0, &s, nullptr, 0), plat::kOk);
}

TEST(Surface, LockAndDeviceContextExcludeBlits) {
  Surface s(2, 2), src(2, 2);
  plat::LockedRect lr;
  ASSERT_EQ(s.Lock(nullptr, &lr, 0), plat::kOk);
  EXPECT_EQ(lr.pitch, s.Pitch());
  EXPECT_EQ(s.BlitAt(0, 0, &src, nullptr, 0), plat::kSurfaceBusy);
  EXPECT_EQ(s.BorrowCanvas(), plat::kSurfaceBusy);
  EXPECT_EQ(s.Unlock(nullptr), plat::kOk);
  ASSERT_EQ(s.BorrowCanvas(), plat::kOk);
  // A second borrow has its own error code, and the refusal leaves the first borrow as it was: one
  // ReturnCanvas is enough for the last blit to succeed.
  EXPECT_EQ(s.BorrowCanvas(), plat::kCanvasAlreadyBorrowed);
  EXPECT_EQ(s.BlitAt(0, 0, &src, nullptr, 0), plat::kSurfaceBusy);
  EXPECT_EQ(s.ReturnCanvas(), plat::kOk);
  EXPECT_EQ(s.BlitAt(0, 0, &src, nullptr, 0), plat::kOk);
}

}  // namespace
