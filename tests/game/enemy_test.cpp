// Units and hits: spawning limits and placement, movement rules, firing rules, destruction and
// scoring, leaving the field, the hit-point bar and the hit effects' timing.
#include "game/tables.h"
#include "game_fixture.h"
#include "vision.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

// Tests begin in the playing phase, place units with Put and then drive them in one of two ways.
// EngineStep runs the whole unit holder, with its spawning and removal, while calling Update on a
// unit moves that unit alone. Update is handed the unit's own slot because a unit that is
// destroyed or leaves empties it, so a reference to the unit must not be used after that.
class UnitTest : public GameTest {
 protected:
  void SetUp() override { StartPlaying(); }
  EnemyUnit& Put(size_t slot, uint8_t kind, int16_t x, int16_t y) {
    // The limit is raised when the slot lies above it and is never lowered, so several units can
    // be put in any order. Create can return null for a land unit without a place, so the map must
    // have room for the kind before the slot is dereferenced below.
    game->Engine->MaxEnemySlot = std::max<uint8_t>(game->Engine->MaxEnemySlot, static_cast<uint8_t>(slot));
    game->Engine->Enemies[slot] = EnemyUnit::Create(*game, kind);
    EnemyUnit& u = *game->Engine->Enemies[slot];
    u.X = x;
    u.Y = y;
    return u;
  }
  // One update of the unit holder with the ship kept alive and out of the way.
  void EngineStep(uint32_t ms = 6) {
    // The clock moves before the update, so the units see the new time. Hit effects are not
    // stepped here, so those a test adds stay in their slots from one step to the next.
    host.tick += ms;
    game->Energy = 100;
    game->Engine->Update(onFrame);
  }
  int Units() const {
    int n = 0;
    for (const auto& u : game->Engine->Enemies) n += u != nullptr;
    return n;
  }
};

// The expected limit is the level plus one, capped at ten: 2, 5, 10 and 10 for levels 1, 4, 9 and
// 12. The first loop runs until the field has once been full, giving up after 30000 steps of 6 ms,
// or 180 s of game time.
TEST_F(UnitTest, TheLevelLimitsHowManyUnitsAreOnTheFieldAtOnce) {
  for (int level : {1, 4, 9, 12}) {
    game->Level = static_cast<uint8_t>(level);
    game->Map->Generate();
    game->Engine->Clear();
    const int limit = std::min(level, 9) + 1;
    int most = 0;
    for (int i = 0; i < 30000 && most < limit; ++i) {
      EngineStep();
      most = std::max(most, Units());
      for (int s = limit; s < 10; ++s) ASSERT_FALSE(game->Engine->Enemies[static_cast<size_t>(s)]) << level;
    }
    // Another 18 s at the limit shows that the count does not creep past it. Units counts the
    // whole array, so a unit above the limit would show up here too.
    for (int i = 0; i < 3000; ++i) {
      EngineStep();
      most = std::max(most, Units());
    }
    EXPECT_EQ(most, limit) << level;
  }
}

// The two steps add up: after 100 ms the check is still held back, and 1 ms more makes 101 and
// lets it through.
TEST_F(UnitTest, SpawningIsConsideredOnlyMoreThan100MsAfterTheLastCheck) {
  game->Engine->LastSpawnCheck = host.tick;
  const uint32_t last = host.tick;
  EngineStep(100);
  EXPECT_EQ(game->Engine->LastSpawnCheck, last);
  EngineStep(1);
  EXPECT_EQ(game->Engine->LastSpawnCheck, host.tick);
}

