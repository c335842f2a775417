// The game's fixed data: unit kinds, gun types, weapon kinds, projectile kinds, bonus kinds,
// the enemy mix of each level and the land outlines. Plain constexpr tables, walked by the code
// and by the tests row by row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/sound_effects.h"

namespace brinwick {

// Gun types (GunMount::GunType). Barrel pictures are SpritePics 19 + type for types 0-5; types 6
// and 7 have no barrel and shoot from a fixed point (length 0).
struct GunTypeRow {
  uint8_t width, height;     // barrel picture, pixels
  int32_t pivotX, pivotY;    // pivot of the barrel picture
  int32_t length;            // barrel length, pixels
  int32_t muzzleX, muzzleY;  // muzzle base (mx, my)
  int32_t flashX, flashY;    // flash offset (fx, fy)
  uint32_t delay;            // a shot needs more than this many ms since the last one
  bool drawn;                // has a barrel picture
};
inline constexpr std::array<GunTypeRow, 8> kGunTypes = {{
    {16, 32, 8, 25, 60, 5, 20, 25, 10, 100, true},
    {26, 47, 12, 34, 70, 10, 32, 21, 0, 400, true},
    {26, 35, 13, 22, 50, 10, 8, 18, 6, 700, true},
    {9, 22, 4, 17, 44, 2, 10, 28, 14, 100, true},
    {11, 28, 5, 22, 50, 3, 14, 28, 9, 400, true},
    {20, 51, 10, 25, 52, 6, 14, 22, 7, 700, true},
    {9, 22, 4, 17, 0, 2, 10, 28, 14, 700, false},
    {11, 28, 5, 22, 0, 3, 14, 28, 9, 700, false},
}};

// Where a shot's projectile starts.
enum class ShotOrigin : uint8_t {
  Muzzle,        // (MuzzleX, MuzzleY)
  SecondBarrel,  // the second barrel of the double gun, 0.2 rad further round
  MuzzleOffset,  // (MuzzleX + dx, MuzzleY + dy)
};

struct ShotRow {
  uint8_t projectile;  // projectile kind 0-3
  ShotOrigin origin;
  int16_t dx, dy;     // for MuzzleOffset
  bool straightDown;  // angle 0 instead of the gun's angle
  double turn;        // added to the gun's angle
};

// Weapon kinds (GunMount::WeaponKind): what one shot makes and which sound it plays, once, right
// after the projectile numbered soundAfter (0 based) was made.
struct WeaponKindRow {
  uint8_t shots;  // projectiles made (0: none)
  std::array<ShotRow, 3> shot;
  int sound;  // effect id (sound/sound_effects.h), -1 none
  uint8_t soundAfter;
  bool crate;  // makes a bonus crate at MuzzleX instead
  bool flash;  // a muzzle flash is drawn
};
inline constexpr std::array<WeaponKindRow, 8> kWeaponKinds = {{
    {1, {{{0, ShotOrigin::Muzzle, 0, 0, false, 0.0}}}, effect::Shot, 0, false, true},
    {1, {{{1, ShotOrigin::Muzzle, 0, 0, false, 0.0}}}, effect::ShellShot, 0, false, true},
    {2,
     {{{1, ShotOrigin::Muzzle, 0, 0, false, 0.0}, {1, ShotOrigin::SecondBarrel, 0, 0, false, 0.0}}},
     effect::ShellShot,
     0,
     false,
     true},
    {1, {{{2, ShotOrigin::Muzzle, 0, 0, false, 0.0}}}, effect::ShellShot, 0, false, true},
    {3,
     {{{2, ShotOrigin::Muzzle, 0, 0, false, 0.0},
       {2, ShotOrigin::Muzzle, 0, 0, false, -0.5},
       {2, ShotOrigin::Muzzle, 0, 0, false, 0.5}}},
     effect::ShellShot,
     0,
     false,
     true},
    {1, {{{3, ShotOrigin::Muzzle, 0, 0, true, 0.0}}}, effect::BombDrop, 0, false, false},
    {0, {}, -1, 0, true, false},
    {2,
     {{{3, ShotOrigin::MuzzleOffset, -50, -80, true, 0.0}, {3, ShotOrigin::MuzzleOffset, -150, -80, true, 0.0}}},
     effect::BombDrop,
     1,
     false,
     false},
}};

// Projectile kinds (Projectile::Kind); pictures SpritePics 36 + kind.
struct ProjectileRow {
  int32_t width, height;
  int32_t pivotX, pivotY;
  bool bomb;  // stays in place and spins
  int32_t damage;
  uint8_t hitKind;  // hit effect made where it hits
};
inline constexpr std::array<ProjectileRow, 4> kProjectiles = {{
    {7, 14, 3, 8, false, 2, 1},
    {7, 14, 3, 8, false, 5, 1},
    {7, 27, 3, 14, false, 15, 5},
    {6, 24, 3, 12, true, 20, 4},
}};

// Unit kinds (EnemyUnit::Kind). Pictures SpritePics / MirroredPics slot kind, frames side by side.
struct UnitKindRow {
  int32_t width, height;
  int32_t hitPoints;  // also the bar's maximum and the points scored
  uint8_t frames;
  uint8_t gunType, weaponKind;
  uint8_t mountX, mountY;
  int16_t flippedMountX;
  bool friendly;       // kinds 9 and 10: never hit, no bar, no points
  int16_t verticalDY;  // kinds 7-10: straight down (+) or up (-) per frame; 0 for the others
};
inline constexpr std::array<UnitKindRow, 11> kUnitKinds = {{
    {94, 29, 10, 1, 0, 0, 32, 36, 75, false, 0},
    {115, 38, 15, 1, 1, 1, 90, 47, 48, false, 0},
    {155, 41, 30, 1, 1, 2, 122, 52, 58, false, 0},
    {181, 52, 50, 1, 2, 3, 152, 45, 60, false, 0},
    {40, 32, 10, 1, 3, 0, 28, 30, 20, false, 0},
    {44, 27, 15, 1, 4, 1, 30, 32, 25, false, 0},
    {39, 30, 15, 1, 5, 3, 26, 38, 28, false, 0},
    {66, 76, 10, 1, 6, 5, 44, 27, 25, false, 3},
    {62, 74, 25, 4, 7, 3, 39, 30, 15, false, 1},
    {99, 96, 15, 1, 6, 6, 30, 0, 0, true, -1},
    // The allied bomber's two bombs land 50 pixels either side of its centre, level with its
    // middle: muzzle (X + 133, Y + 118) puts them at X - 17 and X + 83, Y + 38. Symmetric, so
    // the flipped mount is the same.
    {66, 76, 15, 1, 7, 7, 136, 132, 136, true, -3},
}};

// Bonus kinds (BonusCrate::Kind), picture cells of SpritePics 32 in the same order.
enum class BonusEffect : uint8_t { Ammo, Repair, Freeze, Points, Ally };
struct BonusKindRow {
  BonusEffect effect;
  uint8_t weapon;  // for Ammo
  int32_t amount;  // rounds, energy or points
};
inline constexpr std::array<BonusKindRow, 8> kBonusKinds = {{
    {BonusEffect::Ammo, 3, 10},
    {BonusEffect::Ammo, 1, 10},
    {BonusEffect::Ammo, 4, 10},
    {BonusEffect::Ammo, 2, 10},
    {BonusEffect::Repair, 0, 50},
    {BonusEffect::Freeze, 0, 0},
    {BonusEffect::Points, 0, 100},
    {BonusEffect::Ally, 0, 0},
}};

// The enemy mix by Level mod 10: RollEnemyClass weights and the kinds the row accepts (bit k).
struct EnemyMixRow {
  int a, b;
  uint16_t accepted;
};
inline constexpr uint16_t kAllEnemyKinds = 0x1FF;
inline constexpr std::array<EnemyMixRow, 10> kEnemyMix = {{
    {70, 10, kAllEnemyKinds},
    {70, 10, (1 << 0) | (1 << 4)},
    {70, 10, (1 << 0) | (1 << 1) | (1 << 4) | (1 << 5) | (1 << 7)},
    {10, 70, (1 << 4) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8)},
    {70, 10, (1 << 0) | (1 << 1) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6)},
    {70, 10, kAllEnemyKinds},
    {10, 70, (1 << 4) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8)},
    {70, 10, kAllEnemyKinds},
    {70, 10, kAllEnemyKinds},
    {10, 70, (1 << 4) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8)},
}};

