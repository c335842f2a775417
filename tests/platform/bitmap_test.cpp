// BMP decoder: every accepted layout gives the same picture; damaged files are refused safely.
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/graphics_support.h"

using gfx_test::BmpLayout;
using gfx_test::MakeBmp;

namespace {

// 5 x 3 (odd width, so rows are padded), colours whose channels are 0 or 255 so that every depth
// holds them exactly.
const std::vector<uint32_t> kPrimaries = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,  //
                                          0xFF00FF, 0xFFFF00, 0x00FFFF, 0x000000, 0xFF0000,  //
                                          0x0000FF, 0x00FF00, 0xFFFFFF, 0xFF00FF, 0xFFFF00};
// Only two colours, for 1-bit files.
const std::vector<uint32_t> kTwoColours = {0xFF00FF, 0x102030, 0x102030, 0xFF00FF, 0xFF00FF,  //
                                           0x102030, 0x102030, 0xFF00FF, 0x102030, 0x102030,  //
                                           0xFF00FF, 0xFF00FF, 0xFF00FF, 0x102030, 0xFF00FF};
// Arbitrary colours, for the depths that hold 8 bits per channel.
const std::vector<uint32_t> kTrueColours = {0xFE00FF, 0xFF00FF, 0x123456, 0xABCDEF, 0x010203,  //
                                            0x808080, 0x7F7F7F, 0xFF00FE, 0x00FF01, 0xC0FFEE,  //
                                            0xBADA55, 0x000001, 0xFFFFFE, 0x654321, 0x0F0F0F};

// Pairs a file layout with a picture its depth can hold without loss, since the decoded pixels are
// compared for equality. The pointer refers to one of the constant pictures above, which outlive
// the cases.
struct LayoutCase {
  const char* name;
  BmpLayout layout;
  const std::vector<uint32_t>* pixels;
};

TEST(DecodeBmp, EveryAcceptedLayoutGivesThePictureTopRowFirst) {
  const LayoutCase cases[] = {
      {"1 bit", {1, 40}, &kTwoColours},
      {"1 bit top-down", {1, 40, true}, &kTwoColours},
      {"4 bit", {4, 40}, &kPrimaries},
      {"8 bit", {8, 40}, &kTrueColours},
      {"8 bit core header", {8, 12}, &kTrueColours},
      {"4 bit core header", {4, 12}, &kPrimaries},
      {"8 bit v5 header top-down", {8, 124, true}, &kTrueColours},
      {"16 bit 5-5-5", {16, 40}, &kPrimaries},
      {"16 bit 5-6-5 masks after header", {16, 40, false, true, {0xF800, 0x07E0, 0x001F}}, &kPrimaries},
      {"16 bit 4-4-4 masks in a 56-byte header", {16, 56, true, true, {0x0F00, 0x00F0, 0x000F}}, &kPrimaries},
      {"24 bit", {24, 40}, &kTrueColours},
      {"24 bit top-down", {24, 40, true}, &kTrueColours},
      {"24 bit core header", {24, 12}, &kTrueColours},
      {"24 bit v4 header", {24, 108}, &kTrueColours},
      {"24 bit 52-byte header", {24, 52}, &kTrueColours},
      {"32 bit", {32, 40}, &kTrueColours},
      {"32 bit swapped masks", {32, 124, false, true, {0x000000FF, 0x0000FF00, 0x00FF0000}}, &kTrueColours},
      {"32 bit high masks", {32, 40, true, true, {0xFF000000, 0x00FF0000, 0x0000FF00}}, &kTrueColours},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeBmp(5, 3, *c.pixels, c.layout);
    plat::Bitmap bm;
    std::string why;
    ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm, &why)) << why;
    EXPECT_EQ(bm.width, 5);
    EXPECT_EQ(bm.height, 3);
    // One comparison covers row order, padding and channel order. At 24 bits a row is 5 * 3 = 15
    // bytes padded to 16, so a decoder that missed the padding would shift the following rows by a
    // byte.
    EXPECT_EQ(bm.pixels, *c.pixels);
  }
}

