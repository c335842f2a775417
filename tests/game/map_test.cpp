// The playfield: regions of spans, the land outlines against the forge's pictures, layouts
// of ordinary and storm levels, and the land test of the bombs.
#include "game/region.h"
#include "game/tables.h"
#include "game_fixture.h"
#include "land.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

// Checks the playfield from the bottom up: span regions built from rectangles and polygons, then
// the outline table those regions are filled from, then the layouts a session's map generates from
// them. Rectangles and boxes are half-open, so a region reaches up to its right and bottom edges
// without holding them. The map tests set the level and call Generate, then ask IsOnLand or read
// the pieces. Pieces stay on the map between Generate calls within a session, so results depend on
// the calls before as well as on the seed.
TEST(Region, ARectangleHoldsItsLeftAndTopEdgeButNotItsRightAndBottom) {
  const PixelRegion r = PixelRegion::FromRect(10, 20, 30, 25);
  EXPECT_EQ(r.Area(), 100);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 24));
  EXPECT_FALSE(r.Contains(30, 24));
  EXPECT_FALSE(r.Contains(29, 25));
  EXPECT_FALSE(r.Contains(9, 20));
  EXPECT_FALSE(r.Contains(10, 19));
  EXPECT_TRUE(PixelRegion::FromRect(5, 5, 5, 9).Empty());
}

TEST(Region, RectangleTestIsTrueForEvenOnePixelInside) {
  const PixelRegion r = PixelRegion::FromRect(10, 20, 30, 25);
  // The boxes are half-open too: {0,0,10,20} ends just short of pixel (10,20) and misses, while
  // {0,0,11,21} takes in that one pixel. {15,22,15,23} lies inside the region but has no width, so
  // it hits nothing.
  struct Case {
    plat::Rect box;
    bool hit;
  } cases[] = {
      {{0, 0, 10, 20}, false},   {{0, 0, 11, 21}, true},    {{29, 24, 40, 40}, true},    {{30, 20, 40, 25}, false},
      {{10, 25, 30, 30}, false}, {{15, 22, 15, 23}, false}, {{-100, 0, 900, 600}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.IntersectsRect(c.box), c.hit)
        << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom;
}

TEST(Region, DifferenceCutsHolesAndSplitsSpans) {
  PixelRegion water = PixelRegion::FromRect(0, 0, 100, 10);
  PixelRegion land = PixelRegion::FromRect(40, 2, 60, 5);
  water.Subtract(land);
  // The cut is 20 wide and 3 high, rows 2 to 4, which takes 60 pixels out of 1000.
  EXPECT_EQ(water.Area(), 1000 - 60);
  EXPECT_TRUE(water.Contains(39, 3));
  EXPECT_FALSE(water.Contains(40, 3));
  EXPECT_FALSE(water.Contains(59, 4));
  EXPECT_TRUE(water.Contains(60, 4));
  EXPECT_TRUE(water.Contains(50, 5));
  // This box lies wholly in the hole, so a test against the region's outer bounds would wrongly
  // report a hit. Widening it to 61 adds column 60, which is water again.
  EXPECT_FALSE(water.IntersectsRect({41, 2, 59, 5}));
  EXPECT_TRUE(water.IntersectsRect({41, 2, 61, 5}));
  // Cutting the same again, or something outside, changes nothing.
  water.Subtract(land);
  water.Subtract(PixelRegion::FromRect(200, 0, 300, 10));
  EXPECT_EQ(water.Area(), 940);
}

TEST(Region, OffsetMovesEveryPixel) {
  const Corner tri[] = {{0, 0}, {10, 0}, {0, 10}};
  PixelRegion r = PixelRegion::FromPolygon(tri, 3);
  const int64_t area = r.Area();
  EXPECT_TRUE(r.Contains(0, 0));
  r.Offset(100, -50);
  EXPECT_EQ(r.Area(), area);
  EXPECT_TRUE(r.Contains(100, -50));
  EXPECT_FALSE(r.Contains(0, 0));
}

TEST(Region, APolygonFillsThePixelsWhoseCentresAreInsideByTheEvenOddRule) {
  // A square with a square hole drawn as one outline that crosses itself back: the hole is out.
  const Corner square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const PixelRegion s = PixelRegion::FromPolygon(square, 4);
  EXPECT_EQ(s.Area(), 16);
  EXPECT_TRUE(s.Contains(3, 3));
  EXPECT_FALSE(s.Contains(4, 3));
  // At row 5 the centre line y = 5.5 is filled from x 0 to 4.5 and from 5.5 to 10, so pixels 1 and
  // 8 are in. Pixel (5,1) has its centre between the two diagonals, after two crossings, and is
  // out.
  const Corner bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};  // a bow tie: two triangles
  const PixelRegion b = PixelRegion::FromPolygon(bow, 4);
  EXPECT_TRUE(b.Contains(1, 5));
  EXPECT_FALSE(b.Contains(5, 1));
  EXPECT_TRUE(b.Contains(8, 5));
}

