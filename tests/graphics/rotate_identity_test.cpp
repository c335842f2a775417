// The rotated draws' fast mapping against the exact one: the same pixels for every offset of a
// sweep of angles (multiples of a quarter of pi and their neighbours, angles whose sine or cosine
// is a half, random angles, -0.1, 2 pi, 4 pi) and of sprite sizes and pivots, and for the game's
// own turned pictures (shots, bombs, muzzle flashes, gun barrels) over a dense sweep of angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "game/tables.h"
#include "graphics/rotate.h"
#include "graphics/rotate_mapping.h"

namespace {

using namespace brinwick;

constexpr long double kPi = std::numbers::pi_v<long double>;

std::vector<long double> SweepAngles() {
  std::vector<long double> angles;
  for (int k = -2; k <= 16; ++k) {
    const long double a = kPi / 4 * k;
    angles.push_back(a);
    angles.push_back(std::nextafter(a, 100.0L));
    angles.push_back(std::nextafter(a, -100.0L));
    for (long double e : {1e-15L, 1e-9L, 1e-4L}) {
      angles.push_back(a + e);
      angles.push_back(a - e);
    }
  }
  // A sine or cosine of one half puts odd offsets on a half exactly (or nearly).
  for (long double a :
       {kPi / 6, kPi / 3, 2 * kPi / 3, 5 * kPi / 6, 7 * kPi / 6, 4 * kPi / 3, 5 * kPi / 3, 11 * kPi / 6})
    angles.push_back(a);
  for (long double a : {-0.1L, 2 * kPi, 4 * kPi, 0.3L, 1.0L, std::atan2(1.0L, 2.0L), std::atan2(3.0L, 4.0L)})
    angles.push_back(a);
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> spread(-0.5, 4 * std::numbers::pi);
  for (int k = 0; k < 40; ++k) angles.push_back(static_cast<long double>(spread(random)));
  return angles;
}

// Every offset of a 201 x 201 square around the pivot, for every angle of the sweep: the fast
// form either gives the exact integers or hands over; it hands over rarely. Rounding in plain
// double precision would differ somewhere in the sweep, so the sweep can tell a wrong fast form.
TEST(RotateMapping, FastFormGivesTheExactIntegersOrHandsOver) {
  long long cases = 0, handedOver = 0, plainDoubleWrong = 0;
  for (long double angle : SweepAngles()) {
    const Turn turn(angle);
    for (int64_t dy = -100; dy <= 100; ++dy) {
      const double dySd = static_cast<double>(dy) * turn.Sd, dyCd = static_cast<double>(dy) * turn.Cd;
      for (int64_t dx = -100; dx <= 100; ++dx) {
        int64_t ex, ey;
        ExactTurn(turn, dx, dy, ex, ey);
        ++cases;
        int64_t fx = 0, fy = 0;
        if (FastTurn(turn, static_cast<double>(dx), dySd, dyCd, fx, fy)) {
          ASSERT_EQ(fx, ex) << "angle " << static_cast<double>(angle) << " offset " << dx << "," << dy;
          ASSERT_EQ(fy, ey) << "angle " << static_cast<double>(angle) << " offset " << dx << "," << dy;
        } else {
          ++handedOver;
        }
        const double vx = static_cast<double>(dx) * turn.Cd - dySd, vy = static_cast<double>(dx) * turn.Sd + dyCd;
        if (static_cast<int64_t>(std::nearbyint(vx)) != ex || static_cast<int64_t>(std::nearbyint(vy)) != ey)
          ++plainDoubleWrong;
      }
    }
  }
  EXPECT_GT(plainDoubleWrong, 0);
  EXPECT_LT(handedOver * 100, cases) << handedOver << " of " << cases;
}

// The exact mapping as the rotated draw is defined: whole turns taken off, the fill step by the
// quarter, the first write only inside columns 0-798 and rows 72-598.
void ReferenceDraw(const plat::Surface& src, plat::Surface& dst, PicturePoint pivot, long double angle, int32_t w,
                   int32_t h, uint16_t X0, uint16_t Y0) {
  while (angle >= 2 * kPi) angle -= 2 * kPi;
  const long double S = std::sin(angle), C = std::cos(angle);
  const bool right = (angle >= kPi / 2 && angle <= kPi) || angle >= 3 * kPi / 2;
  const int fx = right ? 1 : 0, fy = right ? 0 : 1;
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      const uint32_t p = src.Pixel(i, j);
      if (p == kTransparentPixel) continue;
      const long double dx = i - pivot.x, dy = j - pivot.y;
      const int64_t rx = static_cast<int64_t>(std::nearbyint(dx * C - dy * S));
      const int64_t ry = static_cast<int64_t>(std::nearbyint(dx * S + dy * C));
      const int64_t tx = X0 - (rx + pivot.x), ty = Y0 - (ry + pivot.y);
      if (tx > 798 || ty < 72 || ty > 598 || tx < 0) continue;
      dst.SetPixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty), p);
      dst.SetPixel(static_cast<int32_t>(tx + fx), static_cast<int32_t>(ty + fy), p);
    }
}

