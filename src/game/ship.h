// PlayerShipUnit and BonusCrate: the player's gunship with its three guns, and the crates it picks up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/frame_picture.h"
#include "game/gunner.h"
#include "platform/display.h"
#include "platform/types.h"

namespace brinwick {

class GameSession;

class PlayerShipUnit {
 public:
  // The frame and box: left X, top Y, 168 x 85 (the picture frame is 167 x 85).
  static constexpr int16_t kTop = 510;
  static constexpr int16_t kMaxX = 630;
  static constexpr int32_t kWidth = 168;
  static constexpr int32_t kHeight = 85;

  // Creates the ship and its three guns, which follow X and Y: the ship must stay in place.
  explicit PlayerShipUnit(GameSession& game);
  PlayerShipUnit(const PlayerShipUnit&) = delete;
  PlayerShipUnit& operator=(const PlayerShipUnit&) = delete;

  // One frame: controls (Playing only), bonuses, idle guns, limits, animation, drawing, guns,
  // firing and the loss of the ship.
  void Update(FramePicture& picture);
  plat::Rect GetRect() const { return plat::Rect{X, Y, X + kWidth, Y + kHeight}; }

  int16_t X = 0;
  int16_t Y = kTop;
  uint8_t AnimFrame = 0;
  uint8_t Facing = 0;
  std::array<std::unique_ptr<GunMount>, 3> Guns;
  uint32_t Now = 0;
  uint32_t LastAnim = 0;

 private:
  GameSession& game_;
};

class BonusCrate {
 public:
  static constexpr int16_t kTop = 540;
  static constexpr int32_t kWidth = 40;
  static constexpr int32_t kHeight = 38;
  static constexpr uint32_t kLifetime = 8000;  // ms

  // A crate of a random kind in bonus slot `slot`.
  BonusCrate(GameSession& game, uint8_t slot, int16_t x);
  // Draws it, then either applies it (the ship's box overlaps it) or lets it expire; both empty
  // its slot, which destroys this object: nothing may touch it after Update returns true.
  bool Update(FramePicture& picture);
  plat::Rect GetRect() const { return plat::Rect{X, kTop, X + kWidth, kTop + kHeight}; }

  uint8_t Kind;
  uint8_t Slot;
  int16_t X;
  uint32_t Born;

 private:
  GameSession& game_;
};

}  // namespace brinwick
