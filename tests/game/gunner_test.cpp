// Guns and projectiles: firing delays, what each weapon kind makes, slot limits, flight, hit
// boxes, bursting bombs and the damage the ship takes.
#include <cmath>

#include "game/tables.h"
#include "game_fixture.h"

namespace {

using namespace brinwick;
using game_test::GameTest;

// These tests work on guns that belong to no unit, in a session whose map is generated but whose
// play has not begun. Time passes only when a test moves the clock, and projectiles are moved or
// checked only when a test calls for it, so each rule can be tried alone.
class GunTest : public GameTest {
 protected:
  void SetUp() override {
    NewGame();
    game->Map->Generate();  // level 1: some land, water below
  }
  // Builds a gun with angle limits of 1.14 and -1.14. With the owner at (300, 300), the mount lies
  // at (330, 330) facing right and at (320, 330) facing left.
  std::unique_ptr<GunMount> Gun(uint8_t type, uint8_t weapon, bool friendly) {
    const GunTypeRow& t = kGunTypes[type];
    return std::make_unique<GunMount>(*game, type, weapon, friendly, 1.14, -1.14, 20, 30, 30, ownerX, ownerY, t.width,
                                      t.height);
  }
  int Flying(const GunMount& g) const {
    int n = 0;
    for (const auto& p : g.Projectiles) n += p.has_value();
    return n;
  }
  int16_t ownerX = 300, ownerY = 300;
};

class DelayTest : public GunTest, public ::testing::WithParamInterface<int> {};

// The delay must be exceeded, not just reached: a 700 ms gun refuses at 700 and fires at 701. A
// refused shot leaves LastShot alone, otherwise holding the trigger would keep pushing the next
// shot away.
TEST_P(DelayTest, AGunFiresAgainOnlyMoreThanItsDelayAfterTheLastShot) {
  const uint8_t type = static_cast<uint8_t>(GetParam());
  const uint32_t delays[] = {100, 400, 700, 100, 400, 700, 700, 700};
  ASSERT_EQ(kGunTypes[type].delay, delays[type]);
  auto gun = Gun(type, 0, true);
  EXPECT_TRUE(gun->Fire(0, onFrame));
  const uint32_t shot = host.tick;
  EXPECT_EQ(gun->LastShot, shot);
  host.tick = shot + delays[type];
  EXPECT_FALSE(gun->Fire(0, onFrame));
  EXPECT_EQ(gun->LastShot, shot);
  host.tick = shot + delays[type] + 1;
  EXPECT_TRUE(gun->Fire(0, onFrame));
}
INSTANTIATE_TEST_SUITE_P(GunTypes, DelayTest, ::testing::Range(0, 8));

// A new gun's LastShot is 0, which counts as a shot at time zero. That is why the fixture's clock
// starts high, and here it shows: type 0 refuses at 100 and fires at 101.
TEST_F(GunTest, WithTheClockStillWithinTheDelayOfZeroTheFirstShotWaits) {
  host.tick = 100;
  auto gun = Gun(0, 0, true);
  EXPECT_FALSE(gun->Fire(0, onFrame));
  host.tick = 101;
  EXPECT_TRUE(gun->Fire(0, onFrame));
}

struct WeaponCase {
  uint8_t weapon;
  std::vector<uint8_t> kinds;
  std::vector<double> angles;  // relative to the gun's angle; NAN: straight down (0)
  int sound;                   // -1: none
};
class WeaponKindTest : public GunTest, public ::testing::WithParamInterface<WeaponCase> {};

// Projectiles fill the slots from 0 upwards in the order listed. Weapon 6 is not among the cases
// because it makes no projectile and has its own test.
TEST_P(WeaponKindTest, AShotMakesTheWeaponsProjectilesAndPlaysItsSoundOnce) {
  const WeaponCase c = GetParam();
  auto gun = Gun(1, c.weapon, true);
  // An angle other than zero tells the kinds apart: weapon 4 gives 0.3, -0.2 and 0.8, while bombs
  // must come out at 0 regardless.
  gun->Angle = 0.3;
  host.sounds.clear();
  ASSERT_TRUE(gun->Fire(0, onFrame));
  ASSERT_EQ(Flying(*gun), static_cast<int>(c.kinds.size()));
  for (size_t i = 0; i < c.kinds.size(); ++i) {
    const Projectile& p = *gun->Projectiles[i];
    EXPECT_EQ(p.Kind, c.kinds[i]) << i;
    // NAN compares unequal to everything, itself included, so the marker has to be found with
    // isnan.
    EXPECT_DOUBLE_EQ(p.Angle, std::isnan(c.angles[i]) ? 0.0 : 0.3 + c.angles[i]) << i;
    EXPECT_EQ(p.Spin, 0.0f);
  }
  if (c.sound < 0) {
    EXPECT_TRUE(host.sounds.empty());
  } else {
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(host.sounds[0], (game_test::Sound{c.sound, gun->MuzzleX, gun->MuzzleY}));
  }
}
INSTANTIATE_TEST_SUITE_P(Kinds, WeaponKindTest,
                         ::testing::Values(WeaponCase{0, {0}, {0.0}, 3}, WeaponCase{1, {1}, {0.0}, 4},
                                           WeaponCase{2, {1, 1}, {0.0, 0.0}, 4}, WeaponCase{3, {2}, {0.0}, 4},
                                           WeaponCase{4, {2, 2, 2}, {0.0, -0.5, 0.5}, 4}, WeaponCase{5, {3}, {NAN}, 5},
                                           WeaponCase{7, {3, 3}, {NAN, NAN}, 5}));

TEST_F(GunTest, TheMuzzleLiesAtTheEndOfTheBarrel) {
  // Ship gun 0 at rest: mount (94, 53), barrel 60, muzzle base (5, 20).
  PlayerShipUnit& ship = *game->Ship;
  ship.X = 100;
  GunMount& gun = *ship.Guns[0];
  ASSERT_TRUE(gun.Fire(0, onFrame));
  EXPECT_EQ(gun.MuzzleX, 194 - 5 + 1);  // 60 cos(3.15 + pi/2) = 0.50
  // The barrel's vertical part is 60 sin(3.15 + pi/2) = -59.998, rounded to -60, so the muzzle
  // lies at y = 483.
  EXPECT_EQ(gun.MuzzleY, 563 - 20 - 60);
  // The double gun's second barrel is 0.2 rad further round.
  auto twin = Gun(1, 2, true);
  twin->Angle = 0;
  ASSERT_TRUE(twin->Fire(0, onFrame));
  const Projectile& second = *twin->Projectiles[1];
  // 70 cos(pi/2 + 0.2) is -13.9 and rounds to -14, which gives x = 306. Below, 70 sin(pi/2 + 0.2)
  // is 68.6 and rounds to 69, which gives y = 367.
  EXPECT_EQ(second.X, 330 - 10 + std::nearbyint(70 * std::cos(std::numbers::pi / 2 + 0.2)));
  EXPECT_EQ(second.Y, 330 - 32 + std::nearbyint(70 * std::sin(std::numbers::pi / 2 + 0.2)));
  // The allied bomber's pair: 50 and 150 to the left of its muzzle and 80 above.
  auto pair = Gun(7, 7, true);
  ASSERT_TRUE(pair->Fire(0, onFrame));
  EXPECT_EQ(pair->Projectiles[0]->X, pair->MuzzleX - 50);
  EXPECT_EQ(pair->Projectiles[1]->X, pair->MuzzleX - 150);
  EXPECT_EQ(pair->Projectiles[1]->Y, pair->MuzzleY - 80);
  // Facing left uses the flipped mount.
  auto left = Gun(0, 0, true);
  ASSERT_TRUE(left->Fire(1, onFrame));
  auto right = Gun(0, 0, true);
  ASSERT_TRUE(right->Fire(0, onFrame));
  EXPECT_EQ(right->MuzzleX - left->MuzzleX, 30 - 20);
}

// Fire reports success although no projectile slot is used, as the crate goes into the session's
// bonuses instead.
TEST_F(GunTest, TheCarriersGunDropsACrateAtItsMuzzleAndNoSound) {
  auto gun = Gun(6, 6, true);
  host.sounds.clear();
  ASSERT_TRUE(gun->Fire(0, onFrame));
  EXPECT_EQ(Flying(*gun), 0);
  ASSERT_TRUE(game->Bonuses[0]);
  EXPECT_EQ(game->Bonuses[0]->X, gun->MuzzleX);
  EXPECT_TRUE(host.sounds.empty());
}

// The gun is never updated here, so nothing flies off and 21 shots fill the 21 slots. The next
// shot still returns true and restarts the delay, so a caller cannot read the result as proof that
// something was launched.
TEST_F(GunTest, WithEverySlotInFlightAShotStillCountsButMakesNothingAndIsSilent) {
  auto gun = Gun(0, 0, true);
  for (int i = 0; i < GunMount::kSlots; ++i) {
    ASSERT_TRUE(gun->Fire(0, onFrame));
    host.tick += 101;
  }
  EXPECT_EQ(Flying(*gun), 21);
  host.sounds.clear();
  EXPECT_TRUE(gun->Fire(0, onFrame));
  EXPECT_EQ(gun->LastShot, host.tick);
  EXPECT_TRUE(host.sounds.empty());
}

// A bullet covers 20 pixels an update. Resting at 3.15 instead of pi tilts it by 0.0084 rad, which
// moves it 20 * 0.0084 = 0.168 to the right.
TEST_F(GunTest, AShipGunAtRestSendsABulletUpAndATinyBitRight) {
  Projectile p(0, 3.15, 400, 400);
  p.Update(*game, onFrame);
  EXPECT_NEAR(p.X, 400.168, 0.001);
  EXPECT_NEAR(p.Y, 380.0007, 0.001);
}

TEST_F(GunTest, ABombSpinsInPlaceAndBurstsAtItsEleventhTest) {
  auto gun = Gun(6, 5, false);
  gun->Projectiles[0].emplace(3, 0.0, 400, 450);  // over water at level 1? the test below picks the hit kind
  // The ground is sampled at the corner where the effect will be placed, (376, 386), and not at
  // the bomb's own position.
  const bool land = game->Map->IsOnLand(400 - 24, 450 - 64);
  int tests = 0;
  while (gun->Projectiles[0] && tests < 20) {
    gun->Update(onFrame, 0);
    ++tests;
  }
  EXPECT_EQ(tests, 11);
  ASSERT_TRUE(game->Hits[0]);
  EXPECT_EQ(game->Hits[0]->Kind, land ? 3 : 2);
  EXPECT_EQ(game->Hits[0]->X, 376);
  EXPECT_EQ(game->Hits[0]->Y, 386);
  float spin = 0;
  // Rounded to float after each addition, ten steps of 0.1 end just over 1, while in plain double
  // they stop just short of it. Changing the type of the spin could therefore shift the burst by
  // one update.
  for (int i = 0; i < 10; ++i) spin = static_cast<float>(spin + 0.1);
  EXPECT_GT(spin, 1.0f);
}

// With the offset of 64 the ground is sampled at y = 136 and y = 436, on either side of the shore.
// Both bombs burst in the same update, in slot order, so their effects take hit slots 0 and 1.
TEST_F(GunTest, ABurstOverLandIsAnExplosionAndOverWaterASplash) {
  game->Level = 3;
  game->Map->Generate();  // the storm shore: land above y = 213 everywhere
  auto gun = Gun(6, 5, false);
  gun->Projectiles[0].emplace(3, 0.0, 400, 200);
  gun->Projectiles[1].emplace(3, 0.0, 400, 500);
  for (int i = 0; i < 11; ++i) gun->Update(onFrame, 0);
  ASSERT_TRUE(game->Hits[0] && game->Hits[1]);
  EXPECT_EQ(game->Hits[0]->Kind, 3);
  EXPECT_EQ(game->Hits[1]->Kind, 2);
}

// Fifteen updates go well past the eleventh test, so the bomb is due and held back only by the
// full hit slots. Freeing one lets it burst at the next update.
TEST_F(GunTest, ABombWaitsForAFreeHitSlot) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(game->AddHit(1, 0, 0));
  auto gun = Gun(6, 5, false);
  gun->Projectiles[0].emplace(3, 0.0, 400, 450);
  for (int i = 0; i < 15; ++i) gun->Update(onFrame, 0);
  EXPECT_TRUE(gun->Projectiles[0]);
  game->Hits[7].reset();
  gun->Update(onFrame, 0);
  EXPECT_FALSE(gun->Projectiles[0]);
  EXPECT_TRUE(game->Hits[7]);
}

