// Gun barrels, projectiles, bonus crates and the heads-up pictures (weapon icons, life, energy).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "art.h"
#include "sprites_draw.h"

namespace forge::sprites {
namespace {

using namespace art;

struct BarrelShape {
  int w, h;
  double px, py;   // the turning point
  double dome;     // turret radius around the turning point
  double bore;     // barrel width
  double muzzleY;  // top of the barrel
  bool twin;       // two barrels side by side
  double rear;     // length of a turret body behind the pivot, 0 for a round turret
  bool land;       // painted like the land vehicles
};

// Small dark hubs (the ships are only 29 to 52 px high) under slim tubes.
const BarrelShape kBarrels[6] = {
    {16, 32, 8, 25, 4.5, 2.6, 1, false, 0, false},  {26, 47, 12, 34, 6.5, 2.8, 1, true, 0, false},
    {26, 35, 13, 22, 7.5, 4.2, 1, false, 0, false}, {9, 22, 4, 17, 3.2, 2.0, 1, false, 0, true},
    {11, 28, 5, 22, 3.6, 2.2, 1, false, 0, true},   {20, 51, 10, 25, 6.0, 3.0, 0.5, false, 17, true},
};

// A tube from its muzzle (top) down to `bottom`, dark steel shaded across, tapering from a
// thicker breech to the muzzle, with a wider ring at the muzzle so that the end reads at any
// angle.
// `taper` is the breech's width over the tube's.
void Tube(cairo_t* cr, double cx, double top, double bottom, double width, double taper) {
  const double breech = width * taper, muzzle = width * 0.75;
  Polygon(
      cr,
      {{cx - muzzle / 2, top + 2}, {cx + muzzle / 2, top + 2}, {cx + breech / 2, bottom}, {cx - breech / 2, bottom}});
  SetGradient(cr, cx - breech / 2, 0, cx + breech / 2, 0, {0x9AA6B6, 0x5A6676, 0x2C3440});
  FillOutline(cr, kNavyLine, 0.9);
  RoundedRect(cr, cx - width / 2 - 1.1, top, width + 2.2, 3.4, 0.9);
  SetGradient(cr, cx - width / 2, 0, cx + width / 2, 0, {0xC8D2DE, 0x6A7686, 0x2C3440});
  FillOutline(cr, kNavyLine, 0.9);
}

void DrawBarrel(cairo_t* cr, const BarrelShape& b) {
  const double top = b.muzzleY;
  const bool olive = b.land;
  const bool deck = b.rear <= 0;  // guns without a turret body sit on a flat mount
  const double foot = deck ? b.py : b.py - b.dome * 0.4;
  const uint32_t base = olive ? 0x7A6A44 : 0x5E6878;
  const uint32_t line = olive ? kBrownLine : kNavyLine;
  if (b.twin) {
    // Two tubes close together, held by one breech block and a clamp: one twin gun, not a
    // pair of legs.
    const double gap = b.bore * 0.75;
    Tube(cr, b.px - gap, top, foot, b.bore, 1.3);
    Tube(cr, b.px + gap, top, foot, b.bore, 1.3);
    const double cw = 2 * gap + b.bore + 2.4;
    for (double y : {top + (foot - top) * 0.42, foot - b.dome * 1.3}) {
      RoundedRect(cr, b.px - cw / 2, y, cw, 3, 1);
      SetGradient(cr, b.px - cw / 2, 0, b.px + cw / 2, 0, {0x8A96A6, 0x3E4856});
      FillOutline(cr, kNavyLine, 0.8);
    }
  } else {
    Tube(cr, b.px, top, foot, b.bore, 2.2);
  }
  if (b.rear > 0) {
    RoundedRect(cr, b.px - b.dome - 1, b.py - b.dome * 0.8, 2 * b.dome + 2, b.rear, 3);
    SetGradient(cr, b.px - b.dome, 0, b.px + b.dome, 0, {0xA89668, 0x86744A, 0x5A4C2E});
    FillOutline(cr, kBrownLine, 1.0);
    for (double y = b.py + 6; y < b.py + b.rear - 4; y += 4)
      Line(cr, b.px - b.dome + 2, y, b.px + b.dome - 2, y, 0x4A3E26, 0.9);
  }
  if (deck) {
    // A flat mount seen from above: a low block, wider than it is deep, square at its back
    // edge, with a slot across it where the breech turns. The game turns the whole picture,
    // so it is shaded across from its middle.
    const double w = 2 * b.dome, h = std::max(4.0, b.dome * 1.1);
    const double y0 = std::floor(b.py - h * 0.5) + 0.5;  // edges on the pixel grid: a crisp back edge
    RoundedRect(cr, b.px - w / 2, y0, w, std::round(h), 0.5);
    SetGradient(cr, b.px - w / 2, 0, b.px + w / 2, 0, {Darken(base, 0.45), Darken(base, 0.1), Darken(base, 0.5)});
    FillOutline(cr, line, 1.0);
    Line(cr, b.px - w / 2 + 1.5, b.py + 0.5, b.px + w / 2 - 1.5, b.py + 0.5, Darken(base, 0.7), 1.0);
  } else {
    // The hub of a turret: a small dark drum with a lighter rim.
    Circle(cr, b.px, b.py, b.dome);
    SetRadial(cr, b.px, b.py, b.px, b.py, b.dome, {Darken(base, 0.1), Darken(base, 0.35), Darken(base, 0.55)});
    FillOutline(cr, line, 1.0);
    Circle(cr, b.px, b.py, b.dome * 0.55);
    SetRadial(cr, b.px, b.py, b.px, b.py, b.dome * 0.55, {Lighten(base, 0.3), base, Darken(base, 0.2)});
    cairo_fill(cr);
  }
  // The mantlet where the barrel leaves the mount.
  const double mw = b.twin ? 2 * b.bore * 0.75 + b.bore + 1.5 : b.bore * 1.4 + 2.4;
  const double my = deck ? std::floor(b.py - std::max(4.0, b.dome * 1.1) * 0.5) - 1.5 : b.py - b.dome - 1.2;
  RoundedRect(cr, b.px - mw / 2, my, mw, std::max(2.5, b.dome * 0.5), 1.0);
  SetGradient(cr, b.px - mw / 2, 0, b.px + mw / 2, 0, {Lighten(base, 0.2), Darken(base, 0.35)});
  FillOutline(cr, line, 0.8);
}

// Shells and bullets upright, nose at the top, inside (x, y, w, h).
void Bullet(cairo_t* cr, double cx, double top, double len, double width) {
  Ellipse(cr, cx, top + len / 2, width / 2, len / 2);
  SetGradient(cr, 0, top, 0, top + len, {0xFFFFFF, kYellow, kOrange, 0xC84A18});
  FillOutline(cr, 0x8A2E10, 0.9);
}

void ShellBody(cairo_t* cr, double cx, double top, double len, double width, uint32_t body, uint32_t nose,
               double noseFrac, bool band) {
  const double hw = width / 2, noseLen = len * noseFrac;
  cairo_move_to(cr, cx, top);
  cairo_curve_to(cr, cx + hw * 0.9, top + noseLen * 0.3, cx + hw, top + noseLen * 0.8, cx + hw, top + noseLen);
  cairo_line_to(cr, cx + hw, top + len);
  cairo_line_to(cr, cx - hw, top + len);
  cairo_line_to(cr, cx - hw, top + noseLen);
  cairo_curve_to(cr, cx - hw, top + noseLen * 0.8, cx - hw * 0.9, top + noseLen * 0.3, cx, top);
  cairo_close_path(cr);
  SetGradient(cr, cx - hw, 0, cx + hw, 0, {Lighten(body, 0.45), body, Darken(body, 0.35)});
  cairo_path_t* shape = cairo_copy_path(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_append_path(cr, shape);
  cairo_clip(cr);
  cairo_rectangle(cr, cx - hw - 1, top - 1, width + 2, noseLen + 1);
  SetGradient(cr, cx - hw, 0, cx + hw, 0, {Lighten(nose, 0.45), nose, Darken(nose, 0.35)});
  cairo_fill(cr);
  if (band) {
    cairo_rectangle(cr, cx - hw - 1, top + len * 0.72, width + 2, std::max(1.5, len * 0.08));
    SetColor(cr, 0xC87A3A);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_append_path(cr, shape);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_path_destroy(shape);
}

void Bomb(cairo_t* cr, double cx, double top, double len, double width) {
  const double hw = width / 2;
  // Tail fins.
  Polygon(cr, {{cx - hw, top + len},
               {cx + hw, top + len},
               {cx + hw * 0.7, top + len * 0.72},
               {cx - hw * 0.7, top + len * 0.72}});
  SetColor(cr, 0x4A5630);
  FillOutline(cr, kNavyLine, 0.9);
  cairo_move_to(cr, cx, top);
  cairo_curve_to(cr, cx + hw * 0.6, top, cx + hw, top + len * 0.12, cx + hw, top + len * 0.3);
  cairo_curve_to(cr, cx + hw, top + len * 0.4, cx + hw * 0.95, top + len * 0.45, cx + hw * 0.9, top + len * 0.5);
  cairo_curve_to(cr, cx + hw * 0.8, top + len * 0.65, cx + hw * 0.4, top + len * 0.78, cx, top + len * 0.8);
  cairo_curve_to(cr, cx - hw * 0.4, top + len * 0.78, cx - hw * 0.8, top + len * 0.65, cx - hw * 0.9, top + len * 0.5);
  cairo_curve_to(cr, cx - hw * 0.95, top + len * 0.45, cx - hw, top + len * 0.4, cx - hw, top + len * 0.3);
  cairo_curve_to(cr, cx - hw, top + len * 0.12, cx - hw * 0.6, top, cx, top);
  cairo_close_path(cr);
  SetGradient(cr, cx - hw, 0, cx + hw, 0, {0xA8B878, kOlive, 0x3A4422});
  FillOutline(cr, kNavyLine, 1.0);
  Line(cr, cx - hw * 0.8, top + len * 0.3, cx + hw * 0.8, top + len * 0.3, kYellow, 1.2);
}

void Crate(cairo_t* cr) {
  // Floating foam around the crate, kept inside the cell so that no edge cuts it flat.
  Ellipse(cr, 20, 32.4, 18.5, 3.7);
  SetColor(cr, kFoam);
  FillOutline(cr, 0x8CC8D8, 0.9);
  RoundedRect(cr, 4, 4, 32, 30, 2);
  SetGradient(cr, 4, 4, 36, 34, {0xE2B070, 0xB8803E, 0x8A5A28});
  FillOutline(cr, kBrownLine, 1.4);
  for (double y = 11.5; y < 34; y += 7.5) Line(cr, 5, y, 35, y, 0x7A4E22, 0.9);
  // Metal corners.
  for (double x : {4.0, 31.0})
    for (double y : {4.0, 29.0}) {
      cairo_rectangle(cr, x, y, 5, 5);
      SetColor(cr, 0x7A8696);
      FillOutline(cr, kBrownLine, 0.8);
    }
}

// The water line across the crate's foot: a wavy band of foam in front of it, inside the cell.
void FoamLip(cairo_t* cr) {
  const double top = 31.8, bottom = 35.8;
  cairo_move_to(cr, 2.5, top + 1.2);
  for (double x = 2.5; x <= 37.5; x += 1) cairo_line_to(cr, x, top + 0.9 * std::sin(x * 0.7));
  cairo_curve_to(cr, 38.5, top + 2, 37, bottom, 33, bottom);
  cairo_line_to(cr, 7, bottom);
  cairo_curve_to(cr, 3, bottom, 1.5, top + 2, 2.5, top + 1.2);
  cairo_close_path(cr);
  SetColor(cr, kFoam);
  FillOutline(cr, 0x3C8CB8, 1.0);
}

void Badge(cairo_t* cr, uint32_t colour) {
  Circle(cr, 20, 19, 11.5);
  SetRadial(cr, 16, 15, 20, 19, 12, {Lighten(colour, 0.55), colour, Darken(colour, 0.3)});
  FillOutline(cr, kNavyLine, 1.3);
}

void Snowflake(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3 - M_PI / 2;
    double ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r;
    Line(cr, cx, cy, ex, ey, kWhite, 1.8);
    double mx = cx + std::cos(a) * r * 0.6, my = cy + std::sin(a) * r * 0.6;
    for (int s = -1; s <= 1; s += 2) {
      double b = a + s * 0.7;
      Line(cr, mx, my, mx + std::cos(b) * r * 0.35, my + std::sin(b) * r * 0.35, kWhite, 1.3);
    }
  }
}

// Digits drawn as rounded strokes so that no font is needed.
void Digit(cairo_t* cr, int d, double x, double y, double w, double h) {
  if (d == 1) {
    cairo_move_to(cr, x + w * 0.2, y + h * 0.25);
    cairo_line_to(cr, x + w * 0.6, y);
    cairo_line_to(cr, x + w * 0.6, y + h);
  } else {
    Ellipse(cr, x + w / 2, y + h / 2, w / 2, h / 2);
  }
}

void Hundred(cairo_t* cr, double cx, double cy) {
  const double h = 9, w = 5, gap = 1.6;
  const double total = w * 0.7 + 2 * w + 2 * gap;
  double x = cx - total / 2;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int pass = 0; pass < 2; ++pass) {
    Digit(cr, 1, x - w * 0.1, cy - h / 2, w * 0.8, h);
    Digit(cr, 0, x + w * 0.7 + gap, cy - h / 2, w, h);
    Digit(cr, 0, x + w * 1.7 + 2 * gap, cy - h / 2, w, h);
    SetColor(cr, pass ? kWhite : kNavyLine);
    cairo_set_line_width(cr, pass ? 1.8 : 3.6);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void PlaneIcon(cairo_t* cr, double cx, double cy) {
  Polygon(cr, {{cx, cy - 8},
               {cx + 1.5, cy - 5},
               {cx + 1.5, cy - 2},
               {cx + 8.5, cy + 1},
               {cx + 8.5, cy + 3},
               {cx + 1.5, cy + 2},
               {cx + 1.2, cy + 5},
               {cx + 4, cy + 7},
               {cx + 4, cy + 8.5},
               {cx, cy + 7.5},
               {cx - 4, cy + 8.5},
               {cx - 4, cy + 7},
               {cx - 1.2, cy + 5},
               {cx - 1.5, cy + 2},
               {cx - 8.5, cy + 3},
               {cx - 8.5, cy + 1},
               {cx - 1.5, cy - 2},
               {cx - 1.5, cy - 5}});
  SetColor(cr, kWhite);
  FillOutline(cr, kNavyLine, 0.9);
}

void Cross(cairo_t* cr, double cx, double cy) {
  Polygon(cr, {{cx - 2.5, cy - 7.5},
               {cx + 2.5, cy - 7.5},
               {cx + 2.5, cy - 2.5},
               {cx + 7.5, cy - 2.5},
               {cx + 7.5, cy + 2.5},
               {cx + 2.5, cy + 2.5},
               {cx + 2.5, cy + 7.5},
               {cx - 2.5, cy + 7.5},
               {cx - 2.5, cy + 2.5},
               {cx - 7.5, cy + 2.5},
               {cx - 7.5, cy - 2.5},
               {cx - 2.5, cy - 2.5}});
  SetColor(cr, kWhite);
  FillOutline(cr, kNavyLine, 1.0);
}

constexpr uint32_t kBrass = 0xD8A838;
constexpr uint32_t kCopper = 0xC8703A;
constexpr uint32_t kHeavyBody = 0x56606E;

void BonusCell(cairo_t* cr, int kind) {
  Crate(cr);
  switch (kind) {
    case 0:  // heavy shells
      Badge(cr, 0xE8742A);
      ShellBody(cr, 20, 9, 20, 6, kHeavyBody, kRed, 0.3, true);
      break;
    case 1:  // shells
      Badge(cr, 0xE8742A);
      ShellBody(cr, 20, 11, 15, 6, kBrass, kCopper, 0.4, false);
      break;
    case 2:  // triple heavy shells
      Badge(cr, 0xC8402A);
      for (int i = -1; i <= 1; ++i)
        ShellBody(cr, 20 + i * 6, 10 + std::abs(i) * 2, 17, 4.6, kHeavyBody, kRed, 0.3, true);
      break;
    case 3:  // double shells
      Badge(cr, 0xE8742A);
      for (int i = -1; i <= 1; i += 2) ShellBody(cr, 20 + i * 3.6, 11, 15, 5.4, kBrass, kCopper, 0.4, false);
      break;
    case 4:  // repair
      Badge(cr, 0x3AAA48);
      Cross(cr, 20, 19);
      break;
    case 5:  // freeze
      Badge(cr, 0x48A8E8);
      Snowflake(cr, 20, 19, 8.5);
      break;
    case 6:  // points
      Badge(cr, 0xE8B820);
      Hundred(cr, 20, 19);
      break;
    default:  // allied bomber
      Badge(cr, kBlue);
      PlaneIcon(cr, 20, 19);
      break;
  }
  FoamLip(cr);
}

// The panel prints the weapon's number in each well's lower right corner: icons keep clear of it.
void WeaponCell(cairo_t* cr, int weapon) {
  switch (weapon) {
    case 0:  // bullets: three cartridges
      for (int i = 0; i < 3; ++i) {
        double cx = 8 + i * 9.5;
        ShellBody(cr, cx, 6 + (i == 2) * 2, 11, 5.6, kCopper, kCopper, 0.9, false);
        cairo_rectangle(cr, cx - 3.2, 16 + (i == 2) * 2, 6.4, 22 - (i == 2) * 4);
        SetGradient(cr, cx - 3.2, 0, cx + 3.2, 0, {0xFFE890, kBrass, 0x8A6418});
        FillOutline(cr, kNavyLine, 1.0);
        Line(cr, cx - 3.2, 34.5 - (i == 2) * 2, cx + 3.2, 34.5 - (i == 2) * 2, 0x8A6418, 1.0);
      }
      break;
    case 1: ShellBody(cr, 16, 4, 38, 11, kBrass, kCopper, 0.35, true); break;
    case 2:
      ShellBody(cr, 10.5, 5, 35, 9, kBrass, kCopper, 0.35, true);
      ShellBody(cr, 22.5, 5, 32, 9, kBrass, kCopper, 0.35, true);
      break;
    case 3: ShellBody(cr, 16, 2, 40, 11, kHeavyBody, kRed, 0.28, true); break;
    default:
      ShellBody(cr, 7.5, 8, 32, 7.5, kHeavyBody, kRed, 0.28, true);
      ShellBody(cr, 25.5, 8, 28, 7.5, kHeavyBody, kRed, 0.28, true);
      ShellBody(cr, 16.5, 3, 37, 8, kHeavyBody, kRed, 0.28, true);
      break;
  }
}

}  // namespace

Image Barrel(int gunType) {
  // Tubes and mantlets shaded across from their middle: the game draws barrels at any angle.
  LightScope light(Light::Top);
  const BarrelShape& b = kBarrels[gunType];
  return Single(b.w, b.h, [&](cairo_t* cr) { DrawBarrel(cr, b); });
}

Image Projectile(int kind) {
  switch (kind) {
    case 0: return Single(7, 14, [](cairo_t* cr) { Bullet(cr, 3.5, 0.5, 13, 5); });
    case 1: return Single(7, 14, [](cairo_t* cr) { ShellBody(cr, 3.5, 0.5, 13, 5.6, kBrass, kCopper, 0.45, false); });
    case 2: return Single(7, 27, [](cairo_t* cr) { ShellBody(cr, 3.5, 0.5, 26, 5.8, kHeavyBody, kRed, 0.3, true); });
    default: return Single(6, 24, [](cairo_t* cr) { Bomb(cr, 3, 0.5, 23, 5.4); });
  }
}

Image BonusCrates() { return Strip(8, 40, 38, BonusCell); }

Image WeaponIcons() { return Strip(5, 35, 51, WeaponCell); }

Image LifeIcon(int width, int height) {
  // A small gunship facing right, as the player's ship is shown.
  return Single(width, height, [&](cairo_t* cr) {
    cairo_scale(cr, width / 20.0, height / 18.0);
    Line(cr, 2, 15.5, 18, 15.5, kFoam, 1.6);
    Polygon(cr, {{1, 9}, {19, 7.5}, {16.5, 15}, {3, 15}});
    SetGradient(cr, 0, 8, 0, 15, {kWhite, 0xAEBCCC});
    FillOutline(cr, kNavyLine, 1.0);
    cairo_rectangle(cr, 1.5, 12.5, 16, 2);
    SetColor(cr, kRed);
    cairo_fill(cr);
    cairo_rectangle(cr, 6, 4, 5, 5);
    SetColor(cr, kWhite);
    FillOutline(cr, kNavyLine, 0.9);
    cairo_rectangle(cr, 11.5, 2.5, 3, 6);
    SetColor(cr, kBlue);
    FillOutline(cr, kNavyLine, 0.9);
    Line(cr, 8.5, 4, 8.5, 0.8, kNavyLine, 0.9);
  });
}

Image EnergyBar(int width, int height) {
  // Drawn opaque; the game shows its left part, so low energy reads red and full energy green.
  // Hue alone is lost to a player without red or green cones, so the bar is also a ramp of
  // brightness, from a dark red to a light green, in flat steps of 12 px between dark notches:
  // how full it is reads from its length, its brightness and the steps it has left.
  cairo_surface_t* canvas = NewCanvas(width, height);
  cairo_t* cr = cairo_create(canvas);
  SetColor(cr, 0x0A0C12);
  cairo_paint(cr);
  constexpr uint32_t kStops[] = {0x7A120E, 0xB03418, 0xD86A1E, 0xCCA82C, 0x9CD44C, 0xA8FCB0};
  constexpr int kStep = 12;
  for (int x0 = 1; x0 < width - 1; x0 += kStep) {
    const int x1 = std::min(width - 1, (x0 / kStep + 1) * kStep);
    const double t = std::min(1.0, (x0 + x1) / 2.0 / (width - 1)) * (std::size(kStops) - 1);
    const auto i = std::min(static_cast<size_t>(t), std::size(kStops) - 2);
    cairo_rectangle(cr, x0, 1, x1 - x0, height - 2);
    SetColor(cr, Mix(kStops[i], kStops[i + 1], t - static_cast<double>(i)));
    cairo_fill(cr);
  }
  // Gloss on the upper half and shade on the lower part.
  cairo_rectangle(cr, 1, 1, width - 2, (height - 2) * 0.45);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 1, 0, height * 0.5);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.5);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.08);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_rectangle(cr, 1, height * 0.7, width - 2, height * 0.3 - 1);
  SetColor(cr, 0x000000, 0.22);
  cairo_fill(cr);
  for (int x = kStep; x < width - 1; x += kStep) {
    cairo_rectangle(cr, x, 1, 1, height - 2);
    SetColor(cr, 0x0A0C12);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  Image img = ImageFromCairo(canvas, 1);
  cairo_surface_destroy(canvas);
  return img;
}

}  // namespace forge::sprites
