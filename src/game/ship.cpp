// PlayerShipUnit and BonusCrate: controls, guns, pick-ups and the loss of the ship.
#include "game/ship.h"

#include "game/enemy.h"
#include "game/game.h"
#include "game/tables.h"
#include "graphics/rotate.h"
#include "platform/input_devices.h"

namespace brinwick {

namespace {

// The ship's guns: gun type, starting weapon kind, mount, mount when facing left.
struct ShipGunRow {
  uint8_t gunType, weaponKind, mountX, mountY;
  int16_t flippedMountX;
};
// Indexed by what GunForWeapon returns; the starting kinds 0, 1 and 3 are the first weapon of each
// gun.
constexpr std::array<ShipGunRow, 3> kShipGuns = {{{0, 0, 94, 53, 90}, {1, 1, 145, 68, 45}, {2, 3, 52, 55, 142}}};
// Just past pi, so nearly straight up, and equal to the angle a new GunMount starts with.
constexpr double kRestAngle = 3.15;
// What a held key or the mouse moves per frame: the ship in pixels, the active gun in radians.
constexpr int16_t kDriveStep = 6;
constexpr double kAimStep = 0.03;
// Radians per frame the idle guns turn back towards kRestAngle.
constexpr double kRestStep = 0.05;
// The width of one frame of the ship's picture (the box is a pixel wider).
constexpr int32_t kPictureWidth = 167;

bool Down(uint8_t b) { return (b & 0x80) != 0; }

// Right and bottom edges are exclusive, so boxes that merely touch do not overlap.
bool Overlap(const plat::Rect& a, const plat::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The guns keep references to this ship's X and Y. Their limits run from 1.7, almost level to the
// left, to 4.6, almost level to the right.
PlayerShipUnit::PlayerShipUnit(GameSession& game) : game_(game) {
  for (size_t i = 0; i < Guns.size(); ++i) {
    const ShipGunRow& g = kShipGuns[i];
    const GunTypeRow& t = kGunTypes[g.gunType];
    Guns[i] = std::make_unique<GunMount>(game, g.gunType, g.weaponKind, true, 4.6, 1.7, g.flippedMountX, g.mountX,
                                         g.mountY, X, Y, t.width, t.height);
  }
}

void PlayerShipUnit::Update(FramePicture& picture) {
  const int g = GameSession::GunForWeapon(game_.Weapon);
  GunMount& active = *Guns[static_cast<size_t>(g)];
  // Weapons 1 and 2 share a gun, as do 3 and 4, so the chosen kind is handed over before the gun
  // can fire.
  active.WeaponKind = game_.Weapon;

  const auto& keys = game_.KeyState;
  const auto& mouse = game_.MouseState;
  if (game_.Phase == PhasePlaying) {
    // Key and mouse together still make one step, and the mouse counts by direction, not distance.
    // Left and right at once cancel out.
    if (Down(keys[plat::kScanLeft]) || mouse.dx < 0) X = static_cast<int16_t>(X - kDriveStep);
    if (Down(keys[plat::kScanRight]) || mouse.dx > 0) {
      X = static_cast<int16_t>(X + kDriveStep);
      Facing = 0;
    }
    if (Down(keys[plat::kScanUp]) || mouse.dy > 0) active.Angle += kAimStep;
    if (Down(keys[plat::kScanDown]) || mouse.dy < 0) active.Angle -= kAimStep;
  }

  for (size_t i = 0; i < game_.Bonuses.size(); ++i)
    if (game_.Bonuses[i]) game_.Bonuses[i]->Update(picture);

  for (size_t i = 0; i < Guns.size(); ++i) {
    if (static_cast<int>(i) == g) continue;
    GunMount& gun = *Guns[i];
    // Both tests may act in one frame: 3.12 goes up to 3.17 and straight back to 3.12. An idle gun
    // thus comes to rest within one step of kRestAngle without shaking.
    if (kRestAngle > gun.Angle) gun.Angle += kRestStep;
    if (kRestAngle < gun.Angle) gun.Angle -= kRestStep;
  }

  // A step of 6 can overshoot either end, so X is limited before the ship and its guns are drawn.
  if (X > kMaxX) X = kMaxX;
  if (X <= 0) X = 0;

  Now = game_.Host().TickCount();
  if (Now - LastAnim > 200) {
    AnimFrame = static_cast<uint8_t>(1 - AnimFrame);
    LastAnim = game_.Host().TickCount();
  }

  const PictureTables& pics = game_.Host().Pictures();
  plat::Surface* pic =
      Facing == 0 ? pics.MirroredPics[sprite_slot::PlayerShip].get() : pics.SpritePics[sprite_slot::PlayerShip].get();
  if (pic) {
    const plat::Rect cell{0, kHeight * AnimFrame, kPictureWidth, kHeight * AnimFrame + kHeight};
    // The cell is captured by value because its address is passed to the blit only when the
    // picture is painted.
    picture.Add([pic, cell, x = X](plat::Surface& s) {
      s.BlitAt(x, kTop, pic, &cell, plat::kBlitAtKeyed | plat::kBlitAtWait);
    });
  }

  // Recorded after the hull, so the barrels lie over it. This also limits the active gun's angle
  // before Fire uses it.
  for (auto& gun : Guns) gun->Update(picture, Facing);

  const bool fire = Down(keys[plat::kScanLeftCtrl]) || Down(keys[plat::kScanRightCtrl]) || Down(mouse.buttons[0]);
  if (fire && game_.Phase == PhasePlaying && game_.Ammo[game_.Weapon] > 0) {
    // A round is spent when Fire returns true, which includes a shot that found no free projectile
    // slot.
    if (active.Fire(Facing, picture)) game_.Ammo[game_.Weapon] = static_cast<uint16_t>(game_.Ammo[game_.Weapon] - 1);
  }

  if (game_.Energy <= 0) {
    // Clearing the running effects first guarantees slots for the three explosions.
    for (auto& h : game_.Hits) h.reset();
    for (int dx : {0, 54, 120}) {
      game_.Host().PlaySoundAt(X, kTop, effect::Explosion);
      game_.AddHit(4, X + dx, kTop);
    }
    game_.Lives = static_cast<uint8_t>(game_.Lives - 1);
    // Refilled at once, or the next frame would take another life.
    game_.Energy = 100;
    game_.Phase = PhaseClearing;
  }
}

BonusCrate::BonusCrate(GameSession& game, uint8_t slot, int16_t x)
    : Kind(static_cast<uint8_t>(game.Random(8))), Slot(slot), X(x), Born(game.Host().TickCount()), game_(game) {}

bool BonusCrate::Update(FramePicture& picture) {
  const PictureTables& pics = game_.Host().Pictures();
  plat::Surface* crates = pics.SpritePics[sprite_slot::BonusCrates].get();
  // Captures copies and not the crate, which may be gone below before the picture is painted. A
  // crate taken in this frame is still shown once.
  picture.Add([crates, cell = plat::Rect{40 * Kind, 0, 40 * Kind + 40, 38}, x = X](plat::Surface& s) {
    ClippedDraw(crates, &s, cell, x, kTop);
  });
  GameSession& game = game_;
  // Contact is tested before age, so a crate reached in its last frame still counts.
  if (Overlap(GetRect(), game.Ship->GetRect())) {
    game.Host().PlayEffect(effect::Bonus);
    const BonusKindRow& row = kBonusKinds[Kind];
    const int16_t x = X;
    const uint8_t slot = Slot;
    switch (row.effect) {
      case BonusEffect::Ammo: game.Ammo[row.weapon] = static_cast<uint16_t>(game.Ammo[row.weapon] + row.amount); break;
      case BonusEffect::Repair: {
        // Added up as int, since the sum could pass the 127 an int8_t holds; 80 + 50 ends at 100.
        int e = game.Energy + row.amount;
        if (e > 100 || e < 0) e = 100;
        game.Energy = static_cast<int8_t>(e);
        break;
      }
      case BonusEffect::Freeze:
        game.Engine->Active = false;
        // Taking another freeze crate restarts the time.
        game.FreezeStart = game.Host().TickCount();
        break;
      case BonusEffect::Points: game.Score += row.amount; break;
      case BonusEffect::Ally: game.Engine->AddAlly(x); break;
    }
    // This destroys the crate itself, so no member may be used afterwards; slot and game are
    // locals for that reason.
    game.Bonuses[slot].reset();
    return true;
  }
  if (game.Host().TickCount() - Born > kLifetime) {
    game.Bonuses[Slot].reset();
    return true;
  }
  return false;
}

}  // namespace brinwick