TEST(DecodeBmp, NarrowBitFieldsWidenToFullScale) {
  // 5-bit 31 must become 255 and 0 stay 0, not 248.
  const auto file = MakeBmp(1, 1, {0xFFFFFF}, {16, 40});
  plat::Bitmap bm;
  ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm));
  // White is stored as 31 in all three fields; widening by a plain shift left by 3 would give
  // 0xF8F8F8 here.
  EXPECT_EQ(bm.Pixel(0, 0), 0xFFFFFFu);
}

// Edits to a valid 4-bit 5 x 3 file (40-byte header, 8 palette entries at 54, rows at 86).
struct Damage {
  const char* name;
  // Counted from the start of the file. The bytes replace what is there and never lengthen the
  // file, so offset plus length must stay within it.
  size_t offset;
  std::vector<uint8_t> bytes;
};

TEST(DecodeBmp, DamagedHeadersAreRefused) {
  const auto good = MakeBmp(5, 3, kPrimaries, {4, 40});
  // Pins the positions the edits rely on: 14 + 40 + 32 + 12 = 98 bytes, a row being 5 nibbles in 3
  // bytes, padded to 4. If MakeBmp laid the file out differently, the edits would hit other fields
  // and prove nothing.
  ASSERT_EQ(good.size(), 14u + 40 + 8 * 4 + 3 * 4);
  // Some values sit just past a limit. 17 colours is one more than 4 bits can index, while 16 is
  // allowed by the depth but needs 64 bytes from offset 54, up to 118 in a file of 98. The most
  // negative height has no positive counterpart in 32 bits, so it cannot simply be negated. 0xF0
  // makes the first pixel of the bottom row index 15 in a table of 8.
  const Damage damages[] = {
      {"no signature", 0, {'B', 'N'}},
      {"unknown header size", 14, {20, 0, 0, 0}},
      {"zero width", 18, {0, 0, 0, 0}},
      {"negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"zero height", 22, {0, 0, 0, 0}},
      {"most negative height", 22, {0, 0, 0, 0x80}},
      {"huge width", 18, {0, 0, 1, 0}},
      {"too many pixels within the side limit", 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}},
      {"two planes", 26, {2, 0}},
      {"2 bits per pixel", 28, {2, 0}},
      {"run-length compression", 30, {2, 0, 0, 0}},
      {"bit fields on 4 bits", 30, {3, 0, 0, 0}},
      {"colour table longer than the depth allows", 46, {17, 0, 0, 0}},
      {"colour table past the end", 46, {16, 0, 0, 0}},
      {"pixel offset past the end", 10, {0, 0, 1, 0}},
      {"palette index outside the table", 86, {0xF0}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    auto bad = good;
    std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(d.offset));
    plat::Bitmap bm;
    // A non-zero width beforehand shows that a refusal resets the bitmap, rather than leaving
    // whatever the caller had in it.
    bm.width = 9;
    EXPECT_FALSE(plat::DecodeBmp(bad.data(), bad.size(), bm));
    EXPECT_EQ(bm.width, 0);
    EXPECT_TRUE(bm.pixels.empty());
  }
}

TEST(DecodeBmp, BrokenBitMasksAreRefused) {
  // Neither mask is one unbroken run of bits: 0x0F0F has a gap at bits 4 to 7, 0x8001 at bits 1 to
  // 14. Both also share low bits with the third mask, 0x000F.
  for (uint32_t mask : {0x0F0Fu, 0x8001u}) {
    auto file = MakeBmp(2, 2, {0, 0, 0, 0}, {16, 40, false, true, {mask, 0x00F0, 0x000F}});
    plat::Bitmap bm;
    EXPECT_FALSE(plat::DecodeBmp(file.data(), file.size(), bm)) << std::hex << mask;
  }
}

TEST(DecodeBmp, EveryCutOfAValidFileIsRefused) {
  // Any shortening loses part of a row or of a header; the decoder must notice before reading.
  for (const BmpLayout& layout : {BmpLayout{8, 40}, BmpLayout{24, 12}, BmpLayout{32, 124, true, true}}) {
    const auto file = MakeBmp(5, 3, kTrueColours, layout);
    // Starts at 0, so empty input is tried too, and stops one byte short of the whole file.
    for (size_t n = 0; n < file.size(); ++n) {
      // The prefix gets a buffer of its own, so a read past its end leaves the allocation, where a
      // memory checker can notice, instead of finding the rest of the valid file.
      const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
      plat::Bitmap bm;
      EXPECT_FALSE(plat::DecodeBmp(cut.data(), cut.size(), bm)) << "length " << n;
    }
  }
}