struct EdgeCase {
  float x, y;
  bool gone;
};
class LeaveTest : public GunTest, public ::testing::WithParamInterface<EdgeCase> {};

// The limits themselves are still inside: x from -5 to 802 and y from 72 to 598. CheckProjectile
// does not move the projectile, so exactly the given position is tested.
TEST_P(LeaveTest, AProjectileOutsideThePlayAreaVanishesSilently) {
  const EdgeCase c = GetParam();
  auto gun = Gun(0, 0, true);
  gun->Projectiles[0].emplace(0, 3.15, 0, 0);
  gun->Projectiles[0]->X = c.x;
  gun->Projectiles[0]->Y = c.y;
  host.sounds.clear();
  gun->CheckProjectile(0);
  EXPECT_EQ(!gun->Projectiles[0], c.gone);
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_FALSE(game->Hits[0]);
}
INSTANTIATE_TEST_SUITE_P(Edges, LeaveTest,
                         ::testing::Values(EdgeCase{400, 71.9f, true}, EdgeCase{400, 72, false},
                                           EdgeCase{400, 598, false}, EdgeCase{400, 598.1f, true},
                                           EdgeCase{-5, 300, false}, EdgeCase{-5.1f, 300, true},
                                           EdgeCase{802, 300, false}, EdgeCase{802.1f, 300, true}));

