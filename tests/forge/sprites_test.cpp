// Checks of the game sprites (records 0-39): sizes, exact keying, land outlines, frames and mounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "land.h"
#include "pictures.h"
#include "vision.h"

namespace {

using forge::Image;
using forge::kMagenta;

// The source tree's assets: from the environment when set, else the folder the build names.
std::filesystem::path Assets() {
  const char* src = std::getenv("BRINWICK_SOURCE_DIR");
  return src ? std::filesystem::path(src) / "assets" : std::filesystem::path(SPRITES_TEST_ASSETS);
}

const std::vector<forge::PackEntry>& Entries() {
  static const auto entries = forge::ReadPackList(Assets() / "pack.txt");
  return entries;
}

// Each record is drawn once, the first time a test asks for it.
const Image& Pic(int record) {
  static std::map<int, Image> cache;
  auto it = cache.find(record);
  if (it == cache.end()) it = cache.emplace(record, forge::RenderRecord(Entries().at(record), Assets())).first;
  return it->second;
}

bool Opaque(const Image& img, int x, int y) { return img.At(x, y) != kMagenta; }

double Luma(uint32_t p) { return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF); }

int OpaqueIn(const Image& img, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Opaque(img, x, y);
  return n;
}

class SpriteRecord : public ::testing::TestWithParam<int> {};

TEST_P(SpriteRecord, DrawsAtItsListedSizeAndPassesTheChecks) {
  const auto& e = Entries().at(GetParam());
  const Image& img = Pic(GetParam());
  EXPECT_EQ(img.width, e.width);
  EXPECT_EQ(img.height, e.height);
  for (const auto& p : forge::CheckRecord(e, img)) ADD_FAILURE() << p;
  // Something is drawn, and nothing is merely close to the key colour.
  EXPECT_GT(OpaqueIn(img, 0, 0, img.width, img.height), img.width * img.height / 20);
  for (uint32_t p : img.pixels) ASSERT_FALSE(forge::IsNearMagenta(p)) << std::hex << p;
}

INSTANTIATE_TEST_SUITE_P(Records, SpriteRecord, ::testing::Range(0, 40));

TEST(LandOutline, EvenOddRuleOnSmallShapes) {
  // A square, a concave notch and a self-crossing star (whose middle is outside by even-odd).
  const std::vector<forge::Corner> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<forge::Corner> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};
  const std::vector<forge::Corner> star = {{5, 0}, {8, 10}, {0, 3}, {10, 3}, {2, 10}};
  struct Case {
    const std::vector<forge::Corner>* shape;
    double x, y;
    bool inside;
  } cases[] = {
      {&square, 0.5, 0.5, true}, {&square, 9.5, 9.5, true}, {&square, 10.5, 5, false}, {&square, -0.5, 5, false},
      {&notch, 5, 2, true},      {&notch, 5, 6, false},     {&notch, 1, 8, true},      {&star, 5, 1.5, true},
      {&star, 5, 5, false},      {&star, 1.5, 3.5, true},   {&star, 5, 11, false},
  };
  for (const auto& c : cases) EXPECT_EQ(forge::InsideOutline(*c.shape, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(LandOutline, PiecesSpanTheirPictures) {
  // Every piece's land reaches the last column and row of its picture (the picture is the
  // outline's bounding box), and the pieces that meet the frame's right side end at x = 799.
  for (const auto& piece : forge::LandPieces()) {
    const Image& img = Pic(piece.record);
    int minX = img.width, maxX = -1, minY = img.height, maxY = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Opaque(img, x, y)) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GE(maxX, img.width - 2) << piece.record;
    EXPECT_GE(maxY, img.height - 3) << piece.record;
    EXPECT_LE(minY, 4) << piece.record;
    EXPECT_LE(minX, 20) << piece.record;
  }
  const int placedX[] = {0, 0, 0, 0, 0, 592, 693};
  for (size_t i : {0u, 5u, 6u}) {
    const auto& piece = forge::LandPieces()[i];
    EXPECT_EQ(placedX[i] + Pic(piece.record).width, 800) << piece.record;
  }
}

// The check must catch a wrong picture: a land pixel cleared, land spilling outside the outline,
// a near-magenta pixel, a wrong size.
TEST(SpriteChecks, CatchWrongPictures) {
  const auto& e = Entries().at(15);
  const forge::LandPiece& piece = *forge::LandPieceForRecord(15);
  Image good = Pic(15);
  ASSERT_TRUE(forge::CheckRecord(e, good).empty());

  int lx = -1, ly = -1, ox = -1, oy = -1;
  for (int y = 0; y < good.height && (lx < 0 || ox < 0); ++y)
    for (int x = 0; x < good.width; ++x) {
      if (forge::IsLandPixel(piece, x, y) && lx < 0 && y > 40) lx = x, ly = y;
      if (!forge::IsLandPixel(piece, x, y) && ox < 0 && y > 40 && forge::IsLandPixel(piece, x + 1, y)) ox = x, oy = y;
    }
  ASSERT_GE(lx, 0);
  ASSERT_GE(ox, 0);

  struct Case {
    const char* what;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"land pixel cleared", lx, ly, kMagenta},
      {"pixel outside the outline", ox, oy, 0x6DBA45},
      {"near-magenta land pixel", lx, ly, 0xF810F0},
  };
  for (const auto& c : cases) {
    Image bad = good;
    bad.At(c.x, c.y) = c.colour;
    EXPECT_FALSE(forge::CheckRecord(e, bad).empty()) << c.what;
  }
  Image unit = Pic(0);
  unit.At(unit.width / 2, unit.height / 2) = 0xE020E0;
  EXPECT_FALSE(forge::CheckRecord(Entries().at(0), unit).empty()) << "near-magenta unit pixel";
  EXPECT_FALSE(forge::CheckRecord(Entries().at(0), Image(93, 29, 0x406080)).empty()) << "wrong size";
}