// The outlines the game tests against are the ones the land pictures are drawn to.
TEST(LandOutlines, AgreeWithTheForgesPiecesPixelForPixel) {
  const auto& pieces = forge::LandPieces();
  ASSERT_EQ(pieces.size(), kLandOutlines.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const forge::LandPiece& f = pieces[i];
    const LandOutline& o = kLandOutlines[i];
    EXPECT_EQ(f.record, 11 + 2 * o.piece + o.variant);
    EXPECT_EQ(f.piece, o.piece);
    EXPECT_EQ(f.variant, o.variant);
    // The corner loop indexes both lists up to this count, so a mismatch has to stop the test
    // here.
    ASSERT_EQ(f.corners.size(), o.count);
    for (size_t c = 0; c < o.count; ++c) {
      EXPECT_EQ(f.corners[c].x, o.corners[c].x) << i << ":" << c;
      EXPECT_EQ(f.corners[c].y, o.corners[c].y) << i << ":" << c;
    }
    const PixelRegion r = PixelRegion::FromPolygon(o.corners.data(), o.count);
    // Mismatches are counted so that a bad outline gives one failure instead of thousands. The
    // scan starts at -2 to catch pixels filled outside the outline as well.
    int wrong = 0;
    for (int y = -2; y < 230; ++y)
      for (int x = -2; x < 805; ++x) wrong += r.Contains(x, y) != forge::IsLandPixel(f, x, y);
    EXPECT_EQ(wrong, 0) << "piece " << int(o.piece) << " variant " << int(o.variant);
  }
}

TEST_F(GameTest, StormLevelsAreTheSingleShoreAcrossTheTop) {
  NewGame();
  for (int level : {3, 6, 9, 12}) {
    game->Level = static_cast<uint8_t>(level);
    game->Map->Generate();
    const GameMap& m = *game->Map;
    EXPECT_TRUE(m.Pieces[0].Present);
    EXPECT_FALSE(m.Pieces[1].Present || m.Pieces[2].Present || m.Pieces[3].Present) << level;
    EXPECT_EQ(m.Pieces[0].X, 0);
    EXPECT_EQ(m.Pieces[0].Y, 72);
    EXPECT_EQ(m.Pieces[0].Variant, 1);
    EXPECT_TRUE(m.IsOnLand(400, 100));
    EXPECT_FALSE(m.IsOnLand(400, 400));
    // The shore's lowest point: y = 72 + 220 at x 522..588.
    EXPECT_TRUE(m.IsOnLand(550, 291));
    EXPECT_FALSE(m.IsOnLand(550, 293));
    // The highest enemy slot follows the level but stops at 9, so level 12 gives 9.
    EXPECT_EQ(game->Engine->MaxEnemySlot, std::min(level, 9));
  }
}

TEST_F(GameTest, TheTopPanelCountsAsWaterAndOutsideTheWaterRectangleAsLand) {
  NewGame();
  game->Map->Generate();
  const GameMap& m = *game->Map;
  EXPECT_FALSE(m.IsOnLand(400, 10));  // under the top panel: water
  EXPECT_TRUE(m.IsOnLand(-150, 300));
  EXPECT_TRUE(m.IsOnLand(400, 650));
  // Together with the next check this puts the water's right edge at 858, beyond the 800-pixel
  // frame. On the left, x -100 is still water.
  EXPECT_TRUE(m.IsOnLand(858, 300));
  EXPECT_FALSE(m.IsOnLand(857, 599));
  EXPECT_FALSE(m.IsOnLand(-100, 599));
}

TEST_F(GameTest, BeforeTheFirstLayoutEverythingIsLand) {
  NewGame();
  EXPECT_TRUE(game->Map->IsOnLand(400, 400));
  EXPECT_FALSE(game->Map->Water.has_value());
}

