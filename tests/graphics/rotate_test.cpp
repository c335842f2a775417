// Rotate: the frame cut of ClippedDraw, the exact mapping and limits of the rotated draws, and
// the mirror copy.
#include "graphics/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/graphics_support.h"

using gfx_test::ChangedBox;
using gfx_test::Fill;
using gfx_test::Pixels;

using namespace brinwick;

namespace {

// The background must be a colour no test source contains, because a written pixel counts as a
// change only when its value differs from this one.
constexpr uint32_t kBack = 0x00DEAD00;
constexpr long double kPi = std::numbers::pi_v<long double>;

// A source whose every pixel tells where it came from.
std::unique_ptr<plat::Surface> Numbered(int w, int h) {
  // Each value is 0x01000000 + y * 1000 + x, so it is unique only while the width is at most 1000.
  // The largest source used here, 1000 x 700, just keeps to that; a wider one would give (1000, 0)
  // and (0, 1) the same value.
  auto s = std::make_unique<plat::Surface>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->SetPixel(x, y, static_cast<uint32_t>(0x01000000 + y * 1000 + x));
  s->SetColorKey(kTransparentPixel);
  return s;
}

std::unique_ptr<plat::Surface> Frame() {
  auto f = std::make_unique<plat::Surface>(800, 600);
  Fill(*f, kBack);
  return f;
}

// The limits are exclusive at 799 and 599, so the last column and row of the 800 x 600 frame stay
// untouched. In the first case a 40 wide sprite at x 780 would end at 820 and keeps 19 columns. In
// the second, x = -10 drops ten columns on the left, so the source starts at column 10 and 30
// columns remain.
TEST(ClippedDraw, CutsToTheFrameLimits) {
  struct Case {
    plat::Rect src;
    int16_t x, y;
    plat::Rect drawn;     // on the frame
    int srcLeft, srcTop;  // source pixel at the drawn rectangle's top-left
  } cases[] = {
      {{80, 0, 120, 38}, 780, 540, {780, 540, 799, 578}, 80, 0},
      {{0, 0, 40, 38}, -10, 0, {0, 0, 30, 38}, 10, 0},
      {{64, 0, 128, 64}, 100, 570, {100, 570, 164, 599}, 64, 0},
      {{0, 0, 40, 38}, 300, -5, {300, 0, 340, 33}, 0, 5},
      {{10, 20, 50, 60}, 200, 300, {200, 300, 240, 340}, 10, 20},
      // Larger than the frame: cut on all four sides.
      {{0, 0, 1000, 700}, -50, -30, {0, 0, 799, 599}, 50, 30},
      {{0, 0, 300, 40}, -50, 580, {0, 580, 250, 599}, 50, 0},
      {{0, 0, 1000, 700}, -150, -90, {0, 0, 799, 599}, 150, 90},
  };
  const auto src = Numbered(1000, 700);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    const auto f = Frame();
    EXPECT_EQ(ClippedDraw(src.get(), f.get(), c.src, c.x, c.y), plat::kOk);
    // An ASSERT, so that a wrong rectangle ends the test here and does not go on to compare pixels
    // that were placed elsewhere.
    ASSERT_EQ(ChangedBox(*f, kBack), c.drawn);
    for (int y = c.drawn.top; y < c.drawn.bottom; y += 7)
      for (int x = c.drawn.left; x < c.drawn.right; x += 5)
        ASSERT_EQ(f->Pixel(x, y), src->Pixel(c.srcLeft + x - c.drawn.left, c.srcTop + y - c.drawn.top));
    // The loops step by 5 and 7 and may miss the far corner, so the last drawn pixel is checked on
    // its own.
    EXPECT_EQ(f->Pixel(c.drawn.right - 1, c.drawn.bottom - 1),
              src->Pixel(c.srcLeft + c.drawn.Width() - 1, c.srcTop + c.drawn.Height() - 1));
  }
}

// An empty cut is a success, not an error: the call still returns kOk. 799 and 599 are the first
// positions past the limits, while -40 and -38 put the sprite's far edge exactly at 0, leaving no
// width or height. The last two pairs are the extremes of int16_t, where position plus size (32767
// + 40) no longer fits that type.
TEST(ClippedDraw, DrawsNothingFromTheLastColumnOrRowOn) {
  const auto src = Numbered(40, 38);
  for (auto [x, y] : {std::pair<int16_t, int16_t>{799, 10},
                      {10, 599},
                      {800, 0},
                      {0, 600},
                      {-40, 0},
                      {0, -38},
                      {32767, 32767},
                      {-32768, -32768}}) {
    const auto f = Frame();
    EXPECT_EQ(ClippedDraw(src.get(), f.get(), {0, 0, 40, 38}, x, y), plat::kOk);
    EXPECT_EQ(ChangedBox(*f, kBack), plat::Rect{}) << x << "," << y;
  }
}

