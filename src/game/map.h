// GameMap: the land of one layout (up to four shore and island pieces), its regions, and the
// land and water tests of the units and the bombs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/frame_picture.h"
#include "game/region.h"
#include "platform/display.h"

namespace brinwick {

class GameSession;

class GameMap {
 public:
  struct Piece {
    int16_t X = 0, Y = 0;  // top-left corner of picture and outline, frame pixels
    bool Present = false;
    uint8_t Variant = 0;
    std::optional<PixelRegion> Region;  // made only for present pieces
  };

  explicit GameMap(GameSession& game) : game_(game) {}

  // A new layout for the session's Level; sets the unit holder's MaxEnemySlot.
  void Generate();
  // The present pieces, in piece order, keyed.
  void Draw(FramePicture& picture) const;
  // True when (x, y) is not water; everything outside the water rectangle (and everything
  // before the first layout) counts as land.
  bool IsOnLand(int32_t x, int32_t y) const;
  // Whether the box has a pixel in a present piece / in the water (unit placement).
  bool BoxTouchesLand(const plat::Rect& box) const;
  bool BoxTouchesWater(const plat::Rect& box) const;

  std::array<Piece, 4> Pieces;
  std::optional<PixelRegion> Water;

 private:
  GameSession& game_;
};

}  // namespace brinwick