// Forty seeds over levels 1 to 8 try each level's layout five times. A unit from the left starts
// with its right edge at x = 2, so its place is judged at x = 2, where it will stand once it has
// glided in. One from the right is judged where it starts. A unit 115 wide starts at -113 or at
// 675.
TEST_F(UnitTest, ShipsStartOnWaterAndLandUnitsWhollyOnLandAtTheirSide) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    host.rng.seed(seed);
    game->Level = static_cast<uint8_t>(1 + seed % 8);
    game->Map->Generate();
    for (uint8_t kind = 0; kind <= 6; ++kind) {
      auto u = EnemyUnit::Create(*game, kind);
      if (!u) {
        ADD_FAILURE() << "no place for kind " << int(kind) << " seed " << seed;
        continue;
      }
      const int32_t w = kUnitKinds[kind].width, h = kUnitKinds[kind].height;
      const int32_t tx = u->Facing == 1 ? 790 - w : 2;
      EXPECT_EQ(u->X, u->Facing == 1 ? 790 - w : 2 - w);
      EXPECT_GE(u->Y, 72);
      EXPECT_LE(u->Y, 469);
      const plat::Rect box{tx, u->Y, tx + w, u->Y + h};
      // Kinds 0 to 3 are ships and must be clear of land, while kinds 4 to 6 must be clear of
      // water. Touching is tested on the full box, so a corner over the wrong ground counts.
      const bool touches = kind <= 3 ? game->Map->BoxTouchesLand(box) : game->Map->BoxTouchesWater(box);
      EXPECT_FALSE(touches) << int(kind);
      EXPECT_TRUE(u->CanPlace(tx, u->Y));
      EXPECT_EQ(u->HitPoints, kUnitKinds[kind].hitPoints);
      EXPECT_DOUBLE_EQ(u->Gun->Angle, 0.0);
      EXPECT_GE(u->DX, -2);
      EXPECT_LE(u->DX, 2);
    }
  }
}

// Piece 1 stands for the left shore and piece 3 for the right one, giving facing 0 and facing 1.
// Thirty units are made each time, since a single one could come out on the expected side by
// chance.
TEST_F(UnitTest, UnitsEnterOnlyAtASideWithAShore) {
  GameMap& m = *game->Map;
  m.Pieces[0].Present = false;
  m.Pieces[1].Present = true;
  m.Pieces[3].Present = false;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(EnemyUnit::Create(*game, 0)->Facing, 0);
  m.Pieces[1].Present = false;
  m.Pieces[3].Present = true;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(EnemyUnit::Create(*game, 0)->Facing, 1);
}

// Both the pieces and the water region are replaced, because a land unit's place is refused when
// its box touches water. Ships still fit, even with no shore present at either side.
TEST_F(UnitTest, AUnitWithNowhereToStandIsNotMadeAndTheSpawnLeavesItsSlotEmpty) {
  GameMap& m = *game->Map;
  for (auto& p : m.Pieces) {
    p.Present = false;
    p.Region.reset();
  }
  m.Water = PixelRegion::FromRect(-100, 0, 858, 600);  // no land at all
  EXPECT_EQ(EnemyUnit::Create(*game, 4), nullptr);
  EXPECT_EQ(EnemyUnit::Create(*game, 6), nullptr);
  EXPECT_NE(EnemyUnit::Create(*game, 0), nullptr);
  EXPECT_NE(EnemyUnit::Create(*game, 7), nullptr);  // aircraft need no place
}

// Kinds 7 and 8 come down from the top and kinds 9 and 10 climb from the bottom, as y grows
// downwards. Friendly guns begin at kind 9. Kind 10 is exempt from the range check on x.
TEST_F(UnitTest, VerticalKindsStartAtTheirEdgeWithTheirStep) {
  struct Case {
    uint8_t kind;
    int16_t y;
    int8_t dy;
  } cases[] = {{7, 0, 3}, {8, 0, 1}, {9, 600, -1}, {10, 600, -3}};
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      auto u = EnemyUnit::Create(*game, c.kind);
      ASSERT_TRUE(u);
      EXPECT_EQ(u->Y, c.y);
      EXPECT_EQ(u->DY, c.dy);
      EXPECT_EQ(u->DX, 0);
      if (c.kind != 10) {
        EXPECT_GE(u->X, 80);
        EXPECT_LT(u->X, 740);
      }
      EXPECT_EQ(u->Gun->Friendly, c.kind >= 9);
    }
  }
}