TEST(ClippedDraw, SkipsTheKeyAndFailsWithoutWaiting) {
  auto src = std::make_unique<plat::Surface>(3, 1);
  src->SetPixel(0, 0, kTransparentPixel);
  src->SetPixel(1, 0, 0x00FE00FF);
  src->SetPixel(2, 0, 0xFFFF00FF);
  src->SetColorKey(kTransparentPixel);
  auto f = Frame();
  // The key is matched on the whole value: the two other pixels come close to it and must arrive
  // unchanged, top byte included.
  EXPECT_EQ(ClippedDraw(src.get(), f.get(), {0, 0, 3, 1}, 10, 10), plat::kOk);
  EXPECT_EQ(f->Pixel(10, 10), kBack);
  EXPECT_EQ(f->Pixel(11, 10), 0x00FE00FFu);
  EXPECT_EQ(f->Pixel(12, 10), 0xFFFF00FFu);
  // A busy destination: the blit fails and the sprite is simply missing.
  f = Frame();
  // Borrowing the canvas makes the frame busy. The draw has to return at once with kSurfaceBusy; a
  // draw that waited would hang here, since the canvas is returned only after the call.
  ASSERT_EQ(f->BorrowCanvas(), plat::kOk);
  EXPECT_EQ(ClippedDraw(src.get(), f.get(), {0, 0, 3, 1}, 10, 10), plat::kSurfaceBusy);
  f->ReturnCanvas();
  EXPECT_EQ(ChangedBox(*f, kBack), plat::Rect{});
  EXPECT_TRUE(plat::Failed(ClippedDraw(nullptr, f.get(), {0, 0, 3, 1}, 10, 10)));
}

// (x, y, pixel) of every frame pixel that changed.
struct Written {
  int x, y;
  uint32_t p;
  bool operator==(const Written&) const = default;
};
// Scans row by row, so expected lists must be ordered by y and then x, whatever order the draw
// wrote in. Where two writes hit the same pixel, only the last one shows.
std::vector<Written> Changes(const plat::Surface& f) {
  std::vector<Written> w;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      if (f.Pixel(x, y) != kBack) w.push_back({x, y, f.Pixel(x, y)});
  return w;
}

std::unique_ptr<plat::Surface> Abc() {
  auto s = std::make_unique<plat::Surface>(3, 1);
  s->SetPixel(0, 0, 0xA);
  s->SetPixel(1, 0, 0xB);
  s->SetPixel(2, 0, 0xC);
  return s;
}

// With sine 0 and cosine 1, pixel i goes to column 100 - i, so 0xC from column 2 lands at 98. Each
// pixel is then written a second time one row lower, which gives six entries for three pixels.
TEST(RotateDraw, AtAngleZeroTheSpriteIsReversedAboutThePivotAndDoubledDown) {
  const auto f = Frame();
  RotateDraw(Abc().get(), f.get(), {0, 0}, 0, 3, 1, 100, 100);
  EXPECT_EQ(Changes(*f), (std::vector<Written>{{98, 100, 0xC},
                                               {99, 100, 0xB},
                                               {100, 100, 0xA},  //
                                               {98, 101, 0xC},
                                               {99, 101, 0xB},
                                               {100, 101, 0xA}}));
}

// With sine 1, pixel i has ry = i and lands on row 100 - i, so the row of three stands upright
// with 0xC on top. The angle of exactly a quarter turn already belongs to the range that steps
// right.
TEST(RotateDraw, AtAQuarterTurnTheSecondWriteGoesRight) {
  const auto f = Frame();
  RotateDraw(Abc().get(), f.get(), {0, 0}, kPi / 2, 3, 1, 100, 100);
  EXPECT_EQ(Changes(*f), (std::vector<Written>{{100, 98, 0xC},
                                               {101, 98, 0xC},
                                               {100, 99, 0xB},  //
                                               {101, 99, 0xB},
                                               {100, 100, 0xA},
                                               {101, 100, 0xA}}));
}

