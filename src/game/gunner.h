// GunMount and Projectile: a gun on its owner (the player's ship or a unit) with its barrel angle,
// firing delay and the projectiles it has in flight.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/frame_picture.h"
#include "platform/display.h"

namespace brinwick {

class GameSession;

// One projectile in flight. Position in frame pixels (single precision, as the flight is).
class Projectile {
 public:
  Projectile(uint8_t kind, double angle, int32_t x, int32_t y)
      : Kind(kind), X(static_cast<float>(x)), Y(static_cast<float>(y)), Angle(angle) {}
  // Draws it turned to Angle + Spin, then moves it one frame (a bomb only spins).
  void Update(GameSession& game, FramePicture& picture);

  uint8_t Kind;
  float X, Y;
  float Spin = 0.0f;
  double Angle;  // radians; 0 flies straight down, pi straight up
};

class GunMount {
 public:
  static constexpr int kSlots = 21;

  // The gun follows the owner's X and Y through the references, so the owner must stay where it
  // is (owners are neither copied nor moved) and outlive the gun.
  GunMount(GameSession& game, uint8_t gunType, uint8_t weaponKind, bool friendly, double maxAngle, double minAngle,
           int16_t flippedMountX, uint8_t mountX, uint8_t mountY, const int16_t& ownerX, const int16_t& ownerY,
           uint8_t spriteWidth, uint8_t spriteHeight);
  GunMount(const GunMount&) = delete;
  GunMount& operator=(const GunMount&) = delete;

  // Tests, moves and draws the projectiles, keeps the angle in its limits, draws the barrel.
  // Facing 0: the owner faces right; anything else: left.
  void Update(FramePicture& picture, int facing);
  // One attempt to shoot; true when the delay had passed and the shot was made (also when no
  // slot was free for what it makes). The muzzle flash goes onto `surface`.
  bool Fire(int facing, FramePicture& picture);
  // Leaving the play area, hits and bursting of the projectile in `slot`.
  void CheckProjectile(int slot);

  const int16_t& OwnerX;
  const int16_t& OwnerY;
  double Angle = 3.15;
  double MinAngle, MaxAngle;
  int16_t MuzzleX = 0, MuzzleY = 0;
  uint8_t FlashFrame = 0;
  uint8_t SpriteWidth, SpriteHeight;
  uint8_t GunType;
  uint8_t WeaponKind;
  uint8_t MountX, MountY;
  int16_t FlippedMountX;
  std::array<std::optional<Projectile>, kSlots> Projectiles;
  bool Friendly;
  uint32_t Now = 0;
  uint32_t LastShot = 0;

 private:
  // Puts a projectile into the first empty slot; false when none is free.
  bool Make(uint8_t kind, double angle, int32_t x, int32_t y);

  GameSession& game_;
};

}  // namespace brinwick
