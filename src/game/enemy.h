// EnemyForce, EnemyUnit and HitMark: the enemy and allied units with their spawning, and the
// hit and explosion effects.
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

class EnemyUnit {
 public:
  // A unit of `kind` at its starting point, or null when no place for it was found within
  // kPlacementDraws draws (there is then no unit this time).
  static std::unique_ptr<EnemyUnit> Create(GameSession& game, uint8_t kind);
  static constexpr int kPlacementDraws = 1000;

  EnemyUnit(const EnemyUnit&) = delete;
  EnemyUnit& operator=(const EnemyUnit&) = delete;

  // One frame of the unit held in `slot`. When it is destroyed it empties the slot, which
  // destroys this object: the caller re-checks the slot and nothing touches the unit after.
  void Update(FramePicture& picture, std::unique_ptr<EnemyUnit>& slot);
  // Whether the unit's box may stand at (x, y): ships off every present piece, other kinds
  // wholly on land; 72 <= y <= 482 and -w - 1 <= x <= 801.
  bool CanPlace(int32_t x, int32_t y) const;
  plat::Rect GetRect() const;

  int16_t X = 0, Y = 0;
  uint8_t Decision = 0;
  uint8_t AnimFrame = 0;
  uint8_t Kind = 0;
  int8_t DX = 0, DY = 0;
  uint8_t Facing = 0;  // 1: drawn from SpritePics (facing left); 0: from MirroredPics
  bool IsShip = false;
  bool IsVertical = false;
  int32_t HitPoints = 0;
  std::unique_ptr<GunMount> Gun;
  uint32_t Now = 0;
  uint32_t LastDecision = 0;

 private:
  EnemyUnit(GameSession& game, uint8_t kind);
  GameSession& game_;
};

class EnemyForce {
 public:
  explicit EnemyForce(GameSession& game) : game_(game) {}

  // One Playing frame: ground and sea units, the player's ship, hit effects, aircraft and
  // carriers, allies, then spawning.
  void Update(FramePicture& picture);
  // Empties every enemy and ally slot.
  void Clear();
  // An allied bomber at x in the first free ally slot; nothing when all five are taken.
  void AddAlly(int16_t x);

  bool Active = false;
  std::array<std::unique_ptr<EnemyUnit>, 10> Enemies;
  std::array<std::unique_ptr<EnemyUnit>, 5> Allies;
  uint8_t MaxEnemySlot = 0;
  uint32_t Now = 0;
  uint32_t LastSpawnCheck = 0;

 private:
  GameSession& game_;
};

class HitMark {
 public:
  static constexpr int kFrames = 15;
  static constexpr uint32_t kFrameTime = 30;  // ms a frame stands at least

  HitMark(GameSession& game, uint8_t kind, int16_t x, int16_t y, uint8_t slot)
      : Kind(kind), Slot(slot), X(x), Y(y), game_(game) {}
  // Advances and draws; once run out it empties its slot (destroying this object) and returns
  // true.
  bool Update(FramePicture& picture);

  uint8_t Kind;
  uint8_t AnimFrame = 0;
  uint8_t Slot;
  int16_t X, Y;
  uint32_t Now = 0;
  uint32_t LastFrame = 0;

 private:
  GameSession& game_;
};

}  // namespace brinwick
