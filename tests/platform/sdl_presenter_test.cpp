// The presenter thread on SDL's offscreen driver, whose window surface is plain memory: frames
// handed over in a burst end with the newest one in the window, whole, scaled with the aspect
// kept and black bars, at every window size and after a resize.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/presenter.h"

namespace {

constexpr int kW = 800, kH = 600;

// Four quadrants of distinct colours, changed by `shade` so that an older frame cannot pass for
// a newer one.
uint32_t QuadrantColour(int x, int y, uint32_t shade) {
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return colours[(y < kH / 2 ? 0 : 2) + (x < kW / 2 ? 0 : 1)] ^ shade;
}

void Paint(plat::Surface& frame, uint32_t shade) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) frame.SetPixel(x, y, QuadrantColour(x, y, shade));
}

class SdlPresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

  // What is wrong with the window's picture; empty when it shows the frame of `shade` in the
  // letterbox of the window's size with black bars. Read while the presenter is idle.
  static std::vector<std::string> Wrong(SDL_Window* window, int width, int height, uint32_t shade) {
    std::vector<std::string> wrong;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    const std::string at = std::to_string(width) + "x" + std::to_string(height);
    if (!s || s->w != width || s->h != height) {
      wrong.push_back(at + ": the window's surface is " +
                      (s ? std::to_string(s->w) + "x" + std::to_string(s->h) : "missing"));
      return wrong;
    }
    const auto pixel = [s](int x, int y) {
      uint8_t r = 0, g = 0, b = 0;
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
      SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + static_cast<size_t>(x) * 4), s->format, &r, &g, &b);
      return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    };
    const plat::Rect fit = plat::sdl::FitFrame(width, height, kW, kH);
    const struct {
      int fx, fy;
    } probes[] = {{2, 2}, {797, 2}, {2, 597}, {797, 597}, {200, 150}, {600, 150}, {200, 450}, {600, 450}};
    for (const auto& p : probes) {
      const plat::Point w = plat::sdl::FrameToWindow(fit, kW, kH, p.fx, p.fy);
      const uint32_t got = pixel(w.x, w.y), want = QuadrantColour(p.fx, p.fy, shade);
      if (got != want) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: frame pixel (%d,%d) at (%d,%d) is %06X, not %06X", at.c_str(), p.fx, p.fy,
                      w.x, w.y, got, want);
        wrong.push_back(text);
      }
    }
    // Every pixel outside the letterbox is black.
    int lit = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x < fit.left || x >= fit.right || y < fit.top || y >= fit.bottom) && pixel(x, y) != 0) ++lit;
    if (lit) wrong.push_back(at + ": " + std::to_string(lit) + " pixels of the bars are not black");
    return wrong;
  }
};

TEST_F(SdlPresenter, ABurstOfFramesEndsWithTheNewestWholeAndScaledAtEverySize) {
  const struct {
    int width, height;
  } sizes[] = {{800, 600}, {1000, 600}, {800, 800}, {1280, 1024}, {500, 900}, {400, 300}};
  plat::Surface frame(kW, kH);
  for (const auto& size : sizes) {
    SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, size.width, size.height, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // Whatever the window held before (grey here) must not stay in the bars.
    SDL_Surface* before = SDL_GetWindowSurface(window);
    ASSERT_NE(before, nullptr) << SDL_GetError();
    SDL_FillRect(before, nullptr, SDL_MapRGB(before->format, 0x80, 0x80, 0x80));
    {
      plat::sdl::Presenter presenter(window, kW, kH);
      ASSERT_TRUE(presenter.Valid()) << SDL_GetError();
      EXPECT_EQ(presenter.Shown(), 0u);
      // Handed over without waiting, while the presenter thread shows what it has.
      constexpr uint64_t kFrames = 40;
      uint64_t last = 0;
      for (uint64_t i = 1; i <= kFrames; ++i) {
        Paint(frame, static_cast<uint32_t>(i) * 0x030507u);
        last = presenter.Submit(frame);
        EXPECT_EQ(last, i);
      }
      ASSERT_TRUE(presenter.WaitShown(last, 60000)) << "shown: " << presenter.Shown() << " of " << last;
      EXPECT_EQ(presenter.Shown(), last);
      for (const std::string& w : Wrong(window, size.width, size.height, static_cast<uint32_t>(last) * 0x030507u))
        ADD_FAILURE() << w;
    }
    SDL_DestroyWindow(window);
  }
}