// Whole draws of sprites of several sizes, pivots (inside, on the edge, outside) and places
// (some cut by the frame's limits): the drawn frame equals the exact mapping's, pixel for pixel.
TEST(RotateMapping, RotateDrawMatchesTheExactMappingPixelForPixel) {
  struct Sprite {
    int w, h;
    PicturePoint pivot;
    uint16_t X0, Y0;
  } sprites[] = {{1, 1, {0, 0}, 400, 300},   {3, 1, {0, 0}, 100, 100},      {26, 47, {13, 40}, 400, 500},
                 {64, 64, {32, 32}, 20, 90}, {181, 52, {90, 26}, 790, 590}, {17, 9, {-30, 50}, 300, 200},
                 {120, 7, {119, 6}, 500, 75}};
  std::mt19937 random(5);
  const std::vector<long double> angles = SweepAngles();
  for (const Sprite& sp : sprites) {
    plat::Surface src(sp.w, sp.h);
    for (int y = 0; y < sp.h; ++y)
      for (int x = 0; x < sp.w; ++x)
        src.SetPixel(x, y,
                     random() % 5 == 0 ? kTransparentPixel : 0x00010203u * static_cast<uint32_t>(1 + (x + 7 * y) % 80));
    plat::Surface got(800, 600), want(800, 600);
    for (size_t k = 0; k < angles.size(); k += (sp.w * sp.h > 2000 ? 3 : 1)) {
      for (plat::Surface* s : {&got, &want}) s->BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0);
      RotateDraw(&src, &got, sp.pivot, angles[k], sp.w, sp.h, sp.X0, sp.Y0);
      ReferenceDraw(src, want, sp.pivot, angles[k], sp.w, sp.h, sp.X0, sp.Y0);
      int differingRows = 0;
      for (int y = 0; y < 600; ++y) differingRows += std::memcmp(got.Row(y), want.Row(y), 800 * 4) != 0;
      ASSERT_EQ(differingRows, 0) << sp.w << "x" << sp.h << " at angle " << static_cast<double>(angles[k]);
    }
  }
}

// The fast form's double sine and cosine against the extended ones, rounded to double: within
// the 8 units of 2^-53 the fast form's bound assumes, for angles of the sweep, angles that
// double precision cannot hold (a double and a float added in extended precision, as the shots'
// spin is) and large angles up to the fast form's limit, of both signs.
TEST(RotateMapping, DoubleSineAndCosineStayWithinTheFastFormsBound) {
  std::vector<long double> angles = SweepAngles();
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> turn(-7.0, 7.0);
  for (int k = 0; k < 2000; ++k)
    angles.push_back(static_cast<long double>(turn(random)) + static_cast<long double>(static_cast<float>(0.1 * k)));
  for (long double a : {1000.0L, -1000.0L, 123456.789L, -98765.4321L, kFastTurnAngle - 1, 1 - kFastTurnAngle})
    angles.push_back(a);
  const long double bound = 8.0L / 9007199254740992.0L;  // 8 * 2^-53
  long double worst = 0;
  for (long double angle : angles) {
    const Turn t(angle);
    const long double s = std::sin(angle), c = std::cos(angle);
    const long double error =
        std::max(std::fabs(static_cast<long double>(t.Sd) - s), std::fabs(static_cast<long double>(t.Cd) - c));
    worst = std::max(worst, error);
    ASSERT_LE(error, bound) << "angle " << static_cast<double>(angle);
    EXPECT_EQ(t.S(), s);
    EXPECT_EQ(t.C(), c);
  }
  // Half an ulp of double at least somewhere: the double values are not the extended ones.
  EXPECT_GT(worst, 0.0L);
}

