// Cairo drawing helpers shared by the game sprites: palette, outlined shapes, gradients, strips.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "image.h"

namespace forge::art {

// The sprite palette (0xRRGGBB). Light comes from the top left unless a LightScope says otherwise.
constexpr uint32_t kNavyLine = 0x18203A;   // outline of ships, aircraft and metal
constexpr uint32_t kBrownLine = 0x2E1C0E;  // outline of land, wood and vehicles
constexpr uint32_t kSteel = 0x8C98A8;
constexpr uint32_t kSteelLight = 0xC4CEDA;
constexpr uint32_t kSteelDark = 0x5A6474;
constexpr uint32_t kRust = 0x9C3A28;
constexpr uint32_t kWhite = 0xF4F6F8;
constexpr uint32_t kCream = 0xE8E2D0;
constexpr uint32_t kRed = 0xD8382C;
constexpr uint32_t kBlue = 0x2C5CB8;
constexpr uint32_t kYellow = 0xFFD23C;
constexpr uint32_t kOrange = 0xF08A24;
constexpr uint32_t kGlass = 0x7FD4F0;
constexpr uint32_t kGlassDark = 0x23506E;
constexpr uint32_t kDeck = 0xC89A5C;
constexpr uint32_t kOlive = 0x6E7C3A;
constexpr uint32_t kOliveDark = 0x48552A;
constexpr uint32_t kTan = 0xB09A62;
constexpr uint32_t kSand = 0xEED9A0;
constexpr uint32_t kSandDark = 0xC9AE6E;
constexpr uint32_t kGrass = 0x6DBA45;
constexpr uint32_t kGrassDark = 0x3E8A34;
constexpr uint32_t kFoam = 0xEAF8FA;
constexpr uint32_t kWater = 0x1FA5B8;  // a bright harbour blue: the desktop icon's sea (the game's sea tile is deeper)

uint32_t Mix(uint32_t a, uint32_t b, double t);  // t = 0 gives a
uint32_t Lighten(uint32_t c, double t);          // towards white
uint32_t Darken(uint32_t c, double t);           // towards black

void SetColor(cairo_t* cr, uint32_t rgb, double alpha = 1.0);

// Where the shading of SetGradient and SetRadial puts the light. The palette's gradients are
// written for light from the top left; a picture the game only ever shows mirrored (the
// player's ship) is drawn with TopRight, so that its mirror is lit from the top left, and a
// picture shown both ways (the units) or turned (the barrels) with Top, which shades
// slanted gradients straight down and shapes shaded across from their middle.
enum class Light { TopLeft, TopRight, Top };

// Sets the light for the drawing done while it lives (one picture at a time, on one thread).
class LightScope {
 public:
  explicit LightScope(Light light);
  ~LightScope();
  LightScope(const LightScope&) = delete;
  LightScope& operator=(const LightScope&) = delete;

 private:
  Light saved_;
};
// Linear gradient along (x0, y0)-(x1, y1) through evenly spaced colours.
void SetGradient(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<uint32_t> colours);
// Radial gradient from the centre (cx, cy) out to radius r through evenly spaced colours.
void SetRadial(cairo_t* cr, double fx, double fy, double cx, double cy, double r,
               std::initializer_list<uint32_t> colours);

// Fills the current path with the current source, then strokes it with the outline colour.
// The path is consumed.
void FillOutline(cairo_t* cr, uint32_t outline, double width = 1.2);
// Strokes the current path with a line of twice `width` and fills it over with the current
// source, so that only the outer outline of overlapping sub-paths shows. Consumes the path.
void FillOuterOutline(cairo_t* cr, uint32_t outline, double width = 1.0);
// Fills the current path with a flat colour and strokes it.
void FillOutline(cairo_t* cr, uint32_t fill, uint32_t outline, double width);
// Fills the current path with a vertical gradient from `top` to `bottom` over y0..y1, then strokes.
void FillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, uint32_t outline,
                  double width = 1.2);

void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void Circle(cairo_t* cr, double cx, double cy, double r);
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t colour, double width);

// A round window or porthole: dark rim, glass with a highlight at the top left.
void Porthole(cairo_t* cr, double cx, double cy, double r);
// A row of window panes in a rectangle.
void WindowRow(cairo_t* cr, double x, double y, double w, double h, int panes);

// A small deterministic generator for scattered details.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next();
  double Uniform(double lo = 0.0, double hi = 1.0);
  int Int(int n);  // 0..n-1

 private:
  uint32_t state_;
};

// A deterministic hash noise in [0, 1).
double Hash(int x, int y, int seed);

// Draws a strip of `frames` cells of cellW x cellH side by side: each call of draw(cr, frame)
// paints one cell in its own coordinates, clipped to the cell. Alpha is thresholded as in
// ImageFromCairo.
Image Strip(int frames, int cellW, int cellH, const std::function<void(cairo_t*, int)>& draw, bool vertical = false);
// One picture of w x h drawn by draw(cr).
Image Single(int w, int h, const std::function<void(cairo_t*)>& draw);

}  // namespace forge::art