// Score and kills carry over from kind to kind, so they are compared with their values before the
// step. The hit slots are emptied each time so that the explosion lands in slot 0. The -4 for kind
// 3 shows that a unit taken below zero is treated like one at zero.
TEST_F(UnitTest, DestroyedUnitsScoreTheirPointsAndExplode) {
  const int32_t points[] = {10, 15, 30, 50, 10, 15, 15, 10, 25};
  for (uint8_t kind = 0; kind < 9; ++kind) {
    for (auto& h : game->Hits) h.reset();
    EnemyUnit& u = Put(2, kind, 300, 200);
    u.HitPoints = kind == 3 ? -4 : 0;
    u.Decision = 0;              // standing
    u.LastDecision = host.tick;  // no new decision for a second
    const int32_t score = game->Score;
    const uint16_t kills = game->Kills;
    host.sounds.clear();
    EngineStep();
    EXPECT_FALSE(game->Engine->Enemies[2]) << int(kind);
    EXPECT_EQ(game->Score - score, points[kind]) << int(kind);
    EXPECT_EQ(game->Kills, kills + 1);
    ASSERT_TRUE(game->Hits[0]);
    EXPECT_EQ(game->Hits[0]->Kind, 4);
    EXPECT_EQ(game->Hits[0]->X, 300);
    // Kinds 7 and 8 take their vertical step before they are destroyed, even with a standing
    // decision, so the explosion appears one step further down. The others stand still and explode
    // at 200.
    EXPECT_EQ(game->Hits[0]->Y, kind >= 7 ? 200 + kUnitKinds[kind].verticalDY : 200);
    EXPECT_EQ(host.Count(6), 1);
  }
}

// Destruction needs a free hit slot for the explosion. Without one the unit keeps its slot with -3
// hit points, and the next update tries again.
TEST_F(UnitTest, AUnitWithNoFreeHitSlotStaysUntilOneIsFree) {
  EnemyUnit& u = Put(0, 1, 300, 200);
  u.HitPoints = -3;
  for (int i = 0; i < 20; ++i) game->AddHit(1, 0, 0);
  for (auto& h : game->Hits) h->LastFrame = host.tick + 1000;  // none runs out meanwhile
  EngineStep();
  ASSERT_TRUE(game->Engine->Enemies[0]);
  game->Hits[5].reset();
  EngineStep();
  EXPECT_FALSE(game->Engine->Enemies[0]);
}

// The bounds are tested before the move: above 601 or below -100 a unit is gone. The helicopter at
// 601 therefore passes the test, steps to 602 and is removed one update later.
TEST_F(UnitTest, AircraftAndCarriersLeaveTheFieldWithoutPoints) {
  Put(0, 7, 300, 602);
  Put(1, 9, 300, -101);
  Put(2, 8, 300, 601);
  const int32_t score = game->Score;
  EngineStep();
  EXPECT_FALSE(game->Engine->Enemies[0]);
  EXPECT_FALSE(game->Engine->Enemies[1]);
  EXPECT_TRUE(game->Engine->Enemies[2]);  // 601 is still in; it moves on to 602
  EXPECT_EQ(game->Score, score);
  EngineStep();
  EXPECT_FALSE(game->Engine->Enemies[2]);
}

// After 233 updates the ally is at -99 and still inside, so the count would change with either the
// step or the bound. The cap of 1000 frames ends the loop if it never leaves.
TEST_F(UnitTest, AlliesClimbOutOfTheFieldAndAreRemoved) {
  game->Engine->AddAlly(300);
  ASSERT_TRUE(game->Engine->Allies[0]);
  int frames = 0;
  while (game->Engine->Allies[0] && frames < 1000) {
    EngineStep();
    ++frames;
  }
  EXPECT_FALSE(game->Engine->Allies[0]);
  EXPECT_EQ(frames, 235);  // 600 - 3 * 234 = -102 < -100, removed at the next update
}

// Put raises the limit to 9, and lowering it to 1 afterwards strands the unit above it. A Clear
// that stopped at the limit would leave slot 9 filled.
TEST_F(UnitTest, ClearEmptiesEverySlotEvenAboveTheLevelsLimit) {
  Put(9, 0, 300, 200);
  game->Engine->MaxEnemySlot = 1;
  game->Engine->AddAlly(100);
  game->Engine->Clear();
  for (const auto& u : game->Engine->Enemies) EXPECT_FALSE(u);
  for (const auto& u : game->Engine->Allies) EXPECT_FALSE(u);
}

// Counts pixels of exactly pure red in a row, from x0 up to but not including x1, clipped to the
// 800 pixels of the frame. Any blended or darker red is left out.
int RedInRow(const plat::Surface& s, int y, int x0, int x1) {
  int n = 0;
  for (int x = std::max(0, x0); x < std::min(800, x1); ++x) n += s.Pixel(x, y) == 0xFF0000u;
  return n;
}

