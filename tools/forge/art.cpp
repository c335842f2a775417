// Cairo drawing helpers shared by the game sprites.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace forge::art {

// Mixes colours, builds cairo paths, paints them with light-dependent gradients and lays pictures
// out in strips. Shape helpers such as Polygon and Ellipse only add to the current path; a source
// is set next, and a fill helper then paints and consumes the path. The gradients read one
// file-wide light, which LightScope changes for its lifetime. Strip supplies the canvas and calls
// the drawing code once per cell.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // Each channel is blended alone and returned already shifted into place. The clamped t keeps it
  // within 0 to 255, so no carry reaches its neighbour: black and white at 0.5 give 127.5, rounded
  // to 128, hence 0x808080.
  auto ch = [&](int s) {
    double x = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    return static_cast<uint32_t>(std::lround(x)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

uint32_t Lighten(uint32_t c, double t) { return Mix(c, 0xFFFFFF, t); }
uint32_t Darken(uint32_t c, double t) { return Mix(c, 0x000000, t); }

void SetColor(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

static void AddStops(cairo_pattern_t* p, std::initializer_list<uint32_t> colours) {
  const size_t n = colours.size();
  size_t i = 0;
  for (uint32_t c : colours) {
    // Three colours sit at 0, 0.5 and 1; a lone colour goes to 0, which avoids dividing by zero.
    double off = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    cairo_pattern_add_color_stop_rgb(p, off, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    ++i;
  }
}

namespace {
Light gLight = Light::TopLeft;  // the light of the picture being drawn; see LightScope
}  // namespace

// The previous light is kept and put back by the destructor, so scopes can be nested.
LightScope::LightScope(Light light) : saved_(gLight) { gLight = light; }
LightScope::~LightScope() { gLight = saved_; }

void SetGradient(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<uint32_t> colours) {
  cairo_pattern_t* p = nullptr;
  if (gLight == Light::TopRight) {
    // The same shading seen in a mirror: reflected across the shape being filled.
    double ex0, ey0, ex1, ey1;
    // The path must already be built here, as its extents are the mirror. For a shape from x 10 to
    // 30, a gradient from 10 to 22 becomes one from 30 to 18. An empty path has no width and
    // leaves the gradient as given.
    cairo_path_extents(cr, &ex0, &ey0, &ex1, &ey1);
    if (ex1 > ex0) x0 = ex0 + ex1 - x0, x1 = ex0 + ex1 - x1;
  } else if (gLight == Light::Top && y0 == y1 && x0 != x1 && colours.size() > 1) {
    // A shape shaded across (a funnel, a tube): lit along its middle, darker at both sides.
    p = cairo_pattern_create_linear(x0, y0, x1, y1);
    // Only the first and last colours count here; any between them are dropped. The sides go 70
    // percent of the way to the last colour.
    const uint32_t light = *colours.begin(), side = Mix(light, *(colours.end() - 1), 0.7);
    AddStops(p, {side, light, side});
  } else if (gLight == Light::Top) {
    // Any other slant becomes straight down, so that the left and the right look alike.
    x0 = x1 = (x0 + x1) / 2;
  }
  if (!p) {
    p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(p, colours);
  }
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so this gives up only the local one.
  cairo_pattern_destroy(p);
}

void SetRadial(cairo_t* cr, double fx, double fy, double cx, double cy, double r,
               std::initializer_list<uint32_t> colours) {
  // The focus is mirrored about the centre, so no path is needed: with cx 50, fx 46 becomes 54.
  if (gLight == Light::TopRight) fx = 2 * cx - fx;
  if (gLight == Light::Top) fx = cx;
  cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, 0, cx, cy, r);
  AddStops(p, colours);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// The stroke is centred on the path, so half its width covers the fill. The outline colour is left
// as the source.
void FillOutline(cairo_t* cr, uint32_t outline, double width) {
  cairo_fill_preserve(cr);
  SetColor(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void FillOuterOutline(cairo_t* cr, uint32_t outline, double width) {
  // The extra reference keeps the fill pattern alive while SetColor replaces it as the source.
  cairo_pattern_t* fill = cairo_pattern_reference(cairo_get_source(cr));
  SetColor(cr, outline);
  // The fill painted afterwards hides the inner half of the line, leaving `width` visible outside.
  cairo_set_line_width(cr, 2 * width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_set_source(cr, fill);
  cairo_pattern_destroy(fill);
  cairo_fill(cr);
}

void FillOutline(cairo_t* cr, uint32_t fill, uint32_t outline, double width) {
  SetColor(cr, fill);
  FillOutline(cr, outline, width);
}

void FillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, uint32_t outline, double width) {
  // Both ends share one x, so mirroring or centring moves them together and the gradient stays
  // vertical under every light.
  SetGradient(cr, 0, y0, 0, y1, {top, bottom});
  FillOutline(cr, outline, width);
}

void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Capped at half the shorter side so the corners cannot overlap: a 20 x 8 box with radius 6 gets
  // 4. The arcs below are joined by straight lines, which form the edges.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Restoring the scale before any stroke keeps the outline evenly thick; the path keeps its
  // shape. Neither radius may be zero, because cairo rejects such a scale.
  cairo_restore(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t colour, double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetColor(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // The cap goes back to butt, whatever it was before the call.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void Porthole(cairo_t* cr, double cx, double cy, double r) {
  Circle(cr, cx, cy, r);
  SetRadial(cr, cx - r * 0.4, cy - r * 0.4, cx, cy, r, {kGlass, kGlassDark});
  FillOutline(cr, kNavyLine, 0.9);
}

void WindowRow(cairo_t* cr, double x, double y, double w, double h, int panes) {
  cairo_rectangle(cr, x, y, w, h);
  SetColor(cr, kNavyLine);
  cairo_fill(cr);
  const double gap = 1.0;
  // There is a gap before, between and after the panes: 4 panes in width 21 leave (21 - 5) / 4 = 4
  // each. The dark rectangle shows through the gaps.
  const double pw = (w - gap * (panes + 1)) / panes;
  for (int i = 0; i < panes; ++i) {
    double px = x + gap + i * (pw + gap);
    cairo_rectangle(cr, px, y + gap, pw, h - 2 * gap);
    SetGradient(cr, px, y, px + pw, y + h, {kGlass, 0x3C8CB4});
    cairo_fill(cr);
  }
}

uint32_t Rng::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// The upper 24 bits divided by 2 to the 24th give a fraction below 1.
double Rng::Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() >> 8) / 16777216.0; }

// For n of zero or less the generator does not advance.
int Rng::Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

double Hash(int x, int y, int seed) {
  // Unsigned arithmetic lets negative coordinates and large products wrap in a defined way.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

Image Strip(int frames, int cellW, int cellH, const std::function<void(cairo_t*, int)>& draw, bool vertical) {
  const int w = vertical ? cellW : cellW * frames;
  const int h = vertical ? cellH * frames : cellH;
  cairo_surface_t* canvas = NewCanvas(w, h);
  cairo_t* cr = cairo_create(canvas);
  for (int f = 0; f < frames; ++f) {
    cairo_save(cr);
    const double ox = vertical ? 0 : f * cellW;
    const double oy = vertical ? f * cellH : 0;
    cairo_rectangle(cr, ox, oy, cellW, cellH);
    // The clip consumes the rectangle, and the restore below lifts clip and offset. Cairo does not
    // save the path with the state, so draw must use up its own, or the remains would join the
    // next cell's clip.
    cairo_clip(cr);
    cairo_translate(cr, ox, oy);
    draw(cr, f);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  Image img = ImageFromCairo(canvas);
  cairo_surface_destroy(canvas);
  return img;
}

Image Single(int w, int h, const std::function<void(cairo_t*)>& draw) {
  return Strip(1, w, h, [&](cairo_t* cr, int) { draw(cr); });
}

}  // namespace forge::art
