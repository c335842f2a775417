// BMP decoding: headers checked against the buffer before any pixel is read.
#include "platform/bitmap.h"

#include <algorithm>
#include <bit>

namespace plat {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

// One channel of a bit-field pixel: where it sits and how to widen it to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
    // Only one unbroken run of bits makes sense as a channel.
    return (m >> shift) == ((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
  }
  uint32_t Get(uint32_t p) const {
    if (mask == 0) return 0;
    uint32_t v = (p & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Widen by repeating the bit pattern, so full scale maps to 255.
    uint32_t r = 0;
    for (int filled = 0; filled < 8; filled += bits) r = (r << bits) | v;
    return (r >> ((((8 + bits - 1) / bits) * bits) - 8)) & 0xFFu;
  }
};

bool Fail(std::string* why, const char* reason, Bitmap& out) {
  out = Bitmap{};
  if (why) *why = reason;
  return false;
}

// Run-length-encoded pixels (8 or 4 bits, bottom row first) into colour indices, top row first.
// Commands are two bytes: a count and an index (a run; 4-bit runs alternate the index's two
// nibbles), or 0 and an escape: 0 end of line, 1 end of bitmap, 2 a move right and up by the next
// two bytes, 3 and more that many indices as they are (padded to an even number of bytes).
// Pixels no command reaches keep index 0. Every run, move and literal must stay inside the
// picture's rows, padding included: writers such as ImageMagick encode each row's padding to
// 32 bits too, and those pixels are dropped. Data that ends before the end of bitmap is accepted
// only once every row has ended.
const char* DecodeRle(const uint8_t* d, size_t n, uint32_t bpp, int64_t width, int64_t height,
                      std::vector<uint8_t>& indices) {
  indices.assign(static_cast<size_t>(width * height), 0);
  const int64_t rowPixels = (width * bpp + 31) / 32 * 32 / bpp;
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  const auto put = [&](uint8_t index) {
    if (x < width) indices[static_cast<size_t>((height - 1 - y) * width + x)] = index;
    ++x;
  };
  size_t pos = 0;
  while (true) {
    if (n - pos < 2) return y >= height ? nullptr : "compressed pixels cut short";
    const uint32_t count = d[pos], value = d[pos + 1];
    pos += 2;
    if (count > 0) {
      if (y >= height || x + count > rowPixels) return "compressed run outside the picture";
      for (uint32_t k = 0; k < count; ++k)
        put(static_cast<uint8_t>(bpp == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F)));
    } else if (value == 0) {
      // Some writers end the last row too; lines past it hold nothing.
      x = 0;
      y = std::min(y + 1, height);
    } else if (value == 1) {
      return nullptr;
    } else if (value == 2) {
      if (n - pos < 2) return "compressed pixels cut short";
      x += d[pos];
      y += d[pos + 1];
      pos += 2;
      if (x > rowPixels || y > height || (y == height && x > 0)) return "compressed move outside the picture";
    } else {
      const size_t bytes = bpp == 8 ? value : (value + 1) / 2;
      if (n - pos < bytes) return "compressed pixels cut short";
      if (y >= height || x + value > rowPixels) return "compressed run outside the picture";
      for (uint32_t k = 0; k < value; ++k)
        put(static_cast<uint8_t>(bpp == 8 ? d[pos + k] : (k % 2 == 0 ? d[pos + k / 2] >> 4 : d[pos + k / 2] & 0x0F)));
      // Literals end on a 16-bit boundary; a missing pad byte at the very end is no harm.
      pos += std::min(n - pos, bytes + bytes % 2);
    }
  }
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Bitmap& out, std::string* why) {
  out = Bitmap{};
  if (!data || size < 14 + 12) return Fail(why, "too short for the headers", out);
  if (data[0] != 'B' || data[1] != 'M') return Fail(why, "no BM signature", out);
  const uint32_t offBits = U32(data + 10);
  const uint32_t headerSize = U32(data + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return Fail(why, "unknown information header", out);
  if (size < 14 + static_cast<size_t>(headerSize)) return Fail(why, "information header cut short", out);
  const uint8_t* h = data + 14;

  int64_t width = 0, height = 0;
  uint32_t planes = 0, bpp = 0, compression = kBiRgb, colorsUsed = 0;
  if (headerSize == 12) {
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bpp = U16(h + 10);
  } else {
    width = I32(h + 4);
    height = I32(h + 8);
    planes = U16(h + 12);
    bpp = U16(h + 14);
    compression = U32(h + 16);
    colorsUsed = U32(h + 32);
  }
  if (planes != 1) return Fail(why, "planes must be 1", out);
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      width * height > kMaxBitmapPixels)
    return Fail(why, "bad or oversized dimensions", out);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(why, "unsupported bit depth", out);
  const bool rle = (compression == kBiRle8 && bpp == 8) || (compression == kBiRle4 && bpp == 4);
  if (compression != kBiRgb && !rle && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
    return Fail(why, "unsupported compression", out);
  if (rle && topDown) return Fail(why, "compressed pixels must be bottom-up", out);

  // Where the colour table (or the masks of a 40-byte header) starts.
  size_t tablePos = 14 + headerSize;
  Channel red, green, blue;
  if (compression == kBiBitfields) {
    const uint8_t* m = nullptr;
    if (headerSize == 40) {
      if (size < tablePos + 12) return Fail(why, "bit masks cut short", out);
      m = data + tablePos;
      tablePos += 12;
    } else {
      m = h + 40;
    }
    if (!red.Set(U32(m)) || !green.Set(U32(m + 4)) || !blue.Set(U32(m + 8))) return Fail(why, "broken bit mask", out);
  } else if (bpp == 16) {
    red.Set(0x7C00);
    green.Set(0x03E0);
    blue.Set(0x001F);
  } else if (bpp == 32) {
    red.Set(0x00FF0000);
    green.Set(0x0000FF00);
    blue.Set(0x000000FF);
  }

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t maxColors = 1u << bpp;
    const size_t entry = headerSize == 12 ? 3 : 4;
    uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    // A core header has no count: the table runs up to the pixels, at most a full table.
    if (headerSize == 12 && offBits > tablePos)
      count = static_cast<uint32_t>(std::min<size_t>(maxColors, (offBits - tablePos) / entry));
    if (count > maxColors) return Fail(why, "colour table too long", out);
    if (tablePos > size || (size - tablePos) / entry < count) return Fail(why, "colour table cut short", out);
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data + tablePos + i * entry;
      palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
  }

  if (rle) {
    if (offBits > size) return Fail(why, "compressed pixels cut short", out);
    std::vector<uint8_t> indices;
    if (const char* fault = DecodeRle(data + offBits, size - offBits, bpp, width, height, indices))
      return Fail(why, fault, out);
    Bitmap result;
    result.width = static_cast<int32_t>(width);
    result.height = static_cast<int32_t>(height);
    result.pixels.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
      if (indices[i] >= palette.size()) return Fail(why, "colour index outside the table", out);
      result.pixels[i] = palette[indices[i]];
    }
    out = std::move(result);
    return true;
  }