// A full bar is 30 pixels wide and shrinks in proportion to the kind's full hit points: 5 of 10
// gives 15 pixels. With 1 of 50 the share is 0.6 of a pixel, yet one pixel is drawn, so a living
// unit still shows a bar.
TEST_F(UnitTest, TheHitPointBarShowsWhatIsLeftAndNothingAtZero) {
  struct Case {
    uint8_t kind;
    int32_t hp;
    int width;
  } cases[] = {{2, 15, 15}, {2, 30, 30}, {2, 1, 1}, {0, 5, 15}, {3, 1, 1}, {8, 25, 30}, {2, 0, 0}, {2, -7, 0}};
  for (const Case& c : cases) {
    // The frame is blanked for each case, or red left by the previous bar would be counted again.
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0);
    EnemyUnit& u = Put(0, c.kind, 300, 200);
    u.HitPoints = c.hp;
    u.Decision = 0;
    u.LastDecision = host.tick;  // no new decision for a second
    u.Update(onFrame, game->Engine->Enemies[0]);
    const int y = 185;
    EXPECT_EQ(RedInRow(frame, y, 0, 800), c.width) << int(c.kind) << " " << c.hp;
    EXPECT_EQ(RedInRow(frame, y, 0, 300), 0) << int(c.kind) << " " << c.hp;  // (a unit at 0 is gone by now)
    game->Engine->Enemies[0].reset();
  }
}

// The bar stands out from what lies round it for players without red or without green cones,
// over the water, the sand and the grass the units move on: every pixel of the one-pixel ring
// round the bar is at least 2 : 1 from the bar's red under both simulations.
TEST_F(UnitTest, TheHitPointBarReadsWithoutRedOrGreenCones) {
  namespace vision = forge::vision;
  const uint32_t grounds[] = {0x175F78, 0x0E4A62, 0xEED9A0, 0x6DBA45, 0x3E8A34};
  for (uint32_t ground : grounds) {
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, ground);
    EnemyUnit& u = Put(0, 2, 300, 200);
    u.HitPoints = 15;
    u.Decision = 0;
    u.LastDecision = host.tick;
    u.Update(onFrame, game->Engine->Enemies[0]);
    // This pins the bar's place and width before the ring is measured, since the ring's
    // coordinates are fixed numbers. At half strength the bar covers x 300 to 314, so the ring's
    // right column at 315 lies where a full bar would go on.
    ASSERT_EQ(RedInRow(frame, 186, 300, 330), 15) << std::hex << ground;
    for (auto sight : {vision::Sight::Protanopia, vision::Sight::Deuteranopia}) {
      double worst = 100;
      for (int y = 184; y <= 188; ++y)
        for (int x = 299; x <= 315; ++x) {
          const bool inBar = y >= 185 && y <= 187 && x >= 300 && x < 315;
          if (!inBar) worst = std::min(worst, vision::Contrast(0xFF0000, frame.Pixel(x, y), sight));
        }
      EXPECT_GE(worst, 2.0) << "ground " << std::hex << ground
                            << (sight == vision::Sight::Protanopia ? " protanopia" : " deuteranopia");
    }
    game->Engine->Enemies[0].reset();
  }
}

// A zero step is replaced but not carried out in the same update, so the position first changes on
// the second one. Facing follows the sign of the new horizontal step.
TEST_F(UnitTest, AUnitWithoutAStepTakesANewOneAndStaysThatFrame) {
  game->Level = 3;
  game->Map->Generate();
  EnemyUnit& u = Put(0, 0, 300, 400);
  u.DX = 0;
  u.DY = 0;
  u.Decision = 5;
  u.LastDecision = host.tick;  // no new decision for a second
  u.Update(onFrame, game->Engine->Enemies[0]);
  EXPECT_EQ(u.X, 300);
  EXPECT_EQ(u.Y, 400);
  EXPECT_NE(u.DX, 0);
  EXPECT_NE(u.DY, 0);
  EXPECT_LE(std::abs(u.DX), 2);
  const int8_t dx = u.DX, dy = u.DY;
  u.Update(onFrame, game->Engine->Enemies[0]);
  EXPECT_EQ(u.X, 300 + dx);
  EXPECT_EQ(u.Y, 400 + dy);
  EXPECT_EQ(u.Facing, dx < 0 ? 1 : 0);
}

