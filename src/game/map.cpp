// GameMap: layout generation, drawing and the region tests.
#include "game/map.h"

#include <algorithm>

#include "game/enemy.h"
#include "game/game.h"
#include "game/tables.h"

namespace brinwick {

void GameMap::Generate() {
  // This is the last slot in use, not a count: level 1 gives slots 0 and 1, and from level 9 on it
  // stays 9.
  game_.Engine->MaxEnemySlot = static_cast<uint8_t>(std::min<int>(game_.Level, 9));
  Pieces[0].Variant = 1;
  Pieces[0].Present = true;
  for (int p = 1; p <= 3; ++p) Pieces[static_cast<size_t>(p)].Variant = static_cast<uint8_t>(game_.Random(2));
  // Both draws can name the same piece, so they mark one or two of the pieces 1 to 3.
  for (int i = 0; i < 2; ++i) {
    const uint32_t p = 1 + game_.Random(3);
    Pieces[p].Present = true;
  }
  // Piece 2 does not stand without one of the side pieces; piece 1 joins it.
  if (!Pieces[1].Present && !Pieces[3].Present) Pieces[1].Present = true;
  // Levels 3, 6, 9 and so on have piece 0 alone; the others never have it.
  if (game_.Level % 3 == 0) {
    Pieces[1].Present = Pieces[2].Present = Pieces[3].Present = false;
  } else {
    Pieces[0].Present = false;
  }
  Pieces[0].X = 0;
  Pieces[0].Y = 72;
  Pieces[1].X = 0;
  Pieces[1].Y = static_cast<int16_t>(72 + game_.Random(260));
  Pieces[2].X = static_cast<int16_t>(250 + game_.Random(80));
  Pieces[2].Y = static_cast<int16_t>(72 + game_.Random(260));
  Pieces[3].X = Pieces[3].Variant == 0 ? 592 : 693;
  Pieces[3].Y = static_cast<int16_t>(72 + game_.Random(260));
  for (auto& p : Pieces) p.Region.reset();
  // Wider than the area projectiles fly in, so the shifted point of a bursting bomb stays inside:
  // at the left limit, -5 - 24 = -29. Outside this rectangle it would count as land.
  Water = PixelRegion::FromRect(-100, 0, 858, 600);
  for (size_t i = 0; i < Pieces.size(); ++i) {
    Piece& p = Pieces[i];
    if (!p.Present) continue;
    const LandOutline& o = OutlineFor(static_cast<int>(i), p.Variant);
    // Outline corners are relative to the piece's own corner, so the region is built there and
    // then shifted into the frame.
    p.Region = PixelRegion::FromPolygon(o.corners.data(), o.count);
    p.Region->Offset(p.X, p.Y);
  }
  for (const Piece& p : Pieces)
    if (p.Present) Water->Subtract(*p.Region);
}

void GameMap::Draw(FramePicture& picture) const {
  const PictureTables& pics = game_.Host().Pictures();
  for (size_t i = 0; i < Pieces.size(); ++i) {
    const Piece& p = Pieces[i];
    if (!p.Present) continue;
    // Two pictures per piece, one for each variant: piece 2 with variant 1 is LandBase + 5.
    plat::Surface* pic = pics.SpritePics[sprite_slot::LandBase + 2 * i + p.Variant].get();
    if (pic)
      picture.Add([pic, x = p.X, y = p.Y](plat::Surface& s) {
        s.BlitAt(x, y, pic, nullptr, plat::kBlitAtKeyed | plat::kBlitAtWait);
      });
  }
}

bool GameMap::IsOnLand(int32_t x, int32_t y) const { return !(Water && Water->Contains(x, y)); }

bool GameMap::BoxTouchesLand(const plat::Rect& box) const {
  for (const Piece& p : Pieces)
    if (p.Present && p.Region && p.Region->IntersectsRect(box)) return true;
  return false;
}

// Before the first layout this is false, although IsOnLand already answers true everywhere.
bool GameMap::BoxTouchesWater(const plat::Rect& box) const { return Water && Water->IntersectsRect(box); }

}  // namespace brinwick
