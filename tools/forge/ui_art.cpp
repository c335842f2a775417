// Cairo helpers for the menu and panel art: palette, shapes, wood, rope, brass and Comfortaa text.
#include "ui_art.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace forge::ui {

// Paints text, wood, rope and rivets onto a caller's cairo context and copies pixels between cairo
// surfaces and Image. The drawing routines build on a few colour helpers that split 0xRRGGBB into
// the 0..1 channels cairo wants, and on a hash that gives textures the same pattern for the same
// seed. Text measuring and text drawing go through one font selector, so widths used for wrapping
// match what is painted. The larger shapes save and restore the context, while the colour and
// measuring helpers leave their source or font set on it.
static double Ch(uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

void SetColor(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, Ch(rgb, 16), Ch(rgb, 8), Ch(rgb, 0), alpha);
}

void SetGradient(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t c0, uint32_t c1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, Ch(c0, 16), Ch(c0, 8), Ch(c0, 0));
  cairo_pattern_add_color_stop_rgb(p, 1, Ch(c1, 16), Ch(c1, 8), Ch(c1, 0));
  cairo_set_source(cr, p);
  // The context holds its own reference once the pattern is the source, so dropping ours here
  // keeps the gradient usable.
  cairo_pattern_destroy(p);
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  // Without the clamp a channel could leave 0..255 and spill into its neighbours when shifted into
  // place.
  t = std::clamp(t, 0.0, 1.0);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Each channel is blended on its own and rounded: black and white at t = 0.5 give 127.5, so
    // 128 in each channel and 0x808080.
    double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    out |= static_cast<uint32_t>(std::lround(v)) << shift;
  }
  return out;
}

// The arithmetic is unsigned, so overflow wraps in a defined way and the result is the same on
// each run. Callers also use y as a channel number to draw several independent values for one x.
double Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // Keeps 24 bits and divides by 2^24, so the largest result stays just below 1.
  return (h & 0xFFFFFF) / 16777216.0;
}

namespace {

// Text drawing loads fontconfig through cairo's font cache; both are emptied when the program
// ends so that a leak checker sees only the program's own memory.
struct FontCacheRelease {
  ~FontCacheRelease() {
    if (!used) return;
    // Cairo's caches hold fontconfig objects, so they must go before FcFini. This runs during
    // static destruction, by which time no cairo surface or context may still be alive.
    cairo_debug_reset_static_data();
    FcFini();
  }
  bool used = false;
} fontCacheRelease;

}  // namespace

static void SelectFont(cairo_t* cr, double size) {
  // Marks the caches as loaded; a run that never selects a font skips the cleanup.
  fontCacheRelease.used = true;
  cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
}