class HitBoxTest : public GunTest {
 protected:
  // Slot 3 is reused, so a second call destroys the earlier unit and any reference to it.
  EnemyUnit& Unit(uint8_t kind, int16_t x, int16_t y) {
    game->Engine->MaxEnemySlot = 9;
    game->Engine->Enemies[3] = EnemyUnit::Create(*game, kind);
    EnemyUnit& u = *game->Engine->Enemies[3];
    u.X = x;
    u.Y = y;
    return u;
  }
};

// The position is rounded to whole pixels and must then lie strictly inside the box, so x from 201
// to 314 and y from 201 to 237 hit. That is why 200.6 hits as 201 and 200.4 misses as 200.
TEST_F(HitBoxTest, AProjectileOnTheLeftEdgeMissesAndOnePixelInsideHits) {
  EnemyUnit& u = Unit(1, 200, 200);  // 115 x 38
  auto gun = Gun(0, 1, true);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{200, 220, false}, {201, 220, true}, {314, 220, true},  {315, 220, false},   {250, 200, false},
               {250, 201, true},  {250, 237, true}, {250, 238, false}, {200.6f, 220, true}, {200.4f, 220, false}};
  for (const Case& c : cases) {
    u.HitPoints = 15;
    for (auto& h : game->Hits) h.reset();
    gun->Projectiles[0].emplace(1, 3.15, 0, 0);
    gun->Projectiles[0]->X = c.x;
    gun->Projectiles[0]->Y = c.y;
    gun->CheckProjectile(0);
    EXPECT_EQ(!gun->Projectiles[0], c.hit) << c.x << "," << c.y;
    EXPECT_EQ(u.HitPoints, c.hit ? 10 : 15) << c.x << "," << c.y;
    if (c.hit) {
      ASSERT_TRUE(game->Hits[0]);
      EXPECT_EQ(game->Hits[0]->Kind, 1);
      EXPECT_EQ(game->Hits[0]->X, 200);  // at the unit's corner, not where it struck
      EXPECT_EQ(game->Hits[0]->Y, 200);
    }
  }
}

