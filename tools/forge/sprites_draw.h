// The drawing routines of the game sprites, one per kind of picture (used by sprites.cpp).
#pragma once

#include <cairo.h>

#include "image.h"
#include "land.h"

namespace forge::sprites {

Image Unit(int kind);  // unit kinds 0-10, frames side by side, facing left
Image PlayerShip();    // two frames stacked vertically, facing left
// One frame (0 or 1) of the player's ship as vector paths, in a cell of kPlayerShipWidth x
// kPlayerShipHeight at the origin; PlayerShip() is these two cells rasterised.
constexpr int kPlayerShipWidth = 167, kPlayerShipHeight = 85;
void DrawPlayerShip(cairo_t* cr, int frame);
Image Land(const LandPiece& piece);
Image Barrel(int gunType);  // gun types 0-5, pointing up
Image Hit(int kind);        // 0 unused, 1 bullet, 2 splash, 3 land, 4 large, 5 heavy: 15 frames
Image MuzzleFlash();        // 10 frames pointing up from the cell centre
Image BonusCrates();
Image EnergyBar(int width, int height);
Image WeaponIcons();
Image LifeIcon(int width, int height);
Image Projectile(int kind);  // 0 bullet, 1 shell, 2 heavy shell, 3 bomb, pointing up

}  // namespace forge::sprites
