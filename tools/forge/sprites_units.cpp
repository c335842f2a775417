// The units and the player's gunship: ships seen from the side and a little above, land vehicles,
// aircraft seen from above. Everything faces left as drawn; the game mirrors for the right.
// The units are lit from above, the player's ship from the top right (see PlayerShip).
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "art.h"
#include "sprites_draw.h"

namespace forge::sprites {
namespace {

using namespace art;

struct HullStyle {
  uint32_t top, bottom;  // side colours from the sheer line to the waterline
  uint32_t boot;         // band at the waterline
  uint32_t deck;
  uint32_t stripe;  // a band below the sheer line, 0 for none
};

const HullStyle kEnemyHull = {0xA8B2BE, 0x626C7C, kRust, 0xB6AE9A, 0};
const HullStyle kPlayerHull = {kWhite, 0xAEBCCC, kRed, kDeck, kBlue};

// Foam at the bow and along the waterline, drawn under the hull. `phase` shifts the pattern.
void Wake(cairo_t* cr, double w, double waterY, double bowX, int phase, double scale) {
  Rng rng(static_cast<uint32_t>(phase * 31 + static_cast<int>(w)));
  // Bow wave pushed up at the front.
  Polygon(cr, {{bowX - 2, waterY - 1},
               {bowX + w * 0.12, waterY - 1.5 * scale},
               {bowX + w * 0.22, waterY + 1},
               {bowX + 4, waterY + 2.5 * scale},
               {bowX - 5, waterY + 1.5}});
  SetColor(cr, kFoam);
  FillOutline(cr, 0x8CC8D8, 0.8);
  // Streaks along the hull and a wash behind the stern.
  for (int i = 0; i < 7; ++i) {
    double x = bowX + w * 0.15 + rng.Uniform(0, w * 0.8) + phase * 3;
    double len = rng.Uniform(4, 10) * scale;
    Line(cr, x, waterY + rng.Uniform(0.5, 2.5) * scale, x + len, waterY + rng.Uniform(0.5, 2.5) * scale, kFoam, 1.3);
  }
  Ellipse(cr, w - 5, waterY, 6 * scale, 2.2 * scale);
  SetColor(cr, kFoam);
  FillOutline(cr, 0x8CC8D8, 0.8);
}

// White foam puffs merged under one outline.
class Cloud {
 public:
  void Add(double x, double y, double r) { puffs_.push_back({x, y, r}); }
  void Draw(cairo_t* cr) const {
    for (const auto& p : puffs_) Circle(cr, p[0], p[1], p[2] + 1);
    SetColor(cr, 0x6FB8CE);
    cairo_fill(cr);
    for (const auto& p : puffs_) Circle(cr, p[0], p[1], p[2]);
    SetColor(cr, kFoam);
    cairo_fill(cr);
  }