struct DamageCase {
  uint8_t projectile;
  int32_t damage;
  uint8_t hitKind;
};
class DamageTest : public HitBoxTest, public ::testing::WithParamInterface<DamageCase> {};

// The unit of kind 3 has 50 hit points, so even the bomb's 20 leaves it standing and the exact
// loss can be read. The first effect keeps hit slot 0, which puts the ship's in slot 1.
TEST_P(DamageTest, EachProjectileKindDealsItsDamageWithItsEffect) {
  const DamageCase c = GetParam();
  EnemyUnit& u = Unit(3, 200, 200);
  auto gun = Gun(0, 0, true);
  gun->Projectiles[0].emplace(c.projectile, 3.15, 250, 220);
  gun->CheckProjectile(0);
  EXPECT_EQ(u.HitPoints, 50 - c.damage);
  ASSERT_TRUE(game->Hits[0]);
  EXPECT_EQ(game->Hits[0]->Kind, c.hitKind);
  // The same against the ship: energy, and the effect where it struck.
  auto hostile = Gun(0, 0, false);
  game->Ship->X = 100;
  hostile->Projectiles[0].emplace(c.projectile, 0.0, 150, 550);
  hostile->CheckProjectile(0);
  EXPECT_EQ(game->Energy, 100 - c.damage);
  ASSERT_TRUE(game->Hits[1]);
  EXPECT_EQ(game->Hits[1]->X, 150);
  EXPECT_EQ(game->Hits[1]->Y, 550);
}
INSTANTIATE_TEST_SUITE_P(Kinds, DamageTest,
                         ::testing::Values(DamageCase{0, 2, 1}, DamageCase{1, 5, 1}, DamageCase{2, 15, 5},
                                           DamageCase{3, 20, 4}));

