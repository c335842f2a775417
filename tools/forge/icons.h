// Desktop icons: the player's gunship on a tile of sea and sky, as PNG files at the hicolor
// theme's sizes and as one scalable SVG.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <vector>

#include "image.h"

namespace forge {

// The sizes of the PNG icons, in pixels (square).
const std::vector<int>& IconSizes();

// The first frame of the player's gunship as the pack draws it (magenta where transparent).
Image IconShip(const std::filesystem::path& assets);

// How the icon shows the ship: the pack's picture of it, or the paths that picture is drawn from
// (for the scalable icon, which then stays sharp at any size).
enum class ShipArt { Picture, Paths };

// Draws the icon, `size` pixels square, onto `cr` at the origin: a rounded tile of sky and sea
// with the ship on it (`ship` gives its size either way). Outside the tile stays as it was
// (transparent on a new canvas).
void DrawIcon(cairo_t* cr, const Image& ship, double size, ShipArt art = ShipArt::Picture);

// Writes OUT/hicolor/NxN/apps/brinwick.png for every size and OUT/hicolor/scalable/apps/brinwick.svg.
// Returns 0, or throws std::runtime_error naming the file that could not be written.
int WriteIcons(const std::filesystem::path& assets, const std::filesystem::path& out);

}  // namespace forge