// --- Run-length-encoded files ---

std::vector<uint32_t> Palette(int count) {
  // Entry i has i in its red byte, mixed with a multiple of 0xA05A that can carry into red: entry
  // 2 is 0x020000 ^ 0x0140B4 = 0x0340B4. All entries up to 256 differ, so a wrong index shows as a
  // wrong colour. Entry 0 is black.
  std::vector<uint32_t> p;
  for (int i = 0; i < count; ++i)
    p.push_back(0x010000u * static_cast<uint32_t>(i) ^ 0x00A05Au * static_cast<uint32_t>(i % 7));
  return p;
}

// The picture the indices stand for.
std::vector<uint32_t> Lookup(const std::vector<uint8_t>& idx, const std::vector<uint32_t>& palette) {
  std::vector<uint32_t> px;
  for (uint8_t i : idx) px.push_back(palette[i]);
  return px;
}

// Pictures of every kind of stretch (long runs, noise, empty rows, alternating pairs) at widths
// around the 255-pixel limit of one command, in every style of encoding, read back exactly.
TEST(DecodeBmp, RunLengthEncodedPicturesDecodeExactly) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(11);
  // A command's count is one byte, so 255 pixels still fit in one command and 256 do not; a row of
  // 601 drawn pixels takes at least three (255 + 255 + 91).
  const std::pair<int, int> sizes[] = {{1, 1},   {2, 3},   {7, 5},   {16, 4}, {33, 9},
                                       {255, 2}, {256, 3}, {300, 4}, {601, 2}};
  for (int bpp : {8, 4}) {
    const int colours = bpp == 8 ? 256 : 16;
    const std::vector<uint32_t> palette = Palette(colours);
    for (auto [w, h] : sizes) {
      std::vector<uint8_t> idx(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        // Adding the width varies the kind a picture starts with, so that low pictures do not all
        // get the same ones: 255 x 2 gets kinds 3 and 0, 601 x 2 gets kinds 1 and 2.
        const int kind = (y + w) % 4;
        for (int x = 0; x < w; ++x) {
          uint8_t& v = idx[static_cast<size_t>(y) * w + x];
          // Runs are 40 pixels long; at the greatest x, 600, the index is 15, which still fits 4
          // bits. The gaps of kind 2 use index 0 because pixels that no command reaches take that
          // colour, so moves can skip them.
          if (kind == 0) v = static_cast<uint8_t>((x / 40) % colours);                // long runs
          else if (kind == 1) v = static_cast<uint8_t>(random() % colours);           // noise
          else if (kind == 2) v = static_cast<uint8_t>(x % 5 < 3 ? 0 : x % colours);  // gaps of 0
          else v = static_cast<uint8_t>(x % 2 ? 3 : 9);                               // alternating pair
        }
      }
      for (gfx_test::RleStyle style :
           {gfx_test::RleStyle{true, true}, gfx_test::RleStyle{true, false}, gfx_test::RleStyle{false, false}}) {
        const auto file = gfx_test::MakeRleBmp(w, h, bpp, palette, gfx_test::EncodeRle(bpp, w, h, idx, style));
        plat::Bitmap bm;
        std::string why;
        ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm, &why))
            << bpp << " bits " << w << "x" << h << " literals " << style.literals << " moves " << style.moves << ": "
            << why;
        ASSERT_EQ(bm.width, w);
        ASSERT_EQ(bm.height, h);
        EXPECT_EQ(bm.pixels, Lookup(idx, palette))
            << bpp << " bits " << w << "x" << h << " literals " << style.literals << " moves " << style.moves;
      }
    }
  }
}

