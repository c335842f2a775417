// Shared fixtures of the graphics suites: a BMP writer, pack files and a display object that
// counts and can refuse surfaces.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace gfx_test {

// How a test BMP is laid out. Pixels are 0x00RRGGBB, top row first.
struct BmpLayout {
  int bpp = 24;
  int headerSize = 40;     // 12, 40, 52, 56, 108 or 124
  bool topDown = false;    // negative height (not for the 12-byte header)
  bool bitfields = false;  // BI_BITFIELDS with the masks below (16 and 32 bits)
  uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
};

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Packs an 8-bit channel value into a mask's bits (truncating).
inline uint32_t ToMask(uint32_t value8, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (v << shift) & mask;
}

// Writes a BMP file of w x h pixels; for 1, 4 and 8 bits the colour table is made of the
// distinct colours in order of appearance (they must fit).
inline std::vector<uint8_t> MakeBmp(int w, int h, const std::vector<uint32_t>& pixels, const BmpLayout& L = {}) {
  std::vector<uint32_t> palette;
  std::map<uint32_t, uint32_t> index;
  if (L.bpp <= 8) {
    for (uint32_t p : pixels)
      if (!index.count(p)) {
        index[p] = static_cast<uint32_t>(palette.size());
        palette.push_back(p);
      }
  }
  const size_t entry = L.headerSize == 12 ? 3 : 4;
  const size_t maskBytes = (L.bitfields && L.headerSize == 40) ? 12 : 0;
  const size_t tableBytes = palette.size() * entry;
  const size_t stride = ((static_cast<size_t>(w) * L.bpp + 31) / 32) * 4;
  const size_t off = 14 + L.headerSize + maskBytes + tableBytes;
  std::vector<uint8_t> v(off + stride * h, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  Put32(v, 10, static_cast<uint32_t>(off));
  Put32(v, 14, L.headerSize);
  if (L.headerSize == 12) {
    Put16(v, 18, w);
    Put16(v, 20, h);
    Put16(v, 22, 1);
    Put16(v, 24, L.bpp);
  } else {
    Put32(v, 18, static_cast<uint32_t>(w));
    Put32(v, 22, static_cast<uint32_t>(L.topDown ? -h : h));
    Put16(v, 26, 1);
    Put16(v, 28, L.bpp);
    Put32(v, 30, L.bitfields ? 3 : 0);
    Put32(v, 46, static_cast<uint32_t>(L.bpp <= 8 && palette.size() == (1u << L.bpp) ? 0 : palette.size()));
    if (L.bitfields) {
      // Right after the 40-byte part of the header, inside the longer headers.
      for (int i = 0; i < 3; ++i) Put32(v, 54 + 4 * i, L.masks[i]);
    }
  }
  for (size_t i = 0; i < palette.size(); ++i) {
    const size_t at = 14 + L.headerSize + maskBytes + i * entry;
    v[at] = static_cast<uint8_t>(palette[i]);
    v[at + 1] = static_cast<uint8_t>(palette[i] >> 8);
    v[at + 2] = static_cast<uint8_t>(palette[i] >> 16);
  }
  const uint32_t rm = L.bitfields ? L.masks[0] : (L.bpp == 16 ? 0x7C00 : 0xFF0000);
  const uint32_t gm = L.bitfields ? L.masks[1] : (L.bpp == 16 ? 0x03E0 : 0x00FF00);
  const uint32_t bm = L.bitfields ? L.masks[2] : (L.bpp == 16 ? 0x001F : 0x0000FF);
  for (int y = 0; y < h; ++y) {
    const int fileRow = L.topDown ? y : h - 1 - y;
    const size_t row = off + stride * fileRow;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (L.bpp <= 8) {
        const size_t bit = static_cast<size_t>(x) * L.bpp;
        v[row + bit / 8] |= static_cast<uint8_t>(index[p] << (8 - L.bpp - bit % 8));
      } else if (L.bpp == 16) {
        Put16(v, row + 2 * x, ToMask(r, rm) | ToMask(g, gm) | ToMask(b, bm));
      } else if (L.bpp == 24) {
        v[row + 3 * x] = static_cast<uint8_t>(b);
        v[row + 3 * x + 1] = static_cast<uint8_t>(g);
        v[row + 3 * x + 2] = static_cast<uint8_t>(r);
      } else {
        Put32(v, row + 4 * x, ToMask(r, rm) | ToMask(g, gm) | ToMask(b, bm));
      }
    }
  }
  return v;
}