// A frame that comes within the margin of its cell's edge is named with the sides it nears;
// the pack's hit strips fail the check when smoke reaches the top row.
TEST(SpriteChecks, FramesNearTheirCellEdgesAreNamed) {
  Image strip(30, 8);
  strip.At(2, 2) = 0x808080;       // frame 0: just inside
  strip.At(10 + 1, 4) = 0x808080;  // frame 1: in the left margin
  strip.At(20 + 5, 6) = 0x808080;  // frame 2: in the bottom margin...
  strip.At(20 + 8, 1) = 0x808080;  // ...and the top and right ones
  auto problems = forge::CheckFrameMargins(10, 8, 2, strip);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "frame 1 reaches within 2 px of its cell's left edge");
  EXPECT_EQ(problems[1], "frame 2 reaches within 2 px of its cell's top, right, bottom edge");

  Image large = Pic(29);
  ASSERT_TRUE(forge::CheckRecord(Entries().at(29), large).empty());
  large.At(9 * 64 + 30, 0) = 0x606060;
  EXPECT_FALSE(forge::CheckRecord(Entries().at(29), large).empty()) << "smoke cut at the top of frame 9";
  Image crates = Pic(32);
  crates.At(3 * 40 + 20, 37) = 0xEAF8FA;
  EXPECT_FALSE(forge::CheckRecord(Entries().at(32), crates).empty()) << "foam cut by the bottom edge";
}

// The splash is pale water over a blue sea: its outline must be darker than the sea so that
// it does not melt into it.
TEST(SpriteContrast, SplashHasAnOutlineDarkerThanTheWater) {
  const Image& water = Pic(62);
  double sea = 0;
  for (uint32_t p : water.pixels) sea += Luma(p);
  sea /= static_cast<double>(water.pixels.size());
  const Image& splash = Pic(27);
  for (int f = 1; f <= 10; ++f) {
    double edge = 0;
    int n = 0;
    for (int y = 1; y < 63; ++y)
      for (int x = f * 64 + 1; x < f * 64 + 63; ++x) {
        if (!Opaque(splash, x, y)) continue;
        if (Opaque(splash, x - 1, y) && Opaque(splash, x + 1, y) && Opaque(splash, x, y - 1) &&
            Opaque(splash, x, y + 1))
          continue;
        edge += Luma(splash.At(x, y));
        ++n;
      }
    ASSERT_GT(n, 0) << "frame " << f;
    EXPECT_LT(edge / n, 0.75 * sea) << "frame " << f << ": the splash's rim is as light as the sea";
  }
}

// Mean brightness of the opaque pixels in a box.
double MeanLuma(const Image& img, int x0, int y0, int w, int h) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (Opaque(img, x, y)) sum += Luma(img.At(x, y)), ++n;
  return n ? sum / n : -1;
}

