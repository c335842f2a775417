// Inside the drawing routines: a matched face at one size with its rendered glyphs (not for callers
// outside the platform layer).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing.h"

namespace plat {

// One character's antialiased coverage (0..255 per pixel, rows top first) and placement: the
// bitmap's top-left corner is `left` right of the pen and `top` above the baseline.
struct Glyph {
  int32_t width = 0;
  int32_t rows = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;
  // Per row, the columns [first, last) outside which the coverage is 0.
  std::vector<std::pair<int32_t, int32_t>> inked;
};

class FontFace {
 public:
  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  TextMetrics metrics;
  std::string path;
  std::string family;

  // The glyph of a Latin-1 character; rendered once, then served from the cache.
  const Glyph& GlyphFor(uint8_t ch) const;

 private:
  friend std::shared_ptr<const FontFace> AcquireFontFace(FontCache& cache, const FontRequest& request);
  void Render(uint8_t ch) const;

  FontCache* cache_ = nullptr;  // the cache that made the face and outlives it
  void* ftFace_ = nullptr;      // FT_Face, owned by the font cache
  void* ftSize_ = nullptr;      // FT_Size of this face at this size, owned here
  bool embolden_ = false;
  bool oblique_ = false;
  mutable std::array<Glyph, 256> glyphs_;
  mutable std::array<std::atomic<bool>, 256> ready_{};
};

// The same request to the same cache gives the same face object.
std::shared_ptr<const FontFace> AcquireFontFace(FontCache& cache, const FontRequest& request);

}  // namespace plat