  const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  if (offBits > size || (size - offBits) / stride < static_cast<uint64_t>(height))
    return Fail(why, "pixel rows cut short", out);

  Bitmap result;
  result.width = static_cast<int32_t>(width);
  result.height = static_cast<int32_t>(height);
  result.pixels.resize(static_cast<size_t>(width * height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + offBits + static_cast<size_t>(row) * stride;
    const int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = result.pixels.data() + static_cast<size_t>(y * width);
    if (bpp == 24) {
      // The pack's own depth: its rows are converted without the per-pixel choice below.
      for (int64_t x = 0; x < width; ++x, src += 3)
        dst[x] = (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[0];
      continue;
    }
    for (int64_t x = 0; x < width; ++x) {
      uint32_t p = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const uint64_t bit = static_cast<uint64_t>(x) * bpp;
          const uint32_t shift = 8 - bpp - (bit % 8);
          const uint32_t index = (src[bit / 8] >> shift) & ((1u << bpp) - 1);
          if (index >= palette.size()) return Fail(why, "colour index outside the table", out);
          p = palette[index];
          break;
        }
        case 16: {
          const uint32_t v = U16(src + x * 2);
          p = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
          break;
        }
        case 24: {
          const uint8_t* s = src + x * 3;
          p = (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[0];
          break;
        }
        default: {
          const uint32_t v = U32(src + x * 4);
          p = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
          break;
        }
      }
      dst[x] = p;
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace plat