TEST_F(GameTest, OrdinaryLayoutsHaveAShoreAtASideAndAtMostTwoPiecesFromANewSession) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    host.rng.seed(seed);
    // Each seed needs a new session, because pieces left from an earlier layout would break the
    // limit of two.
    NewGame();
    game->Map->Generate();
    const GameMap& m = *game->Map;
    EXPECT_FALSE(m.Pieces[0].Present);
    EXPECT_TRUE(m.Pieces[1].Present || m.Pieces[3].Present) << seed;
    const int present = m.Pieces[1].Present + m.Pieces[2].Present + m.Pieces[3].Present;
    EXPECT_GE(present, 1);
    EXPECT_LE(present, 2) << seed;
    for (int p = 1; p <= 3; ++p) {
      const auto& piece = m.Pieces[static_cast<size_t>(p)];
      // The height range holds for absent pieces too, so it is checked before looking at Present.
      EXPECT_GE(piece.Y, 72);
      EXPECT_LT(piece.Y, 332);
    }
    EXPECT_GE(m.Pieces[2].X, 250);
    EXPECT_LT(m.Pieces[2].X, 330);
    EXPECT_EQ(m.Pieces[3].X, m.Pieces[3].Variant == 0 ? 592 : 693);
    // The water is the rectangle less every present piece.
    for (int p = 1; p <= 3; ++p) {
      const auto& piece = m.Pieces[static_cast<size_t>(p)];
      // The lines below dereference Region for a present piece and rely on this pairing.
      EXPECT_EQ(piece.Region.has_value(), piece.Present);
      if (!piece.Present) continue;
      // A piece's outline need not cover its own corner, so that pixel may be water. What must not
      // happen is that the pixel belongs to both the water and the piece.
      EXPECT_FALSE(m.Water->IntersectsRect({piece.X, piece.Y, piece.X + 1, piece.Y + 1}) &&
                   piece.Region->Contains(piece.X, piece.Y));
    }
  }
}

TEST_F(GameTest, LayoutsBetweenStormLevelsAccumulatePiecesUntilAStormClearsThem) {
  bool allThree = false;
  // The loop stops at the first seed that gathers all three pieces and leaves that session in
  // place, so the storm below has a full map to clear.
  for (uint32_t seed = 0; seed < 50 && !allThree; ++seed) {
    host.rng.seed(seed);
    NewGame();
    for (int i = 0; i < 4; ++i) game->Map->Generate();
    const GameMap& m = *game->Map;
    allThree = m.Pieces[1].Present && m.Pieces[2].Present && m.Pieces[3].Present;
  }
  EXPECT_TRUE(allThree);
  // Level 3 is a storm and drops the side pieces. The layout for level 4 then starts from none, so
  // the limit of two holds again.
  game->Level = 3;
  game->Map->Generate();
  game->Level = 4;
  game->Map->Generate();
  const GameMap& m = *game->Map;
  EXPECT_LE(m.Pieces[1].Present + m.Pieces[2].Present + m.Pieces[3].Present, 2);
}

TEST_F(GameTest, BothVariantsOfTheRightPieceReachTheRightEdge) {
  NewGame();
  for (int v = 0; v < 2; ++v) {
    const LandOutline& o = OutlineFor(3, v);
    int maxX = 0;
    for (size_t c = 0; c < o.count; ++c) maxX = std::max(maxX, o.corners[c].x);
    // Corners are relative to the piece's X, so the widest corner must be 207 for variant 0 (592 +
    // 207) and 106 for variant 1 (693 + 106).
    EXPECT_EQ((v == 0 ? 592 : 693) + maxX, 799) << v;
  }
}

TEST_F(GameTest, TheMapDrawsItsPiecesKeyedAtTheirPlaces) {
  ASSERT_TRUE(host.LoadPictures());
  NewGame();
  game->Level = 3;
  game->Map->Generate();
  // The fill gives every pixel a known colour, so one the map leaves alone can be recognised
  // afterwards.
  frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x000001);
  game->Map->Draw(onFrame);
  // Picture 12 is 11 + 2 * 0 + 1, piece 0 in variant 1. The shore is placed at (0, 72), so frame
  // row 100 shows picture row 28.
  const plat::Surface& shore = *host.pictures.SpritePics[12];
  EXPECT_EQ(frame.Pixel(400, 100), shore.Pixel(400, 28));
  EXPECT_EQ(frame.Pixel(400, 400), 0x000001u);  // below the shore: the picture's key shows through
}

}  // namespace
