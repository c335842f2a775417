// Animated effects: hits, splashes, explosions and the muzzle flash. Pictures have no
// translucency, so an effect fades by thinning out: its puffs shrink and break apart.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art.h"
#include "sprites_draw.h"

namespace forge::sprites {
namespace {

using namespace art;

constexpr int kFrames = 15;
constexpr double kCell = 64;

// A round puff lit from the top left.
void Puff(cairo_t* cr, double x, double y, double r, uint32_t light, uint32_t dark, uint32_t line) {
  if (r < 0.6) return;
  Circle(cr, x, y, r);
  SetRadial(cr, x - r * 0.45, y - r * 0.5, x, y, r * 1.15, {light, dark});
  FillOutline(cr, line, r > 3 ? 1.0 : 0.6);
}

// Overlapping puffs drawn as one cartoon cloud: a single outer outline, then each puff's shading.
class Cloud {
 public:
  void Add(double x, double y, double r, uint32_t light, uint32_t dark) {
    if (r >= 0.8) puffs_.push_back({x, y, r, light, dark});
  }
  void Draw(cairo_t* cr, uint32_t line, double lineWidth = 1.2) const {
    for (const auto& p : puffs_) Circle(cr, p.x, p.y, p.r + lineWidth);
    SetColor(cr, line);
    cairo_fill(cr);
    for (const auto& p : puffs_) {
      Circle(cr, p.x, p.y, p.r);
      SetRadial(cr, p.x - p.r * 0.45, p.y - p.r * 0.5, p.x, p.y, p.r * 1.15, {p.light, p.dark});
      cairo_fill(cr);
    }
  }