// The shading helpers under each light: a shape drawn with the light from the top right is
// the mirror image of the same shape drawn with the light from the top left, and with the
// light from above a symmetric shape comes out symmetric.
TEST(SpriteLight, ShadingFollowsTheLight) {
  using namespace forge::art;
  auto draw = [](Light light) {
    LightScope scope(light);
    return Single(40, 20, [](cairo_t* cr) {
      cairo_rectangle(cr, 2, 2, 16, 16);  // a block lit along its diagonal
      SetGradient(cr, 2, 2, 12, 18, {0xF0F0F0, 0x808080, 0x202020});
      cairo_fill(cr);
      cairo_rectangle(cr, 22, 2, 6, 16);  // a tube shaded across
      SetGradient(cr, 22, 0, 28, 0, {0xF0F0F0, 0x808080, 0x202020});
      cairo_fill(cr);
      Circle(cr, 34, 10, 5);  // a dome with its highlight off centre
      SetRadial(cr, 32, 8, 34, 10, 5, {0xF0F0F0, 0x303030});
      cairo_fill(cr);
    });
  };
  const Image left = draw(Light::TopLeft), right = draw(Light::TopRight), top = draw(Light::Top);
  auto mirrored = [](const Image& img, int x, int y, int x0, int x1) { return img.At(x0 + x1 - x, y); };
  const int shapes[][2] = {{2, 17}, {22, 27}, {29, 38}};  // first and last columns of each shape
  int diffRight = 0, asymTop = 0;
  for (const auto& s : shapes)
    for (int y = 0; y < 20; ++y)
      for (int x = s[0]; x <= s[1]; ++x) {
        diffRight = std::max(diffRight,
                             static_cast<int>(std::abs(Luma(right.At(x, y)) - Luma(mirrored(left, x, y, s[0], s[1])))));
        asymTop =
            std::max(asymTop, static_cast<int>(std::abs(Luma(top.At(x, y)) - Luma(mirrored(top, x, y, s[0], s[1])))));
      }
  EXPECT_LE(diffRight, 3) << "the top-right light is not the mirror of the top-left one";
  EXPECT_LE(asymTop, 3) << "the light from above lights one side more";
  // ...and the top-left light really is brighter on the left.
  EXPECT_GT(MeanLuma(left, 2, 2, 5, 16), MeanLuma(left, 13, 2, 5, 16) + 40);
  EXPECT_GT(MeanLuma(left, 22, 2, 2, 16), MeanLuma(left, 26, 2, 2, 16) + 40);
}

// In the pictures: the ship's funnel, which the game shows mirrored, is brighter on its right
// as drawn (its left in play); a unit's funnel is alike on both sides and brightest in the
// middle; a barrel's turret is alike left and right below the barrel, whichever way it turns.
TEST(SpriteLight, PicturesAreLitForTheWayTheGameShowsThem) {
  for (int f = 0; f < 2; ++f) {
    const Image& ship = Pic(11);
    EXPECT_GT(MeanLuma(ship, 105, f * 85 + 19, 3, 3), MeanLuma(ship, 98, f * 85 + 19, 3, 3) + 15) << "ship frame " << f;
  }
  // Two columns on either side of each funnel's middle, mirror images of each other.
  struct Funnel {
    int record, left, right, y, h;
  } funnels[] = {{1, 83, 87, 12, 4}, {2, 105, 108, 9, 3}, {3, 119, 124, 12, 4}};
  for (const auto& fu : funnels) {
    const Image& img = Pic(fu.record);
    const double l = MeanLuma(img, fu.left, fu.y, 2, fu.h), r = MeanLuma(img, fu.right, fu.y, 2, fu.h);
    const double mid = MeanLuma(img, fu.left + 2, fu.y, fu.right - fu.left - 2, fu.h);
    EXPECT_LT(std::abs(l - r), 8) << "unit record " << fu.record << " funnel lit from one side";
    EXPECT_GT(mid, std::max(l, r)) << "unit record " << fu.record;
  }
  struct Turret {
    int record, x, y, r;
  } turrets[] = {{19, 8, 25, 5}, {20, 12, 34, 8}, {21, 13, 22, 9}, {22, 4, 17, 3}, {23, 5, 22, 4}, {24, 10, 25, 7}};
  for (const auto& t : turrets) {
    const Image& img = Pic(t.record);
    const int w = std::max(1, t.r * 2 / 3), h = std::max(1, t.r * 2 / 3);
    // The turning point lies on a pixel corner: column x - 1 - i mirrors column x + i.
    const double l = MeanLuma(img, t.x - w - 1, t.y + 1, w, h), r = MeanLuma(img, t.x + 1, t.y + 1, w, h);
    EXPECT_LT(std::abs(l - r), 10) << "barrel record " << t.record << " turret lit from one side";
  }
}

