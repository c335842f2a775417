// The full-screen scaler: every output pixel is the frame pixel the pointer mapping puts under
// it, at sizes that enlarge, shrink and keep each axis, and the rows it copies from the row
// above are the rows it would have computed; nothing is written outside the rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/scaler.h"

namespace {

TEST(FrameScaler, EveryOutputPixelIsTheFramePixelThePointerMapsTo) {
  constexpr int fw = 80, fh = 60;
  std::vector<uint32_t> frame(fw * fh);
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) frame[y * fw + x] = static_cast<uint32_t>(y << 12 | x);
  const struct {
    int w, h;
  } sizes[] = {{80, 60}, {144, 108}, {192, 60}, {80, 131}, {40, 30}, {53, 41}, {1, 1}, {239, 179}};
  plat::sdl::FrameScaler scaler;
  for (const auto& size : sizes) {
    // Two pixels of guard each side and two bytes of padding a row, as a window's pitch may have.
    const int pitchPixels = size.w + 5;
    std::vector<uint32_t> out(static_cast<size_t>(pitchPixels) * (size.h + 4), 0xDEADBEEF);
    scaler.Prepare(fw, fh, size.w, size.h);
    scaler.Draw(frame.data(), out.data() + 2 * pitchPixels + 2, static_cast<size_t>(pitchPixels) * 4);
    const plat::Rect fit{0, 0, size.w, size.h};
    int wrong = 0, guard = 0;
    for (int y = 0; y < size.h + 4; ++y)
      for (int x = 0; x < pitchPixels; ++x) {
        const uint32_t got = out[static_cast<size_t>(y) * pitchPixels + x];
        const int ox = x - 2, oy = y - 2;
        if (ox < 0 || oy < 0 || ox >= size.w || oy >= size.h) {
          guard += got != 0xDEADBEEF;
          continue;
        }
        const plat::Point f = plat::sdl::WindowToFrame(fit, fw, fh, ox, oy);
        if (got != frame[f.y * fw + f.x] && wrong++ < 5)
          ADD_FAILURE() << size.w << "x" << size.h << ": (" << ox << "," << oy << ") shows " << std::hex << got
                        << ", not frame (" << std::dec << f.x << "," << f.y << ")";
      }
    EXPECT_EQ(wrong, 0) << size.w << "x" << size.h;
    EXPECT_EQ(guard, 0) << size.w << "x" << size.h << ": pixels written outside the rectangle";
  }
}

}  // namespace