// Small hand-made streams of 4 x 3 pictures, bottom row first in the data, top row first in the
// result; a, b, c, d are colours 1 to 4 and pixels no command reaches take colour 0.
TEST(DecodeBmp, RunLengthCommandsDoWhatTheySay) {
  const std::vector<uint32_t> palette = {0x000000, 0xAA0000, 0x00BB00, 0x0000CC, 0xDDDDDD};
  const uint32_t o = palette[0], a = palette[1], b = palette[2], c = palette[3], d = palette[4];
  struct Case {
    const char* what;
    int bpp;
    // Commands are byte pairs: a non-zero count and a colour make a run; after a zero come 0 for
    // end of line, 1 for end of bitmap, 2 for a move with two more bytes, or a literal's length
    // from 3 up. In "move right and up", the run leaves x at 1 on the bottom row, the move adds 2
    // and 1, and b lands at x = 3 of the middle row. Literal data fills an even number of bytes,
    // so three 8-bit pixels are followed by a filler byte, while three 4-bit pixels already take
    // two.
    std::vector<uint8_t> stream;
    std::vector<uint32_t> picture;
  } cases[] = {
      {"runs and line ends", 8, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 1, 4, 0, 1}, {d, o, o, o, b, b, c, c, a, a, a, a}},
      {"literal of three, padded", 8, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {o, o, o, o, o, o, o, o, a, b, c, d}},
      {"literal of four, unpadded", 8, {0, 0, 0, 4, 4, 3, 2, 1, 0, 1}, {o, o, o, o, d, c, b, a, o, o, o, o}},
      {"move right and up", 8, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {o, o, o, o, o, o, o, b, a, o, o, o}},
      {"end of bitmap early", 8, {2, 3, 0, 1}, {o, o, o, o, o, o, o, o, c, c, o, o}},
      {"data ends after the last line", 8, {0, 0, 0, 0, 3, 4, 0, 0}, {d, d, d, o, o, o, o, o, o, o, o, o}},
      {"4-bit run alternates nibbles", 4, {4, 0x12, 0, 0, 3, 0x33, 0, 1}, {o, o, o, o, c, c, c, o, a, b, a, b}},
      {"4-bit literal of three, padded", 4, {0, 3, 0x12, 0x30, 1, 0x40, 0, 1}, {o, o, o, o, o, o, o, o, a, b, c, d}},
      {"4-bit literal after a move",
       4,
       {0, 0, 0, 0, 0, 2, 1, 0, 0, 3, 0x41, 0x20, 0, 1},
       {o, d, a, b, o, o, o, o, o, o, o, o}},
  };
  for (const Case& k : cases) {
    const auto file = gfx_test::MakeRleBmp(4, 3, k.bpp, palette, k.stream);
    plat::Bitmap bm;
    std::string why;
    ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm, &why)) << k.what << ": " << why;
    EXPECT_EQ(bm.pixels, k.picture) << k.what;
  }
}

