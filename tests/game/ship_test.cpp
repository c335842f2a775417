// The player's ship and the bonuses: controls and their limits, the guns' turning, pick-up
// boxes, the effects of each kind, expiry and the loss of the ship.
#include "game/tables.h"
#include "game_fixture.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

// Drives a running game one frame at a time and checks what the ship, its guns and the bonus
// crates do. SetUp puts the game into play; a test then sets positions, ammo or the clock
// directly, sends keys and mouse input through the host's hub and calls Step. Step takes a frame
// count and the milliseconds per frame, 6 by default, so time limits can be met to the
// millisecond. A slot of game->Bonuses goes empty both on pick-up and on expiry, so tests also
// look at score, ammo or sounds to tell which happened.
class ShipTest : public GameTest {
 protected:
  void SetUp() override { StartPlaying(); }
  void Hold(uint8_t key) { host.hub.KeyDown(key); }
  void Free(uint8_t key) { host.hub.KeyUp(key); }
  // A bonus of `kind` in slot `slot` at x, made now.
  BonusCrate& Bonus(size_t slot, uint8_t kind, int16_t x) {
    game->Bonuses[slot] = std::make_unique<BonusCrate>(*game, static_cast<uint8_t>(slot), x);
    // The constructor draws a kind at random (see BonusKindsAreDrawnEvenly), so it is overwritten
    // to make the test repeatable.
    game->Bonuses[slot]->Kind = kind;
    // The slot owns the crate: the reference dangles once a frame picks the crate up or lets it
    // expire.
    return *game->Bonuses[slot];
  }
};

struct MoveCase {
  const char* name;
  int16_t from;
  bool left, right;
  int32_t mouseX;
  int16_t to;
};
class MoveTest : public ShipTest, public ::testing::WithParamInterface<MoveCase> {};

