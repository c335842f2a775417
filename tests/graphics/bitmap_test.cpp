// BMP decoder: every accepted layout gives the same picture; damaged files are refused safely.
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include "graphics/graphics_support.h"

using gfx_test::BmpLayout;
using gfx_test::MakeBmp;

namespace {

// 5 x 3 (odd width, so rows are padded), colours whose channels are 0 or 255 so that every depth
// holds them exactly.
const std::vector<uint32_t> kPrimaries = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,  //
    0xFF00FF, 0xFFFF00, 0x00FFFF, 0x000000, 0xFF0000,  //
    0x0000FF, 0x00FF00, 0xFFFFFF, 0xFF00FF, 0xFFFF00};
// Only two colours, for 1-bit files.
const std::vector<uint32_t> kTwoColours = {
    0xFF00FF, 0x102030, 0x102030, 0xFF00FF, 0xFF00FF,  //
    0x102030, 0x102030, 0xFF00FF, 0x102030, 0x102030,  //
    0xFF00FF, 0xFF00FF, 0xFF00FF, 0x102030, 0xFF00FF};
// Arbitrary colours, for the depths that hold 8 bits per channel.
const std::vector<uint32_t> kTrueColours = {
    0xFE00FF, 0xFF00FF, 0x123456, 0xABCDEF, 0x010203,  //
    0x808080, 0x7F7F7F, 0xFF00FE, 0x00FF01, 0xC0FFEE,  //
    0xBADA55, 0x000001, 0xFFFFFE, 0x654321, 0x0F0F0F};

// Checks the BMP decoder by round trip and by damage. MakeBmp writes known pixels in a chosen
// layout, DecodeBmp reads the bytes back, and the result must equal the input list, top row first,
// whatever the depth, header size or row order of the file. The refusal tests start from the same
// writer and then patch bytes, choose bad masks or cut the end off, so the damage is the only
// thing that can be at fault.
struct Case {
  const char* name;
  BmpLayout layout;
  const std::vector<uint32_t>* pixels;
};

// The pixel list must suit the depth, as the comparison is exact: 16-bit files would lose the low
// bits of kTrueColours. Core headers have no colour count and use 3-byte entries, so the decoder
// must accept a table shorter than the depth allows, here 15 colours for 8 bits.
TEST(DecodeBmp, EveryAcceptedLayoutGivesThePictureTopRowFirst) {
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeBmp(5, 3, *c.pixels, c.layout);
    plat::Bitmap bm;
    std::string why;
    // A failed ASSERT ends the whole test, so layouts later in the table go untried.
    ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm, &why)) << why;
    EXPECT_EQ(bm.width, 5);
    EXPECT_EQ(bm.height, 3);
    EXPECT_EQ(bm.pixels, *c.pixels);
  }
}

TEST(DecodeBmp, NarrowBitFieldsWidenToFullScale) {
  // 5-bit 31 must become 255 and 0 stay 0, not 248.
  const auto file = MakeBmp(1, 1, {0xFFFFFF}, {16, 40});
  // MakeBmp has cut each channel from 255 to 31, so the stored word is 0x7FFF.
  plat::Bitmap bm;
  ASSERT_TRUE(plat::DecodeBmp(file.data(), file.size(), bm));
  EXPECT_EQ(bm.Pixel(0, 0), 0xFFFFFFu);
}

// Edits to a valid 4-bit 5 x 3 file (40-byte header, 8 palette entries at 54, rows at 86).
struct Damage {
  const char* name;
  // Counted from the start of the file; the bytes overwrite what is there and the length stays the
  // same.
  size_t offset;
  std::vector<uint8_t> bytes;
};

TEST(DecodeBmp, DamagedHeadersAreRefused) {
  const auto good = MakeBmp(5, 3, kPrimaries, {4, 40});
  // Pins the layout the offsets below rely on: 14 + 40 + 32 bytes put the first row at 86, and
  // three 4-byte rows end the file at 98.
  ASSERT_EQ(good.size(), 14u + 40 + 8 * 4 + 3 * 4);
  // Some entries are wrong only in combination. 0x4000 by 0x4000 asks for 268 million pixels
  // though neither side is extreme. A table of 16 colours is legal for 4 bits but would end at 54
  // + 64 = 118, past the 98 bytes. 0xF0 gives the first stored pixel index 15 where the table has
  // 8 entries. The most negative height has no positive counterpart in 32 bits.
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
    // A leftover value, so that the 0 expected below proves that a refusal resets the bitmap.
    bm.width = 9;
    EXPECT_FALSE(plat::DecodeBmp(bad.data(), bad.size(), bm));
    EXPECT_EQ(bm.width, 0);
    EXPECT_TRUE(bm.pixels.empty());
  }
}

// Each red mask has its bits in two separate groups, and each shares bits with the blue mask
// 0x000F. The pixels are all 0, so nothing but the masks can cause the refusal.
TEST(DecodeBmp, BrokenBitMasksAreRefused) {
  for (uint32_t mask : {0x0F0Fu, 0x8001u}) {
    auto file = MakeBmp(2, 2, {0, 0, 0, 0}, {16, 40, false, true, {mask, 0x00F0, 0x000F}});
    plat::Bitmap bm;
    EXPECT_FALSE(plat::DecodeBmp(file.data(), file.size(), bm)) << std::hex << mask;
  }
}

// The three layouts cover a file with a colour table, one with the short header and one with the
// longest header and masks.
TEST(DecodeBmp, EveryCutOfAValidFileIsRefused) {
  // Any shortening loses part of a row or of a header; the decoder must notice before reading.
  for (const BmpLayout& layout : {BmpLayout{8, 40}, BmpLayout{24, 12}, BmpLayout{32, 124, true, true}}) {
    const auto file = MakeBmp(5, 3, kTrueColours, layout);
    for (size_t n = 0; n < file.size(); ++n) {
      // Copied into a vector of its own, so that a read past the cut leaves the vector's data
      // instead of finding the rest of the file. At length 0 the data pointer may be null.
      const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
      plat::Bitmap bm;
      EXPECT_FALSE(plat::DecodeBmp(cut.data(), cut.size(), bm)) << "length " << n;
    }
  }
}

}  // namespace