 private:
  struct P {
    double x, y, r;
    uint32_t light, dark;
  };
  std::vector<P> puffs_;
};

// Fire colour by heat: 1 white-yellow, 0.5 orange, 0 dark red.
uint32_t Fire(double heat) {
  heat = std::clamp(heat, 0.0, 1.0);
  if (heat > 0.66) return Mix(0xFFA81E, 0xFFF6B0, (heat - 0.66) / 0.34);
  if (heat > 0.33) return Mix(0xD8401A, 0xFFA81E, (heat - 0.33) / 0.33);
  return Mix(0x6A2414, 0xD8401A, heat / 0.33);
}

uint32_t Smoke(double t) { return Mix(0x5A5A60, 0x9A9CA2, t); }

// A star-shaped flash.
void Flash(cairo_t* cr, double cx, double cy, double r, int points, double rot) {
  if (r < 1) return;
  for (int i = 0; i < 2 * points; ++i) {
    double a = rot + M_PI * i / points;
    double d = i % 2 ? r * 0.38 : r;
    if (i == 0) cairo_move_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    else cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
  }
  cairo_close_path(cr);
  SetRadial(cr, cx, cy, cx, cy, r, {0xFFFFFF, 0xFFF07A, 0xFFA020});
  FillOutline(cr, 0xC0501A, 0.8);
}

void Sparks(cairo_t* cr, double cx, double cy, double t, int count, double reach, int seed) {
  Rng rng(static_cast<uint32_t>(seed));
  for (int i = 0; i < count; ++i) {
    double a = rng.Uniform(0, 2 * M_PI), speed = rng.Uniform(0.6, 1.0), life = rng.Uniform(0.5, 1.0);
    if (t > life) continue;
    double d = reach * speed * std::sqrt(t / life) + 3;
    double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d + 5 * t * t;  // sparks drop a little
    double tail = 4 * (1 - t / life) + 1;
    double heat = 1 - t / life;
    Line(cr, x - std::cos(a) * tail, y - std::sin(a) * tail, x, y, Fire(0.4 + heat * 0.6), 1.6);
  }
}

// A cloud of smoke puffs that grows, rises and thins out; `thin` in 0..1 removes puffs.
void SmokeCloud(cairo_t* cr, double cx, double cy, double radius, double thin, int count, int seed, uint32_t light,
                uint32_t dark) {
  Rng rng(static_cast<uint32_t>(seed));
  Cloud cloud;
  for (int i = 0; i < count; ++i) {
    double a = rng.Uniform(0, 2 * M_PI), d = std::sqrt(rng.Uniform()) * radius;
    double r = radius * rng.Uniform(0.4, 0.65) * (1 - thin * 0.75);
    double keep = rng.Uniform();
    if (keep < thin) continue;
    // Later puffs drift apart as the cloud breaks up.
    d *= 1 + thin * 0.6;
    cloud.Add(cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8, r, light, dark);
  }
  cloud.Draw(cr, Darken(dark, 0.45));
}

void BulletHit(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  if (f >= 3)
    SmokeCloud(cr, 32, 32 - t * 8, 5 + 12 * t, std::max(0.0, t * 1.2 - 0.2), 7, 260 + f % 2, Smoke(0.9), Smoke(0.4));
  Sparks(cr, 32, 32, t, 14, 22, 26);
  if (f < 5) Flash(cr, 32, 32, 13 - f * 2.2, 4 + f % 2, f * 0.4);
}

void HeavyHit(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  // Shock ring.
  if (f < 8) {
    Circle(cr, 32, 32, 6 + f * 3.4);
    SetColor(cr, f < 4 ? 0xFFF4C0 : 0xD8E0E8);
    cairo_set_line_width(cr, std::max(1.0, 3.0 - f * 0.35));
    cairo_stroke(cr);
  }
  if (f >= 2) {
    double thin = std::max(0.0, t * 1.3 - 0.3);
    SmokeCloud(cr, 32, 31 - t * 5, 8 + 12 * t, thin, 12, 300, Smoke(0.85), Smoke(0.3));
  }
  // Fireball core that cools.
  if (f < 9) {
    Rng rng(31);
    double heat = 1 - f / 9.0;
    Cloud fire;
    for (int i = 0; i < 8; ++i) {
      double a = rng.Uniform(0, 2 * M_PI), d = rng.Uniform(0, 6 + f);
      fire.Add(32 + std::cos(a) * d, 32 + std::sin(a) * d, (6 + f * 0.9) * (1 - f / 11.0), Fire(heat + 0.2),
               Fire(heat - 0.2));
    }
    fire.Draw(cr, Fire(heat - 0.6));
  }
  Sparks(cr, 32, 32, t, 20, 24, 55);
  if (f < 4) Flash(cr, 32, 32, 20 - f * 4, 6, 0.2 + f * 0.3);
}

void Splash(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  const double baseY = 58;
  // A deep blue outline and shade set the white water off against the sea's own blues.
  const uint32_t water = 0xCCEFF8, waterDark = 0x6CB4DA, line = 0x0A2A52;
  // Foam ring spreading on the surface, flat so that it stays above the cell's foot.
  double rx = 8 + 18 * std::sqrt(t), ry = 1.8 + 1.4 * std::sqrt(t);
  if (t < 0.55) {
    Ellipse(cr, 32, baseY, rx, ry);
    SetColor(cr, kFoam);
    FillOutline(cr, line, 1.2);
    Ellipse(cr, 32, baseY, rx * 0.6, ry * 0.55);
    SetColor(cr, waterDark);
    cairo_fill(cr);
  } else {
    Rng rng(77);
    const int pieces = 14;
    for (int i = 0; i < pieces; ++i) {
      if (rng.Uniform() < (t - 0.55) * 2) continue;
      // What is left of the ring: small lumps of foam, each with the splash's dark rim.
      const double a = 2 * M_PI * (i + 0.3) / pieces;
      const double x = 32 + rx * std::cos(a), y = baseY + ry * 0.6 * std::sin(a), r = 1.6;
      Circle(cr, x, y, r + 0.9);
      SetColor(cr, line);
      cairo_fill(cr);
      Circle(cr, x, y, r);
      SetColor(cr, kFoam);
      cairo_fill(cr);
    }
  }
  // The column rises fast and falls back; it is built of foamy lumps, with two side jets.
  const double rise = std::sin(M_PI * std::min(1.0, t * 1.25));
  const double height = 46 * rise;
  if (height > 3) {
    Cloud column;
    Rng jit(55);
    const double spreadOut = 1 + t * 0.8;  // the lumps drift apart as the column collapses
    const int lumps = 16;
    for (int k = 0; k < lumps; ++k) {
      const double u = k / double(lumps - 1);
      const double r = (6.5 - 3 * u) * (1 - t * 0.35);
      const double x = 32 + jit.Uniform(-2, 2) * spreadOut;
      const double y = baseY - 4 - u * height;
      column.Add(x, y, r, u > 0.6 ? kWhite : water, waterDark);
    }
    for (int side = -1; side <= 1; side += 2)
      for (int k = 1; k <= 8; ++k) {
        const double u = k / 8.0;
        const double x = 32 + side * (5 + u * 12 * (1 + 0.5 * t)), y = baseY - 5 - u * height * 0.5 + u * u * 8 * t;
        column.Add(x, y, 4.2 - u * 2.2, water, waterDark);
      }
    column.Draw(cr, line, 1.3);
  }
  // Droplets thrown out in arcs.
  Rng rng(99);
  for (int i = 0; i < 16; ++i) {
    double vx = rng.Uniform(-22, 22), vy = rng.Uniform(30, 54), r = rng.Uniform(1.2, 2.6);
    double tt = t * 1.1;
    double x = 32 + vx * tt, y = baseY - vy * tt + 62 * tt * tt;
    if (y + r > baseY + 2 || tt > 1) continue;
    const double dr = r * (1 - t * 0.5);
    Circle(cr, x, y, dr + 0.9);
    SetColor(cr, line);
    cairo_fill(cr);
    Puff(cr, x, y, dr, kWhite, water, line);
  }
}

void LandBurst(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  const double baseY = 58;
  // Dust cloud rising and spreading.
  if (f >= 1) {
    double thin = std::max(0.0, t * 1.25 - 0.25);
    // Dark, wet soil thrown up with the dust, not pale sand.
    SmokeCloud(cr, 32, baseY - 10 - 18 * t, 9 + 13 * t, thin, 14, 410, 0x8E7452, 0x4A3620);
  }
  // Fire flash at the foot early on.
  if (f < 6) {
    double heat = 1 - f / 6.0;
    Cloud fire;
    for (int i = -1; i <= 1; ++i)
      fire.Add(32 + i * (5 + f), baseY - 8 - f * 1.5 - (i == 0) * 5, 9 - f * 0.8, Fire(heat + 0.3), Fire(heat - 0.2));
    fire.Draw(cr, Fire(heat - 0.6));
    // A white-hot flash at the foot, brighter and wider than the fire round it.
    if (f < 3) {
      Flash(cr, 32, baseY - 13, 15 - f * 3.5, 6, 0.5 + f * 0.3);
      Circle(cr, 32, baseY - 13, 6 - f * 1.6);
      SetColor(cr, 0xFFFFFF);
      cairo_fill(cr);
    }
  }
  // Clods of earth flying in arcs.
  Rng rng(123);
  for (int i = 0; i < 14; ++i) {
    double vx = rng.Uniform(-25, 25), vy = rng.Uniform(35, 60), r = rng.Uniform(1.3, 2.8);
    double x = 32 + vx * t, y = baseY - 4 - vy * t + 70 * t * t;
    if (f < 2 || y + r > baseY + 3) continue;  // thrown out of the flash, not drawn over it
    Puff(cr, x, y, r, 0x6E4E2C, 0x3A2412, 0x1E1208);
  }
  // Scorch at the base, shrinking away at the end.
  if (t < 0.85) {
    Ellipse(cr, 32, baseY + 0.5, (10 + 8 * std::min(1.0, t * 3)) * (1 - t * 0.6), 2 + 1.0 * std::min(1.0, t * 3));
    SetColor(cr, 0x2E2216);
    cairo_fill(cr);
  }
}

// Everything of the big explosion stays within this radius of the cell's centre, so that its
// fullest frames fill the cell to 2 px from each edge and nothing is cut off flat.
constexpr double kReach = 29.9;

void LargeExplosion(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  const double cx = 32, cy = 32;
  // How far the fire has spread: nearly all of the cell by frame 3.
  const double spread = 1 - std::exp(-(f + 1) / 1.1);
  // Smoke: it rises out of the fire from frame 3, takes the fireball's place and thins out, but
  // some is left to the last frame.
  if (f >= 3) {
    Rng rng(520);
    Cloud smoke;
    const double thin = std::clamp((t - 0.45) * 1.25, 0.0, 0.82);
    for (int i = 0; i < 22; ++i) {
      const double a = rng.Uniform(0, 2 * M_PI), u = std::sqrt(rng.Uniform()), keep = rng.Uniform();
      const double shade = rng.Uniform(0, 0.5);
      if (keep < thin) continue;
      const double r = (6.5 + 4.5 * (1 - u)) * (1 - thin * 0.45);
      const double d = std::min(u * 27 * (0.8 + 0.3 * t), kReach - r - 1.2);
      const double y = cy + std::sin(a) * d - 3 * t;
      if (y - r < cy - kReach + 1) continue;
      smoke.Add(cx + std::cos(a) * d, y, r, Smoke(0.55 - t * 0.35 + shade), Smoke(0.05 + shade * 0.3));
    }
    smoke.Draw(cr, 0x26262A);
  }
  // The fireball: puffs that fill the reach, white-hot in the middle at first, then orange, red
  // and dark red as the fire cools and breaks up.
  if (f < 11) {
    Rng rng(42);
    const double heat = 1 - f / 10.5;
    const double shrink = f > 6 ? 1 - (f - 6) / 5.5 : 1;
    const double radius = (kReach - 1.2) * spread;
    Cloud fire;
    for (int i = 0; i < 26; ++i) {
      const double a = rng.Uniform(0, 2 * M_PI), u = std::sqrt(rng.Uniform()), jitter = rng.Uniform(-0.12, 0.12);
      const double keep = rng.Uniform();
      if (f > 6 && keep < (f - 6) / 5.0) continue;
      const double r = std::max(1.0, radius * (0.42 - 0.16 * u) * shrink);
      const double d = std::max(0.0, std::min(u * radius, radius - r));
      const double h = heat + jitter + (1 - u) * 0.3;
      fire.Add(cx + std::cos(a) * d, cy + std::sin(a) * d, r, Fire(h + 0.3), Fire(h - 0.1));
    }
    // A ring of puffs along the rim holds the ball's round outline out to the reach.
    for (int k = 0; k < 12; ++k) {
      const double a = k * M_PI / 6 + rng.Uniform(-0.12, 0.12), size = rng.Uniform(0.2, 0.36);
      if (f > 6 && rng.Uniform() < (f - 6) / 4.0) continue;
      const double r = std::max(1.0, radius * size * shrink), d = radius - r;
      const double h = heat + rng.Uniform(-0.1, 0.05);
      fire.Add(cx + std::cos(a) * d, cy + std::sin(a) * d, r, Fire(h + 0.2), Fire(h - 0.2));
    }
    fire.Draw(cr, Fire(heat - 0.65), 1.2);
  }
  // Debris flung out to the cell's edge, each piece with a short fiery trail.
  Rng deb(7);
  for (int i = 0; i < 12; ++i) {
    const double a = deb.Uniform(0, 2 * M_PI), s = deb.Uniform(0.75, 1.0), size = deb.Uniform(1.2, 2.0);
    const double d = 6 + (kReach - 6) * s * std::min(1.0, std::sqrt(t * 3.5));
    if (f < 1 || t > 0.75 || d > kReach - size - 0.5) continue;
    if (f < 9 && d < (kReach - 1.2) * spread * 0.8) continue;  // inside the fireball
    const double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
    const double tail = std::min(6.0, d - 4);
    Line(cr, x - std::cos(a) * tail, y - std::sin(a) * tail, x, y, Fire(0.75 - t), 1.4);
    Polygon(cr, {{x - size, y - size * 0.6},
                 {x + size, y - size},
                 {x + size * 0.7, y + size},
                 {x - size * 0.7, y + size * 0.6}});
    SetColor(cr, 0x202024);
    cairo_fill(cr);
  }
  // The white-hot core of the first frames.
  if (f < 4) {
    if (f < 2) Flash(cr, cx, cy, kReach - 1 - f * 6, 8, 0.1 + f * 0.2);
    const double r = 11 - f * 1.5;
    Circle(cr, cx, cy, r);
    SetRadial(cr, cx, cy, cx, cy, r, {0xFFFFFF, 0xFFFFFF, 0xFFF4A8});
    cairo_fill(cr);
  }
}

void SmokePuff(cairo_t* cr, int f) {
  const double t = f / double(kFrames - 1);
  SmokeCloud(cr, 32, 34 - t * 10, 5 + 14 * t, std::max(0.0, t * 1.2 - 0.2), 9, 640, Smoke(0.95), Smoke(0.45));
}

// The muzzle flash: a white-hot burst thrown forward (up) from the pivot at the cell's centre,
// in ten different shapes that the frames cycle through, each shot showing the next: long
// narrow cones, wide stars and ragged bursts, small and large, each leaning a little to one side,
// with sparks thrown ahead of the largest. Only white, yellow and orange: no smoke, nothing grey.
void MuzzleFlashFrame(cairo_t* cr, int f) {
  struct Shape {
    double length;  // of the forward spike, from the pivot
    double width;   // of its base
    double side;    // length of the side spikes
    double spread;  // their angle off the forward spike, radians
    double lean;    // the whole burst turned off straight ahead, radians
    int rays;       // thin rays between the spikes, 0 for none
    int sparks;     // sparks ahead of the burst
  };
  static constexpr Shape kShapes[10] = {
      {24, 8, 10, 0.55, 0.00, 0, 0},    // a long narrow cone
      {17, 12, 17, 1.05, -0.12, 2, 0},  // a wide star
      {30, 10, 14, 0.45, 0.10, 1, 3},   // a long cone with close spikes and sparks
      {14, 9, 9, 0.80, 0.18, 0, 0},     // a small puff
      {27, 12, 20, 1.20, -0.06, 2, 2},  // the widest burst
      {21, 7, 8, 0.35, -0.20, 0, 1},    // a slim jet leaning left
      {31, 13, 19, 0.95, 0.04, 3, 4},   // the fullest: long, wide, rays and sparks
      {18, 10, 13, 0.70, 0.22, 1, 0},   // a short star leaning right
      {25, 9, 16, 1.35, 0.00, 0, 2},    // a cross of a cone and flat side jets
      {20, 11, 11, 0.60, -0.16, 2, 1},  // a ragged middle-sized burst
  };
  const Shape& s = kShapes[f % 10];
  const double cx = 32, cy = 33;
  // One spike: a curved-sided blade from the pivot out along angle a (0 is straight up).
  auto spike = [&](double a, double len, double half) {
    const double dx = std::sin(a), dy = -std::cos(a), nx = -dy, ny = dx;
    const double tx = cx + dx * len, ty = cy + dy * len;
    cairo_move_to(cr, cx + nx * half, cy + ny * half);
    cairo_curve_to(cr, cx + nx * half + dx * len * 0.4, cy + ny * half + dy * len * 0.4, tx + nx * half * 0.3,
                   ty + ny * half * 0.3, tx, ty);
    cairo_curve_to(cr, tx - nx * half * 0.3, ty - ny * half * 0.3, cx - nx * half + dx * len * 0.4,
                   cy - ny * half + dy * len * 0.4, cx - nx * half, cy - ny * half);
    cairo_close_path(cr);
  };
  cairo_new_path(cr);
  spike(s.lean, s.length, s.width / 2);
  for (int side = -1; side <= 1; side += 2) {
    // The spikes on the side the burst leans to are a little longer: it reads as thrown that way.
    const double len = s.side * (1 + 0.25 * side * (s.lean > 0 ? 1 : s.lean < 0 ? -1 : 0));
    spike(s.lean + side * s.spread, len, s.width * 0.34);
    for (int r = 1; r <= s.rays; ++r) spike(s.lean + side * s.spread * r / (s.rays + 1.0), s.length * 0.6, 1.5);
  }
  // The whole star in one piece: an orange rim, a yellow body, white towards the pivot.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_path_t* star = cairo_copy_path(cr);
  SetColor(cr, 0xF07A18);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  cairo_append_path(cr, star);
  SetRadial(cr, cx, cy, cx, cy, s.length, {0xFFFFFF, 0xFFF8C8, 0xFFE050, 0xFFB428});
  cairo_fill(cr);
  cairo_path_destroy(star);
  // Sparks thrown ahead, just past the tip, on both sides of the line of fire.
  for (int k = 0; k < s.sparks; ++k) {
    const double a = s.lean + (k % 2 ? 1 : -1) * (0.12 + 0.09 * k);
    const double d = std::min(s.length + 2.5 + 1.5 * k, 31.0);
    Circle(cr, cx + std::sin(a) * d, cy - std::cos(a) * d, 1.3);
    SetColor(cr, 0xFFE050);
    FillOutline(cr, 0xF07A18, 0.8);
  }
  // The white-hot core at the muzzle.
  Ellipse(cr, cx + std::sin(s.lean) * 4, cy - std::cos(s.lean) * 4, s.width * 0.3, 4.5);
  SetColor(cr, 0xFFFFFF);
  cairo_fill(cr);
}

}  // namespace

Image Hit(int kind) {
  static void (*const kinds[])(cairo_t*, int) = {SmokePuff, BulletHit, Splash, LandBurst, LargeExplosion, HeavyHit};
  // Every frame keeps clear of its cell's edges (the pack's checks hold the forge to it).
  return Strip(kFrames, static_cast<int>(kCell), static_cast<int>(kCell), kinds[std::clamp(kind, 0, 5)]);
}

Image MuzzleFlash() { return Strip(10, 64, 64, MuzzleFlashFrame); }

}  // namespace forge::sprites
