// Decoded bitmaps and the BMP decoder behind them (what the form framework's bitmap class did).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A decoded picture: width x height pixels 0x00RRGGBB, top row first, no padding.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Largest picture the decoder accepts; anything bigger is treated as damaged data.
constexpr int32_t kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 24;

// Decodes one complete BMP file held in memory: the 14-byte file header ("BM"), an information
// header of 12 (core), 40, 52, 56, 108 or 124 bytes, a colour table for 1, 4 and 8 bits, and
// uncompressed rows of 1, 4, 8, 16, 24 or 32 bits (bit fields for 16 and 32), bottom-up or
// top-down, or run-length-encoded 8- and 4-bit pixels (bottom-up; pixels the encoding skips take
// colour 0 of the table). Returns false and leaves `out` empty for anything else or for data that does not
// hold what its headers promise; never reads outside [data, data + size). `why`, when given,
// receives a short reason for the refusal.
bool DecodeBmp(const uint8_t* data, size_t size, Bitmap& out, std::string* why = nullptr);

}  // namespace plat