// Steps of 2 bring the ship from y = 300 to the shore within a few updates. The replacement steps
// are random, so no path is expected, only that each position reached is one where the ship may
// be.
TEST_F(UnitTest, AShipThatWouldTouchTheShoreStaysAndTakesANewStep) {
  game->Level = 3;
  game->Map->Generate();  // the shore reaches y = 292 at x 522..588
  EnemyUnit& u = Put(0, 0, 520, 294 - 0);
  u.Y = 300;
  u.DX = 0;
  u.DY = -2;
  ASSERT_TRUE(u.CanPlace(520, 300));
  ASSERT_FALSE(u.CanPlace(520, 291));
  u.Decision = 5;
  u.LastDecision = host.tick;  // no new decision for a second
  for (int i = 0; i < 30; ++i) {
    u.Update(onFrame, game->Engine->Enemies[0]);
    ASSERT_TRUE(u.CanPlace(u.X, u.Y)) << i;
  }
}

// Units from the left start outside the field, so one whose decision is to stand would otherwise
// never come into view. The glide is 2 pixels an update and stops while the holder is inactive.
TEST_F(UnitTest, AUnitAtTheLeftGlidesInWhileActiveEvenWhenStanding) {
  EnemyUnit& u = Put(0, 4, -38, 200);
  u.Decision = 0;              // standing
  u.LastDecision = host.tick;  // no new decision for a second
  u.Update(onFrame, game->Engine->Enemies[0]);
  EXPECT_EQ(u.X, -36);
  game->Engine->Active = false;
  u.Update(onFrame, game->Engine->Enemies[0]);
  EXPECT_EQ(u.X, -36);
}

TEST_F(UnitTest, AFrozenHolderStopsUnitsButCarriersAndAlliesKeepMoving) {
  EnemyUnit& ship = Put(0, 0, 300, 300);
  ship.DX = 2;
  ship.DY = 0;
  ship.Decision = 5;
  ship.LastDecision = host.tick;  // no new decision for a second
  EnemyUnit& heli = Put(1, 8, 300, 100);
  EnemyUnit& carrier = Put(2, 9, 500, 400);
  game->Engine->Active = false;
  // A second is more than the 700 ms delay of the helicopter's gun, so its silence comes from the
  // freeze and not from the delay.
  host.tick += 1000;
  ship.Update(onFrame, game->Engine->Enemies[0]);
  heli.Update(onFrame, game->Engine->Enemies[1]);
  carrier.Update(onFrame, game->Engine->Enemies[2]);
  EXPECT_EQ(ship.X, 300);
  EXPECT_EQ(heli.Y, 100);
  EXPECT_EQ(carrier.Y, 399);
  EXPECT_EQ(heli.Gun->LastShot, 0u);
}

// The first shot comes at the first update, because the clock is already far past the delay. After
// that the gap is 702 ms, the first multiple of 6 above 700.
TEST_F(UnitTest, AHelicopterFiresAHeavyShellEveryMoreThan700MsAllTheWayDown) {
  EnemyUnit& heli = Put(0, 8, 300, 0);
  int shots = 0;
  uint32_t last = 0;
  for (int i = 0; i < 500; ++i) {
    host.tick += 6;
    heli.Update(onFrame, game->Engine->Enemies[0]);
    if (heli.Gun->LastShot != last) {
      if (last) {
        EXPECT_GT(heli.Gun->LastShot - last, 700u);
      }
      last = heli.Gun->LastShot;
      ++shots;
    }
  }
  EXPECT_EQ(shots, 5);  // 3000 ms: at 0, 702, 1404, 2106, 2808
  EXPECT_EQ(heli.Y, 500);
  EXPECT_EQ(heli.AnimFrame, 500 % 4);
}

// The height is tested after the move: 558 is not enough, and 561 drops the bomb in the same
// update.
TEST_F(UnitTest, ABomberDropsItsBombOnlyBelow560) {
  EnemyUnit& bomber = Put(0, 7, 300, 555);
  bomber.Update(onFrame, game->Engine->Enemies[0]);  // to 558
  EXPECT_EQ(bomber.Gun->LastShot, 0u);
  bomber.Update(onFrame, game->Engine->Enemies[0]);  // to 561
  EXPECT_EQ(bomber.Gun->LastShot, host.tick);
  ASSERT_TRUE(bomber.Gun->Projectiles[0]);
  EXPECT_EQ(bomber.Gun->Projectiles[0]->Kind, 3);
}

