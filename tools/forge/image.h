// Pictures as the forge makes them: 24-bit RGB pixels with exact magenta for transparency.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace forge {

// 0x00RRGGBB; exact magenta marks a transparent pixel.
constexpr uint32_t kMagenta = 0x00FF00FF;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row-major, top row first

  Image() = default;
  Image(int w, int h, uint32_t fill = kMagenta);
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// True for colours that are not magenta but close enough to read as a magenta fringe.
bool IsNearMagenta(uint32_t rgb);

// Turns an ARGB32 cairo surface into a picture. A pixel with alpha of at least `threshold`
// becomes opaque with its un-premultiplied colour (never blended towards magenta); any other
// pixel becomes exact magenta. Opaque colours that are near magenta are nudged away from it.
Image ImageFromCairo(cairo_surface_t* surface, int threshold = 128);

// A cairo ARGB32 surface of the given size, cleared to transparent. Caller destroys it.
cairo_surface_t* NewCanvas(int width, int height);

// Renders an SVG file at its own size scaled to width x height onto a new canvas.
// Throws std::runtime_error with the path when the file cannot be read or parsed.
cairo_surface_t* RenderSvg(const std::filesystem::path& file, int width, int height);

// A complete Windows BMP file (24 bits per pixel, bottom-up rows) of the picture.
std::vector<uint8_t> EncodeBmp24(const Image& image);

// Writes the picture as a PNG file (for looking at it).
void WritePng(const Image& image, const std::filesystem::path& file);

}  // namespace forge
