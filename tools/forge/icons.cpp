// Desktop icons: the player's gunship on a tile of sea and sky, as PNG files at the hicolor
// theme's sizes (the ship as the pack has it) and as one scalable SVG (the ship's own paths).
#include "icons.h"

#include <cairo-svg.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "art.h"
#include "pictures.h"
#include "sprites_draw.h"

namespace forge {

namespace {

// The icon is laid out on a 256-unit square and scaled to each size.
constexpr double kUnits = 256;

// The ship as premultiplied ARGB, magenta made transparent. Caller destroys it.
cairo_surface_t* ShipSurface(const Image& ship) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ship.width, ship.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < ship.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < ship.width; ++x) {
      const uint32_t p = ship.At(x, y);
      row[x] = p == kMagenta ? 0u : 0xFF000000u | p;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

void Check(cairo_status_t status, const std::filesystem::path& file) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
}

}  // namespace

const std::vector<int>& IconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

Image IconShip(const std::filesystem::path& assets) {
  for (const PackEntry& e : ReadPackList(assets / "pack.txt")) {
    if (e.source != "code:player-ship") continue;
    const Image both = RenderRecord(e, assets);
    // The record holds two frames stacked vertically.
    Image frame(both.width, std::min(both.height, sprites::kPlayerShipHeight));
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) frame.At(x, y) = both.At(x, y);
    return frame;
  }
  throw std::runtime_error("the pack list has no record drawn by code:player-ship");
}

void DrawIcon(cairo_t* cr, const Image& ship, double size, ShipArt art) {
  using namespace art;
  cairo_save(cr);
  cairo_scale(cr, size / kUnits, size / kUnits);
  // The tile: sky above a horizon at two thirds, the game's sea below it.
  const double inset = 8, horizon = 150;
  RoundedRect(cr, inset, inset, kUnits - 2 * inset, kUnits - 2 * inset, 44);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  SetGradient(cr, 0, inset, 0, horizon, {0x9ED8F4, 0xD6F0FA});
  cairo_fill(cr);
  cairo_rectangle(cr, 0, horizon, kUnits, kUnits - horizon);
  SetGradient(cr, 0, horizon, 0, kUnits, {kWater, Darken(kWater, 0.45)});
  cairo_fill(cr);
  // Two lines of swell below the ship.
  for (int i = 0; i < 2; ++i) {
    const double y = 200 + 24 * i;
    cairo_move_to(cr, 0, y);
    for (double x = 0; x <= kUnits; x += 4) cairo_line_to(cr, x, y + 3.5 * std::sin(x / 14.0 + i * 1.7));
    SetColor(cr, kFoam, 0.55 - 0.2 * i);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  // The ship, as wide as the tile allows, its waterline on the horizon.
  const double scale = (kUnits - 2 * inset - 8) / ship.width;
  const double x = (kUnits - ship.width * scale) / 2;
  const double y = horizon + 12 - ship.height * scale * 0.82;
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  if (art == ShipArt::Paths) {
    cairo_rectangle(cr, 0, 0, sprites::kPlayerShipWidth, sprites::kPlayerShipHeight);
    cairo_clip(cr);
    sprites::DrawPlayerShip(cr, 0);
  } else {
    cairo_surface_t* shipSurface = ShipSurface(ship);
    cairo_set_source_surface(cr, shipSurface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_surface_destroy(shipSurface);
  }
  cairo_restore(cr);
  // The tile's rim.
  RoundedRect(cr, inset, inset, kUnits - 2 * inset, kUnits - 2 * inset, 44);
  SetColor(cr, kNavyLine);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

int WriteIcons(const std::filesystem::path& assets, const std::filesystem::path& out) {
  const Image ship = IconShip(assets);
  for (int size : IconSizes()) {
    const std::string px = std::to_string(size);
    const std::filesystem::path dir = out / "hicolor" / (px + "x" + px) / "apps";
    std::filesystem::create_directories(dir);
    cairo_surface_t* canvas = NewCanvas(size, size);
    cairo_t* cr = cairo_create(canvas);
    DrawIcon(cr, ship, size);
    cairo_destroy(cr);
    const std::filesystem::path file = dir / "brinwick.png";
    const cairo_status_t st = cairo_surface_write_to_png(canvas, file.c_str());
    cairo_surface_destroy(canvas);
    Check(st, file);
  }
  const std::filesystem::path dir = out / "hicolor" / "scalable" / "apps";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "brinwick.svg";
  cairo_surface_t* svg = cairo_svg_surface_create(file.c_str(), kUnits, kUnits);
  cairo_t* cr = cairo_create(svg);
  DrawIcon(cr, ship, kUnits, ShipArt::Paths);
  cairo_destroy(cr);
  cairo_surface_finish(svg);
  const cairo_status_t st = cairo_surface_status(svg);
  cairo_surface_destroy(svg);
  Check(st, file);
  return 0;
}

}  // namespace forge
