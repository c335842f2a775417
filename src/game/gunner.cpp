// GunMount and Projectile: firing, projectile flight, hits and bursts.
#include "game/gunner.h"

#include <cmath>
#include <numbers>

#include "common/point_tests.h"
#include "game/enemy.h"
#include "game/game.h"
#include "game/map.h"
#include "game/ship.h"
#include "game/tables.h"
#include "graphics/rotate.h"

namespace brinwick {

namespace {
// Angles count from straight down, while cos and sin count from the x axis, so a quarter turn is
// added before use. With y growing downwards, Angle 0 gives (0, 1), down, and pi gives (0, -1),
// up.
constexpr double kHalfPi = std::numbers::pi / 2;
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
// The rotated draws take unsigned 16-bit positions: a negative one wraps and draws nothing.
uint16_t Pos16(int32_t v) { return static_cast<uint16_t>(v); }
}  // namespace

// The draw is recorded before the move and runs later, when the picture is painted. Position and
// angle are therefore captured by value; capturing the projectile itself would show the moved
// position, or read one already removed.
void Projectile::Update(GameSession& game, FramePicture& picture) {
  const ProjectileRow& row = kProjectiles[Kind];
  plat::Surface* pic = game.Host().Pictures().SpritePics[sprite_slot::FirstProjectile + Kind].get();
  picture.Add([pic, &row, angle = static_cast<long double>(Angle) + Spin, x = Pos16(Round(X)),
               y = Pos16(Round(Y))](plat::Surface& s) {
    RotateDraw(pic, &s, PicturePoint{row.pivotX, row.pivotY}, angle, row.width, row.height, x, y);
  });
  if (row.bomb) {
    // A bomb's Spin is also its fuse: CheckProjectile bursts it once Spin passes 1.0, after about
    // ten frames.
    Spin = static_cast<float>(Spin + 0.1);
  } else {
    // 20 pixels a frame along the barrel's direction. At the angle 3.15 that is 20 up and about
    // 0.17 right; the fraction adds up because X and Y are not rounded here.
    X = static_cast<float>(X + 20 * std::cos(Angle + kHalfPi));
    Y = static_cast<float>(Y + 20 * std::sin(Angle + kHalfPi));
  }
}

// The upper angle limit comes before the lower one, and both are doubles, so swapped arguments
// would still compile.
GunMount::GunMount(GameSession& game, uint8_t gunType, uint8_t weaponKind, bool friendly, double maxAngle,
                   double minAngle, int16_t flippedMountX, uint8_t mountX, uint8_t mountY, const int16_t& ownerX,
                   const int16_t& ownerY, uint8_t spriteWidth, uint8_t spriteHeight)
    : OwnerX(ownerX),
      OwnerY(ownerY),
      MinAngle(minAngle),
      MaxAngle(maxAngle),
      SpriteWidth(spriteWidth),
      SpriteHeight(spriteHeight),
      GunType(gunType),
      WeaponKind(weaponKind),
      MountX(mountX),
      MountY(mountY),
      FlippedMountX(flippedMountX),
      Friendly(friendly),
      game_(game) {}

bool GunMount::Make(uint8_t kind, double angle, int32_t x, int32_t y) {
  for (auto& slot : Projectiles)
    if (!slot) {
      slot.emplace(kind, angle, x, y);
      return true;
    }
  return false;
}

// The muzzle is worked out before the delay test, so MuzzleX and MuzzleY are renewed even by an
// attempt that returns false.
bool GunMount::Fire(int facing, FramePicture& picture) {
  const GunTypeRow& type = kGunTypes[GunType];
  const int32_t ox = OwnerX + (facing == 1 ? FlippedMountX : MountX);
  const int32_t oy = OwnerY + MountY;
  const double L = type.length;
  MuzzleX = static_cast<int16_t>(ox - type.muzzleX + Round(L * std::cos(Angle + kHalfPi)));
  MuzzleY = static_cast<int16_t>(oy - type.muzzleY + Round(L * std::sin(Angle + kHalfPi)));
  // The second barrel's mouth lies 0.2 radians further round the same mount: for a barrel 50
  // pixels long, about 10 pixels from the first.
  const int32_t x2 = ox - type.muzzleX + Round(L * std::cos(Angle + kHalfPi + 0.2));
  const int32_t y2 = oy - type.muzzleY + Round(L * std::sin(Angle + kHalfPi + 0.2));

  Now = game_.Host().TickCount();
  // Unsigned subtraction keeps this right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. A wait of exactly the delay is still too short.
  if (Now - LastShot <= type.delay) return false;
  // Steps through the ten 64-pixel cells of the flash strip, 0 to 9 and round again, also for
  // weapons that show no flash.
  FlashFrame = FlashFrame >= 9 ? 0 : static_cast<uint8_t>(FlashFrame + 1);

  const WeaponKindRow& weapon = kWeaponKinds[WeaponKind];
  if (weapon.flash) {
    const int32_t fx = ox + type.flashX + Round((L - 30) * std::cos(Angle + kHalfPi));
    const int32_t fy = oy + type.flashY + Round((L - 30) * std::sin(Angle + kHalfPi));
    plat::Surface* flash = game_.Host().Pictures().SpritePics[sprite_slot::MuzzleFlash].get();
    picture.Add([flash, angle = Angle, left = 64 * FlashFrame, x = Pos16(fx), y = Pos16(fy)](plat::Surface& s) {
      RotateDrawPart(flash, &s, PicturePoint{32, 32}, angle, left, 0, 64, 64, x, y);
    });
  }
  for (int e : {effect::Shot, effect::ShellShot, effect::BombDrop}) game_.Host().SetSoundPosition(OwnerX, OwnerY, e);

  for (uint8_t i = 0; i < weapon.shots; ++i) {
    const ShotRow& shot = weapon.shot[i];
    int32_t x = MuzzleX, y = MuzzleY;
    if (shot.origin == ShotOrigin::SecondBarrel) {
      x = x2;
      y = y2;
    } else if (shot.origin == ShotOrigin::MuzzleOffset) {
      x += shot.dx;
      y += shot.dy;
    }
    const double angle = shot.straightDown ? 0.0 : Angle + shot.turn;
    const bool made = Make(shot.projectile, angle, x, y);
    // The sound belongs to one shot of the salvo and is heard only if that shot found a slot. A
    // negative sound id means a silent weapon.
    if (made && i == weapon.soundAfter && weapon.sound >= 0) game_.Host().PlaySoundAt(MuzzleX, MuzzleY, weapon.sound);
  }
  if (weapon.crate) game_.DropBonus(MuzzleX);

  // The delay starts again even when no slot was free, so a full gun does not retry on the next
  // frame.
  LastShot = game_.Host().TickCount();
  return true;
}

// The slot must hold a projectile. Once held is reset, p refers to a destroyed object, so the
// rounded position is taken first and later steps test held before they use it.
void GunMount::CheckProjectile(int slot) {
  auto& held = Projectiles[static_cast<size_t>(slot)];
  Projectile& p = *held;
  const int32_t px = Round(p.X), py = Round(p.Y);
  if (p.Y < 72 || p.Y > 598 || p.X < -5 || p.X > 802) {
    held.reset();
    return;
  }
  const ProjectileRow& row = kProjectiles[p.Kind];
  if (Friendly) {
    EnemyForce& engine = *game_.Engine;
    // MaxEnemySlot is itself a valid index, hence <=. Testing held ends the search after a hit, so
    // one projectile damages at most one unit.
    for (int e = 0; e <= engine.MaxEnemySlot && held; ++e) {
      EnemyUnit* u = engine.Enemies[static_cast<size_t>(e)].get();
      if (!u || u->Kind >= 9) continue;
      if (!IsInsideRect(u->GetRect(), static_cast<int16_t>(px), static_cast<int16_t>(py))) continue;
      // Damage is tied to getting a hit effect. When all effect slots are busy the unit loses
      // nothing and the projectile stays in flight, to be tested again.
      if (game_.AddHit(row.hitKind, u->X, u->Y)) {
        u->HitPoints -= row.damage;
        held.reset();
      }
    }
  } else if (IsInsideRect(game_.Ship->GetRect(), static_cast<int16_t>(px), static_cast<int16_t>(py))) {
    if (game_.AddHit(row.hitKind, px, py)) {
      game_.TakeDamage(row.damage);
      held.reset();
    }
  }
  // Only bombs gain Spin, so this is their burst. The effect goes 24 pixels left and 64 up from
  // the bomb, kind 3 over land and 2 over water; without a free effect slot the bomb tries again
  // next frame.
  if (held && held->Spin > 1.0f) {
    const int32_t bx = px - 24, by = py - 64;
    if (game_.AddHit(game_.Map->IsOnLand(bx, by) ? 3 : 2, bx, by)) held.reset();
  }
}

void GunMount::Update(FramePicture& picture, int facing) {
  for (int i = 0; i < kSlots; ++i) {
    if (!Projectiles[static_cast<size_t>(i)]) continue;
    // The check may empty the slot, so it is tested again before drawing. Checking before moving
    // means a projectile is drawn at the place just tested.
    CheckProjectile(i);
    if (Projectiles[static_cast<size_t>(i)]) Projectiles[static_cast<size_t>(i)]->Update(game_, picture);
  }
  // The owner may have turned the gun past its limits; the angle is cut back before the barrel is
  // drawn.
  if (Angle > MaxAngle) Angle = MaxAngle;
  if (Angle < MinAngle) Angle = MinAngle;
  const GunTypeRow& type = kGunTypes[GunType];
  if (!type.drawn) return;
  const int32_t x = OwnerX + (facing != 0 ? FlippedMountX : MountX);
  const int32_t y = OwnerY + MountY;
  plat::Surface* barrel = game_.Host().Pictures().SpritePics[sprite_slot::FirstBarrel + GunType].get();
  picture.Add([barrel, &type, angle = Angle, w = SpriteWidth, h = SpriteHeight, px = Pos16(x),
               py = Pos16(y)](plat::Surface& s) {
    RotateDraw(barrel, &s, PicturePoint{type.pivotX, type.pivotY}, angle, w, h, px, py);
  });
}

}  // namespace brinwick