// The tracked vehicles read as vehicles, not boxes: clear corners, a hull narrower than the
// tracks under it, and much of the picture left clear around the sloped hull.
TEST(SpriteShapes, TrackedVehiclesHaveCutSilhouettes) {
  for (int record : {5, 6}) {
    const Image& img = Pic(record);
    const int w = img.width, h = img.height;
    EXPECT_LT(OpaqueIn(img, 0, 0, w, h), w * h * 3 / 4) << "record " << record << " is nearly all box";
    for (int cx : {0, w - 2})
      for (int cy : {0, h - 2})
        EXPECT_EQ(OpaqueIn(img, cx, cy, 2, 2), 0) << "record " << record << " corner " << cx << ", " << cy;
    // The top corners are clear well beyond that: the hull slopes away from them.
    EXPECT_EQ(OpaqueIn(img, 0, 0, 5, 5) + OpaqueIn(img, w - 5, 0, 5, 5), 0) << "record " << record;
    auto rowWidth = [&](int y) {
      int first = -1, last = -1;
      for (int x = 0; x < w; ++x)
        if (Opaque(img, x, y)) last = x, first = first < 0 ? x : first;
      return first < 0 ? 0 : last - first + 1;
    };
    int hull = 0, tracks = 0;
    for (int y = 0; y < h / 2; ++y) hull = std::max(hull, rowWidth(y));
    for (int y = h / 2; y < h; ++y) tracks = std::max(tracks, rowWidth(y));
    EXPECT_LE(hull + 6, tracks) << "record " << record << ": the hull is as wide as the tracks";
  }
}

// Where a barrel's turning point lands on each owner, as drawn (facing left): the owner's
// picture has its turret seat there.
TEST(SpriteMounts, TurretSeatsUnderTheBarrels) {
  struct Seat {
    int record, x, y, frameHeight;
  } seats[] = {
      {0, 67, 11, 0}, {1, 36, 13, 0}, {2, 46, 18, 0},   {3, 47, 23, 0},   {4, 16, 13, 0},
      {5, 20, 10, 0}, {6, 18, 13, 0}, {11, 80, 28, 85}, {11, 33, 34, 85}, {11, 127, 33, 85},
  };
  for (const auto& s : seats) {
    const Image& img = Pic(s.record);
    for (int f = 0; f < (s.frameHeight ? 2 : 1); ++f)
      EXPECT_EQ(OpaqueIn(img, s.x - 2, s.y - 2 + f * s.frameHeight, 5, 5), 25)
          << "record " << s.record << " seat " << s.x << ", " << s.y << " frame " << f;
  }
}

