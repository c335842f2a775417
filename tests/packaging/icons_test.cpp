// The desktop icons: the gunship shows at every size, outside the tile stays transparent, and the
// scalable icon draws the same picture as the PNGs from paths alone.
#include "icons.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "pictures.h"

namespace {

// Falls back to the current directory when BRINWICK_SOURCE_DIR is unset, so a run by hand then has
// to start in the source root.
std::filesystem::path Assets() {
  const char* src = std::getenv("BRINWICK_SOURCE_DIR");
  return std::filesystem::path(src ? src : ".") / "assets";
}

// The stride counts bytes, so the row offset is added to the byte pointer before the cast to
// 32-bit pixels. Coordinates are not checked, and drawing still pending on the surface has to be
// flushed before the call.
uint32_t Pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(s))[x];
}

// The caller owns the returned surface and must destroy it. The flush completes pending drawing,
// because Pixel reads the surface's memory directly.
cairo_surface_t* Icon(const forge::Image& ship, int size) {
  cairo_surface_t* canvas = forge::NewCanvas(size, size);
  cairo_t* cr = cairo_create(canvas);
  forge::DrawIcon(cr, ship, size);
  cairo_destroy(cr);
  cairo_surface_flush(canvas);
  return canvas;
}

// The ship is rendered once for the whole suite and shared by its tests, so no test may change it.
class IconsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ship_ = new forge::Image(forge::IconShip(Assets())); }
  static void TearDownTestSuite() { delete ship_; }
  static forge::Image* ship_;
};
forge::Image* IconsTest::ship_ = nullptr;

TEST_F(IconsTest, TheShipIsTheTopFrameOfThePlayersRecord) {
  const auto entries = forge::ReadPackList(Assets() / "pack.txt");
  const forge::Image record = forge::RenderRecord(entries.at(11), Assets());
  ASSERT_EQ(entries.at(11).source, "code:player-ship");
  ASSERT_EQ(ship_->width, record.width);
  ASSERT_EQ(ship_->height * 2, record.height);
  int opaque = 0;
  for (int y = 0; y < ship_->height; ++y)
    for (int x = 0; x < ship_->width; ++x) {
      ASSERT_EQ(ship_->At(x, y), record.At(x, y)) << x << "," << y;
      opaque += ship_->At(x, y) != forge::kMagenta;
    }
  // Over a quarter of the frame must differ from the magenta key colour; otherwise two blank
  // pictures would pass the comparison above.
  EXPECT_GT(opaque, ship_->width * ship_->height / 4);
}

TEST_F(IconsTest, EverySizeShowsTheShipOnAnOpaqueTile) {
  // The icon drawn from this blank ship is the bare tile. Pixels that differ from it are the ones
  // the ship changed, whatever the tile itself looks like.
  const forge::Image noShip(ship_->width, ship_->height);  // all magenta: nothing drawn
  for (int size : forge::IconSizes()) {
    SCOPED_TRACE("size " + std::to_string(size));
    cairo_surface_t* icon = Icon(*ship_, size);
    cairo_surface_t* bare = Icon(noShip, size);
    // The corners lie outside the rounded tile; its middle is opaque.
    for (int c : {0, size - 1}) {
      EXPECT_EQ(Pixel(icon, c, 0) >> 24, 0u);
      EXPECT_EQ(Pixel(icon, c, size - 1) >> 24, 0u);
    }
    EXPECT_EQ(Pixel(icon, size / 2, size / 2) >> 24, 0xFFu);
    // The ship covers a good part of the tile, even at 16 pixels, and never a magenta pixel.
    int changed = 0, magenta = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint32_t p = Pixel(icon, x, y);
        changed += p != Pixel(bare, x, y);
        magenta += (p & 0xFFFFFF) == 0xFF00FF;
      }
    // At size 16 the limit is 256 / 8 = 32, so at least 33 pixels must differ from the bare tile.
    EXPECT_GT(changed, size * size / 8);
    EXPECT_EQ(magenta, 0);
    cairo_surface_destroy(icon);
    cairo_surface_destroy(bare);
  }
}

TEST_F(IconsTest, TheFilesAreWrittenAndTheSvgDrawsThePngsPicture) {
  const std::filesystem::path out = std::filesystem::current_path() / "icons";
  // Files left by an earlier run could otherwise pass for ones that WriteIcons failed to write.
  std::filesystem::remove_all(out);
  ASSERT_EQ(forge::WriteIcons(Assets(), out), 0);
  for (int size : forge::IconSizes()) {
    const std::string px = std::to_string(size);
    const std::filesystem::path png = out / "hicolor" / (px + "x" + px) / "apps" / "brinwick.png";
    // On failure cairo returns a surface in an error state, not a null pointer, so the status is
    // what tells whether the file was there and readable.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
    EXPECT_EQ(cairo_image_surface_get_width(s), size);
    EXPECT_EQ(cairo_image_surface_get_height(s), size);
    cairo_surface_destroy(s);
  }
  // The scalable icon is paths all through: no picture embedded that would blur when enlarged.
  std::ifstream svgFile(out / "hicolor" / "scalable" / "apps" / "brinwick.svg");
  const std::string svg((std::istreambuf_iterator<char>(svgFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("<path"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  const int size = 64;
  cairo_surface_t* fromSvg = forge::RenderSvg(out / "hicolor" / "scalable" / "apps" / "brinwick.svg", size, size);
  cairo_surface_flush(fromSvg);
  cairo_surface_t* drawn = Icon(*ship_, size);
  double total = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        total += std::abs(static_cast<int>((Pixel(fromSvg, x, y) >> shift) & 0xFF) -
                          static_cast<int>((Pixel(drawn, x, y) >> shift) & 0xFF));
  // At size 64 there are 64 * 64 * 4 = 16384 channel values, so the differences may add up to just
  // under 65536. That leaves room for small differences at the edges of shapes, but not for a
  // missing or displaced ship.
  EXPECT_LT(total / (size * size * 4), 4.0) << "mean difference per channel";
  cairo_surface_destroy(fromSvg);
  cairo_surface_destroy(drawn);
  std::filesystem::remove_all(out);
}

}  // namespace