// With 6 ms updates the first gap above 30 ms is 36 ms, or six updates. Fifteen advances make 85
// updates, and the last one empties the slot.
TEST_F(UnitTest, AHitEffectShowsFifteenFramesOfMoreThan30Ms) {
  ASSERT_TRUE(game->AddHit(5, 100, 200));
  int updates = 0;
  while (game->Hits[0] && updates < 500) {
    host.tick += 6;
    game->Hits[0]->Update(onFrame);
    ++updates;
  }
  EXPECT_EQ(updates, 1 + 14 * 6);  // the first update advances at once, then every 36 ms
}

TEST_F(UnitTest, HitEffectsTakeTheLowestFreeSlotAndNoneIsMadeWhenAllTwentyRun) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(game->AddHit(1, static_cast<int16_t>(i), 0));
  EXPECT_FALSE(game->AddHit(1, 99, 0));
  game->Hits[4].reset();
  ASSERT_TRUE(game->AddHit(2, 77, 0));
  EXPECT_EQ(game->Hits[4]->X, 77);
  EXPECT_EQ(game->Hits[4]->Slot, 4);
}

}  // namespace

namespace {

using namespace brinwick;

// Level 3's layout is put in after play has begun, so these tests can step single units against a
// known shore or run whole frames.
class StepRuleTest : public game_test::GameTest {
 protected:
  void SetUp() override {
    StartPlaying();
    game->Level = 3;
    game->Map->Generate();  // the storm shore
  }
};

// Seven steps of 2 bring the box's end from 277 to 291, and the eighth would take it past the
// shore. The remaining updates cover the random steps taken afterwards.
TEST_F(StepRuleTest, ALandUnitWhoseStepWouldReachTheWaterStaysWhollyOnLand) {
  game->Engine->Enemies[0] = EnemyUnit::Create(*game, 5);
  EnemyUnit& u = *game->Engine->Enemies[0];
  u.X = 540;
  u.Y = 250;  // 27 high: its box ends at 277, the shore at 292 here
  ASSERT_TRUE(u.CanPlace(540, 250));
  u.DX = 0;
  u.DY = 2;
  u.Decision = 5;
  u.LastDecision = host.tick;  // no new decision for a second
  for (int i = 0; i < 60; ++i) {
    u.Update(onFrame, game->Engine->Enemies[0]);
    ASSERT_FALSE(game->Map->BoxTouchesWater(u.GetRect())) << i;
  }
}

// The bullet points upwards, so once it is moving again a single frame must lower its y. An
// unchanged 450 during clearing shows that it was neither moved nor removed.
TEST_F(StepRuleTest, TheShipsProjectilesWaitThroughClearingAndFlyOnAfter) {
  GunMount& gun = *game->Ship->Guns[0];
  gun.Projectiles[0].emplace(0, 3.15, 400, 450);
  game->Phase = PhaseClearing;
  game->AddHit(1, 10, 10);
  Step(3);
  ASSERT_EQ(game->Phase, PhaseClearing);
  EXPECT_EQ(gun.Projectiles[0]->Y, 450.0f);
  ASSERT_TRUE(StepUntil(PhaseArriving));
  Step();
  ASSERT_TRUE(gun.Projectiles[0]);
  EXPECT_LT(gun.Projectiles[0]->Y, 450.0f);
}

// Projectiles belong to the unit's gun and the gun to the unit, so emptying the slot takes the one
// in flight with it. The reference u is dead after the step.
TEST_F(StepRuleTest, ADestroyedUnitsProjectilesVanishWithIt) {
  game->Engine->MaxEnemySlot = 9;
  game->Engine->Enemies[4] = EnemyUnit::Create(*game, 1);
  EnemyUnit& u = *game->Engine->Enemies[4];
  u.X = 300;
  u.Y = 350;
  u.Gun->Projectiles[0].emplace(1, 0.0, 320, 400);
  u.HitPoints = 0;
  Step();
  EXPECT_FALSE(game->Engine->Enemies[4]);
  EXPECT_EQ(game->Kills, 1);
}

}  // namespace