// Barrels and projectiles point up: the turning point is solid, the muzzle or nose reaches the top
// row, and the picture is centred on the turning point's column at the top.
TEST(SpritePivots, BarrelsAndProjectilesPointUpFromTheirPivots) {
  struct Pivot {
    int record, x, y;
  } pivots[] = {{19, 8, 25},  {20, 12, 34}, {21, 13, 22}, {22, 4, 17}, {23, 5, 22},
                {24, 10, 25}, {36, 3, 8},   {37, 3, 8},   {38, 3, 14}, {39, 3, 12}};
  for (const auto& p : pivots) {
    const Image& img = Pic(p.record);
    EXPECT_TRUE(Opaque(img, p.x, p.y)) << p.record;
    int top = img.height;
    for (int y = 0; y < img.height && top == img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Opaque(img, x, y)) top = y;
    EXPECT_LE(top, 2) << p.record;
    // The top rows hold a narrow muzzle or nose near the pivot's column.
    int minX = img.width, maxX = -1;
    for (int y = top; y < top + 3; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Opaque(img, x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x);
    EXPECT_LE(maxX - minX, img.width * 3 / 4) << p.record;
    EXPECT_LE(std::abs((minX + maxX) / 2 - p.x), 5) << p.record;
  }
}

// Animation strips: every frame drawn, and the frames differ so the animation moves.
TEST(SpriteFrames, StripsAnimate) {
  struct Strip {
    int record, frames, cw, ch;
    bool vertical;
    int drawnFrames;  // frames that must show something (effects may end empty)
  } strips[] = {
      {8, 4, 62, 74, false, 4},    {11, 2, 167, 85, true, 2},   {25, 15, 64, 64, false, 12},
      {26, 15, 64, 64, false, 12}, {27, 15, 64, 64, false, 12}, {28, 15, 64, 64, false, 12},
      {29, 15, 64, 64, false, 12}, {30, 15, 64, 64, false, 12}, {31, 10, 64, 64, false, 10},
      {32, 8, 40, 38, false, 8},   {34, 5, 35, 51, false, 5},
  };
  for (const auto& s : strips) {
    const Image& img = Pic(s.record);
    ASSERT_EQ(img.width, s.vertical ? s.cw : s.cw * s.frames) << s.record;
    ASSERT_EQ(img.height, s.vertical ? s.ch * s.frames : s.ch) << s.record;
    for (int f = 0; f < s.drawnFrames; ++f) {
      const int x0 = s.vertical ? 0 : f * s.cw, y0 = s.vertical ? f * s.ch : 0;
      EXPECT_GT(OpaqueIn(img, x0, y0, s.cw, s.ch), 10) << "record " << s.record << " frame " << f;
    }
    for (int f = 1; f < s.frames; ++f) {
      bool same = true;
      for (int y = 0; y < s.ch && same; ++y)
        for (int x = 0; x < s.cw && same; ++x) {
          const int ax = s.vertical ? x : (f - 1) * s.cw + x, ay = s.vertical ? (f - 1) * s.ch + y : y;
          const int bx = s.vertical ? x : f * s.cw + x, by = s.vertical ? f * s.ch + y : y;
          same = img.At(ax, ay) == img.At(bx, by);
        }
      EXPECT_FALSE(same) << "record " << s.record << " frames " << f - 1 << " and " << f;
    }
  }
}

// The effects grow and fade: the explosion's last frames are thinner than its fullest one, and the
// muzzle flash lies above its turning point.
TEST(SpriteFrames, EffectsGrowThenFadeAndFlashPointsUp) {
  for (int record = 26; record <= 30; ++record) {
    const Image& img = Pic(record);
    int most = 0, mostAt = 0;
    for (int f = 0; f < 15; ++f) {
      int n = OpaqueIn(img, f * 64, 0, 64, 64);
      if (n > most) most = n, mostAt = f;
    }
    EXPECT_GT(mostAt, 0) << record;
    EXPECT_LT(OpaqueIn(img, 14 * 64, 0, 64, 64), most / 3) << record;
  }
  const Image& flash = Pic(31);
  for (int f = 0; f < 10; ++f) {
    EXPECT_TRUE(Opaque(flash, f * 64 + 32, 31)) << f;
    EXPECT_GT(OpaqueIn(flash, f * 64, 0, 64, 30), 4 * OpaqueIn(flash, f * 64, 36, 64, 28)) << f;
  }
}

// The bounding box of a frame's opaque pixels: width and height.
std::pair<int, int> Extent(const Image& img, int x0, int cell) {
  int minX = cell, maxX = -1, minY = cell, maxY = -1;
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x)
      if (Opaque(img, x0 + x, y))
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  return {maxX - minX + 1, maxY - minY + 1};
}

bool WhiteHot(uint32_t p) { return ((p >> 16) & 0xFF) >= 245 && ((p >> 8) & 0xFF) >= 245 && (p & 0xFF) >= 225; }

int WhiteHotIn(const Image& img, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Opaque(img, x, y) && WhiteHot(img.At(x, y));
  return n;
}

// A grey pixel: hardly any colour and not bright (smoke, steel), unlike white, cream or yellow.
bool Grey(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return std::max({r, g, b}) - std::min({r, g, b}) < 40 && std::max({r, g, b}) < 215;
}

