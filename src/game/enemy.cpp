// The units: creation and placement, movement, firing and destruction; spawning; hit effects.
#include "game/enemy.h"

#include <cmath>

#include "game/game.h"
#include "game/map.h"
#include "game/ship.h"
#include "game/tables.h"
#include "graphics/rotate.h"
#include "graphics/text_draw.h"

namespace brinwick {

namespace {

constexpr plat::Rgb kHitPointBarBacking = plat::MakeRgb(12, 12, 20);

}  // namespace

EnemyUnit::EnemyUnit(GameSession& game, uint8_t kind) : Kind(kind), game_(game) {}

std::unique_ptr<EnemyUnit> EnemyUnit::Create(GameSession& game, uint8_t kind) {
  std::unique_ptr<EnemyUnit> u(new EnemyUnit(game, kind));
  const UnitKindRow& row = kUnitKinds[kind];
  const int32_t w = row.width;
  u->HitPoints = row.hitPoints;
  u->IsShip = kind <= 3;
  u->IsVertical = kind >= 7;
  u->Facing = game.Random(6) > 2 ? 1 : 0;
  const GameMap& map = *game.Map;
  if (!map.Pieces[3].Present && !map.Pieces[0].Present) u->Facing = 0;
  if (!map.Pieces[1].Present && !map.Pieces[0].Present) u->Facing = 1;
  u->X = static_cast<int16_t>(u->Facing == 1 ? 790 - w : 2 - w);
  const int32_t tx = u->Facing == 1 ? 790 - w : 2;
  if (!u->IsVertical) {
    u->Y = 0;
    int draws = 0;
    while (!u->CanPlace(tx, u->Y)) {
      if (draws++ == kPlacementDraws) return nullptr;
      u->Y = static_cast<int16_t>(72 + game.Random(398));
    }
  }
  const int dxSign = game.RandomSign();
  const int dxSize = static_cast<int>(game.Random(3));
  u->DX = static_cast<int8_t>(dxSign * dxSize);
  const int dySign = game.RandomSign();
  const int dySize = static_cast<int>(game.Random(3));
  u->DY = static_cast<int8_t>(dySign * dySize);
  if (u->IsVertical) {
    u->Y = row.verticalDY > 0 ? 0 : 600;
    if (kind != 10) u->X = static_cast<int16_t>(80 + game.Random(660));
    u->DX = 0;
    u->DY = static_cast<int8_t>(row.verticalDY);
  }
  const GunTypeRow& gun = kGunTypes[row.gunType];
  u->Gun = std::make_unique<GunMount>(game, row.gunType, row.weaponKind, row.friendly, 1.14, -1.14, row.flippedMountX,
                                      row.mountX, row.mountY, u->X, u->Y, gun.width, gun.height);
  u->Gun->Angle = 0;
  return u;
}

plat::Rect EnemyUnit::GetRect() const {
  const UnitKindRow& row = kUnitKinds[Kind];
  return plat::Rect{X, Y, X + row.width, Y + row.height};
}

bool EnemyUnit::CanPlace(int32_t x, int32_t y) const {
  const UnitKindRow& row = kUnitKinds[Kind];
  const plat::Rect box{x, y, x + row.width, y + row.height};
  const GameMap& map = *game_.Map;
  if (IsShip ? map.BoxTouchesLand(box) : map.BoxTouchesWater(box)) return false;
  if (y < 72 || y > 482) return false;
  if (x < -row.width - 1 || x > 801) return false;
  return true;
}

void EnemyUnit::Update(FramePicture& picture, std::unique_ptr<EnemyUnit>& slot) {
  const UnitKindRow& row = kUnitKinds[Kind];
  GameHost& host = game_.Host();
  EnemyForce& engine = *game_.Engine;
  Now = host.TickCount();
  AnimFrame = static_cast<uint8_t>(AnimFrame + 1);
  if (AnimFrame >= row.frames) AnimFrame = 0;
  if (Kind == 8) host.SetSoundPosition(X, Y, effect::Rotor);
  if (Now - LastDecision > 1000) {
    if (Kind == 8) host.PlaySoundAt(X, Y, effect::Rotor);
    Decision = static_cast<uint8_t>(game_.Random(10));
    LastDecision = host.TickCount();
    if (Decision <= 2) {
      const int sign = game_.RandomSign();
      const uint32_t steps = game_.Random(10);
      Gun->Angle = Gun->Angle + sign * 0.05 * steps;
    }
  }
  const plat::Rect cell{AnimFrame * row.width, 0, AnimFrame * row.width + row.width, row.height};
  if (X < 0 && engine.Active) X = static_cast<int16_t>(X + 2);
  const PictureTables& pics = host.Pictures();
  plat::Surface* body = Facing != 0 ? pics.SpritePics[Kind].get() : pics.MirroredPics[Kind].get();
  picture.Add([body, cell, x = X, y = Y](plat::Surface& s) { ClippedDraw(body, &s, cell, x, y); });
  Gun->Update(picture, Facing);
  if (Kind <= 8) {
    // The bar of a unit at 0 or fewer points would have no width (or a negative one): none.
    const auto width = static_cast<int32_t>(std::nearbyint(static_cast<double>(HitPoints) / row.hitPoints * 30));
    // A near-black backing one pixel round the whole 30-pixel bar: the red reads against it for
    // every player, whatever the ground (red on water or grass is lost without red cones), and
    // the dark part shows how much is gone.
    if (width > 0)
      picture.Add([width, x = X, y = Y](plat::Surface& s) {
        FillBox(x - 1, y - 16, 32, 5, kHitPointBarBacking, &s);
        FillBox(x, y - 15, width, 3, 0x0000FF, &s);
      });
  }
  const bool carrier = Kind == 9 || Kind == 10;
  if ((Decision > 2 || IsVertical) && (engine.Active || carrier)) {
    if (IsVertical || (CanPlace(X + DX, Y + DY) && !(DX == 0 && DY == 0))) {
      Facing = DX < 0 ? 1 : 0;
      X = static_cast<int16_t>(X + DX);
      Y = static_cast<int16_t>(Y + DY);
    } else {
      const int sx = game_.RandomSign();
      const int mx = 1 + static_cast<int>(game_.Random(2));
      DX = static_cast<int8_t>(sx * mx);
      const int sy = game_.RandomSign();
      const int my = 1 + static_cast<int>(game_.Random(2));
      DY = static_cast<int8_t>(sy * my);
    }
  }
  if (engine.Active) {
    bool fire = false;
    if (Kind <= 6) fire = Decision < 3;
    else if (Kind == 7) fire = Y > 560;
    else if (Kind == 8) fire = true;
    else if (Kind == 9) fire = Y == 500;
    else if (Y < 500) fire = game_.Random(6) == 5;
    if (fire) Gun->Fire(Facing, picture);
  }
  if (HitPoints <= 0 && game_.HasFreeHit()) {
    host.PlaySoundAt(X, Y, effect::Explosion);
    game_.AddHit(4, X, Y);
    game_.Score += row.hitPoints;
    game_.Kills = static_cast<uint16_t>(game_.Kills + 1);
    slot.reset();
  }
}

void EnemyForce::Update(FramePicture& picture) {
  GameHost& host = game_.Host();
  Now = host.TickCount();
  for (int e = 0; e <= MaxEnemySlot; ++e) {
    auto& slot = Enemies[static_cast<size_t>(e)];
    if (slot && !slot->IsVertical) slot->Update(picture, slot);
  }
  // The unit holder steps the player's ship too while the game is on (GameSession steps it itself only
  // while it drives in and under the banner): after the units on the water and before the
  // hits and the units in the air, so that it is drawn between them.
  game_.Ship->Update(picture);
  for (auto& h : game_.Hits)
    if (h) h->Update(picture);
  for (int e = 0; e <= MaxEnemySlot; ++e) {
    auto& slot = Enemies[static_cast<size_t>(e)];
    if (!slot || !slot->IsVertical) continue;
    if (slot->Y < -100 || slot->Y > 601) slot.reset();
    else slot->Update(picture, slot);
  }
  // Allies leave the field as the vertical enemies do (without points): kept, one would climb
  // until its 16-bit Y wrapped and come back from the bottom.
  for (auto& slot : Allies) {
    if (!slot) continue;
    if (slot->Y < -100 || slot->Y > 601) slot.reset();
    else slot->Update(picture, slot);
  }
  if (Now - LastSpawnCheck > 100) {
    if (game_.Random(15) == 3) {
      for (int e = 0; e <= MaxEnemySlot; ++e) {
        auto& slot = Enemies[static_cast<size_t>(e)];
        if (slot) continue;
        slot = EnemyUnit::Create(game_, game_.ChooseEnemyKind());
        break;
      }
    }
    LastSpawnCheck = host.TickCount();
  }
}

void EnemyForce::Clear() {
  // All ten slots: a level's limit may have dropped since a unit took a higher one.
  for (auto& slot : Enemies) slot.reset();
  for (auto& slot : Allies) slot.reset();
}

void EnemyForce::AddAlly(int16_t x) {
  for (auto& slot : Allies) {
    if (slot) continue;
    slot = EnemyUnit::Create(game_, 10);
    if (slot) {
      slot->X = x;
    }
    return;
  }
}

bool HitMark::Update(FramePicture& picture) {
  const plat::Rect cell{64 * AnimFrame, 0, 64 * AnimFrame + 64, 64};
  GameHost& host = game_.Host();
  Now = host.TickCount();
  if (Now - LastFrame > kFrameTime) {
    AnimFrame = static_cast<uint8_t>(AnimFrame + 1);
    LastFrame = host.TickCount();
  }
  if (AnimFrame >= kFrames) {
    game_.Hits[Slot].reset();
    return true;
  }
  plat::Surface* frames = host.Pictures().SpritePics[sprite_slot::FirstHit + Kind].get();
  picture.Add([frames, cell, x = X, y = Y](plat::Surface& s) { ClippedDraw(frames, &s, cell, x, y); });
  return false;
}

}  // namespace brinwick