// Streams that leave the picture, end too soon or name colours the table lacks are refused.
TEST(DecodeBmp, DamagedRunLengthStreamsAreRefused) {
  // With three colours, index 3 is the first one outside. In the 4-bit cases the bad index is not
  // the first pixel: the run's second nibble, or the literal's third, so checking one nibble per
  // command would not be enough.
  const std::vector<uint32_t> palette = {0x000000, 0xAA0000, 0x00BB00};
  struct Case {
    const char* what;
    int bpp;
    // An 8-bit row of 4 pixels needs no padding, so a fifth pixel is already too many. Three line
    // ends may lead above the top row, as the data may stop there, but a run drawn there is
    // refused.
    std::vector<uint8_t> stream;
  } cases[] = {
      {"run past the end of the row", 8, {5, 1, 0, 1}},
      {"run after the end of a row", 8, {4, 1, 1, 1, 0, 1}},
      {"literal past the end of the row", 8, {2, 1, 0, 3, 1, 1, 1, 0, 0, 1}},
      {"literal cut short", 8, {0, 4, 1, 1}},
      {"run above the top row", 8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
      {"move past the right edge", 8, {0, 2, 5, 0, 0, 1}},
      {"move above the top row", 8, {0, 2, 0, 4, 0, 1}},
      {"move cut short", 8, {0, 2, 1}},
      {"no end of bitmap, rows unfinished", 8, {4, 1, 0, 0}},
      {"empty stream", 8, {}},
      {"colour outside the table", 8, {1, 3, 0, 1}},
      {"4-bit run outside the table", 4, {2, 0x13, 0, 1}},
      {"4-bit literal outside the table", 4, {0, 3, 0x12, 0xF0, 0, 1}},
  };
  for (const Case& k : cases) {
    const auto file = gfx_test::MakeRleBmp(4, 3, k.bpp, palette, k.stream);
    plat::Bitmap bm;
    EXPECT_FALSE(plat::DecodeBmp(file.data(), file.size(), bm)) << k.what;
    // Some streams draw pixels before they go wrong, such as the full first row in "run after the
    // end of a row"; that partial picture must not be handed out.
    EXPECT_TRUE(bm.pixels.empty()) << k.what;
  }
  // The compression must match the depth, and compressed pixels are bottom-up only.
  auto mismatched = gfx_test::MakeRleBmp(4, 3, 8, palette, {4, 1, 0, 1});
  // The stream is valid in itself, so the header edit alone causes the refusal. Offset 30 holds
  // the compression, where 2 is the 4-bit form and the file has 8 bits per pixel.
  gfx_test::Put32(mismatched, 30, 2);
  auto topDown = gfx_test::MakeRleBmp(4, 3, 8, palette, {4, 1, 0, 1});
  // Offset 22 holds the height; a negative one means the top row is stored first.
  gfx_test::Put32(topDown, 22, static_cast<uint32_t>(-3));
  for (const auto& file : {mismatched, topDown}) {
    plat::Bitmap bm;
    EXPECT_FALSE(plat::DecodeBmp(file.data(), file.size(), bm));
  }
}

// Writers such as ImageMagick encode each row padded to 32 bits: runs and literals may reach into
// the padding (whose pixels are dropped), never beyond it. A 3-pixel 8-bit row has 4 pixels with
// its padding, a 3-pixel 4-bit row 8.
TEST(DecodeBmp, RunLengthRowsMayReachIntoTheirPadding) {
  const std::vector<uint32_t> palette = {0x000000, 0xAA0000, 0x00BB00, 0x0000CC};
  const uint32_t o = palette[0], a = palette[1], b = palette[2], c = palette[3];
  struct Case {
    const char* what;
    int bpp;
    // In "4-bit run into the padding" the 8 pixels alternate a, b, a, b and so on; the row keeps
    // a, b, a and drops the other five. A count of 9 passes the padded width and is refused.
    std::vector<uint8_t> stream;
    bool accepted;
    std::vector<uint32_t> picture;  // 3 x 2, top row first
  } cases[] = {
      {"run into the padding", 8, {4, 1, 0, 0, 2, 2, 2, 0, 0, 1}, true, {b, b, o, a, a, a}},
      {"literal into the padding", 8, {0, 4, 1, 2, 3, 3, 0, 1}, true, {o, o, o, a, b, c}},
      {"run past the padding", 8, {5, 1, 0, 1}, false, {}},
      {"4-bit run into the padding", 4, {8, 0x12, 0, 0, 3, 0x33, 0, 1}, true, {c, c, c, a, b, a}},
      {"4-bit run past the padding", 4, {9, 0x12, 0, 1}, false, {}},
  };
  for (const Case& k : cases) {
    const auto file = gfx_test::MakeRleBmp(3, 2, k.bpp, palette, k.stream);
    plat::Bitmap bm;
    std::string why;
    ASSERT_EQ(plat::DecodeBmp(file.data(), file.size(), bm, &why), k.accepted) << k.what << ": " << why;
    // For refused streams the expected picture is empty, so this also checks that no pixels are
    // left behind.
    EXPECT_EQ(bm.pixels, k.picture) << k.what;
  }
}

TEST(DecodeBmp, EveryCutOfARunLengthFileIsRefused) {
  std::vector<uint8_t> idx;
  // Indices stay at 10 or below, which suits both 4 bits and the 16-colour palette. Every third
  // pixel is 0: i = 12 gives 0, i = 13 gives 13 % 11 = 2.
  for (int i = 0; i < 7 * 5; ++i) idx.push_back(static_cast<uint8_t>(i % 3 ? i % 11 : 0));
  for (int bpp : {8, 4}) {
    const auto file = gfx_test::MakeRleBmp(7, 5, bpp, Palette(16), gfx_test::EncodeRle(bpp, 7, 5, idx));
    plat::Bitmap whole;
    // The whole file must decode first; otherwise the refusals below could come from a bad file
    // and not from the cut.
    ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), whole));
    for (size_t n = 0; n < file.size(); ++n) {
      const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
      plat::Bitmap bm;
      EXPECT_FALSE(plat::DecodeBmp(cut.data(), cut.size(), bm)) << bpp << " bits, length " << n;
    }
  }
}

}  // namespace
