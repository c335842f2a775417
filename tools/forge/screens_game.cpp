// The game screen's pictures: the seamless water tile and the top panel of the heads-up display.
#include <algorithm>
#include <cmath>

#include "screens_art.h"

namespace forge::screens {

using namespace forge::ui;

namespace {

double Smooth(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A dark inset where the game writes a white number, lit from the top left.
void Inset(cairo_t* cr, double x, double y, double w, double h, uint32_t fill) {
  RoundedRectPath(cr, x, y, w, h, 6);
  SetColor(cr, 0xFFFFFF, 0.35);
  cairo_set_line_width(cr, 2);
  cairo_save(cr);
  cairo_translate(cr, 1, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  RoundedRectPath(cr, x, y, w, h, 6);
  SetColor(cr, fill);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_save(cr);
  RoundedRectPath(cr, x, y, w, h, 6);
  cairo_clip(cr);
  SetColor(cr, 0x000000, 0.35);
  cairo_rectangle(cr, x, y, w, 3);
  cairo_rectangle(cr, x, y, 3, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Label(cairo_t* cr, double x, double baseline, const std::string& text, Align align = Align::Left,
           double size = 12) {
  TextStyle style{size, 0xFFF1CC, 1.6, 0x2A1608, 0, 0x000000, 0};
  DrawText(cr, x, baseline, text, style, align);
}

}  // namespace

// Value noise on a lattice of cellsX x cellsY cells that wraps round the tile.
double TileNoise(double x, double y, int width, int height, int cellsX, int cellsY, int seed) {
  const double fx = x / width * cellsX, fy = y / height * cellsY;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double tx = fx - x0, ty = fy - y0;
  auto at = [&](int i, int j) {
    return Hash(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, seed);
  };
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

Image RenderWater(int width, int height) {
  Image shade(width, height, 0);
  const double tau = 2 * M_PI;
  // Only small features: a swell as wide as the tile would show the tile's repeat across the
  // frame as bands. Every term repeats a whole number of times across the tile, so it has no seam.
  auto field = [&](double x, double y) {
    const double u = x / width, v = y / height;
    const double wx = x + 3 * std::sin(tau * (4 * v + 2 * u)) + 2 * std::sin(tau * (6 * u - 2 * v));
    const double wy = y + 2 * std::sin(tau * (5 * u + v) + 1.0);
    return 0.5 * TileNoise(wx, wy, width, height, 12, 5, 71) + 0.32 * TileNoise(wx, wy, width, height, 20, 8, 72) +
           0.18 * TileNoise(wx, wy, width, height, 40, 11, 73);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double n = field(x + 0.5, y + 0.5);
      // Slopes facing the light (top left) are a shade brighter; the sea stays a deep, calm blue
      // well under the hulls' greys, so that ships, shots and the yellow texts stand out on it.
      const double slope = (field(x - 0.5, y - 0.5) - field(x + 1.5, y + 1.5)) * 10;
      uint32_t col = Mix(0x12566E, 0x1A6882, Smooth(0.15, 0.85, n));
      col = Mix(col, slope > 0 ? 0x2E7E96 : 0x0D4458, std::min(1.0, std::abs(slope)) * 0.35);
      shade.At(x, y) = col;
    }
  cairo_surface_t* canvas = CanvasFromImage(shade);
  cairo_t* cr = cairo_create(canvas);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A few short, soft glints scattered at random (no rows or diagonals for the eye to follow),
  // each wholly inside the tile so that none is cut by its edges.
  art::Rng rng(9031);
  for (int i = 0; i < 11; ++i) {
    const double len = rng.Uniform(5, 10), lift = rng.Uniform(0.8, 1.5), alpha = rng.Uniform(0.25, 0.4);
    const double x = rng.Uniform(len / 2 + 2, width - len / 2 - 2), y = rng.Uniform(lift + 3, height - 3);
    cairo_move_to(cr, x - len / 2, y + lift * 0.5);
    cairo_curve_to(cr, x - len / 4, y - lift, x + len / 4, y - lift, x + len / 2, y + lift * 0.5);
    SetColor(cr, 0x7FBCCC, alpha);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  Image out = CropOpaque(canvas, 0, 0, width, height);
  cairo_surface_destroy(canvas);
  return out;
}

Image RenderTopPanel(int width, int height) {
  cairo_surface_t* canvas = NewCanvas(width, height);
  cairo_t* cr = cairo_create(canvas);
  WoodPlanks(cr, 0, 0, width, height - 8, 16, kWood, 17);
  // A brass strip under the planks with a rope along it, the panel's lower edge.
  cairo_rectangle(cr, 0, height - 9, width, 9);
  SetGradient(cr, 0, height - 9, 0, height, 0x6A3F1E, 0x3A2210);
  cairo_fill(cr);
  Rope(cr, -4, height - 5, width + 4, height - 5, 5);
  SetColor(cr, kOutline);
  cairo_rectangle(cr, 0, height - 1, width, 1);
  cairo_fill(cr);

  // Level: the number stands at (72, 10), 42 high.
  Inset(cr, 8, 6, 122, 54, 0x17305E);
  Label(cr, 38, 30, "LEVEL", Align::Center);
  cairo_save(cr);
  // A small anchor under the label.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.5);
  SetColor(cr, kBrass);
  cairo_move_to(cr, 38, 36);
  cairo_line_to(cr, 38, 52);
  cairo_move_to(cr, 32, 40);
  cairo_line_to(cr, 44, 40);
  cairo_stroke(cr);
  cairo_arc(cr, 38, 44, 8, 0.15 * M_PI, 0.85 * M_PI);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, 64, 10, 2, 46);
  SetColor(cr, 0x000000, 0.3);
  cairo_fill(cr);

  // The four readouts' labels share one baseline and size, over insets whose tops line up;
  // each inset still holds its value where the game prints it.
  const double labelBaseline = 14, labelSize = 11;
  // Score at (180, 32), 24 high: its digits' ink stands from y 39 to 51, so the box fits them
  // (5 px over and under), not a box twice their height; a brass plate carries it up to its
  // label.
  Label(cr, 252, labelBaseline, "SCORE", Align::Center, labelSize);
  RoundedRectPath(cr, 168, 18, 168, 44, 7);
  SetGradient(cr, 168, 18, 336, 62, 0xE8C470, 0x9A6A24);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  Inset(cr, 172, 33, 160, 24, 0x17305E);
  for (double rx : {178.0, 326.0}) Rivet(cr, rx, 24, 2.2);
  for (double rx : {145.0, 336.0}) Rivet(cr, rx, 14, 3);

  // Lives from (342, 21), 23 apart.
  Label(cr, 375, labelBaseline, "SHIPS", Align::Center, labelSize);
  Inset(cr, 338, 18, 74, 24, 0x2E5A86);
  // Energy bar at (442, 35), 123 x 17, under a scale of quarters.
  Label(cr, 503, labelBaseline, "ENERGY", Align::Center, labelSize);
  Inset(cr, 438, 18, 128, 38, 0x17305E);
  for (int q = 0; q <= 4; ++q) {
    const double tx = 442.5 + 30.5 * q;
    cairo_rectangle(cr, tx - 0.5, q % 2 ? 27 : 24, 1, q % 2 ? 5 : 8);
  }
  SetColor(cr, 0x8AA6CC);
  cairo_fill(cr);
  // Ammunition, right-aligned to x 605 by the game: a box wide enough for three digits, 4 px
  // clear of the energy well on its left and of the weapon tray on its right.
  Label(cr, 589.5, labelBaseline, "AMMO", Align::Center, labelSize);
  Inset(cr, 570, 18, 39, 23, 0x17305E);

  // Five wells for the weapon icons at (616 + 35 i, 6), 35 x 51, under a brass frame.
  RoundedRectPath(cr, 613, 3, 182, 57, 6);
  SetGradient(cr, 613, 3, 795, 60, 0xF4D27A, 0xA8782A);
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 5; ++i) {
    const double wx = 616 + 35 * i, wy = 6;
    cairo_rectangle(cr, wx + 1, wy + 1, 33, 49);
    SetGradient(cr, 0, wy, 0, wy + 51, 0xCFE6F2, 0xF2F8FB);
    cairo_fill_preserve(cr);
    SetColor(cr, 0x6A4A20);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetColor(cr, 0x000000, 0.18);
    cairo_rectangle(cr, wx + 1.5, wy + 1.5, 32, 2);
    cairo_rectangle(cr, wx + 1.5, wy + 1.5, 2, 48);
    cairo_fill(cr);
    TextStyle n{9, 0x6A7A90};
    DrawText(cr, wx + 31, wy + 48, std::to_string(i + 1), n, Align::Right);
  }
  cairo_destroy(cr);
  Image out = CropOpaque(canvas, 0, 0, width, height);
  cairo_surface_destroy(canvas);
  return out;
}

}  // namespace forge::screens