// Every turned picture of the game (the shots and bombs, the muzzle flash, the barrels of the
// gun types that have one), at 1000 angles over the range the game turns them by (a gun's
// angle plus a bomb's spin, from below zero to past two turns) and at the quarter turns and
// their neighbours: the draw equals the exact mapping's, pixel for pixel.
TEST(RotateMapping, TheGamesTurnedPicturesMatchTheExactMappingAtEveryAngle) {
  struct Sprite {
    int w, h;
    PicturePoint pivot;
  };
  std::vector<Sprite> sprites;
  for (const ProjectileRow& row : kProjectiles) sprites.push_back({row.width, row.height, {row.pivotX, row.pivotY}});
  sprites.push_back({64, 64, {32, 32}});
  for (const GunTypeRow& row : kGunTypes)
    if (row.drawn) sprites.push_back({row.width, row.height, {row.pivotX, row.pivotY}});
  std::vector<long double> angles;
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> gun(-1.0, 2 * std::numbers::pi + 1.0);
  for (int k = 0; k < 1000; ++k) {
    const double a = gun(random);
    // Every fourth angle as a bomb's: the double angle plus a float spin, added in extended
    // precision.
    angles.push_back(k % 4
                         ? static_cast<long double>(a)
                         : static_cast<long double>(a) + static_cast<long double>(static_cast<float>(0.1 * (k % 97))));
  }
  for (int k = -4; k <= 12; ++k) {
    const double a = std::numbers::pi / 4 * k;
    for (double b : {a, std::nextafter(a, 100.0), std::nextafter(a, -100.0)}) angles.push_back(b);
  }
  constexpr uint16_t X0 = 400, Y0 = 300;
  plat::Surface got(800, 600), want(800, 600);
  for (plat::Surface* s : {&got, &want}) s->BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0);
  std::mt19937 pixels(9);
  long long drawn = 0;
  for (const Sprite& sp : sprites) {
    // The turned picture lies within its farthest pixel's distance from the pivot (and the
    // second write one further), about the place the pivot goes to.
    const int32_t reach = static_cast<int32_t>(std::ceil(std::hypot(std::max(sp.pivot.x, sp.w - 1 - sp.pivot.x),
                                                                    std::max(sp.pivot.y, sp.h - 1 - sp.pivot.y)))) +
                          3;
    const plat::Rect box{X0 - sp.pivot.x - reach, Y0 - sp.pivot.y - reach, X0 - sp.pivot.x + reach + 1,
                         Y0 - sp.pivot.y + reach + 1};
    plat::Surface src(sp.w, sp.h);
    for (int y = 0; y < sp.h; ++y)
      for (int x = 0; x < sp.w; ++x)
        src.SetPixel(x, y,
                     pixels() % 4 == 0 ? kTransparentPixel : 0x00010203u * static_cast<uint32_t>(1 + (x + 5 * y) % 80));
    for (long double angle : angles) {
      RotateDraw(&src, &got, sp.pivot, angle, sp.w, sp.h, X0, Y0);
      ReferenceDraw(src, want, sp.pivot, angle, sp.w, sp.h, X0, Y0);
      for (int32_t y = box.top; y < box.bottom; ++y) {
        ASSERT_EQ(std::memcmp(got.Row(y) + box.left, want.Row(y) + box.left, (box.right - box.left) * 4), 0)
            << sp.w << "x" << sp.h << " at angle " << static_cast<double>(angle) << ", row " << y;
        if (angle == angles.front())
          for (int32_t x = box.left; x < box.right; ++x) drawn += got.Row(y)[x] != 0;
      }
      for (plat::Surface* s : {&got, &want}) s->BlitRect(&box, nullptr, nullptr, plat::kBlitFill, 0);
    }
  }
  EXPECT_GT(drawn, 0);
  // Nothing landed outside the box, where the clearing would not reach: both frames are empty.
  for (int32_t y = 0; y < 600; ++y)
    for (const plat::Surface* s : {&got, &want})
      ASSERT_TRUE(std::all_of(s->Row(y), s->Row(y) + 800, [](uint32_t p) { return p == 0; })) << "row " << y;
}

}  // namespace
