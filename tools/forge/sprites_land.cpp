// The land pieces: grass, a sand beach with surf along the water edges, rocks, bushes and trees.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art.h"
#include "sprites_draw.h"

namespace forge::sprites {
namespace {

using namespace art;

struct Seg {
  double x0, y0, x1, y1;
};

// The colours of a piece: the sunny islands and shores, or the storm coast (dark, grey-green
// grass, wet sand darkened by the rain, heavy surf).
struct LandLook {
  uint32_t meadow[3];              // gradient from the top left
  uint32_t patchDark, patchLight;  // patches in the meadow
  uint32_t tuftDark, tuftLight;    // grass tufts
  uint32_t rim, rimLight, sand, sandWet, sandDark, surfShade;
  uint32_t pebbleDark, pebbleLight;
  uint32_t bush[3], crown[3], crownLight, pine[2], pineInner[2];
  double surfWidth;  // foam from the water's edge inwards, px
  bool flowers;
};

const LandLook kSunny = {{0x86C850, kGrass, 0x5AA43E},
                         0x4E9A36,
                         0x9AD460,
                         0x4A9232,
                         0xB4E47A,
                         0x3F7E2C,
                         0xA8B870,
                         kSand,
                         0xE4C98A,
                         kSandDark,
                         0x9FD4D4,
                         0xC8AA6A,
                         0xFFF0C4,
                         {0x9AD85A, 0x4E9A34, 0x2E6A26},
                         {0xA6DC5E, 0x58A83C, 0x2C7030},
                         0xC4EC80,
                         {0x3E8A44, 0x1E5A2E},
                         {0x6CB050, 0x2E7A3A},
                         2.6,
                         true};
const LandLook kStorm = {{0x5E7456, 0x4C6246, 0x3C5038},
                         0x34462F,
                         0x6E8262,
                         0x2E3E2A,
                         0x7A8C6C,
                         0x2A3826,
                         0x626850,
                         0x968A6C,
                         0x7A7058,
                         0x625A48,
                         0x7E9AA2,
                         0x6E6450,
                         0xBCB096,
                         {0x6E8660, 0x44583C, 0x2A3A26},
                         {0x70885E, 0x46603E, 0x28402A},
                         0x8EA07C,
                         {0x3A5440, 0x1E3424},
                         {0x566E52, 0x2C4430},
                         8.0,
                         false};

double DistToSeg(const Seg& s, double x, double y) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// An edge lies on the border of the play area (the screen edge, not water) when it runs along
// x = 0, along the right edge of a piece that reaches the frame's right side, or along the top
// of the storm shore.
bool IsBorderEdge(const LandPiece& p, const Corner& a, const Corner& b, int maxX) {
  if (a.x == 0 && b.x == 0) return true;
  const bool reachesRight = p.piece == 0 || p.piece == 3;
  if (reachesRight && a.x == maxX && b.x == maxX) return true;
  if (p.piece == 0 && a.y == 0 && b.y == 0) return true;
  return false;
}

struct Shore {
  std::vector<std::vector<Corner>> runs;  // polylines of consecutive water edges
  std::vector<Seg> water;                 // the same as segments
  std::vector<Seg> all;                   // every edge
};

Shore FindShore(const LandPiece& p) {
  Shore s;
  const auto& c = p.corners;
  const size_t n = c.size();
  int maxX = 0;
  for (const auto& k : c) maxX = std::max(maxX, k.x);
  // Start the walk just after a border edge so that runs do not wrap (an island has none).
  size_t start = 0;
  for (size_t i = 0; i < n; ++i)
    if (IsBorderEdge(p, c[i], c[(i + 1) % n], maxX)) start = (i + 1) % n;
  std::vector<Corner> run;
  for (size_t k = 0; k < n; ++k) {
    const Corner& a = c[(start + k) % n];
    const Corner& b = c[(start + k + 1) % n];
    s.all.push_back({double(a.x), double(a.y), double(b.x), double(b.y)});
    if (IsBorderEdge(p, a, b, maxX)) {
      if (run.size() > 1) s.runs.push_back(run);
      run.clear();
      continue;
    }
    if (run.empty()) run.push_back(a);
    run.push_back(b);
    s.water.push_back(s.all.back());
  }
  if (run.size() > 1) s.runs.push_back(run);
  return s;
}

void ShorePath(cairo_t* cr, const Shore& s, bool closedIsland) {
  for (const auto& run : s.runs) {
    cairo_move_to(cr, run[0].x, run[0].y);
    for (size_t i = 1; i < run.size(); ++i) cairo_line_to(cr, run[i].x, run[i].y);
    if (closedIsland) cairo_close_path(cr);
  }
}

double MinDist(const std::vector<Seg>& segs, double x, double y) {
  double d = 1e9;
  for (const auto& s : segs) d = std::min(d, DistToSeg(s, x, y));
  return d;
}

void Rock(cairo_t* cr, double x, double y, double r, Rng& rng) {
  // Shadow to the lower right, then an irregular stone lit from the top left.
  Ellipse(cr, x + r * 0.35, y + r * 0.45, r * 1.05, r * 0.7);
  SetColor(cr, 0x000000, 0.25);
  cairo_fill(cr);
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    double rr = r * rng.Uniform(0.75, 1.05);
    double px = x + std::cos(a) * rr, py = y + std::sin(a) * rr * 0.75;
    if (i == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
  SetRadial(cr, x - r * 0.45, y - r * 0.45, x, y, r * 1.2, {0xD8D4CC, 0x9A948A, 0x6A645C});
  FillOutline(cr, 0x3E3A36, 1.0);
  Line(cr, x - r * 0.5, y - r * 0.25, x - r * 0.1, y - r * 0.45, 0xF0EEE8, 1.0);
}

// A wet rock of the storm coast: dark slate, glistening along its top.
void WetRock(cairo_t* cr, double x, double y, double r, Rng& rng) {
  const int n = 8;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    double rr = r * rng.Uniform(0.7, 1.05);
    double px = x + std::cos(a) * rr * 1.25, py = y + std::sin(a) * rr * 0.7;
    if (i == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
  SetRadial(cr, x - r * 0.4, y - r * 0.4, x, y, r * 1.3, {0x5C646C, 0x3A4046, 0x24282E});
  FillOutline(cr, 0x16191D, 1.0);
  cairo_arc(cr, x - r * 0.1, y + r * 0.2, r * 0.75, 1.15 * M_PI, 1.65 * M_PI);
  SetColor(cr, 0xC8D4DC, 0.85);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// `wind` (0 for calm) bends the crowns: they lean and stream out to the right.
void Bush(cairo_t* cr, double x, double y, double r, const LandLook& look, double wind) {
  Ellipse(cr, x + r * 0.4, y + r * 0.5, r * 1.2, r * 0.75);
  SetColor(cr, 0x1E4A1A, 0.35);
  cairo_fill(cr);
  const double offs[3][3] = {{-0.55, 0.1, 0.7}, {0.5, 0.15, 0.7}, {0, -0.3, 0.8}};
  for (const auto& o : offs) {
    const double lean = wind * (o[0] + 0.6) * 0.5;
    Ellipse(cr, x + (o[0] + lean) * r, y + o[1] * r, o[2] * r * (1 + wind * 0.3), o[2] * r * (1 - wind * 0.15));
  }
  SetRadial(cr, x - r * 0.5, y - r * 0.6, x, y, r * 1.3, {look.bush[0], look.bush[1], look.bush[2]});
  FillOuterOutline(cr, 0x1C3A18, 1.0);
}

void Tree(cairo_t* cr, double x, double y, double r, Rng& rng, bool pine, const LandLook& look, double wind) {
  // Shadow falls to the lower right.
  Ellipse(cr, x + r * 0.55, y + r * 0.6, r * 1.15, r * 0.8);
  SetColor(cr, 0x163C16, 0.4);
  cairo_fill(cr);
  if (pine && wind == 0) {
    // A conifer from above: a star of needles in two rings.
    for (int ring = 0; ring < 2; ++ring) {
      const double rr = ring ? r * 0.6 : r;
      const int spikes = 16;
      for (int i = 0; i < 2 * spikes; ++i) {
        double a = M_PI * i / spikes + ring * 0.3;
        double d = i % 2 ? rr * 0.9 : rr;
        double px = x + std::cos(a) * d, py = y + std::sin(a) * d;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
      }
      cairo_close_path(cr);
      SetRadial(cr, x - rr * 0.5, y - rr * 0.5, x, y, rr * 1.2,
                ring ? std::initializer_list<uint32_t>{look.pineInner[0], look.pineInner[1]}
                     : std::initializer_list<uint32_t>{look.pine[0], look.pine[1]});
      FillOutline(cr, 0x123A1E, 0.9);
    }
    return;
  }
  // A broadleaf crown made of a few overlapping lobes; in the wind the lobes trail out to the
  // right in a comet-like streak, the crown torn thin on its windward side.
  const int lobes = 5;
  for (int i = 0; i < lobes; ++i) {
    double a = 2 * M_PI * i / lobes + rng.Uniform(0, 0.5);
    double lx = x + std::cos(a) * r * 0.45, ly = y + std::sin(a) * r * 0.45;
    double lr = r * rng.Uniform(0.55, 0.65);
    if (wind > 0)
      lx += wind * r * 0.55 * (std::cos(a) + 1), ly -= wind * r * 0.1 * (std::cos(a) + 1),
          lr *= 1 - wind * 0.2 * (1 - std::cos(a));
    Ellipse(cr, lx, ly, lr * (1 + wind * 0.35), lr * (1 - wind * 0.15));
  }
  Circle(cr, x, y, r * 0.6);
  for (int k = 1; k <= 2 && wind > 0; ++k)  // the crown's tail, torn out downwind
    Ellipse(cr, x + r * (0.9 + 0.55 * k) * wind, y - r * 0.12 * k, r * (0.5 - 0.12 * k), r * (0.36 - 0.08 * k));
  SetRadial(cr, x - r * 0.5, y - r * 0.55, x, y, r * 1.15, {look.crown[0], look.crown[1], look.crown[2]});
  FillOuterOutline(cr, 0x173E18, 1.0);
  Circle(cr, x - r * 0.35, y - r * 0.35, r * 0.25);
  SetColor(cr, look.crownLight, 0.7);
  cairo_fill(cr);
  if (wind > 0)  // leaves torn off downwind
    for (int k = 0; k < 3; ++k) {
      const double lx = x + r * (1.2 + 0.5 * k + wind * 0.4), ly = y + rng.Uniform(-0.6, 0.6) * r;
      Ellipse(cr, lx, ly, 1.6, 0.9);
      SetColor(cr, look.crown[1]);
      cairo_fill(cr);
    }
}

// What makes the shore a storm coast: dark wet rock along the water, rain streaks driven by the
// wind over the land, and the dark edge of the storm cloud hanging over its top (under the panel).
void StormWeather(cairo_t* cr, const LandPiece& piece, const Shore& shore, int w, int h, Rng& rng) {
  // Wet rock in the surf and on the beach.
  for (const auto& s : shore.water) {
    const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    double nx = -(s.y1 - s.y0) / len, ny = (s.x1 - s.x0) / len;
    const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
    if (!InsideOutline(piece.corners, mx + nx * 3, my + ny * 3)) nx = -nx, ny = -ny;
    for (double t = rng.Uniform(4, 24); t < len - 4; t += rng.Uniform(18, 42)) {
      const double d = rng.Uniform(3, 11), r = rng.Uniform(3, 6);
      WetRock(cr, s.x0 + (s.x1 - s.x0) * t / len + nx * d, s.y0 + (s.y1 - s.y0) * t / len + ny * d, r, rng);
    }
  }
  // Rain: thin light streaks, falling steeply to the right with the wind.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < w * h / 90; ++i) {
    const double x = rng.Uniform(-10, w), y = rng.Uniform(-10, h), len = rng.Uniform(7, 14);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + len * 0.3, y + len);
    SetColor(cr, 0xC8D2DC, rng.Uniform(0.35, 0.6));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  }
  // The cloud's edge: a dark grey band along the top with a lumpy, softer lower edge.
  cairo_rectangle(cr, 0, 0, w, 12);
  SetGradient(cr, 0, 0, 0, 12, {0x1C2028, 0x2C323C});
  cairo_fill(cr);
  for (double x = -10; x < w + 10; x += rng.Uniform(16, 30)) {
    const double r = rng.Uniform(9, 17);
    Ellipse(cr, x, 8 + rng.Uniform(-2, 3), r * 1.4, r * 0.75);
    SetRadial(cr, x, 4, x, 8, r * 1.4, {0x3A414C, 0x2E343E, 0x262B34});
    cairo_fill(cr);
  }
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 10, 0, 40);
  cairo_pattern_add_color_stop_rgba(shade, 0, 0.1, 0.12, 0.15, 0.55);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0.1, 0.12, 0.15, 0.0);
  cairo_rectangle(cr, 0, 10, w, 30);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

}  // namespace

Image Land(const LandPiece& piece) {
  int w = 0, h = 0;
  for (const auto& c : piece.corners) {
    w = std::max(w, c.x + 1);
    h = std::max(h, c.y + 1);
  }
  if (piece.piece == 0) w = std::min(w, 800);
  const Shore shore = FindShore(piece);
  const bool island = shore.water.size() == piece.corners.size();
  const double beach = piece.piece == 0 ? 14 : 10;  // sand width from the water's edge
  const bool storm = piece.piece == 0;              // the shore piece is shown on storm levels only
  const LandLook& look = storm ? kStorm : kSunny;
  const double wind = storm ? 1.0 : 0.0;

  cairo_surface_t* canvas = NewCanvas(w, h);
  cairo_t* cr = cairo_create(canvas);
  Rng rng(static_cast<uint32_t>(piece.record * 7919));

  // Meadow: lit from the top left, with darker and lighter patches and grass tufts.
  SetGradient(cr, 0, 0, w, h, {look.meadow[0], look.meadow[1], look.meadow[2]});
  cairo_paint(cr);
  for (int i = 0; i < w * h / 700; ++i) {
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h), r = rng.Uniform(6, 18);
    Ellipse(cr, x, y, r, r * 0.7);
    SetColor(cr, rng.Int(2) ? look.patchDark : look.patchLight, 0.35);
    cairo_fill(cr);
  }
  for (int i = 0; i < w * h / 40; ++i) {
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h);
    // In the storm the grass lies flat in the wind, blown to the right.
    const double dx = storm ? rng.Uniform(2.5, 4.5) : rng.Uniform(-1.5, 1.5),
                 dy = storm ? -rng.Uniform(0.3, 1.2) : -rng.Uniform(1.5, 3);
    Line(cr, x, y, x + dx, y + dy, rng.Int(3) ? look.tuftDark : look.tuftLight, 0.8);
  }

  // Beach: a dark grass rim, dry sand, wet sand and surf, all along the water edges.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  struct Band {
    double half;
    uint32_t colour;
  };
  const Band bands[] = {{beach + 3, look.rim}, {beach + 1.5, look.rimLight}, {beach, look.sand},
                        {6.5, look.sandWet},   {4.5, look.sandDark},         {look.surfWidth + 1, look.surfShade}};
  // Bays of sand that make the beach's inner edge irregular.
  struct Blob {
    double x, y, r;
  };
  std::vector<Blob> blobs;
  for (const auto& s : shore.water) {
    const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    double nx = -(s.y1 - s.y0) / len, ny = (s.x1 - s.x0) / len;
    const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
    if (!InsideOutline(piece.corners, mx + nx * 3, my + ny * 3)) nx = -nx, ny = -ny;
    for (double t = rng.Uniform(0, 20); t < len - 6; t += rng.Uniform(14, 34)) {
      double r = beach * rng.Uniform(0.5, 0.95);
      blobs.push_back(
          {s.x0 + (s.x1 - s.x0) * t / len + nx * beach * 0.8, s.y0 + (s.y1 - s.y0) * t / len + ny * beach * 0.8, r});
    }
  }
  for (const auto& b : bands) {
    ShorePath(cr, shore, island);
    SetColor(cr, b.colour);
    cairo_set_line_width(cr, 2 * b.half);
    cairo_stroke(cr);
    if (b.half > beach - 0.1) {
      for (const auto& bl : blobs) Circle(cr, bl.x, bl.y, bl.r + (b.half - beach));
      cairo_fill(cr);
    }
    if (b.colour == look.sand) {
      // Pebbles and shading in the dry sand.
      for (const auto& s : shore.water) {
        const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        for (int i = 0; i < len / 3; ++i) {
          double t = rng.Uniform(), d = rng.Uniform(-beach, beach);
          double nx = -(s.y1 - s.y0) / len, ny = (s.x1 - s.x0) / len;
          double x = s.x0 + t * (s.x1 - s.x0) + nx * d, y = s.y0 + t * (s.y1 - s.y0) + ny * d;
          Circle(cr, x, y, rng.Uniform(0.5, 1.1));
          SetColor(cr, rng.Int(2) ? look.pebbleDark : look.pebbleLight, 0.9);
          cairo_fill(cr);
        }
      }
    }
  }
  // Breaking surf: a band of foam along the water's edge, lumpy on its inland side where the
  // waves run up the sand. The storm's surf is wider and throws up a second line of spray.
  for (const auto& s : shore.water) {
    const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    double nx = -(s.y1 - s.y0) / len, ny = (s.x1 - s.x0) / len;
    const double mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
    if (!InsideOutline(piece.corners, mx + nx * 3, my + ny * 3)) nx = -nx, ny = -ny;
    int k = 0;
    for (double t = 0; t < len; t += 3.2, ++k) {
      const double x = s.x0 + (s.x1 - s.x0) * t / len, y = s.y0 + (s.y1 - s.y0) * t / len;
      const double run = look.surfWidth * (0.35 + 0.65 * Hash(k, static_cast<int>(s.x0 + s.y0), 313));
      Circle(cr, x + nx * run * 0.45, y + ny * run * 0.45, run * 0.55 + 0.8);
    }
    SetColor(cr, storm ? 0x9AA4A8 : 0xDCEEF0);
    cairo_fill(cr);
    for (double t = 0; t < len; t += 2.2) {
      const double x = s.x0 + (s.x1 - s.x0) * t / len, y = s.y0 + (s.y1 - s.y0) * t / len;
      Circle(cr, x, y, 1.2 + 0.6 * Hash(static_cast<int>(x), static_cast<int>(y), 317));
    }
    SetColor(cr, storm ? 0xB4BCC0 : kFoam);
    cairo_fill(cr);
  }

  // Rocks on the beach, bushes and trees on the grass, kept clear of the edges.
  auto inside = [&](double x, double y, double margin) {
    return x >= 0 && y >= 0 && x < w && y < h && InsideOutline(piece.corners, x, y) &&
           MinDist(shore.all, x, y) >= margin;
  };
  const int area = w * h;
  for (int i = 0, placed = 0; i < 400 && placed < std::max(3, area / 2500); ++i) {
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h), r = rng.Uniform(2.5, 5);
    double d = MinDist(shore.water, x, y);
    if (!inside(x, y, 4 + r) || d > beach + 4) continue;
    Rock(cr, x, y, r, rng);
    ++placed;
  }
  struct Spot {
    double x, y, r;
  };
  std::vector<Spot> spots;
  auto free = [&](double x, double y, double r) {
    for (const auto& s : spots)
      if (std::hypot(s.x - x, s.y - y) < (s.r + r) * 0.9) return false;
    return true;
  };
  const int trees = std::max(2, area / 2400);
  for (int i = 0, placed = 0; i < 3000 && placed < trees; ++i) {
    double r = rng.Uniform(6, 11);
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h);
    if (!inside(x, y, r + 3) || MinDist(shore.water, x, y) < beach + r + 1 || !free(x, y, r)) continue;
    spots.push_back({x, y, r});
    ++placed;
  }
  // Flower patches in the meadow.
  for (int i = 0, placed = 0; look.flowers && i < 800 && placed < area / 1500 + 1; ++i) {
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h);
    if (!inside(x, y, 5) || MinDist(shore.water, x, y) < beach + 5) continue;
    const uint32_t petal = rng.Int(3) == 0 ? 0xFFE45A : (rng.Int(2) ? 0xFFFFFF : 0xA8D8FF);
    for (int k = 0; k < 5; ++k) {
      Circle(cr, x + rng.Uniform(-4, 4), y + rng.Uniform(-3, 3), 0.9);
      SetColor(cr, petal);
      cairo_fill(cr);
    }
    ++placed;
  }
  std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
  for (const auto& s : spots) {
    if (s.r < 7.5) Bush(cr, s.x, s.y, s.r * 0.8, look, wind);
    else Tree(cr, s.x, s.y, s.r, rng, rng.Int(3) == 0, look, wind);
  }
  for (int i = 0, placed = 0; i < 600 && placed < area / 4000 + 1; ++i) {
    double x = rng.Uniform(0, w), y = rng.Uniform(0, h);
    if (!inside(x, y, 6) || MinDist(shore.water, x, y) < beach + 4 || !free(x, y, 4)) continue;
    Rock(cr, x, y, rng.Uniform(2.5, 4), rng);
    ++placed;
  }

  if (storm) StormWeather(cr, piece, shore, w, h, rng);

  cairo_destroy(cr);
  Image drawn = ImageFromCairo(canvas, 1);
  cairo_surface_destroy(canvas);
  // Land is exactly the outline: pixel centres inside it keep their colour, all else is clear.
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (IsLandPixel(piece, x, y)) out.At(x, y) = drawn.At(x, y) == kMagenta ? kSand : drawn.At(x, y);
  return out;
}

}  // namespace forge::sprites
