// Picture conversion for the forge: cairo canvases to keyed RGB, BMP and PNG files.
#include "image.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace forge {

// Takes pictures from SVG files or cairo canvases to packed RGB pixels, and from there to BMP
// bytes or PNG files. Partial alpha does not survive the step to RGB: a pixel is either kept as an
// opaque colour or left at the image's fill, with one key colour reserved for transparency.
// Surfaces handed out here belong to the caller, while the failure paths release what they hold
// before throwing.
Image::Image(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// The key itself returns false, so callers that must avoid both have to test for it separately.
bool IsNearMagenta(uint32_t rgb) {
  if (rgb == kMagenta) return false;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r >= 200 && b >= 200 && g <= 60;
}

Image ImageFromCairo(cairo_surface_t* surface, int threshold) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface);
  int h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      int a = p >> 24;
      // Skipped pixels keep the fill that `out` was built with. The zero test matters when the
      // threshold is 0 or less, since the lines below divide by alpha.
      if (a < threshold || a == 0) continue;
      // Cairo stores colour premultiplied, so this undoes it: alpha 128 with red 64 gives 64 * 255
      // / 128 = 127.
      int r = ((p >> 16) & 0xFF) * 255 / a;
      int g = ((p >> 8) & 0xFF) * 255 / a;
      int b = (p & 0xFF) * 255 / a;
      r = std::min(r, 255);
      g = std::min(g, 255);
      b = std::min(b, 255);
      uint32_t rgb = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
      // Artwork close to the key is moved away from it, so an opaque pixel cannot pass for a
      // transparent one. For example, 250, 20, 240 becomes 190, 80, 190, which IsNearMagenta no
      // longer matches.
      if (rgb == kMagenta || IsNearMagenta(rgb))
        rgb = (static_cast<uint32_t>(std::min(r, 190)) << 16) | (80u << 8) | std::min(b, 190);
      out.At(x, y) = rgb;
    }
  }
  return out;
}

cairo_surface_t* NewCanvas(int width, int height) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// The caller must destroy the returned surface.
cairo_surface_t* RenderSvg(const std::filesystem::path& file, int width, int height) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
  if (!handle) {
    std::string msg = "cannot read SVG " + file.string() + (error ? std::string(": ") + error->message : "");
    if (error) g_error_free(error);
    throw std::runtime_error(msg);
  }
  cairo_surface_t* canvas = NewCanvas(width, height);
  cairo_t* cr = cairo_create(canvas);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
    std::string msg = "cannot render SVG " + file.string() + (error ? std::string(": ") + error->message : "");
    if (error) g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_destroy(canvas);
    g_object_unref(handle);
    throw std::runtime_error(msg);
  }
  cairo_destroy(cr);
  g_object_unref(handle);
  return canvas;
}

static void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
static void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

std::vector<uint8_t> EncodeBmp24(const Image& image) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * image.height;
  std::vector<uint8_t> v;
  v.reserve(54 + dataSize);
  v.push_back('B');
  v.push_back('M');
  Put32(v, 54 + dataSize);
  Put32(v, 0);
  Put32(v, 54);
  Put32(v, 40);
  Put32(v, image.width);
  Put32(v, image.height);  // positive: bottom-up rows
  Put16(v, 1);
  Put16(v, 24);
  Put32(v, 0);  // BI_RGB
  Put32(v, dataSize);
  Put32(v, 2835);
  Put32(v, 2835);
  Put32(v, 0);
  Put32(v, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    // Padding is counted from the row's own start, because the 54 header bytes are not a multiple
    // of four.
    size_t start = v.size();
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      v.push_back(p & 0xFF);
      v.push_back((p >> 8) & 0xFF);
      v.push_back((p >> 16) & 0xFF);
    }
    while (v.size() - start < rowBytes) v.push_back(0);
  }
  return v;
}

void WritePng(const Image& image, const std::filesystem::path& file) {
  // RGB24 ignores the top byte, so key-coloured pixels are written as plain opaque colour.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) row[x] = image.At(x, y);
  }
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace forge