 private:
  std::vector<std::array<double, 3>> puffs_;
};

// The hull of a ship facing left: bow tip at (bowX, sheerY - rise), stern at x = w - 3.
void Hull(cairo_t* cr, double w, double sheerY, double waterY, double rise, double deckDepth, const HullStyle& s) {
  const double bowX = 1.5, sternX = w - 3, footX = w * 0.09;
  auto sheer = [&](cairo_t* c) {
    cairo_move_to(c, bowX, sheerY - rise);
    cairo_curve_to(c, bowX + w * 0.2, sheerY - rise * 0.2, bowX + w * 0.4, sheerY, sternX, sheerY);
  };
  // Side of the hull.
  sheer(cr);
  cairo_line_to(cr, sternX - 1, waterY);
  cairo_line_to(cr, footX, waterY);
  cairo_curve_to(cr, footX - w * 0.03, waterY - 2, bowX + 2, sheerY - rise + 4, bowX, sheerY - rise);
  cairo_close_path(cr);
  cairo_path_t* side = cairo_copy_path(cr);
  SetGradient(cr, 0, sheerY - rise, 0, waterY, {s.top, s.bottom});
  cairo_fill(cr);
  cairo_save(cr);
  cairo_append_path(cr, side);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, waterY - std::max(2.5, (waterY - sheerY) * 0.2), w, 10);
  SetGradient(cr, 0, waterY - 4, 0, waterY, {s.boot, Darken(s.boot, 0.3)});
  cairo_fill(cr);
  if (s.stripe) {
    cairo_move_to(cr, 0, sheerY - rise + 3);
    cairo_curve_to(cr, w * 0.2, sheerY + 1, w * 0.4, sheerY + 3, w, sheerY + 3);
    cairo_line_to(cr, w, sheerY + 6);
    cairo_curve_to(cr, w * 0.4, sheerY + 6, w * 0.2, sheerY + 4, 0, sheerY - rise + 6);
    cairo_close_path(cr);
    SetColor(cr, s.stripe);
    cairo_fill(cr);
  }
  // Light along the upper side.
  sheer(cr);
  SetColor(cr, Lighten(s.top, 0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_translate(cr, 0, 1.2);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, side);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_path_destroy(side);
  // The deck seen from a little above, with a railing along its far edge.
  cairo_move_to(cr, bowX, sheerY - rise);
  cairo_curve_to(cr, bowX + w * 0.2, sheerY - rise * 0.2 - deckDepth, bowX + w * 0.4, sheerY - deckDepth, sternX,
                 sheerY - deckDepth);
  cairo_line_to(cr, sternX, sheerY);
  cairo_curve_to(cr, bowX + w * 0.4, sheerY, bowX + w * 0.2, sheerY - rise * 0.2, bowX, sheerY - rise);
  cairo_close_path(cr);
  SetGradient(cr, 0, sheerY - deckDepth, 0, sheerY, {Lighten(s.deck, 0.25), s.deck});
  FillOutline(cr, kNavyLine, 1.0);
  for (double x = w * 0.12; x < sternX - 2; x += 4.5) {
    double t = (x - bowX) / (sternX - bowX);
    double y = sheerY - deckDepth - rise * std::pow(1 - t, 3) * 0.8;
    Line(cr, x, y, x, y - 2.2, 0x9AA4B0, 0.7);
  }
  cairo_move_to(cr, w * 0.12, sheerY - deckDepth - rise * 0.55 - 2.2);
  cairo_curve_to(cr, w * 0.3, sheerY - deckDepth - 2.4, w * 0.5, sheerY - deckDepth - 2.2, sternX - 2,
                 sheerY - deckDepth - 2.2);
  SetColor(cr, 0xD8DEE6);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// A block of superstructure with light from the top left.
void Block(cairo_t* cr, double x, double y, double w, double h, uint32_t base, double radius = 1.5) {
  RoundedRect(cr, x, y, w, h, radius);
  SetGradient(cr, x, y, x + w * 0.6, y + h, {Lighten(base, 0.35), base, Darken(base, 0.2)});
  FillOutline(cr, kNavyLine, 1.0);
}

void Funnel(cairo_t* cr, double x, double top, double bottom, double w, uint32_t body, uint32_t band) {
  Polygon(cr, {{x + 1.5, top}, {x + w + 1.5, top}, {x + w, bottom}, {x, bottom}});
  SetGradient(cr, x, 0, x + w, 0, {Lighten(body, 0.3), body, Darken(body, 0.3)});
  FillOutline(cr, kNavyLine, 1.0);
  cairo_rectangle(cr, x + 0.8, top + (bottom - top) * 0.3, w, std::max(2.0, (bottom - top) * 0.18));
  SetColor(cr, band);
  cairo_fill(cr);
  cairo_rectangle(cr, x + 1.5, top, w, 2);
  SetColor(cr, 0x22262E);
  cairo_fill(cr);
}

void Mast(cairo_t* cr, double x, double top, double bottom, double yard) {
  Line(cr, x, bottom, x, top, kNavyLine, 1.6);
  Line(cr, x, bottom, x, top + 0.5, kSteelLight, 0.6);
  if (yard > 0) Line(cr, x - yard, top + 3, x + yard, top + 3, kNavyLine, 1.1);
}

// A turret ring where a barrel sits; the barrel picture draws the turret over it.
void TurretSeat(cairo_t* cr, double cx, double cy, double r, uint32_t base) {
  Ellipse(cr, cx, cy + r * 0.35, r * 1.1, r * 0.6);
  SetGradient(cr, cx - r, 0, cx + r, 0, {Lighten(base, 0.2), Darken(base, 0.35)});
  FillOutline(cr, kNavyLine, 1.0);
}

void Barbette(cairo_t* cr, double cx, double top, double bottom, double halfW, uint32_t base) {
  Polygon(cr, {{cx - halfW, top}, {cx + halfW, top}, {cx + halfW + 2, bottom}, {cx - halfW - 2, bottom}});
  SetGradient(cr, cx - halfW, 0, cx + halfW, 0, {Lighten(base, 0.3), Darken(base, 0.25)});
  FillOutline(cr, kNavyLine, 1.0);
}

void Portholes(cairo_t* cr, double x0, double x1, double y, double step, double r) {
  for (double x = x0; x <= x1; x += step) Porthole(cr, x, y, r);
}

void Lifeboat(cairo_t* cr, double x, double y, double w) {
  Ellipse(cr, x + w / 2, y, w / 2, 2.2);
  SetGradient(cr, 0, y - 2, 0, y + 2, {0xFFB048, 0xD06A18});
  FillOutline(cr, kNavyLine, 0.9);
}

// An enemy ensign at the stern: an orange and dark pennant on a short staff.
void SternFlag(cairo_t* cr, double x, double deckY, double size) {
  Line(cr, x, deckY, x + size * 0.4, deckY - size * 1.6, kNavyLine, 1.0);
  const double fx = x + size * 0.4, fy = deckY - size * 1.6;
  Polygon(cr, {{fx, fy}, {fx + size * 1.4, fy + size * 0.4}, {fx, fy + size * 0.8}});
  SetColor(cr, kOrange);
  FillOutline(cr, kNavyLine, 0.7);
  Line(cr, fx + 0.5, fy + size * 0.4, fx + size * 0.9, fy + size * 0.4, 0x2A2A30, 0.9);
}

// Dazzle camouflage on the hull side: dark wedges clipped between sheer and boot line.
void Dazzle(cairo_t* cr, double x0, double x1, double top, double bottom, int seed) {
  Rng rng(static_cast<uint32_t>(seed));
  cairo_save(cr);
  cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
  cairo_clip(cr);
  for (double x = x0 + rng.Uniform(0, 10); x < x1; x += rng.Uniform(18, 28)) {
    const double wdt = rng.Uniform(6, 11), lean = rng.Uniform(-8, 8);
    Polygon(cr, {{x, top}, {x + wdt, top}, {x + wdt + lean, bottom}, {x + lean, bottom}});
    SetColor(cr, 0x4E5868);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void SmallShip(cairo_t* cr) {
  const double w = 94;
  Wake(cr, w, 26, 2, 0, 0.8);
  Hull(cr, w, 16, 26, 4, 3, kEnemyHull);
  Block(cr, 26, 6, 26, 8, 0xB8C0CA);
  WindowRow(cr, 28, 8, 12, 3, 3);
  Block(cr, 40, 2, 9, 5, 0xB8C0CA, 1);
  Mast(cr, 46, 0, 3, 3);
  Portholes(cr, 22, 50, 19.5, 7, 1.2);
  Barbette(cr, 67, 10, 13, 5, 0x8A94A2);
  TurretSeat(cr, 67, 11, 5, 0x8A94A2);
  Line(cr, 82, 13, 86, 5, kNavyLine, 1.0);  // stern flagstaff
  Polygon(cr, {{86, 5}, {91, 6}, {86, 8}});
  SetColor(cr, kOrange);
  FillOutline(cr, kNavyLine, 0.7);
}

void MediumShip(cairo_t* cr) {
  const double w = 115;
  Wake(cr, w, 34, 2, 1, 1.0);
  Hull(cr, w, 21, 34, 5, 4, kEnemyHull);
  Barbette(cr, 36, 13, 17.5, 8, 0x8A94A2);
  TurretSeat(cr, 36, 13, 8, 0x8A94A2);
  Block(cr, 52, 9, 28, 9, 0xB8C0CA);
  Block(cr, 58, 3, 17, 7, 0xC8D0DA, 1);
  WindowRow(cr, 59, 5, 11, 3, 3);
  Mast(cr, 67, 0, 3, 4);
  Funnel(cr, 82, 4, 17.5, 8, 0x6A7484, kOrange);
  Block(cr, 94, 12, 13, 6, 0xB8C0CA, 1);
  Portholes(cr, 20, 100, 25.5, 8, 1.3);
  SternFlag(cr, 105, 17, 5.5);
}

void TwinGunShip(cairo_t* cr) {
  const double w = 155;
  Wake(cr, w, 37, 2, 2, 1.0);
  Hull(cr, w, 24, 37, 6, 4, {0x9AA6B6, 0x56627A, kRust, 0xB6AE9A, 0});
  Barbette(cr, 46, 18, 20.5, 9, 0x7E8A9C);
  TurretSeat(cr, 46, 18, 9, 0x7E8A9C);
  Block(cr, 64, 12, 56, 9, 0xB0BAC8);
  Block(cr, 72, 5, 28, 8, 0xC4CCD8, 1);
  WindowRow(cr, 74, 7, 20, 3, 5);
  Mast(cr, 87, 0, 5, 5);
  Line(cr, 82, 2, 92, 2, kNavyLine, 1.0);
  Funnel(cr, 104, 4, 12.5, 7, 0x5E6878, kOrange);
  Funnel(cr, 113, 6, 12.5, 6, 0x5E6878, kOrange);
  Lifeboat(cr, 124, 16, 12);
  Block(cr, 134, 14, 14, 7, 0xB0BAC8, 1);
  Portholes(cr, 22, 140, 29, 8, 1.3);
  SternFlag(cr, 145, 20, 6);
}

void LargeShip(cairo_t* cr) {
  const double w = 181;
  Wake(cr, w, 48, 2, 3, 1.2);
  Hull(cr, w, 30, 48, 7, 5, {0xA0AAB8, 0x5A6476, kRust, 0xB6AE9A, 0});
  Dazzle(cr, 30, 176, 31.2, 44, 3);
  Barbette(cr, 47, 22, 25.5, 11, 0x7E8A9C);
  TurretSeat(cr, 47, 23, 11, 0x7E8A9C);
  Block(cr, 66, 17, 86, 9, 0xAAB4C2);
  Block(cr, 76, 9, 52, 9, 0xBCC6D2, 1);
  Block(cr, 84, 3, 26, 7, 0xCCD4DE, 1);
  WindowRow(cr, 86, 5, 20, 3, 5);
  WindowRow(cr, 80, 12, 40, 2.5, 8);
  Mast(cr, 97, 0, 4, 6);
  Ellipse(cr, 97, 1.5, 4, 1.3);  // radar dish
  SetColor(cr, kSteelLight);
  FillOutline(cr, kNavyLine, 0.8);
  Funnel(cr, 118, 5, 17.5, 9, 0x5E6878, kOrange);
  Funnel(cr, 131, 7, 17.5, 8, 0x5E6878, kOrange);
  Lifeboat(cr, 70, 15.5, 10);
  Lifeboat(cr, 140, 15.5, 10);
  Line(cr, 160, 24, 166, 10, kNavyLine, 1.4);  // crane
  Line(cr, 166, 10, 172, 18, kNavyLine, 0.8);
  Block(cr, 156, 20, 12, 6, 0xAAB4C2, 1);
  Portholes(cr, 24, 165, 36, 9, 1.5);
  SternFlag(cr, 168, 25, 6.5);
}

// Camouflage patches clipped to the current path (which is consumed).
void Camo(cairo_t* cr, double x, double y, double w, double h, int seed) {
  cairo_save(cr);
  cairo_clip(cr);
  Rng rng(static_cast<uint32_t>(seed));
  for (int i = 0; i < 7; ++i) {
    double cx = x + rng.Uniform(0, w), cy = y + rng.Uniform(0, h);
    Ellipse(cr, cx, cy, rng.Uniform(2.5, 5), rng.Uniform(1.8, 3));
    SetColor(cr, i % 2 ? 0x4E5A2C : 0x6A4E2C);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// A land unit's hull on the current path (which is consumed): a top-to-bottom gradient from y0
// to y1, camouflage patches in the box (x, y, w, h), and the brown outline over both.
void CamoHull(cairo_t* cr, double y0, double y1, std::initializer_list<uint32_t> colours, double x, double y, double w,
              double h, int seed) {
  SetGradient(cr, 0, y0, 0, y1, colours);
  cairo_path_t* body = cairo_copy_path(cr);
  cairo_fill_preserve(cr);
  Camo(cr, x, y, w, h, seed);
  cairo_new_path(cr);
  cairo_append_path(cr, body);
  SetColor(cr, kBrownLine);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_path_destroy(body);
}

// A run of track seen from the side: round at both ends (so the picture's corners stay clear),
// with road wheels inside and a drive sprocket at the front.
void Tracks(cairo_t* cr, double x, double w, double sideY, double sideH) {
  RoundedRect(cr, x, sideY, w, sideH, sideH / 2);
  SetColor(cr, 0x34342E);
  FillOutline(cr, kBrownLine, 1.0);
  // Track links along the top run.
  for (double tx = x + sideH / 2; tx < x + w - sideH / 2; tx += 2.5)
    Line(cr, tx, sideY + 0.6, tx, sideY + 1.6, 0x60605A, 0.8);
  const double r = sideH / 2 - 1.4;
  const int wheels = 5;
  for (int k = 0; k < wheels; ++k) {
    const double cx = x + sideH / 2 + (w - sideH) * k / (wheels - 1), cy = sideY + sideH / 2 + 0.4;
    Circle(cr, cx, cy, k == 0 ? r + 0.3 : r);
    SetRadial(cr, cx, cy - r * 0.4, cx, cy, r, {0x9A9A8A, 0x4A4A42});
    FillOutline(cr, 0x1E1E1A, 0.7);
    Circle(cr, cx, cy, r * 0.35);
    SetColor(cr, 0x2A2A26);
    cairo_fill(cr);
  }
}

void Wheel(cairo_t* cr, double cx, double cy, double r) {
  Circle(cr, cx, cy, r);
  SetColor(cr, 0x2A2A26);
  FillOutline(cr, kBrownLine, 1.0);
  Circle(cr, cx, cy, r * 0.45);
  SetColor(cr, 0x8A8A7A);
  cairo_fill(cr);
}

void LightLandUnit(cairo_t* cr) {
  // Armoured car: four big wheels, a sloped nose at the left.
  Wheel(cr, 9, 5, 3.5);
  Wheel(cr, 30, 5, 3.5);
  Polygon(cr, {{2, 12}, {7, 5}, {36, 5}, {38, 9}, {38, 25}, {2, 25}});
  CamoHull(cr, 5, 25, {0xD2C088, 0xB09A62, 0x8A7646}, 2, 5, 36, 20, 4);
  // Side skirt in shade with the wheels in front.
  cairo_rectangle(cr, 2, 20, 36, 5);
  SetColor(cr, 0x7A6840);
  FillOutline(cr, kBrownLine, 1.0);
  Wheel(cr, 9, 26, 4.5);
  Wheel(cr, 30, 26, 4.5);
  Polygon(cr, {{4, 11}, {8, 7}, {10, 7}, {7, 12}});  // vision slit
  SetColor(cr, kGlassDark);
  cairo_fill(cr);
  Line(cr, 36, 7, 39, 1, kBrownLine, 1.0);  // whip antenna
  TurretSeat(cr, 16, 13, 4.5, 0x7A6840);
}

void LandUnit(cairo_t* cr) {
  // Medium tank: a low hull with a sloped glacis at the front (left) and a shorter slope at the
  // rear, narrower than the tracks under it, and a mudguard over the track; the turret (the
  // barrel picture) sits on the ring at (20, 10).
  Tracks(cr, 1.5, 41, 17.5, 8.5);
  Polygon(cr, {{4, 18}, {9.5, 10}, {13, 8.5}, {34, 8.5}, {38.5, 11}, {40.5, 18}});
  CamoHull(cr, 8.5, 18, {0xD2C088, 0xB09A62, 0x8A7646}, 4, 8, 37, 10, 5);
  // The mudguard, one step wider than the hull, and its shadow on the track.
  Polygon(cr, {{2.5, 18.5}, {5, 16.5}, {40, 16.5}, {42, 18.5}});
  SetColor(cr, 0x7A6840);
  FillOutline(cr, kBrownLine, 0.9);
  Line(cr, 10, 11.5, 14, 9.5, 0xE2D4A0, 0.9);  // light on the glacis edge
  Circle(cr, 35, 13, 1.4);                     // rear hatch
  SetColor(cr, 0x7A6840);
  FillOutline(cr, kBrownLine, 0.7);
  TurretSeat(cr, 20, 10, 6, 0x7A6840);
}

void HeavyLandUnit(cairo_t* cr) {
  // Heavy assault gun: a sloped casemate on wide tracks, the engine deck a step lower at the
  // rear (right), the big gun's mount on the casemate at (18, 13).
  Tracks(cr, 1, 37, 20.5, 9);
  Polygon(cr, {{3, 21}, {8, 12}, {12, 9}, {26, 9}, {28, 12.5}, {35, 12.5}, {37.5, 21}});
  CamoHull(cr, 9, 21, {0xA0945A, 0x7A6E3C, 0x54482A}, 3, 9, 35, 12, 6);
  for (double x = 29.5; x <= 35; x += 2.5) Line(cr, x, 14, x + 0.6, 19, 0x54482A, 1.0);  // engine grille
  Polygon(cr, {{2, 21.5}, {4.5, 19.5}, {36.5, 19.5}, {38, 21.5}});                       // mudguard
  SetColor(cr, 0x54482A);
  FillOutline(cr, kBrownLine, 0.9);
  Line(cr, 8.8, 12.5, 12.5, 10, 0xC8BC84, 0.9);  // light on the casemate's front edge
  TurretSeat(cr, 18, 13, 8, 0x54482A);
}

// Aircraft are drawn nose up; `noseDown` flips them.
struct PlaneStyle {
  uint32_t body, wing, dark, mark, markRing;
};

void Propeller(cairo_t* cr, double cx, double cy, double r) {
  Circle(cr, cx, cy, r);
  SetColor(cr, 0xC8D2DC);
  FillOutline(cr, 0x5A6474, 0.8);
  Line(cr, cx - r * 0.9, cy, cx + r * 0.9, cy, 0x30343C, 1.4);
  Circle(cr, cx, cy, 1.5);
  SetColor(cr, kYellow);
  FillOutline(cr, kNavyLine, 0.6);
}

void Roundel(cairo_t* cr, double cx, double cy, double r, uint32_t mark, uint32_t ring) {
  Circle(cr, cx, cy, r);
  SetColor(cr, ring);
  FillOutline(cr, kNavyLine, 0.7);
  Circle(cr, cx, cy, r * 0.55);
  SetColor(cr, mark);
  cairo_fill(cr);
}

void Bomber(cairo_t* cr, bool noseDown, const PlaneStyle& s) {
  cairo_save(cr);
  if (noseDown) {
    cairo_translate(cr, 0, 76);
    cairo_scale(cr, 1, -1);
  }
  // Nose up in these coordinates: nose at y = 2, tail at y = 74; light from the top left of the
  // screen is handled by the gradient direction below.
  const double lightY0 = noseDown ? 76 : 0, lightY1 = noseDown ? 0 : 76;
  // Tailplane.
  Polygon(cr, {{19, 66}, {30, 62}, {36, 62}, {47, 66}, {47, 72}, {19, 72}});
  SetGradient(cr, 0, lightY0, 66, lightY1, {Lighten(s.wing, 0.3), s.wing, Darken(s.wing, 0.25)});
  FillOutline(cr, kNavyLine, 1.0);
  // Wings: leading edge towards the nose.
  Polygon(cr, {{1, 44}, {1, 38}, {24, 30}, {42, 30}, {65, 38}, {65, 44}, {40, 50}, {26, 50}});
  SetGradient(cr, 0, lightY0, 66, lightY1, {Lighten(s.wing, 0.3), s.wing, Darken(s.wing, 0.25)});
  FillOutline(cr, kNavyLine, 1.2);
  Line(cr, 4, 42, 24, 46, Darken(s.wing, 0.2), 0.8);
  Line(cr, 62, 42, 42, 46, Darken(s.wing, 0.2), 0.8);
  Roundel(cr, 11, 40, 3.5, s.mark, s.markRing);
  Roundel(cr, 55, 40, 3.5, s.mark, s.markRing);
  // Engines with propellers in front.
  for (double ex : {18.0, 48.0}) {
    RoundedRect(cr, ex - 3.5, 25, 7, 18, 3);
    SetGradient(cr, ex - 3.5, 0, ex + 3.5, 0, {Lighten(s.dark, 0.35), s.dark});
    FillOutline(cr, kNavyLine, 1.0);
    Propeller(cr, ex, 25, 7);
  }
  // Fuselage.
  cairo_move_to(cr, 33, 2);
  cairo_curve_to(cr, 40, 4, 40, 20, 39, 40);
  cairo_curve_to(cr, 38, 58, 36, 70, 33, 74);
  cairo_curve_to(cr, 30, 70, 28, 58, 27, 40);
  cairo_curve_to(cr, 26, 20, 26, 4, 33, 2);
  cairo_close_path(cr);
  SetGradient(cr, 26, 0, 40, 0, {Lighten(s.body, 0.4), s.body, Darken(s.body, 0.3)});
  FillOutline(cr, kNavyLine, 1.2);
  Ellipse(cr, 33, 10, 3.5, 5);  // glazed nose
  SetRadial(cr, 31.5, 8, 33, 10, 5, {0xD8F4FF, kGlass, kGlassDark});
  FillOutline(cr, kNavyLine, 0.8);
  Ellipse(cr, 33, 19, 3, 3);  // cockpit
  SetRadial(cr, 32, 18, 33, 19, 3, {0xD8F4FF, kGlass, kGlassDark});
  FillOutline(cr, kNavyLine, 0.8);
  Polygon(cr, {{32, 58}, {34, 58}, {34, 74}, {32, 74}});  // fin seen edge on
  SetColor(cr, Darken(s.body, 0.3));
  cairo_fill(cr);
  cairo_restore(cr);
}

void Helicopter(cairo_t* cr, int frame) {
  // Nose down; the cabin near the bottom, the tail boom up to the top.
  const uint32_t body = 0x5E7A3C;
  // Skids.
  Line(cr, 21, 36, 21, 60, kBrownLine, 2.2);
  Line(cr, 41, 36, 41, 60, kBrownLine, 2.2);
  Line(cr, 21, 44, 41, 44, kBrownLine, 1.2);
  Line(cr, 21, 54, 41, 54, kBrownLine, 1.2);
  // Tail boom, fin and tail rotor.
  Polygon(cr, {{29, 30}, {33, 30}, {32.5, 6}, {29.5, 6}});
  SetGradient(cr, 29, 0, 33, 0, {Lighten(body, 0.35), Darken(body, 0.2)});
  FillOutline(cr, kNavyLine, 1.0);
  Polygon(cr, {{25, 8}, {37, 8}, {36, 3}, {26, 3}});
  SetGradient(cr, 25, 0, 37, 0, {Lighten(body, 0.3), body});
  FillOutline(cr, kNavyLine, 1.0);
  const double ta = frame * M_PI / 4;
  Line(cr, 38 + std::cos(ta) * 0.5, 6 - std::sin(ta) * 5, 38 - std::cos(ta) * 0.5, 6 + std::sin(ta) * 5, 0x30343C, 1.6);
  Circle(cr, 38, 6, 1.2);
  SetColor(cr, kYellow);
  cairo_fill(cr);
  // Cabin.
  cairo_move_to(cr, 31, 24);
  cairo_curve_to(cr, 40, 24, 42, 36, 41, 48);
  cairo_curve_to(cr, 40, 58, 36, 64, 31, 64);
  cairo_curve_to(cr, 26, 64, 22, 58, 21, 48);
  cairo_curve_to(cr, 20, 36, 22, 24, 31, 24);
  cairo_close_path(cr);
  SetGradient(cr, 21, 24, 41, 64, {Lighten(body, 0.4), body, Darken(body, 0.35)});
  cairo_path_t* cabin = cairo_copy_path(cr);
  cairo_fill_preserve(cr);
  Camo(cr, 21, 24, 20, 40, 8);
  cairo_new_path(cr);
  cairo_append_path(cr, cabin);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_path_destroy(cabin);
  cairo_move_to(cr, 24, 52);
  cairo_curve_to(cr, 26, 62, 36, 62, 38, 52);
  cairo_curve_to(cr, 36, 55, 26, 55, 24, 52);
  cairo_close_path(cr);
  SetRadial(cr, 28, 54, 31, 56, 9, {0xD8F4FF, kGlass, kGlassDark});
  FillOutline(cr, kNavyLine, 0.9);
  // Main rotor: four blades, a quarter of their spacing further on each frame.
  const double cx = 31, cy = 40, len = 29;
  for (int b = 0; b < 4; ++b) {
    double a = b * M_PI / 2 + frame * M_PI / 8 + 0.3;
    // A faint trailing blade behind each one for the sense of speed.
    double ta2 = a - 0.28;
    Line(cr, cx, cy, cx + std::cos(ta2) * len, cy + std::sin(ta2) * len, 0x8A969E, 1.2);
    Line(cr, cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 0x22262C, 3.0);
    Line(cr, cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 0x6A727C, 1.0);
  }
  Circle(cr, cx, cy, 3);
  SetRadial(cr, cx - 1, cy - 1, cx, cy, 3, {0xD0D4DA, 0x4A5058});
  FillOutline(cr, kNavyLine, 0.8);
}

void Carrier(cairo_t* cr) {
  // Four-engined supply plane, nose up.
  const uint32_t body = 0xE6E0CC, wing = 0xC8BE9E;
  Polygon(cr, {{30, 82}, {46, 78}, {53, 78}, {69, 82}, {69, 90}, {30, 90}});
  SetGradient(cr, 30, 78, 69, 90, {Lighten(wing, 0.3), wing, Darken(wing, 0.2)});
  FillOutline(cr, kNavyLine, 1.0);
  Polygon(cr, {{1, 50}, {2, 43}, {38, 34}, {61, 34}, {97, 43}, {98, 50}, {60, 56}, {39, 56}});
  SetGradient(cr, 0, 34, 99, 60, {Lighten(wing, 0.35), wing, Darken(wing, 0.25)});
  FillOutline(cr, kNavyLine, 1.2);
  // Orange and white bands at the wing tips.
  for (double x : {3.0, 88.0}) {
    Polygon(cr, {{x, 44.5}, {x + 8, 42}, {x + 8, 49.5}, {x, 49.5}});
    SetColor(cr, kOrange);
    cairo_fill(cr);
  }
  for (double ex : {19.0, 34.0, 65.0, 80.0}) {
    RoundedRect(cr, ex - 3, 32, 6, 16, 2.5);
    SetGradient(cr, ex - 3, 0, ex + 3, 0, {0xE8ECEE, 0x8A929A});
    FillOutline(cr, kNavyLine, 1.0);
    Propeller(cr, ex, 32, 6);
  }
  cairo_move_to(cr, 49.5, 2);
  cairo_curve_to(cr, 57, 3, 58, 14, 58, 30);
  cairo_line_to(cr, 57, 76);
  cairo_curve_to(cr, 56, 86, 53, 93, 49.5, 94);
  cairo_curve_to(cr, 46, 93, 43, 86, 42, 76);
  cairo_line_to(cr, 41, 30);
  cairo_curve_to(cr, 41, 14, 42, 3, 49.5, 2);
  cairo_close_path(cr);
  SetGradient(cr, 41, 0, 58, 0, {Lighten(body, 0.5), body, Darken(body, 0.3)});
  FillOutline(cr, kNavyLine, 1.2);
  Ellipse(cr, 49.5, 10, 4.5, 4);
  SetRadial(cr, 48, 8.5, 49.5, 10, 4.5, {0xD8F4FF, kGlass, kGlassDark});
  FillOutline(cr, kNavyLine, 0.8);
  // Cargo hatch with a crate on its doors.
  RoundedRect(cr, 44, 58, 11, 14, 1.5);
  SetColor(cr, 0xA89C78);
  FillOutline(cr, kNavyLine, 0.9);
  cairo_rectangle(cr, 46, 61, 7, 7);
  SetColor(cr, 0xC08A4A);
  FillOutline(cr, kBrownLine, 0.8);
  Line(cr, 46.5, 61.5, 52.5, 67.5, kBrownLine, 0.7);
  Roundel(cr, 49.5, 24, 4, kOrange, kWhite);
}

}  // namespace

Image Unit(int kind) {
  // The game shows every unit facing either way, so its light comes from straight above.
  LightScope light(Light::Top);
  switch (kind) {
    case 0: return Single(94, 29, SmallShip);
    case 1: return Single(115, 38, MediumShip);
    case 2: return Single(155, 41, TwinGunShip);
    case 3: return Single(181, 52, LargeShip);
    case 4: return Single(40, 32, LightLandUnit);
    case 5: return Single(44, 27, LandUnit);
    case 6: return Single(39, 30, HeavyLandUnit);
    case 7:
      return Single(66, 76, [](cairo_t* cr) { Bomber(cr, true, {0x7C8A4A, 0x6A7A40, 0x4A5630, 0x202020, kYellow}); });
    case 8: return Strip(4, 62, 74, Helicopter);
    case 9: return Single(99, 96, Carrier);
    case 10:
      return Single(66, 76, [](cairo_t* cr) { Bomber(cr, false, {0xA8B8CC, 0x8CA0BA, 0x5A6C86, kRed, kWhite}); });
    default: return Image(1, 1);
  }
}

void DrawPlayerShip(cairo_t* cr, int frame) {
  // Drawn facing left but only ever shown mirrored: lit from the top right here, so that the
  // ship in play is lit from the top left like the land and the crates.
  LightScope light(Light::TopRight);
  const double w = kPlayerShipWidth;
  // Wake: a band of foam along the waterline whose ripples move on between the frames, a bow
  // wave and a churning wash behind the stern.
  const double shift = frame * 5.0;
  cairo_move_to(cr, 6, 70);
  cairo_line_to(cr, 166, 68);
  for (double x = 166; x >= 6; x -= 1) cairo_line_to(cr, x, 76 + 1.6 * std::sin((x + shift) / 4.2) + (166 - x) * 0.01);
  cairo_close_path(cr);
  SetColor(cr, kFoam);
  FillOutline(cr, 0x6FB8CE, 1.0);
  Rng rng(static_cast<uint32_t>(11 + frame));
  for (int i = 0; i < 16; ++i) {
    double x = 10 + i * 10 + rng.Uniform(0, 5);
    Ellipse(cr, x, 74.5 + rng.Uniform(-0.5, 0.8), rng.Uniform(1.5, 3), 0.9);
    SetColor(cr, 0x9CD8E6);
    cairo_fill(cr);
  }
  Cloud wash;
  for (int i = 0; i < 7; ++i) wash.Add(154 + rng.Uniform(0, 10), 66 + rng.Uniform(0, 12), rng.Uniform(2.5, 4.5));
  wash.Draw(cr);
  Polygon(cr, {{0, 70}, {6, 62 + frame}, {14, 66}, {30, 71}, {34, 76 + frame}, {10, 79}, {0, 76}});
  SetColor(cr, kFoam);
  FillOutline(cr, 0x6FB8CE, 1.0);
  Hull(cr, w, 42, 72, 12, 5, kPlayerHull);
  Portholes(cr, 36, 150, 57, 9, 1.8);
  Line(cr, 12, 65.5, 163, 65.5, kNavyLine, 1.0);
  // Anchor at the bow and a hull number drawn as strokes.
  Circle(cr, 17, 49, 1.6);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  Line(cr, 17, 50.5, 17, 58, kNavyLine, 1.4);
  cairo_arc_negative(cr, 17, 54.5, 4, M_PI * 0.95, M_PI * 0.05);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  Line(cr, 14.5, 52.5, 19.5, 52.5, kNavyLine, 1.1);
  // Forward turret, bridge, middle turret house, funnel, mast with flag, aft turret.
  Barbette(cr, 33, 34, 38.5, 10, 0xC4CCD6);
  TurretSeat(cr, 33, 34, 10, 0xA8B2BE);
  Block(cr, 46, 20, 24, 19, kWhite);
  Block(cr, 50, 10, 17, 11, kWhite, 1);
  WindowRow(cr, 51, 13, 15, 4, 4);
  WindowRow(cr, 48, 25, 20, 3, 5);
  Polygon(cr, {{49, 10}, {68, 10}, {66, 7}, {51, 7}});
  SetColor(cr, kBlue);
  FillOutline(cr, kNavyLine, 1.0);
  Block(cr, 68, 30, 26, 9, 0xE2E8EE);
  TurretSeat(cr, 80, 28, 7, 0xA8B2BE);
  Funnel(cr, 97, 16, 38.5, 12, kBlue, kYellow);
  // Mast and flag streaming back (to the right) in the wind.
  Mast(cr, 59, 0, 8, 6);
  Line(cr, 114, 38, 114, 5, kNavyLine, 1.4);
  // A long pennant that ripples between the frames.
  const double wave = frame ? 1.8 : -1.8;
  cairo_move_to(cr, 114.5, 4);
  cairo_curve_to(cr, 120, 4 - wave, 126, 7 + wave, 133, 8 + wave * 0.3);
  cairo_curve_to(cr, 126, 10 + wave, 120, 13 - wave, 114.5, 13);
  cairo_close_path(cr);
  SetGradient(cr, 114, 0, 133, 0, {0xF04A3A, kRed, 0xA82A20});
  FillOutline(cr, kNavyLine, 0.9);
  cairo_move_to(cr, 114.5, 8.5);
  cairo_curve_to(cr, 119, 8.5 - wave * 0.6, 123, 8.5 + wave * 0.6, 127, 8.5 + wave * 0.3);
  SetColor(cr, kYellow);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  Barbette(cr, 127, 33, 38.5, 10, 0xC4CCD6);
  TurretSeat(cr, 127, 33, 10, 0xA8B2BE);
  Lifeboat(cr, 140, 37, 14);
  Line(cr, 160, 36, 163, 26, kNavyLine, 1.0);  // stern light
  Circle(cr, 163, 26, 1.3);
  SetColor(cr, kYellow);
  cairo_fill(cr);
}

Image PlayerShip() { return Strip(2, kPlayerShipWidth, kPlayerShipHeight, DrawPlayerShip, true); }

}  // namespace forge::sprites