TEST_F(SdlPresenter, AResizedWindowGetsTheNextFrameAtItsNewSize) {
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    plat::sdl::Presenter presenter(window, kW, kH);
    ASSERT_TRUE(presenter.Valid()) << SDL_GetError();
    plat::Surface frame(kW, kH);
    const struct { int width, height; } sizes[] = {{800, 600}, {1200, 500}, {640, 900}, {800, 600}};
    uint32_t shade = 0x111111;
    for (const auto& size : sizes) {
      // Resized while the presenter is idle, as the window's events arrive between frames.
      SDL_SetWindowSize(window, size.width, size.height);
      shade += 0x0A0B0C;
      Paint(frame, shade);
      const uint64_t serial = presenter.Submit(frame);
      ASSERT_TRUE(presenter.WaitShown(serial, 60000)) << size.width << "x" << size.height;
      for (const std::string& w : Wrong(window, size.width, size.height, shade)) ADD_FAILURE() << w;
    }
  }
  SDL_DestroyWindow(window);
}

// A frame equal to the one in the window is not drawn again, whether it is the same picture
// handed over again or another surface's equal picture; a changed one is, and a redraw (the
// window's picture lost) draws the one in the window again.
TEST_F(SdlPresenter, AnEqualFrameIsNotDrawnAgainButARedrawIs) {
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    plat::sdl::Presenter presenter(window, kW, kH);
    ASSERT_TRUE(presenter.Valid()) << SDL_GetError();
    plat::Surface frame(kW, kH), twin(kW, kH);
    Paint(frame, 0x102030);
    Paint(twin, 0x102030);
    uint64_t serial = presenter.Submit(frame);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 1u);
    for (int i = 0; i < 5; ++i) serial = presenter.Submit(i % 2 ? twin : frame);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 1u) << "an equal frame was drawn again";
    // One pixel changed.
    twin.SetPixel(400, 300, 0x00FFFF);
    serial = presenter.Submit(twin);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 2u) << "a changed frame was not drawn";
    // The window's picture spoiled, then a redraw asked for: the frame comes back.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x80, 0x80, 0x80));
    presenter.Redraw();
    bool redrawn = false;
    for (int i = 0; i < 60000 && !redrawn; ++i) {
      redrawn = presenter.Drawn() == 3;
      if (!redrawn) SDL_Delay(1);
    }
    ASSERT_TRUE(redrawn) << "drawn " << presenter.Drawn() << " times, the redraw never came";
    // The presenter is idle once the count moved: a draw ends before it is counted.
    for (const std::string& w : Wrong(window, kW, kH, 0x102030)) ADD_FAILURE() << w;
  }
  SDL_DestroyWindow(window);
}

// Frames drawn over a background in a few rows, as the still menu's are: the rows they share
// with the one in the window are taken as equal, the others compared, so the same composition
// again is not drawn, and a change in a drawn row or an equal background of other memory is
// judged by the pixels.
TEST_F(SdlPresenter, AFrameDrawnOverABackgroundIsJudgedByItsRows) {
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    plat::sdl::Presenter presenter(window, kW, kH);
    ASSERT_TRUE(presenter.Valid()) << SDL_GetError();
    plat::Surface background(kW, kH), twin(kW, kH), frame(kW, kH), item(100, 4);
    Paint(background, 0x203040);
    Paint(twin, 0x203040);
    item.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x00FF00);
    const auto compose = [&](plat::Surface& under, uint32_t dot) {
      frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0);
      frame.BlitAt(0, 0, &under, nullptr, plat::kBlitAtOpaque);
      frame.BlitAt(350, 100, &item, nullptr, plat::kBlitAtOpaque);
      frame.SetPixel(380, 102, dot);
      return presenter.Submit(frame);
    };
    uint64_t serial = compose(background, 0x00FF00);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 1u);
    for (int i = 0; i < 4; ++i) serial = compose(i % 2 ? twin : background, 0x00FF00);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 1u) << "the same composition was drawn again";
    serial = compose(background, 0xFF00FF);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 2u) << "a change in a drawn row was not drawn";
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    const auto pixel = [s](int x, int y) {
      uint8_t r = 0, g = 0, b = 0;
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
      SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + static_cast<size_t>(x) * 4), s->format, &r, &g, &b);
      return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    };
    EXPECT_EQ(pixel(380, 102), 0xFF00FFu);
    EXPECT_EQ(pixel(381, 102), 0x00FF00u);
    // Another background of the same size with one pixel changed, under the same drawing.
    twin.SetPixel(10, 500, 0x123456);
    serial = compose(twin, 0xFF00FF);
    ASSERT_TRUE(presenter.WaitShown(serial, 60000));
    EXPECT_EQ(presenter.Drawn(), 3u) << "a changed background was not drawn";
    EXPECT_EQ(pixel(10, 500), 0x123456u);
    for (const std::string& w : Wrong(window, kW, kH, 0x203040)) ADD_FAILURE() << w;
  }
  SDL_DestroyWindow(window);
}

}  // namespace