// The large explosion (a sunk ship, a shot-down aircraft) fills its cell: the fullest frame
// spans at least 60 of the 64 px each way (the margin check keeps it 2 px inside), frames 0-3
// have a white-hot core, and smoke is left in the last frame.
TEST(SpriteEffects, TheLargeExplosionFillsItsCell) {
  const Image& img = Pic(29);
  int most = 0, fullest = 0;
  for (int f = 0; f < 15; ++f)
    if (const int n = OpaqueIn(img, f * 64, 0, 64, 64); n > most) most = n, fullest = f;
  const auto [w, h] = Extent(img, fullest * 64, 64);
  EXPECT_GE(w, 60) << "frame " << fullest;
  EXPECT_GE(h, 60) << "frame " << fullest;
  for (int f = 0; f < 4; ++f)
    EXPECT_GE(WhiteHotIn(img, f * 64 + 24, 24, 16, 16), 60) << "no white-hot core in frame " << f;
  int smoke = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 14 * 64; x < 15 * 64; ++x) smoke += Opaque(img, x, y) && Grey(img.At(x, y));
  EXPECT_GE(smoke, 150) << "the smoke is gone before the last frame";
}

// The land burst throws up dark soil, not pale dust, under a white-hot flash.
TEST(SpriteEffects, TheLandBurstIsDarkSoilUnderABrightFlash) {
  const Image& img = Pic(28);
  EXPECT_GE(WhiteHotIn(img, 0, 0, 64, 64), 40) << "frame 0's flash";
  for (int f = 5; f <= 11; ++f) EXPECT_LT(MeanLuma(img, f * 64, 0, 64, 64), 100) << "frame " << f << " is pale";
}

// The muzzle flash is a star of white, yellow and orange only (no grey smoke), and each shot
// shows a clearly different shape from the last: the game steps one frame per shot and wraps
// from the last frame to the first.
TEST(SpriteEffects, TheMuzzleFlashIsAColouredStarThatChangesFromShotToShot) {
  const Image& flash = Pic(31);
  std::vector<std::vector<bool>> shapes;
  for (int f = 0; f < 10; ++f) {
    std::vector<bool> shape(64 * 64);
    int grey = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (Opaque(flash, f * 64 + x, y)) {
          shape[static_cast<size_t>(y * 64 + x)] = true;
          grey += Grey(flash.At(f * 64 + x, y));
        }
    EXPECT_EQ(grey, 0) << "frame " << f;
    EXPECT_GE(WhiteHotIn(flash, f * 64 + 24, 16, 16, 18), 12) << "frame " << f << " has no white-hot middle";
    shapes.push_back(std::move(shape));
  }
  int distinct = 0;
  for (size_t f = 0; f < shapes.size(); ++f) {
    distinct += std::find(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(f), shapes[f]) ==
                shapes.begin() + static_cast<std::ptrdiff_t>(f);
    const auto& a = shapes[f];
    const auto& b = shapes[(f + 1) % shapes.size()];
    int either = 0, one = 0;
    for (size_t i = 0; i < a.size(); ++i) either += a[i] || b[i], one += a[i] != b[i];
    EXPECT_GE(one * 10, either * 3) << "frames " << f << " and " << (f + 1) % shapes.size() << " are nearly the same";
  }
  EXPECT_GE(distinct, 3);
}

// Ten shots show ten different bursts: every two frames differ in at least a fifth of the pixels
// either covers, the bursts range in size, and the largest spans at least 36 px.
TEST(SpriteEffects, TheMuzzleFlashHasTenDistinctBurstsOfSeveralSizes) {
  const Image& flash = Pic(31);
  std::vector<std::vector<bool>> shapes;
  int largest = 0, smallest = 64;
  for (int f = 0; f < 10; ++f) {
    std::vector<bool> shape(64 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) shape[static_cast<size_t>(y * 64 + x)] = Opaque(flash, f * 64 + x, y);
    shapes.push_back(std::move(shape));
    const auto [w, h] = Extent(flash, f * 64, 64);
    largest = std::max({largest, w, h});
    smallest = std::min(smallest, std::max(w, h));
  }
  for (size_t a = 0; a < shapes.size(); ++a)
    for (size_t b = a + 1; b < shapes.size(); ++b) {
      int either = 0, one = 0;
      for (size_t i = 0; i < shapes[a].size(); ++i)
        either += shapes[a][i] || shapes[b][i], one += shapes[a][i] != shapes[b][i];
      EXPECT_GE(one * 5, either) << "frames " << a << " and " << b << " are nearly the same";
    }
  EXPECT_GE(largest, 36);
  EXPECT_LE(smallest * 3, largest * 2) << "the bursts are all of one size";
}

