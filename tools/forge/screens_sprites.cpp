// Game sprites drawn into the screen pictures: frames, turned gun barrels and the player's ship.
#include <cmath>

#include "screens_art.h"

namespace forge::screens {

Sprites::Sprites(const std::filesystem::path& assets) : assets_(assets), list_(ReadPackList(assets / "pack.txt")) {}

Sprites::~Sprites() {
  for (auto& [record, canvas] : canvases_) cairo_surface_destroy(canvas);
}

// Rendered on first use, then served from canvases_. The destructor frees the surfaces, so callers
// must not destroy what they get.
cairo_surface_t* Sprites::Canvas(int record) {
  auto it = canvases_.find(record);
  if (it != canvases_.end()) return it->second;
  cairo_surface_t* s = ui::CanvasFromImage(RenderSpriteRecord(list_.at(record), assets_));
  canvases_[record] = s;
  return s;
}

void Sprites::Draw(cairo_t* cr, int record, int sx, int sy, int sw, int sh, double x, double y, bool mirrored) {
  cairo_surface_t* s = Canvas(record);
  cairo_save(cr);
  // The paint below covers the whole sheet; this clip, set before any flip, lets only the wanted
  // cell through.
  cairo_rectangle(cr, x, y, sw, sh);
  cairo_clip(cr);
  if (mirrored) {
    // With the origin at the right edge and x reversed, sheet column sx lands at x + sw and column
    // sx + sw at x.
    cairo_translate(cr, x + sw, y);
    cairo_scale(cr, -1, 1);
    cairo_set_source_surface(cr, s, -sx, -sy);
  } else {
    cairo_set_source_surface(cr, s, x - sx, y - sy);
  }
  cairo_paint(cr);
  cairo_restore(cr);
}

void Sprites::Barrel(cairo_t* cr, int gunType, double x, double y, double angle) {
  // These equal px, py in kBarrels of sprites_items.cpp; change both together or barrels turn off
  // centre.
  static const int kPivots[6][2] = {{8, 25}, {12, 34}, {13, 22}, {4, 17}, {5, 22}, {10, 25}};
  cairo_surface_t* s = Canvas(19 + gunType);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Barrel pictures point up, so angle 0 draws one pointing down; 3.15 from PlayerShip makes
  // nearly a full turn, leaving it upright.
  cairo_rotate(cr, angle + M_PI);
  cairo_set_source_surface(cr, s, -kPivots[gunType][0], -kPivots[gunType][1]);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Sprites::PlayerShip(cairo_t* cr, double x, double y) {
  Draw(cr, 11, 0, 0, 167, 85, x, y, true);
  // The guns at rest, on the turret bases of the ship as the game shows it.
  const double turrets[3][2] = {{86, 28}, {133, 34}, {39, 33}};
  for (int g = 0; g < 3; ++g) Barrel(cr, g, x + turrets[g][0], y + turrets[g][1], 3.15);
}

}  // namespace forge::screens