// Only the direction of the mouse counts, not the distance: -1 and 100 both give one 6-pixel step.
// A key and the mouse pushing the same way still give 6, not 12, and opposite pushes cancel. The
// limits clamp rather than block the step: from 3, left would reach -3 and ends at 0; from 628,
// right would reach 634 and ends at 630.
TEST_P(MoveTest, OneFrameOfControlsMovesSixPixelsWithinTheLimits) {
  const MoveCase c = GetParam();
  game->Ship->X = c.from;
  if (c.left) Hold(plat::kScanLeft);
  if (c.right) Hold(plat::kScanRight);
  // Zero in the table means that no motion event is sent at all.
  if (c.mouseX) host.hub.MouseMotion(c.mouseX, 0);
  Step();
  EXPECT_EQ(game->Ship->X, c.to);
}
INSTANTIATE_TEST_SUITE_P(Table, MoveTest,
                         ::testing::Values(MoveCase{"left", 300, true, false, 0, 294},
                                           MoveCase{"right", 300, false, true, 0, 306},
                                           MoveCase{"both_cancel", 300, true, true, 0, 300},
                                           MoveCase{"key_and_mouse_right", 300, false, true, 5, 306},
                                           MoveCase{"mouse_left_by_one", 300, false, false, -1, 294},
                                           MoveCase{"mouse_right_by_hundred", 300, false, false, 100, 306},
                                           MoveCase{"left_clamps_at_0", 3, true, false, 0, 0},
                                           MoveCase{"right_clamps_at_630", 628, false, true, 0, 630},
                                           MoveCase{"mouse_right_key_left", 300, true, false, 9, 300}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShipTest, TheShipDoesNotMoveByHandOutsidePlay) {
  // Starts over, because SetUp has already taken the game into the playing phase.
  NewGame();
  Step();
  ASSERT_EQ(game->Phase, PhaseArriving);
  Hold(plat::kScanLeft);
  const int16_t x = game->Ship->X;
  Step();
  // An arriving ship moves right 5 a frame by itself; a working left key would have shown up as a
  // different sum.
  EXPECT_EQ(game->Ship->X, x + 5);
}

// The gun turns 0.03 a frame. From 3.15, 48 frames give 4.59, and the 49th would give 4.62 but is
// cut to 4.6. The mouse turns it back by a single 0.03 step, to 4.57, although it moved by 3.
TEST_F(ShipTest, HoldingUpTurnsTheActiveGunTo4Point6In49FramesAndNoFurther) {
  GunMount& gun = *game->Ship->Guns[0];
  ASSERT_DOUBLE_EQ(gun.Angle, 3.15);
  Hold(plat::kScanUp);
  Step(48);
  EXPECT_LT(gun.Angle, 4.6);
  Step();
  EXPECT_DOUBLE_EQ(gun.Angle, 4.6);
  Step(20);
  EXPECT_DOUBLE_EQ(gun.Angle, 4.6);
  Free(plat::kScanUp);
  host.hub.MouseMotion(0, -3);  // moved up: the other way
  Step();
  EXPECT_NEAR(gun.Angle, 4.57, 1e-9);
}

// The lower limit is as far from rest as the upper one (1.45), so it is also reached in 49 frames
// and 100 leave plenty to spare.
TEST_F(ShipTest, DownStopsAt1Point7) {
  Hold(plat::kScanDown);
  Step(100);
  EXPECT_DOUBLE_EQ(game->Ship->Guns[0]->Angle, 1.7);
}

// Weapon 1 is served by gun 1 and weapon 3 by gun 2. Ten frames of Up take gun 1 from 3.15 to
// 3.45; after the change it swings back 0.05 a frame, to 3.35 in two frames, while gun 2 climbs
// 0.03 a frame to 3.21.
TEST_F(ShipTest, AGunLeftIdleSwingsBackTowardsRestWhileTheNewOneFollowsThePlayer) {
  // Both weapons need ammo, since a weapon that has run out gives way to weapon 0 (see
  // ControlsFireTheActiveGunAndPayForEachShot).
  game->Ammo[1] = 5;
  game->Ammo[3] = 5;
  game->Weapon = 1;
  Hold(plat::kScanUp);
  Step(10);
  GunMount& gun1 = *game->Ship->Guns[1];
  GunMount& gun2 = *game->Ship->Guns[2];
  EXPECT_NEAR(gun1.Angle, 3.45, 1e-9);
  game->Weapon = 3;
  Step(2);
  EXPECT_NEAR(gun1.Angle, 3.35, 1e-9);
  EXPECT_NEAR(gun2.Angle, 3.21, 1e-9);
  EXPECT_EQ(gun2.WeaponKind, 3);
  Free(plat::kScanUp);
  Step(30);
  // The tolerance is one return step, so the gun may settle slightly to either side of rest.
  EXPECT_NEAR(gun1.Angle, 3.15, 0.05);
}

struct PickCase {
  int16_t bonusX, shipX;
  bool picked;
};
class PickTest : public ShipTest, public ::testing::WithParamInterface<PickCase> {};

// The edge lies where the bonus is 167 to the right of the ship: 200 - 33 and 367 - 200 are picked
// up, while 168 is a miss. Kind 6 is used because its effect, 100 points, shows directly in the
// score.
TEST_P(PickTest, TheShipsBoxPicksUpABonusItOverlaps) {
  const PickCase c = GetParam();
  game->Ship->X = c.shipX;
  Bonus(0, 6, c.bonusX);
  const int32_t score = game->Score;
  // Earlier sounds are dropped so that the count of sound 9 below covers this frame alone.
  host.sounds.clear();
  Step();
  EXPECT_EQ(!game->Bonuses[0], c.picked);
  EXPECT_EQ(game->Score, score + (c.picked ? 100 : 0));
  EXPECT_EQ(host.Count(9), c.picked ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Boxes, PickTest,
                         ::testing::Values(PickCase{200, 33, true}, PickCase{200, 32, false}, PickCase{700, 630, true},
                                           PickCase{367, 200, true}, PickCase{368, 200, false},
                                           PickCase{400, 200, false}));

struct KindCase {
  const char* name;
  uint8_t kind;
  int8_t energy;
  std::array<uint16_t, 5> ammo;  // after, from all 0 (weapon 0 refilled to 99)
  int8_t energyAfter;
  int32_t points;
  bool frozen;
  bool ally;
};
class KindTest : public ShipTest, public ::testing::WithParamInterface<KindCase> {};

// The bonus lies 50 to the right of the ship, well within reach, so one frame applies it. Kinds do
// not match ammo slots by number: 0 fills slot 3, 1 slot 1, 2 slot 4 and 3 slot 2, with 10 rounds
// each. Repair adds 50 energy up to a limit of 100, so 30 becomes 80 and 80 becomes 100.
TEST_P(KindTest, EachKindHasItsEffect) {
  const KindCase c = GetParam();
  game->Ship->X = 300;
  game->Energy = c.energy;
  game->Ammo = {99, 0, 0, 0, 0};
  Bonus(0, c.kind, 350);
  const int32_t score = game->Score;
  Step();
  EXPECT_EQ(game->Ammo, c.ammo);
  EXPECT_EQ(game->Energy, c.energyAfter);
  EXPECT_EQ(game->Score - score, c.points);
  EXPECT_EQ(!game->Engine->Active, c.frozen);
  if (c.frozen) {
    // The freeze is timed from the tick of the frame that picked the bonus up.
    EXPECT_EQ(game->FreezeStart, host.tick);
  }
  EXPECT_EQ(static_cast<bool>(game->Engine->Allies[0]), c.ally);
  if (c.ally) {
    EXPECT_EQ(game->Engine->Allies[0]->Kind, 10);
    EXPECT_EQ(game->Engine->Allies[0]->X, 350);
    EXPECT_EQ(game->Engine->Allies[0]->Y, 597);  // it rose 3 in the same frame
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest,
                         ::testing::Values(KindCase{"heavy", 0, 90, {99, 0, 0, 10, 0}, 90, 0, false, false},
                                           KindCase{"single", 1, 90, {99, 10, 0, 0, 0}, 90, 0, false, false},
                                           KindCase{"triple", 2, 90, {99, 0, 0, 0, 10}, 90, 0, false, false},
                                           KindCase{"double", 3, 90, {99, 0, 10, 0, 0}, 90, 0, false, false},
                                           KindCase{"repair_80", 4, 80, {99, 0, 0, 0, 0}, 100, 0, false, false},
                                           KindCase{"repair_30", 4, 30, {99, 0, 0, 0, 0}, 80, 0, false, false},
                                           KindCase{"freeze", 5, 90, {99, 0, 0, 0, 0}, 90, 0, true, false},
                                           KindCase{"points", 6, 90, {99, 0, 0, 0, 0}, 90, 100, false, false},
                                           KindCase{"ally", 7, 90, {99, 0, 0, 0, 0}, 90, 0, false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The crate still vanishes with its sound, and the unchanged X values 100 to 104 show that no ally
// was replaced by a new one at 350.
TEST_F(ShipTest, AnAllyBonusWithEveryAllySlotTakenIsUsedUpWithoutEffect) {
  for (int i = 0; i < 5; ++i) game->Engine->AddAlly(static_cast<int16_t>(100 + i));
  game->Ship->X = 300;
  Bonus(1, 7, 350);
  host.sounds.clear();
  Step();
  EXPECT_FALSE(game->Bonuses[1]);
  EXPECT_EQ(host.Count(9), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game->Engine->Allies[static_cast<size_t>(i)]->X, 100 + i);
}

TEST_F(ShipTest, AFreezeStopsTheUnitsUntilMoreThanEightSecondsHavePassed) {
  game->Ship->X = 300;
  Bonus(0, 5, 350);
  Step();
  ASSERT_FALSE(game->Engine->Active);
  const uint32_t start = game->FreezeStart;
  // Brings the clock to exactly start + 8000, which is still frozen; one more millisecond ends the
  // freeze.
  Step(1, 8000 - (host.tick - start) - 0);
  EXPECT_FALSE(game->Engine->Active);
  Step(1, 1);
  EXPECT_TRUE(game->Engine->Active);
}

TEST_F(ShipTest, ABonusLeftLyingVanishesAtItsFirstUpdateMoreThanEightSecondsOld) {
  game->Ship->X = 0;
  BonusCrate& b = Bonus(2, 1, 700);
  const uint32_t born = b.Born;
  // Step adds 6 ms before the update, hence the 6 taken off here.
  host.tick = born + 8000 - 6;
  Step();  // exactly 8000 ms old
  ASSERT_TRUE(game->Bonuses[2]);
  Step(1, 1);
  EXPECT_FALSE(game->Bonuses[2]);
  // Kind 1 would have given 10 rounds, so 0 shows that the crate expired and was not picked up.
  EXPECT_EQ(game->Ammo[1], 0);
}

TEST_F(ShipTest, BonusesWaitThroughClearingAndExpireAtTheirFirstUpdateAfter) {
  game->Ship->X = 0;
  Bonus(0, 1, 700);
  game->Phase = PhaseClearing;
  game->AddHit(1, 10, 10);
  host.tick += 9000;
  // Frame is called directly so that the clock moves by the 9000 ms above and nothing more. The
  // crate is then past its 8000 ms but stays until an update looks at it.
  game->Frame(frame);
  EXPECT_TRUE(game->Bonuses[0]);  // the clearing phase does not update the ship
  ASSERT_TRUE(StepUntil(PhaseArriving));
  Step();
  EXPECT_FALSE(game->Bonuses[0]);
}

// The carrier climbs 1 a frame and drops its crate on reaching Y 500, so starting at 501 makes it
// drop in the first frame. The ship waits at 0, out of reach of the crate at 428.
TEST_F(ShipTest, TheSupplyCarriersCrateFallsAtItsXPlus28) {
  game->Engine->Enemies[0] = EnemyUnit::Create(*game, 9);
  EnemyUnit& carrier = *game->Engine->Enemies[0];
  carrier.X = 400;
  carrier.Y = 501;
  game->Ship->X = 0;
  Step();
  ASSERT_EQ(carrier.Y, 500);
  ASSERT_TRUE(game->Bonuses[0]);
  EXPECT_EQ(game->Bonuses[0]->X, 428);
  EXPECT_LT(game->Bonuses[0]->Kind, 8);
  Step(10);
  // Slot 0 is still taken, so a second crate would have gone into slot 1.
  EXPECT_FALSE(game->Bonuses[1]);  // one crate per pass
}

TEST_F(ShipTest, DuringAFreezeTheCarrierPassesFiveHundredWithoutDropping) {
  game->Engine->Enemies[0] = EnemyUnit::Create(*game, 9);
  EnemyUnit& carrier = *game->Engine->Enemies[0];
  carrier.Y = 505;
  game->Engine->Active = false;
  // The freeze needs a current start time, or it could count as over at the next update.
  game->FreezeStart = host.tick;
  Step(10);
  // The carrier keeps moving through a freeze, 10 up in 10 frames; only the drop is left out.
  EXPECT_EQ(carrier.Y, 495);
  EXPECT_FALSE(game->Bonuses[0]);
}

// Drops take the lowest free slot, so slot and X rise together: 0, 100, 200, 300. The fifth, at
// 400, must neither be stored nor push out an earlier one.
TEST_F(ShipTest, FourCratesFillTheBonusSlotsAndAFifthIsNotMade) {
  for (int i = 0; i < 5; ++i) game->DropBonus(static_cast<int16_t>(100 * i));
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(game->Bonuses[i]);
    EXPECT_EQ(game->Bonuses[i]->Slot, i);
    EXPECT_EQ(game->Bonuses[i]->X, static_cast<int16_t>(100 * i));
  }
}

TEST_F(ShipTest, BonusKindsAreDrawnEvenly) {
  int seen[8] = {};
  for (int i = 0; i < 8000; ++i) {
    BonusCrate b(*game, 0, 0);
    // Must stop the test on failure, since the kind indexes the array of 8 in the next line.
    ASSERT_LT(b.Kind, 8);
    ++seen[b.Kind];
  }
  // With 1000 expected per kind the standard deviation is about 30, so 150 is some five deviations
  // and chance failures are very rare.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(seen[k], 1000, 150) << k;
}

TEST_F(ShipTest, ControlsFireTheActiveGunAndPayForEachShot) {
  game->Ammo[1] = 3;
  game->Weapon = 1;
  Hold(plat::kScanRightCtrl);
  // Frames are 6 ms apart, so the gap between shots is really 402 ms; three shots fit easily, and
  // the last one hands over to weapon 0.
  Step(400);  // 2.4 s: a shot every more than 400 ms
  EXPECT_EQ(game->Ammo[1], 0);
  EXPECT_EQ(game->Weapon, 0);
}

TEST_F(ShipTest, TheMouseButtonFiresToo) {
  Step();  // the first Playing frame stocks weapon 0 only after the ship's update
  host.hub.MouseButton(0, true);
  Step();
  EXPECT_EQ(game->Ship->Guns[0]->LastShot, host.tick);
  int flying = 0;
  // Projectile slots are optionals; has_value adds 1 for each one in flight.
  for (const auto& p : game->Ship->Guns[0]->Projectiles) flying += p.has_value();
  EXPECT_EQ(flying, 1);
}

}  // namespace