// The barrels sit on ships 29 to 52 px high: a small hub at the turning point (8 to 10 px on the
// small ship's gun), a tube clearly narrower than the hub, and the twin gun's tubes held
// together (a row across the tubes that is solid from one to the other), not two legs apart.
TEST(SpriteShapes, BarrelsHaveSmallHubsAndSlimTubes) {
  auto rowSpan = [](const Image& img, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x)
      if (Opaque(img, x, y)) last = x, first = first < 0 ? x : first;
    return first < 0 ? 0 : last - first + 1;
  };
  struct Case {
    int record, pivotY, tubeY, hubMin, hubMax;
  } cases[] = {{19, 25, 10, 8, 10}, {20, 34, 12, 12, 16}, {21, 22, 9, 13, 17}};
  for (const auto& c : cases) {
    const Image& img = Pic(c.record);
    const int hub = rowSpan(img, c.pivotY);
    EXPECT_GE(hub, c.hubMin) << "record " << c.record;
    EXPECT_LE(hub, c.hubMax) << "record " << c.record;
    EXPECT_LE(rowSpan(img, c.tubeY) * 2, hub + 2) << "record " << c.record << ": the tube is as wide as the hub";
    EXPECT_LT(MeanLuma(img, 0, c.pivotY - 2, img.width, 5), 110) << "record " << c.record << ": the hub is light";
  }
  const Image& twin = Pic(20);
  int joined = 0;
  for (int y = 4; y < 30; ++y) {
    int first = -1, last = -1, solid = 0;
    for (int x = 0; x < twin.width; ++x)
      if (Opaque(twin, x, y)) last = x, first = first < 0 ? x : first, ++solid;
    joined += first >= 0 && solid == last - first + 1;
  }
  EXPECT_GE(joined, 20) << "the twin tubes stand apart";
}

// The storm shore looks stormy: a dark grey cloud edge along its top, grey surf at its water
// edge (not the sunny white foam), dark wet rock on the beach, and rain streaks over the land
// (thin light lines, steeper than the grass the wind lays flat).
TEST(SpriteLand, TheStormShoreHasCloudsGreySurfWetRockAndRain) {
  const Image& shore = Pic(12);
  auto chroma = [](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b});
  };
  // The cloud edge: the top rows are dark and grey.
  double luma = 0, grey = 0;
  int n = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < shore.width; ++x, ++n) luma += Luma(shore.At(x, y)), grey += chroma(shore.At(x, y));
  EXPECT_LT(luma / n, 70) << "the top is not under a dark cloud";
  EXPECT_LT(grey / n, 28) << "the cloud is not grey";
  // The water edge: for each column its lowest land pixel.
  std::vector<int> edge(static_cast<size_t>(shore.width), -1);
  for (int x = 0; x < shore.width; ++x)
    for (int y = 0; y < shore.height; ++y)
      if (Opaque(shore, x, y)) edge[static_cast<size_t>(x)] = y;
  double surfLuma = 0, surfChroma = 0;
  int surf = 0, wetRock = 0;
  for (int x = 0; x < shore.width; ++x) {
    const int e = edge[static_cast<size_t>(x)];
    ASSERT_GT(e, 100) << "column " << x;
    for (int y = e - 2; y <= e; ++y, ++surf) surfLuma += Luma(shore.At(x, y)), surfChroma += chroma(shore.At(x, y));
    for (int y = e - 18; y <= e; ++y) wetRock += Luma(shore.At(x, y)) < 70 && chroma(shore.At(x, y)) < 24;
  }
  EXPECT_GT(surfLuma / surf, 110) << "the surf is dark";
  EXPECT_LT(surfLuma / surf, 200) << "the surf is the sunny white foam";
  EXPECT_LT(surfChroma / surf, 30) << "the surf is not grey";
  EXPECT_GE(wetRock, 400) << "no dark wet rock along the water";
  // Rain: pixels lighter than the pixels two to each side, whose line goes on three rows down.
  auto streak = [&](int x, int y) {
    const double l = Luma(shore.At(x, y));
    return l - std::max(Luma(shore.At(x - 2, y)), Luma(shore.At(x + 2, y))) >= 12;
  };
  int rain = 0;
  for (int y = 20; y < 110; ++y)
    for (int x = 2; x < shore.width - 6; ++x)
      if (streak(x, y) && (streak(x, y + 3) || streak(x + 1, y + 3) || streak(x + 2, y + 3))) ++rain;
  EXPECT_GE(rain, 400) << "no rain over the land";
}

