// PNG output of a surface through libpng.
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/display.h"

namespace brinwick::runner {

// Streams a surface to disk one row at a time, converting each 32-bit pixel to three bytes. libpng
// reports errors by a longjmp to the setjmp block, which frees its structures and closes the file.
// Every failure returns false, with a message if the caller passed a place for one.
bool WritePng(const plat::Surface& surface, const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (error) *error = "out of memory writing " + path;
    return false;
  }
  const int w = surface.Width(), h = surface.Height();
  // Built before setjmp, so a jump back does not skip its construction and its destructor still
  // runs on return.
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (error) *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = surface.Row(y);
    for (int x = 0; x < w; ++x) {
      // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped.
      // 0x00FF8000 becomes FF 80 00.
      row[x * 3 + 0] = static_cast<unsigned char>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here.
  const bool ok = std::fclose(f) == 0;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace brinwick::runner