TEST(RotateDraw, ThePivotPixelLandsOnTheAnchorMinusThePivot) {
  // 2 x 3 sprite at a quarter turn about (1, 2): (i, j) goes to (X0 + j - Px - Py... ) worked by hand:
  // rx = -(j - 2), ry = i - 1, so tx = 50 - (2 - j + 1) = 47 + j, ty = 80 - (i - 1 + 2) = 79 - i.
  auto s = std::make_unique<plat::Surface>(2, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) s->SetPixel(i, j, static_cast<uint32_t>(0x100 + 10 * j + i));
  const auto f = Frame();
  RotateDraw(s.get(), f.get(), {1, 2}, kPi / 2, 2, 3, 50, 80);
  // Only first writes are checked, and they survive because of the drawing order: row j also
  // writes column 48 + j, which row j + 1 then overwrites with its own first write. Walking the
  // source rows backwards would leave the second writes on top and fail here.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) {
      const uint32_t p = static_cast<uint32_t>(0x100 + 10 * j + i);
      EXPECT_EQ(f->Pixel(47 + j, 79 - i), p) << i << "," << j;
    }
  EXPECT_EQ(f->Pixel(49, 78), s->Pixel(1, 2));  // the pivot at (X0 - Px, Y0 - Py)
}

// The limits apply to the first write, and a pixel that fails them loses both. At row 71 nothing
// is drawn although the second write would land on row 72, while at row 598 the second write does
// reach row 599.
TEST(RotateDraw, FirstWritesStayInRows72To598AndColumns0To798) {
  auto dot = std::make_unique<plat::Surface>(1, 1);
  dot->SetPixel(0, 0, 0x123456);
  struct Case {
    uint16_t x0, y0;
    std::vector<Written> drawn;
  } cases[] = {
      {100, 71, {}},
      {100, 72, {{100, 72, 0x123456}, {100, 73, 0x123456}}},
      {100, 598, {{100, 598, 0x123456}, {100, 599, 0x123456}}},
      {100, 599, {}},
      {798, 300, {{798, 300, 0x123456}, {798, 301, 0x123456}}},
      {799, 300, {}},
      {0, 300, {{0, 300, 0x123456}, {0, 301, 0x123456}}},
      {65535, 300, {}},  // a negative position arrives as a large one
      {100, 65535, {}},
  };
  for (const Case& c : cases) {
    const auto f = Frame();
    RotateDraw(dot.get(), f.get(), {0, 0}, 0, 1, 1, c.x0, c.y0);
    EXPECT_EQ(Changes(*f), c.drawn) << c.x0 << "," << c.y0;
  }
  // With the step to the right, column 798 writes 799 as well.
  const auto f = Frame();
  // Exactly half a turn still steps right, so the second write goes to column 799 and the row
  // stays at 598.
  RotateDraw(dot.get(), f.get(), {0, 0}, kPi, 1, 1, 798, 598);
  EXPECT_EQ(Changes(*f), (std::vector<Written>{{798, 598, 0x123456}, {799, 598, 0x123456}}));
}

// An asymmetric sprite with a transparent hole.
std::unique_ptr<plat::Surface> Barrel() {
  auto s = Numbered(7, 5);
  s->SetPixel(3, 2, kTransparentPixel);
  return s;
}

TEST(RotateDraw, WholeTurnsAreTakenOffButNegativeAnglesAreNot) {
  const auto at = [](long double angle) {
    const auto f = Frame();
    RotateDraw(Barrel().get(), f.get(), {3, 2}, angle, 7, 5, 400, 300);
    return Pixels(*f);
  };
  const auto zero = at(0);
  // A full turn has to be taken off at equality as well. If 2 pi were left as it is, it would fall
  // in the last quarter and the second writes would go right instead of down, so the frames would
  // differ.
  EXPECT_EQ(at(2 * kPi), zero);
  EXPECT_EQ(at(4 * kPi), zero);
  // Guards the comparisons above: the frames must depend on the angle at all for their equality to
  // mean something.
  EXPECT_NE(at(kPi / 2), zero);
  // -0.1 keeps the downward step that an angle below a quarter turn has; taken as 2pi - 0.1 it
  // would step right.
  auto dot = std::make_unique<plat::Surface>(1, 1);
  dot->SetPixel(0, 0, 0x77);
  const auto f = Frame();
  RotateDraw(dot.get(), f.get(), {0, 0}, -0.1L, 1, 1, 200, 200);
  EXPECT_EQ(Changes(*f), (std::vector<Written>{{200, 200, 0x77}, {200, 201, 0x77}}));
}