// The guns of the ships and light vehicles sit on a flat mount, not a ball: the mount keeps its
// width from the turning point to its back edge, which is square (its last row at least three
// fifths of its widest), and the tube tapers from a thicker breech towards the muzzle.
TEST(SpriteShapes, BarrelsSitOnFlatMountsUnderTaperedTubes) {
  auto span = [](const Image& img, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x)
      if (Opaque(img, x, y)) last = x, first = first < 0 ? x : first;
    return first < 0 ? 0 : last - first + 1;
  };
  struct Case {
    int record, pivotY, breechY, muzzleY;
  } cases[] = {
      {19, 25, 17, 6}, {21, 22, 13, 6}, {22, 17, 0, 0}, {23, 22, 0, 0}};  // the vehicles' guns are too thin to taper
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record);
    const Image& img = Pic(c.record);
    int bottom = c.pivotY;
    while (bottom + 1 < img.height && span(img, bottom + 1) > 0) ++bottom;
    int widest = 0;
    for (int y = c.pivotY; y <= bottom; ++y) widest = std::max(widest, span(img, y));
    EXPECT_GE(span(img, bottom) * 5, widest * 3) << "a round back edge";
    EXPECT_GE(span(img, (c.pivotY + bottom) / 2) * 10, widest * 9) << "the mount narrows like a ball";
    if (c.breechY) {
      EXPECT_GT(span(img, c.breechY), span(img, c.muzzleY)) << "the tube does not taper";
    }
  }
}

TEST(SpriteHud, EnergyBarIsOpaqueRedToGreen) {
  const Image& bar = Pic(33);
  ASSERT_GE(bar.width, 123);
  ASSERT_GE(bar.height, 17);
  EXPECT_EQ(OpaqueIn(bar, 0, 0, bar.width, bar.height), bar.width * bar.height);
  auto red = [](uint32_t p) { return int((p >> 16) & 0xFF); };
  auto green = [](uint32_t p) { return int((p >> 8) & 0xFF); };
  const uint32_t left = bar.At(4, bar.height / 2), right = bar.At(118, bar.height / 2);
  EXPECT_GT(red(left), green(left) + 60);
  EXPECT_GT(green(right), red(right) + 60);
}

// The energy bar reads without hue: to normal sight and to simulated protanopia and
// deuteranopia its 12-pixel steps grow brighter from empty to full (the full end at least 3 : 1
// over the empty one), and each step is set off from the next by a notch darker than both.
TEST(SpriteHud, EnergyBarReadsByBrightnessAndStepsUnderEverySight) {
  namespace vision = forge::vision;
  const Image& bar = Pic(33);
  const int y0 = 5, y1 = 11;  // rows under the gloss and above the shade
  auto column = [&](int x, vision::Sight sight) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) sum += vision::Luminance(bar.At(x, y), sight);
    return sum / (y1 - y0);
  };
  for (auto sight : {vision::Sight::Normal, vision::Sight::Protanopia, vision::Sight::Deuteranopia}) {
    SCOPED_TRACE(sight == vision::Sight::Normal       ? "normal"
                 : sight == vision::Sight::Protanopia ? "protanopia"
                                                      : "deuteranopia");
    std::vector<double> steps;
    for (int s = 0; s < 10; ++s) {
      double sum = 0;
      for (int x = s * 12 + 3; x < s * 12 + 11; ++x) sum += column(x, sight);
      steps.push_back(sum / 8);
    }
    for (size_t s = 1; s < steps.size(); ++s) EXPECT_GT(steps[s], steps[s - 1] * 1.05) << "step " << s;
    EXPECT_GE(vision::Contrast(steps.back(), steps.front()), 3.0);
    for (int x = 12; x <= 108; x += 12) {
      const double notch = column(x, sight);
      EXPECT_GE(vision::Contrast(notch, column(x - 2, sight)), 1.25) << "notch at " << x;
      EXPECT_GE(vision::Contrast(notch, column(x + 2, sight)), 1.25) << "notch at " << x;
    }
  }
}

}  // namespace