// Writes a run-length-encoded BMP (8 or 4 bits, 40-byte header, bottom-up) of w x h pixels
// with the given colour table and compressed pixel data.
inline std::vector<uint8_t> MakeRleBmp(int w, int h, int bpp, const std::vector<uint32_t>& palette,
                                       const std::vector<uint8_t>& stream) {
  const size_t off = 14 + 40 + palette.size() * 4;
  std::vector<uint8_t> v(off, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 10, static_cast<uint32_t>(off));
  Put32(v, 14, 40);
  Put32(v, 18, static_cast<uint32_t>(w));
  Put32(v, 22, static_cast<uint32_t>(h));
  Put16(v, 26, 1);
  Put16(v, 28, static_cast<uint32_t>(bpp));
  Put32(v, 30, bpp == 8 ? 1 : 2);
  Put32(v, 34, static_cast<uint32_t>(stream.size()));
  Put32(v, 46, static_cast<uint32_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    v[54 + 4 * i] = static_cast<uint8_t>(palette[i]);
    v[54 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
    v[54 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);
  }
  v.insert(v.end(), stream.begin(), stream.end());
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  return v;
}

// Which commands EncodeRle may use besides plain runs.
struct RleStyle {
  bool literals = true;  // absolute runs for stretches of differing pixels
  bool moves = true;     // moves over stretches of index 0 (which decode as index 0)
};

// Run-length encodes colour indices (w x h, top row first) for an 8- or 4-bit BMP: runs (4-bit
// runs of two alternating indices too), literals padded to 16 bits, moves right and up, an end of
// line between rows and an end of bitmap at the end.
inline std::vector<uint8_t> EncodeRle(int bpp, int w, int h, const std::vector<uint8_t>& idx, RleStyle style = {}) {
  std::vector<uint8_t> out;
  const auto at = [&](int x, int fileRow) { return idx[static_cast<size_t>(h - 1 - fileRow) * w + x]; };
  const auto rowEmpty = [&](int fileRow) {
    for (int x = 0; x < w; ++x)
      if (at(x, fileRow) != 0) return false;
    return true;
  };
  for (int r = 0; r < h; ++r) {
    if (style.moves && r + 1 < h && rowEmpty(r)) {
      out.insert(out.end(), {0, 2, 0, 1});  // straight up to the next row
      continue;
    }
    int x = 0;
    while (x < w) {
      if (style.moves && at(x, r) == 0) {
        int k = 0;
        while (x + k < w && k < 255 && at(x + k, r) == 0) ++k;
        if (x + k == w) break;  // the rest of the row stays 0
        if (k >= 2) {
          out.insert(out.end(), {0, 2, static_cast<uint8_t>(k), 0});
          x += k;
          continue;
        }
      }
      int run = 1;
      while (x + run < w && run < 255 && at(x + run, r) == at(x, r)) ++run;
      int alternating = 0;
      if (bpp == 4 && run == 1 && x + 1 < w) {
        alternating = 2;
        while (x + alternating < w && alternating < 255 && at(x + alternating, r) == at(x + alternating - 2, r))
          ++alternating;
      }
      if (run >= 2 || !style.literals) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(static_cast<uint8_t>(bpp == 8 ? at(x, r) : at(x, r) * 17));
        x += run;
        continue;
      }
      if (alternating >= 4) {
        out.push_back(static_cast<uint8_t>(alternating));
        out.push_back(static_cast<uint8_t>(at(x, r) << 4 | at(x + 1, r)));
        x += alternating;
        continue;
      }
      // A literal up to the next pair of equal pixels.
      int n = 1;
      while (x + n < w && n < 255 && !(x + n + 1 < w && at(x + n, r) == at(x + n + 1, r))) ++n;
      if (n < 3) {
        out.push_back(1);
        out.push_back(static_cast<uint8_t>(bpp == 8 ? at(x, r) : at(x, r) << 4));
        x += 1;
        continue;
      }
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      const size_t start = out.size();
      for (int k = 0; k < n; ++k) {
        if (bpp == 8) out.push_back(at(x + k, r));
        else if (k % 2 == 0) out.push_back(static_cast<uint8_t>(at(x + k, r) << 4));
        else out.back() |= at(x + k, r);
      }
      if ((out.size() - start) % 2) out.push_back(0);
      x += n;
    }
    if (r + 1 < h) out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  return out;
}

// Writes records as a pack: each a 4-byte little-endian length and its bytes.
inline void WritePack(const std::string& path, const std::vector<std::vector<uint8_t>>& records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) {
    const uint32_t n = static_cast<uint32_t>(r.size());
    const char len[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                         static_cast<char>(n >> 24)};
    out.write(len, 4);
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
  }
}