// The single pixel is its own pivot, so it lands on (300, 300) at any angle and only the second
// write moves. The step goes right from a quarter to a half turn, both ends included, and from
// three quarters up to a whole turn; elsewhere it goes down. The cases sit on these borders and
// 0.01 beside them.
TEST(RotateDraw, FillStepFollowsTheQuarter) {
  auto dot = std::make_unique<plat::Surface>(1, 1);
  dot->SetPixel(0, 0, 0x55);
  struct Case {
    long double angle;
    int fx, fy;
  } cases[] = {{0, 0, 1},           {kPi / 2 - 0.01L, 0, 1},     {kPi / 2, 1, 0},     {kPi, 1, 0},
               {kPi + 0.01L, 0, 1}, {3 * kPi / 2 - 0.01L, 0, 1}, {3 * kPi / 2, 1, 0}, {2 * kPi - 0.01L, 1, 0}};
  for (const Case& c : cases) {
    const auto f = Frame();
    RotateDraw(dot.get(), f.get(), {0, 0}, c.angle, 1, 1, 300, 300);
    EXPECT_EQ(Changes(*f), (std::vector<Written>{{300, 300, 0x55}, {300 + c.fx, 300 + c.fy, 0x55}}))
        << static_cast<double>(c.angle);
  }
}

TEST(RotateDraw, RoundsHalvesToTheEvenNeighbour) {
  // At a twelfth of a turn the sine is exactly 0.5, so pixel i of the top row has ry = i / 2:
  // 0.5 goes to 0 and 2.5 to 2 (not 1 and 3), while 1.5 goes to 2.
  ASSERT_EQ(std::sin(kPi / 6), 0.5L);
  // The columns come from the cosine, about 0.866: i = 3 gives rx = 2.598, rounded to 3, and i = 5
  // gives 4.33, rounded to 4. Both are negated, because the offset is subtracted from the anchor.
  struct Case {
    int i;
    int x, y;  // first write, relative to (X0, Y0)
  } cases[] = {{1, -1, 0}, {3, -3, -2}, {5, -4, -2}};
  for (const Case& c : cases) {
    auto row = std::make_unique<plat::Surface>(6, 1);
    // Only one pixel is opaque at a time, so the writes of its neighbours cannot cover the two
    // being checked.
    for (int i = 0; i < 6; ++i) row->SetPixel(i, 0, i == c.i ? 0x99u : kTransparentPixel);
    const auto f = Frame();
    RotateDraw(row.get(), f.get(), {0, 0}, kPi / 6, 6, 1, 300, 300);
    EXPECT_EQ(Changes(*f), (std::vector<Written>{{300 + c.x, 300 + c.y, 0x99}, {300 + c.x, 301 + c.y, 0x99}}))
        << "pixel " << c.i;
  }
}

// No colour key is set on this sprite, yet the transparent value must still be left out. Pixel i
// lands on column 100 - i, so the checks run from right to left.
TEST(RotateDraw, OnlyTheExactTransparentValueIsSkipped) {
  auto s = std::make_unique<plat::Surface>(3, 1);
  s->SetPixel(0, 0, kTransparentPixel);
  s->SetPixel(1, 0, 0xFFFF00FF);
  s->SetPixel(2, 0, 0x00FF00FE);
  const auto f = Frame();
  RotateDraw(s.get(), f.get(), {0, 0}, 0, 3, 1, 100, 100);
  EXPECT_EQ(f->Pixel(100, 100), kBack);
  EXPECT_EQ(f->Pixel(99, 100), 0xFFFF00FFu);
  EXPECT_EQ(f->Pixel(98, 100), 0x00FF00FEu);
}

// The pivot is relative to the part, not to the strip: the same {4, 3} serves both calls although
// the part starts at column 10. The hole at strip column 12 becomes column 2 of the lone copy. The
// angles cover zero and each of the four quarters, so both directions of the second write occur.
TEST(RotateDrawPart, DrawsOneFrameOfAStripAsIfItWereAlone) {
  const auto strip = Numbered(30, 8);
  strip->SetPixel(12, 3, kTransparentPixel);
  auto alone = std::make_unique<plat::Surface>(10, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) alone->SetPixel(x, y, strip->Pixel(10 + x, y));
  for (long double angle : {0.0L, 0.7L, 2.0L, 4.1L, 5.5L}) {
    const auto a = Frame(), b = Frame();
    RotateDrawPart(strip.get(), a.get(), {4, 3}, angle, 10, 0, 10, 8, 400, 300);
    RotateDraw(alone.get(), b.get(), {4, 3}, angle, 10, 8, 400, 300);
    EXPECT_EQ(Pixels(*a), Pixels(*b)) << static_cast<double>(angle);
    EXPECT_FALSE(strip->IsLocked());
  }
}