// Returns the advance, which includes the space around the glyphs, not the ink width. The font and
// size stay selected on the context.
double TextWidth(cairo_t* cr, const std::string& text, double size) {
  SelectFont(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  return ext.x_advance;
}

double FitSize(cairo_t* cr, const std::string& text, double size, double width) {
  while (size > 6 && TextWidth(cr, text, size) > width) size -= 0.5;
  // Steps down by half a pixel until the text fits, but stops once the size is 6 or less, so very
  // long text can still be wider than the box. A size that starts at 6 or below comes back
  // unmeasured.
  return size;
}

double DrawText(cairo_t* cr, double x, double baseline, const std::string& text, const TextStyle& style, Align align) {
  cairo_save(cr);
  SelectFont(cr, style.size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  double left = x;
  // With an advance of 80 and x = 100, centred text starts at 60 and right-aligned text at 20.
  if (align == Align::Center) left = x - ext.x_advance / 2;
  if (align == Align::Right) left = x - ext.x_advance;
  if (style.shadow > 0) {
    // The shadow goes first so the text covers it. It includes the outline width, so it matches
    // the full silhouette of the letters.
    cairo_move_to(cr, left + style.shadow, baseline + style.shadow);
    cairo_text_path(cr, text.c_str());
    SetColor(cr, style.shadowColor, style.shadowAlpha);
    if (style.outline > 0) {
      cairo_set_line_width(cr, style.outline * 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  cairo_move_to(cr, left, baseline);
  cairo_text_path(cr, text.c_str());
  if (style.outline > 0) {
    SetColor(cr, style.outlineColor);
    // A stroke is centred on the glyph edge, so it is made twice as wide; the fill painted
    // afterwards hides the inner half and leaves style.outline pixels showing outside.
    cairo_set_line_width(cr, style.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The path must survive the stroke because the fill below uses it again.
    cairo_stroke_preserve(cr);
  }
  SetColor(cr, style.fill);
  cairo_fill(cr);
  cairo_restore(cr);
  return ext.x_advance;
}

void DrawTextInBox(cairo_t* cr, double x, double y, double w, double h, const std::string& text, const TextStyle& style,
                   Align align) {
  SelectFont(cr, style.size);
  cairo_text_extents_t cap;
  // Measures a capital H instead of the text itself, so labels with and without descenders share
  // one baseline. For y = 10, h = 30 and a cap height of 14 the baseline is 32, leaving 8 pixels
  // above and below the capitals.
  cairo_text_extents(cr, "H", &cap);
  double baseline = y + (h + cap.height) / 2;
  double ax = align == Align::Left ? x : align == Align::Center ? x + w / 2 : x + w;
  DrawText(cr, ax, baseline, text, style, align);
}

double DrawParagraph(cairo_t* cr, double x, double baseline, double width, double lineHeight, const std::string& text,
                     const TextStyle& style) {
  std::istringstream lines(text);
  std::string para;
  // Each newline in the text forces a new line. Runs of spaces collapse to one, and a blank line
  // adds no height because nothing is drawn for it.
  while (std::getline(lines, para)) {
    std::istringstream words(para);
    std::string word, line;
    while (words >> word) {
      std::string trial = line.empty() ? word : line + " " + word;
      // The check for an empty line lets a word wider than the whole width stand on its own line
      // and overflow, rather than first emitting an empty line.
      if (!line.empty() && TextWidth(cr, trial, style.size) > width) {
        DrawText(cr, x, baseline, line, style);
        baseline += lineHeight;
        line = word;
      } else {
        line = trial;
      }
    }
    // Draws the words still pending when the paragraph ends; the loop itself draws a line only
    // when the next word does not fit.
    if (!line.empty()) {
      DrawText(cr, x, baseline, line, style);
      baseline += lineHeight;
    }
  }
  return baseline;
}

void WoodPlanks(cairo_t* cr, double x, double y, double w, double h, double plank, uint32_t base, int seed) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // The last row may reach past the rectangle: h = 100 with 32-pixel planks gives 4 rows ending at
  // 128, and the clip cuts them at 100.
  cairo_clip(cr);
  int rows = static_cast<int>(std::ceil(h / plank));
  for (int r = 0; r < rows; ++r) {
    double py = y + r * plank;
    // Each plank is randomly darkened or lightened by 4 to 10 percent so that neighbours differ.
    uint32_t tone = Mix(base, Hash(r, 1, seed) < 0.5 ? 0x000000 : 0xFFFFFF, 0.04 + 0.06 * Hash(r, 2, seed));
    SetGradient(cr, 0, py, 0, py + plank, Mix(tone, 0xFFFFFF, 0.12), Mix(tone, 0x000000, 0.10));
    cairo_rectangle(cr, x, py, w, plank);
    cairo_fill(cr);
    // Grain: long thin wavy strokes a little darker than the plank.
    cairo_set_line_width(cr, 1);
    int strokes = static_cast<int>(plank / 3);
    for (int s = 0; s < strokes; ++s) {
      // The 2-pixel margin is wider than the largest wave, 1.8, so grain stays within its plank.
      // The hash channels starting at 10, 30 and 50 stay separate for up to 20 strokes, that is
      // for planks under 63 pixels.
      double gy = py + 2 + (plank - 4) * Hash(r, 10 + s, seed);
      double amp = 0.6 + 1.2 * Hash(r, 30 + s, seed);
      double phase = 6.28 * Hash(r, 50 + s, seed);
      SetColor(cr, Mix(tone, 0x000000, 0.25), 0.35);
      cairo_move_to(cr, x, gy);
      for (double gx = x; gx <= x + w; gx += 6) cairo_line_to(cr, gx, gy + amp * std::sin(gx / 37.0 + phase));
      cairo_stroke(cr);
    }
    // Plank joints along the row, staggered.
    double seg = 140 + 80 * Hash(r, 3, seed);
    // The first joint falls at a random fraction of the segment length, which is what staggers the
    // rows.
    for (double jx = x + seg * Hash(r, 4, seed); jx < x + w; jx += seg) {
      SetColor(cr, Mix(tone, 0x000000, 0.45), 0.8);
      cairo_rectangle(cr, std::floor(jx), py + 1, 1, plank - 1);
      cairo_fill(cr);
      SetColor(cr, 0xFFFFFF, 0.18);
      cairo_rectangle(cr, std::floor(jx) + 1, py + 1, 1, plank - 1);
      cairo_fill(cr);
    }
    // Gap below the plank and a light edge on its top (light from above).
    SetColor(cr, Mix(base, 0x000000, 0.55));
    // Drawn after grain and joints so that the edge lines run unbroken across them.
    cairo_rectangle(cr, x, py + plank - 1, w, 1);
    cairo_fill(cr);
    SetColor(cr, 0xFFFFFF, 0.22);
    cairo_rectangle(cr, x, py, w, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void Rope(cairo_t* cr, double x0, double y0, double x1, double y1, double thickness) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, kOutline);
  // Two pixels wider than the rope stroke painted over it, which leaves a one-pixel dark rim on
  // each side.
  cairo_set_line_width(cr, thickness + 2);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  SetColor(cr, kRope);
  cairo_set_line_width(cr, thickness);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  double len = std::hypot(x1 - x0, y1 - y0);
  // (ux, uy) points along the rope and (nx, ny) across it. For a zero-length rope these have no
  // meaning, but the loop below does not run then.
  double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
  double nx = -uy, ny = ux;
  double step = thickness * 0.9;
  cairo_set_line_width(cr, std::max(1.0, thickness * 0.18));
  // Starts half a step in. A thickness of 10 puts marks at 4.5, 13.5, 22.5 and so on; thickness
  // must be above zero for the loop to advance.
  for (double t = step / 2; t < len; t += step) {
    double cx = x0 + ux * t, cy = y0 + uy * t;
    double h = thickness / 2 - 0.5;
    SetColor(cr, Mix(kRope, 0x000000, 0.45));
    // The mark slants from one side of the rope to the other, which gives the twisted look; h
    // stops half a pixel short of the edge.
    cairo_move_to(cr, cx - ux * h * 0.6 + nx * h, cy - uy * h * 0.6 + ny * h);
    cairo_line_to(cr, cx + ux * h * 0.6 - nx * h, cy + uy * h * 0.6 - ny * h);
    cairo_stroke(cr);
    SetColor(cr, 0xFFF4D8, 0.7);
    cairo_move_to(cr, cx - ux * h * 0.2 + nx * h * 0.8, cy - uy * h * 0.2 + ny * h * 0.8);
    cairo_line_to(cr, cx + ux * h * 0.1 + nx * h * 0.2, cy + uy * h * 0.1 + ny * h * 0.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void Rivet(cairo_t* cr, double x, double y, double r) {
  cairo_save(cr);
  cairo_arc(cr, x, y, r + 0.8, 0, 2 * M_PI);
  SetColor(cr, kOutline);
  cairo_fill(cr);
  // The small inner circle sits up and to the left but wholly inside the outer one, so the
  // gradient covers the full disc with its highlight off centre.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, r * 0.1, x, y, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.96, 0.78);
  cairo_pattern_add_color_stop_rgb(p, 0.5, Ch(kBrass, 16), Ch(kBrass, 8), Ch(kBrass, 0));
  cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.38, 0.12);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

Image CropOpaque(cairo_surface_t* canvas, int x0, int y0, int w, int h) {
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(canvas);
  const int stride = cairo_image_surface_get_stride(canvas);
  const int cw = cairo_image_surface_get_width(canvas);
  const int chh = cairo_image_surface_get_height(canvas);
  const unsigned char* data = cairo_image_surface_get_data(canvas);
  Image out(w, h, 0);
  for (int y = 0; y < h; ++y) {
    // Coordinates beyond the canvas repeat its nearest edge pixel instead of reading outside the
    // buffer.
    int sy = std::clamp(y0 + y, 0, chh - 1);
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(sy) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[std::clamp(x0 + x, 0, cw - 1)];
      int a = p >> 24;
      int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (a > 0 && a < 255) {
        // Cairo stores colours multiplied by alpha, so partly transparent pixels are divided back:
        // 64 at alpha 128 becomes 127.
        r = std::min(255, r * 255 / a);
        g = std::min(255, g * 255 / a);
        b = std::min(255, b * 255 / a);
      }
      uint32_t rgb = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
      // Magenta means transparent in CanvasFromImage, so a painted colour at or near it is moved
      // to a visibly similar purple and stays opaque.
      if (rgb == kMagenta || IsNearMagenta(rgb)) rgb = 0xC050C0;
      out.At(x, y) = rgb;
    }
  }
  return out;
}

cairo_surface_t* CanvasFromImage(const Image& image) {
  cairo_surface_t* s = NewCanvas(image.width, image.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      // Alpha is either 0 or 255 here, so the colour needs no premultiplying. Only exact magenta
      // becomes transparent.
      row[x] = p == kMagenta ? 0u : (0xFF000000u | p);
    }
  }
  // Tells cairo that the pixels were changed behind its back, so it does not draw from stale
  // copies.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace forge::ui
