// The game sprites, records 0-39: chooses the drawing routine by the record's source name.
#include <functional>
#include <map>
#include <stdexcept>

#include "pictures.h"
#include "sprites_draw.h"

namespace forge {

// Finds the drawing routine by an exact match on entry.source: first among the land pieces, then
// in the fixed table. The record number plays no part in the choice and only appears in the error
// text.
Image RenderSpriteRecord(const PackEntry& entry, const std::filesystem::path&) {
  using namespace sprites;
  const int w = entry.width, h = entry.height;
  // Built once, on the first call, and shared by later ones. The lambdas give every routine the
  // same signature, but only the energy bar and the life icon use the entry's width and height;
  // the others ignore them and set their own size. The numbers passed are positions in the
  // routines' own tables: Barrel() indexes kBarrels unchecked, so it must get 0 to 5, while Hit()
  // clamps its kind.
  static const std::map<std::string, std::function<Image(int, int)>> routines = {
      {"code:unit-small-ship", [](int, int) { return Unit(0); }},
      {"code:unit-ship", [](int, int) { return Unit(1); }},
      {"code:unit-twin-gun-ship", [](int, int) { return Unit(2); }},
      {"code:unit-large-ship", [](int, int) { return Unit(3); }},
      {"code:unit-light-land", [](int, int) { return Unit(4); }},
      {"code:unit-land", [](int, int) { return Unit(5); }},
      {"code:unit-heavy-land", [](int, int) { return Unit(6); }},
      {"code:unit-bomber", [](int, int) { return Unit(7); }},
      {"code:unit-helicopter", [](int, int) { return Unit(8); }},
      {"code:unit-carrier", [](int, int) { return Unit(9); }},
      {"code:unit-ally-bomber", [](int, int) { return Unit(10); }},
      {"code:player-ship", [](int, int) { return PlayerShip(); }},
      {"code:barrel-0", [](int, int) { return Barrel(0); }},
      {"code:barrel-1", [](int, int) { return Barrel(1); }},
      {"code:barrel-2", [](int, int) { return Barrel(2); }},
      {"code:barrel-3", [](int, int) { return Barrel(3); }},
      {"code:barrel-4", [](int, int) { return Barrel(4); }},
      {"code:barrel-5", [](int, int) { return Barrel(5); }},
      {"code:hit-unused", [](int, int) { return Hit(0); }},
      {"code:hit-bullet", [](int, int) { return Hit(1); }},
      {"code:hit-splash", [](int, int) { return Hit(2); }},
      {"code:hit-land", [](int, int) { return Hit(3); }},
      {"code:hit-large", [](int, int) { return Hit(4); }},
      {"code:hit-heavy", [](int, int) { return Hit(5); }},
      {"code:muzzle-flash", [](int, int) { return MuzzleFlash(); }},
      {"code:bonus-crates", [](int, int) { return BonusCrates(); }},
      {"code:energy-bar", [](int bw, int bh) { return EnergyBar(bw, bh); }},
      {"code:weapon-icons", [](int, int) { return WeaponIcons(); }},
      {"code:life-icon", [](int bw, int bh) { return LifeIcon(bw, bh); }},
      {"code:bullet", [](int, int) { return Projectile(0); }},
      {"code:shell", [](int, int) { return Projectile(1); }},
      {"code:heavy-shell", [](int, int) { return Projectile(2); }},
      {"code:bomb", [](int, int) { return Projectile(3); }},
  };
  // Land names are built from the piece list instead of being written in the table: piece 2,
  // variant 1 answers to "code:land-2-1". A piece added to LandPieces() is therefore found with no
  // change here. No table key starts with "code:land-", so looking here first hides none of them.
  for (const auto& piece : LandPieces())
    if (entry.source == "code:land-" + std::to_string(piece.piece) + "-" + std::to_string(piece.variant))
      return Land(piece);
  auto it = routines.find(entry.source);
  // A source that matches nothing stops with an exception rather than yielding an empty picture.
  if (it == routines.end())
    throw std::runtime_error("record " + std::to_string(entry.record) + ": no sprite is drawn by " + entry.source);
  return it->second(w, h);
}

}  // namespace forge