TEST(RotateDraw, ALockThatFailsDrawsNothingAndLeavesNothingLocked) {
  const auto src = Barrel();
  const auto f = Frame();
  plat::LockedRect held;
  // Holding the lock makes the draw's own lock of the source fail. The frame must not stay locked
  // afterwards, whichever surface the draw locks first; the second half swaps the roles to test
  // the other side.
  ASSERT_EQ(src->Lock(nullptr, &held, plat::kLockWait), plat::kOk);
  RotateDraw(src.get(), f.get(), {0, 0}, 0, 7, 5, 400, 300);
  EXPECT_FALSE(f->IsLocked());
  src->Unlock(nullptr);
  ASSERT_EQ(f->Lock(nullptr, &held, plat::kLockWait), plat::kOk);
  RotateDraw(src.get(), f.get(), {0, 0}, 0, 7, 5, 400, 300);
  EXPECT_FALSE(src->IsLocked());
  f->Unlock(nullptr);
  // Columns 5 to 11 are asked of a source 7 wide. The part draw refuses such a region outright,
  // whereas RotateDraw cuts an oversized width and height to the source.
  RotateDrawPart(src.get(), f.get(), {0, 0}, 0, 5, 0, 7, 5, 400, 300);  // region past the source
  RotateDraw(nullptr, f.get(), {0, 0}, 0, 7, 5, 400, 300);
  EXPECT_FALSE(src->IsLocked());
  EXPECT_FALSE(f->IsLocked());
  EXPECT_EQ(ChangedBox(*f, kBack), plat::Rect{});
}

TEST(RotateDraw, OddAnglesAndSizesStayInsideTheSurfaces) {
  const auto src = Barrel();
  // No turn can be taken off an angle that is not a number or infinite: nothing is drawn.
  for (long double angle : {std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
                            -std::numeric_limits<long double>::infinity()}) {
    const auto f = Frame();
    RotateDraw(src.get(), f.get(), {0, 0}, angle, 7, 5, 400, 300);
    EXPECT_FALSE(f->IsLocked());
    EXPECT_EQ(ChangedBox(*f, kBack), plat::Rect{}) << static_cast<double>(angle);
  }
  // Huge angles still draw the sprite about its anchor.
  for (long double angle : {1e30L, -1e30L}) {
    // Taking 2 pi off 1e30 one turn at a time would need about 1.6e29 steps, so the draw has to
    // finish without doing that. The exact pixels are not compared, only where they lie.
    const auto f = Frame();
    RotateDraw(src.get(), f.get(), {3, 2}, angle, 7, 5, 400, 300);
    EXPECT_FALSE(f->IsLocked());
    const plat::Rect box = ChangedBox(*f, kBack);
    EXPECT_NE(box, plat::Rect{});
    // The pivot lands on (400 - 3, 300 - 2) = (397, 298). The farthest pixel is sqrt(3 * 3 + 2 *
    // 2), about 3.6, away, which rounding can make 4 and the second write 5, so 6 leaves one
    // spare. The right and bottom edges are exclusive, hence 7.
    EXPECT_GE(box.left, 397 - 6);
    EXPECT_LE(box.right, 397 + 7);
    EXPECT_GE(box.top, 298 - 6);
    EXPECT_LE(box.bottom, 298 + 7);
  }
  // A region larger than the source is cut to it.
  for (long double angle : {0.0L, 1.0L, 3.5L}) {
    const auto whole = Frame(), larger = Frame();
    RotateDraw(src.get(), whole.get(), {3, 2}, angle, 7, 5, 400, 300);
    RotateDraw(src.get(), larger.get(), {3, 2}, angle, 70, 50, 400, 300);
    EXPECT_EQ(Pixels(*larger), Pixels(*whole)) << static_cast<double>(angle);
  }
  // A destination smaller than the frame keeps both writes inside it: at its bottom-right
  // corner it shows what the frame shows there.
  const auto small = std::make_unique<plat::Surface>(120, 90);
  Fill(*small, kBack);
  const auto f = Frame();
  // Row 0 of the sprite lands on row 89, the last row of the small surface, so its second write
  // would go to row 90 and has to be dropped. The 800 x 600 frame has room for it, which is why
  // only the shared 120 x 90 area is compared.
  RotateDraw(src.get(), small.get(), {0, 0}, 0, 7, 5, 119, 89);
  RotateDraw(src.get(), f.get(), {0, 0}, 0, 7, 5, 119, 89);
  EXPECT_FALSE(small->IsLocked());
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(small->Pixel(x, y), f->Pixel(x, y)) << x << "," << y;
  EXPECT_NE(ChangedBox(*small, kBack), plat::Rect{});
  // A pivot far outside the sprite moves the offsets into the billions. Only a normal return and a
  // released lock are checked here.
  RotateDraw(src.get(), small.get(), {-1000000, 2000000000}, 1.0L, 70, 50, 100, 80);
  EXPECT_FALSE(small->IsLocked());
}