// A display object for tests: counts the surfaces alive and can refuse chosen creations.
class TestDisplayDevice : public plat::DisplayDevice {
 public:
  class CountedSurface : public plat::Surface {
   public:
    CountedSurface(int32_t w, int32_t h, int* alive) : plat::Surface(w, h), alive_(alive) { ++*alive_; }
    ~CountedSurface() override { --*alive_; }

   private:
    int* alive_;
  };

  int alive = 0;
  int created = 0;          // creations asked for, refused ones included
  std::vector<int> refuse;  // creation numbers (0-based) to refuse
  std::vector<plat::SurfaceDesc> asked;

  plat::StatusCode SetAccessLevel(uint32_t) override { return plat::kOk; }
  plat::StatusCode SetDisplayMode(int32_t, int32_t, int32_t) override { return plat::kOk; }
  plat::StatusCode CreateSurface(const plat::SurfaceDesc& desc, std::unique_ptr<plat::Surface>* out) override {
    asked.push_back(desc);
    const int n = created++;
    for (int r : refuse)
      if (r == n) {
        out->reset();
        return plat::kOutOfMemory;
      }
    *out = std::make_unique<CountedSurface>(desc.width, desc.height, &alive);
    (*out)->ShareFonts(Fonts());
    return plat::kOk;
  }
  plat::StatusCode CreateClipper(std::unique_ptr<plat::Clipper>* out) override {
    *out = std::make_unique<plat::Clipper>();
    return plat::kOk;
  }
  plat::StatusCode SetClipper(plat::Surface*, plat::Clipper*) override { return plat::kOk; }
};

// Every pixel of a surface, row by row.
inline std::vector<uint32_t> Pixels(const plat::Surface& s) {
  std::vector<uint32_t> v;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) v.push_back(s.Pixel(x, y));
  return v;
}

inline void Fill(plat::Surface& s, uint32_t p) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, p);
}

// Bounding box of the pixels that differ from `background` (empty Rect when none).
inline plat::Rect ChangedBox(const plat::Surface& s, uint32_t background) {
  plat::Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool any = false;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) != background) {
        any = true;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return any ? r : plat::Rect{};
}

}  // namespace gfx_test

namespace gfx_test {

// Runs each test in a folder of its own under the suite's working folder: CTest runs the tests
// of a suite in parallel, and the pack path is relative.
class OwnFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    const auto dir = home_ / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  void TearDown() override { std::filesystem::current_path(home_); }

 private:
  std::filesystem::path home_;
};

}  // namespace gfx_test