// Land outlines: corners relative to the piece's top-left corner, at most ten. Piece p in
// variant v is drawn from SpritePics 11 + 2p + v; piece 0 has only variant 1.
struct Corner {
  int32_t x, y;
};
struct LandOutline {
  uint8_t piece, variant;
  uint8_t count;
  std::array<Corner, 10> corners;
};
inline constexpr std::array<LandOutline, 7> kLandOutlines = {{
    {0, 1, 9, {{{0, 0}, {800, 0}, {800, 141}, {752, 161}, {588, 220}, {522, 220}, {271, 147}, {97, 157}, {0, 148}}}},
    {1, 0, 6, {{{0, 0}, {191, 83}, {205, 102}, {187, 125}, {95, 150}, {0, 168}}}},
    {1, 1, 9, {{{0, 0}, {25, 16}, {58, 68}, {68, 126}, {66, 141}, {61, 146}, {49, 148}, {29, 146}, {0, 105}}}},
    {2,
     0,
     10,
     {{{28, 4}, {50, 3}, {109, 21}, {155, 57}, {167, 72}, {167, 85}, {146, 95}, {122, 95}, {29, 71}, {20, 14}}}},
    {2,
     1,
     10,
     {{{0, 35}, {17, 20}, {89, 0}, {104, 0}, {186, 48}, {197, 63}, {188, 77}, {122, 103}, {94, 102}, {0, 42}}}},
    {3, 0, 9, {{{0, 45}, {9, 25}, {65, 2}, {95, 0}, {207, 44}, {207, 145}, {127, 156}, {99, 156}, {46, 136}}}},
    {3, 1, 8, {{{38, 35}, {106, 4}, {106, 112}, {89, 129}, {32, 150}, {8, 151}, {0, 142}, {0, 130}}}},
}};

// The outline of piece p in variant v (piece 0 always uses its only shape).
constexpr const LandOutline& OutlineFor(int piece, int variant) {
  return piece == 0 ? kLandOutlines[0] : kLandOutlines[static_cast<size_t>(2 * piece - 1 + variant)];
}

}  // namespace brinwick