TEST(MirrorSurface, MirrorsEachRowAndTwiceGivesTheSource) {
  const auto src = Numbered(7, 4);
  auto once = std::make_unique<plat::Surface>(7, 4);
  auto twice = std::make_unique<plat::Surface>(7, 4);
  MirrorSurface(src.get(), once.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(once->Pixel(x, y), src->Pixel(6 - x, y));
  MirrorSurface(once.get(), twice.get());
  EXPECT_EQ(Pixels(*twice), Pixels(*src));
  EXPECT_FALSE(src->IsLocked());
  EXPECT_FALSE(once->IsLocked());
  // A source smaller than the destination is not read past its end.
  auto big = std::make_unique<plat::Surface>(9, 4);
  Fill(*big, kBack);
  // The destination is 9 wide and the source 7. With unequal widths nothing is copied at all, not
  // even the part that would fit.
  MirrorSurface(src.get(), big.get());
  EXPECT_EQ(ChangedBox(*big, kBack), plat::Rect{});
}

}  // namespace

namespace {

// The mapping written out with nearbyint, for comparing the routine's own rounding with it.
TEST(RotateDraw, AgreesWithNearbyintRoundingOverASweepOfAngles) {
  // The reference below has no transparency test, so the source must not contain the transparent
  // value.
  auto src = Numbered(23, 17);
  const PicturePoint pivot{7, 11};
  plat::Surface f(200, 200), expected(200, 200);
  for (int k = -20; k < 350; ++k) {
    // The angles run from about -0.51 to 8.83, so they include negative ones and some past a whole
    // turn. The small term from k % 7 makes the spacing uneven.
    const long double angle = k * 0.0253L + (k % 7) * 1e-4L;
    Fill(f, kBack);
    Fill(expected, kBack);
    RotateDraw(src.get(), &f, pivot, angle, 23, 17, 100, 140);
    long double a = angle;
    while (a >= 2 * kPi) a -= 2 * kPi;
    const long double S = std::sin(a), C = std::cos(a);
    // The complement of the range that steps right, so the borders at a quarter, a half and three
    // quarters of a turn are strict here.
    const bool down = a < kPi / 2 || (a > kPi && a < 3 * kPi / 2);
    // The source must be walked in the same order as in the draw, rows outside and columns inside,
    // because second writes overlap neighbouring pixels and the last write wins.
    for (int j = 0; j < 17; ++j)
      for (int i = 0; i < 23; ++i) {
        const long double dx = i - pivot.x, dy = j - pivot.y;
        const auto rx = static_cast<int>(std::nearbyint(dx * C - dy * S));
        const auto ry = static_cast<int>(std::nearbyint(dx * S + dy * C));
        // No limits are tested because none can be reached: the pivot goes to (93, 129) and the
        // farthest pixel, at offset (15, -11), is under 19 away. The writes thus stay below row 72
        // and well inside the 200 x 200 surface.
        const int tx = 100 - (rx + pivot.x), ty = 140 - (ry + pivot.y);
        const uint32_t p = src->Pixel(i, j);
        expected.SetPixel(tx, ty, p);
        expected.SetPixel(tx + (down ? 0 : 1), ty + (down ? 1 : 0), p);
      }
    int differ = 0;
    for (int y = 72; y < 200; ++y)
      for (int x = 0; x < 200; ++x) differ += f.Pixel(x, y) != expected.Pixel(x, y);
    ASSERT_EQ(differ, 0) << "angle " << static_cast<double>(angle);
  }
}

}  // namespace
