// Cairo helpers for the menu and panel art: palette, shapes, wood, rope, brass and Comfortaa text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "art.h"
#include "image.h"

namespace forge::ui {

// The shared palette (0xRRGGBB). Menu texts use the two fixed text colours of the game.
constexpr uint32_t kTextBlue = 0x003399;
constexpr uint32_t kTextOrange = 0xFF9900;
constexpr uint32_t kOutline = 0x2A1A10;  // dark outline of every shape
constexpr uint32_t kNavy = 0x0E2A5C;
constexpr uint32_t kParchment = 0xFBF1D6;
constexpr uint32_t kParchmentEdge = 0xEAD6A8;
constexpr uint32_t kWood = 0x9A6232;
constexpr uint32_t kWoodLight = 0xC58A4E;
constexpr uint32_t kWoodDark = 0x6A3F1E;
constexpr uint32_t kBrass = 0xE0B04A;
constexpr uint32_t kRope = 0xD9B77A;
constexpr uint32_t kSea = 0x1FA5B8;
constexpr uint32_t kSeaDeep = 0x137C9A;
constexpr uint32_t kSkyTop = 0x3C9BE0;
constexpr uint32_t kSkyLow = 0xBFE6F7;

void SetColor(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
// Linear gradient from c0 at (x0, y0) to c1 at (x1, y1) as the current source.
void SetGradient(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t c0, uint32_t c1);
uint32_t Mix(uint32_t a, uint32_t b, double t);  // t = 0 gives a

inline void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  art::RoundedRect(cr, x, y, w, h, r);
}

// A deterministic hash noise in [0, 1) for textures.
double Hash(int x, int y, int seed);

enum class Align { Left, Center, Right };

struct TextStyle {
  double size = 20;  // font size in pixels
  uint32_t fill = kTextBlue;
  double outline = 0;  // stroke width drawn under the fill, 0 for none
  uint32_t outlineColor = kOutline;
  double shadow = 0;  // offset of a soft drop shadow down-right, 0 for none
  uint32_t shadowColor = 0x000000;
  double shadowAlpha = 0.35;
};

// Comfortaa Bold text. (x, baseline) anchors the text by the alignment. Returns its advance width.
double DrawText(cairo_t* cr, double x, double baseline, const std::string& text, const TextStyle& style,
                Align align = Align::Left);
// Text centred vertically (by its ink) in a box and aligned horizontally inside it.
void DrawTextInBox(cairo_t* cr, double x, double y, double w, double h, const std::string& text, const TextStyle& style,
                   Align align = Align::Center);
double TextWidth(cairo_t* cr, const std::string& text, double size);
// Largest size not above `size` at which the text fits `width`.
double FitSize(cairo_t* cr, const std::string& text, double size, double width);
// Word-wrapped paragraph from (x, baseline of the first line); returns the baseline after the last line.
double DrawParagraph(cairo_t* cr, double x, double baseline, double width, double lineHeight, const std::string& text,
                     const TextStyle& style);

// Wooden planks filling the rectangle, grain running along x; `plank` is the plank height.
void WoodPlanks(cairo_t* cr, double x, double y, double w, double h, double plank, uint32_t base, int seed);
// A twisted rope along a straight line.
void Rope(cairo_t* cr, double x0, double y0, double x1, double y1, double thickness);
// A brass rivet lit from the top left.
void Rivet(cairo_t* cr, double x, double y, double r);

// Opaque crop of a canvas (every pixel kept, whatever its alpha: the scenes paint every pixel).
Image CropOpaque(cairo_surface_t* canvas, int x, int y, int w, int h);
// A cairo canvas holding the picture, magenta made transparent. Caller destroys it.
cairo_surface_t* CanvasFromImage(const Image& image);

}  // namespace forge::ui