// A friendly gun's shot skips kind 9, and a hostile gun's shot does not test units at all. The
// second Unit call replaces the carrier with a ship that would otherwise be struck.
TEST_F(HitBoxTest, ShotsPassThroughCarriersAndEnemyShotsThroughUnits) {
  Unit(9, 200, 200);
  auto gun = Gun(0, 0, true);
  gun->Projectiles[0].emplace(0, 3.15, 250, 250);
  gun->CheckProjectile(0);
  EXPECT_TRUE(gun->Projectiles[0]);
  Unit(1, 200, 200);
  auto hostile = Gun(0, 0, false);
  hostile->Projectiles[0].emplace(0, 3.15, 250, 220);
  hostile->CheckProjectile(0);
  EXPECT_TRUE(hostile->Projectiles[0]);
  EXPECT_EQ(game->Engine->Enemies[3]->HitPoints, 15);
}

// The hit effect is claimed before any damage is done. Damage without it would be dealt again at
// every check, because the projectile stays in flight.
TEST_F(HitBoxTest, WithNoFreeHitSlotTheProjectileFliesOnAndDoesNoDamage) {
  EnemyUnit& u = Unit(1, 200, 200);
  for (int i = 0; i < 20; ++i) game->AddHit(1, 0, 0);
  auto gun = Gun(0, 0, true);
  gun->Projectiles[0].emplace(0, 3.15, 250, 220);
  gun->CheckProjectile(0);
  EXPECT_TRUE(gun->Projectiles[0]);
  EXPECT_EQ(u.HitPoints, 15);
}

// Ten bombs at 20 each would take 10 down to -190, below what a signed byte holds. Wrapped, that
// would read as 66 and leave the ship alive, so the energy stops at -128. The ship's update then
// takes a single life for the whole salvo.
TEST_F(GunTest, TenBombsOnALowShipTakeTheEnergyToTheBottomInsteadOfWrappingIt) {
  game->Ship->X = 100;
  game->Energy = 10;
  auto gun = Gun(6, 5, false);
  for (size_t i = 0; i < 10; ++i) gun->Projectiles[i].emplace(3, 0.0, 150 + static_cast<int>(i), 550);
  gun->Update(onFrame, 0);
  EXPECT_EQ(game->Energy, -128);
  game->Phase = PhasePlaying;
  game->Ship->Update(onFrame);
  EXPECT_EQ(game->Lives, 2);
}

// Assigning Angle does not limit it; the next Update pulls it back to the nearer limit.
TEST_F(GunTest, TheAngleIsKeptWithinItsLimitsOncePerUpdate) {
  auto gun = Gun(0, 0, true);
  gun->Angle = 2.0;
  gun->Update(onFrame, 0);
  EXPECT_DOUBLE_EQ(gun->Angle, 1.14);
  gun->Angle = -3.0;
  gun->Update(onFrame, 0);
  EXPECT_DOUBLE_EQ(gun->Angle, -1.14);
}

}  // namespace
