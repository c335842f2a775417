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

Image RenderWater(int width, int height) {
  Image img(width, height, 0);
  const double tau = 2 * M_PI;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Every term has whole periods across the tile, so the tile repeats without a seam.
      const double u = (x + 0.5) / width, v = (y + 0.5) / height;
      double h = 0.45 * std::sin(tau * (2 * u + v)) + 0.3 * std::sin(tau * (3 * u - 2 * v) + 1.3) +
                 0.18 * std::sin(tau * (5 * u + 3 * v) + 2.1) + 0.12 * std::sin(tau * (u - 4 * v) + 0.7);
      double c1 = std::sin(tau * (3 * v + u) + 1.4 * std::sin(tau * (4 * u - v)));
      double c2 = std::sin(tau * (2 * v - 3 * u) + 1.1 * std::sin(tau * (3 * u + 2 * v)) + 2.0);
      uint32_t col = Mix(0x1888AC, 0x28AAC2, Smooth(-0.9, 0.9, h));
      col = Mix(col, 0x4CC2D2, 0.6 * Smooth(0.6, 0.98, h));
      // Cartoon crest lines and a darker trough line beside them (light from the top left).
      double crest = std::max(0.85 * Smooth(0.955, 0.99, c1), 0.45 * Smooth(0.97, 0.995, c2));
      double trough = Smooth(0.80, 0.9, std::sin(tau * (3 * v + u) - 0.22 + 1.4 * std::sin(tau * (4 * u - v)))) *
                      (1 - Smooth(0.9, 0.96, c1));
      col = Mix(col, 0x12739A, 0.25 * trough);
      col = Mix(col, 0xE4FAFA, crest);
      img.At(x, y) = col;
    }
  return img;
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

  // Score at (180, 32), 24 high.
  Label(cr, 182, 22, "SCORE");
  Inset(cr, 172, 27, 160, 32, 0x17305E);
  for (double rx : {145.0, 336.0}) Rivet(cr, rx, 14, 3);

  // Lives from (342, 21), 23 apart.
  Label(cr, 375, 14, "SHIPS", Align::Center);
  Inset(cr, 338, 18, 74, 24, 0x2E5A86);
  // Energy bar at (442, 35), 123 x 17.
  Label(cr, 503, 24, "ENERGY", Align::Center);
  Inset(cr, 438, 31, 131, 25, 0x17305E);
  // Ammunition at (592, 20).
  Label(cr, 611, 13, "AMMO", Align::Right, 10.5);
  Inset(cr, 580, 17, 34, 24, 0x17305E);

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
