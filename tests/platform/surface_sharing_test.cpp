// Surfaces that share their memory after a whole copy and keep a whole fill for later must show
// exactly what surfaces that copy and fill at once show: a random series of fills, blits, whole
// copies, locks and device-context drawing is run twice, once with every surface forced to hold
// every pixel of its own after each step, and the pictures must agree. A frame handed to another
// thread keeps its picture while the surface draws on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/drawing.h"
#include "platform/pixel_block.h"

namespace {

using plat::Rect;
using plat::Surface;

constexpr int kW = 37, kH = 23;

// Three surfaces of the frame's size, one smaller and one larger (the pictures), each with a
// colour key, seeded with a pattern of its own.
struct World {
  std::vector<std::unique_ptr<Surface>> s;
  explicit World(uint32_t seed) {
    const int sizes[5][2] = {{kW, kH}, {kW, kH}, {kW, kH}, {11, 7}, {kW + 9, kH + 5}};
    std::mt19937 rng(seed);
    for (const auto& size : sizes) {
      auto surface = std::make_unique<Surface>(size[0], size[1]);
      for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x) surface->SetPixel(x, y, rng() % 5 == 0 ? 0x00FF00FFu : rng() & 0xFFFFFF);
      surface->SetColorKey(0x00FF00FF);
      s.push_back(std::move(surface));
    }
  }
};

// Every pixel of every surface, read through the const accessors.
std::vector<uint32_t> Picture(const World& w) {
  std::vector<uint32_t> all;
  for (const auto& surface : w.s) {
    const Surface& c = *surface;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) all.push_back(c.Pixel(x, y));
  }
  return all;
}

Rect RandomRect(std::mt19937& rng, int w, int h) {
  const int l = static_cast<int>(rng() % (w + 6)) - 3, t = static_cast<int>(rng() % (h + 6)) - 3;
  return {l, t, l + 1 + static_cast<int>(rng() % w), t + 1 + static_cast<int>(rng() % h)};
}

// One step of the series, chosen by rng; a step of the eager run and of the lazy run with the
// same rng state does the same thing. Returns what it did, for the failure message.
std::string Step(World& w, std::mt19937& rng) {
  const size_t di = rng() % w.s.size(), si = rng() % w.s.size();
  Surface& d = *w.s[di];
  Surface& src = *w.s[si];
  const uint32_t colour = rng() & 0xFFFFFF;
  const std::string on = " " + std::to_string(si) + "->" + std::to_string(di);
  switch (rng() % 10) {
    case 0: d.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, colour); return "whole fill" + on;
    case 1: {
      const Rect r = RandomRect(rng, d.Width(), d.Height());
      d.BlitRect(&r, nullptr, nullptr, plat::kBlitFill, colour);
      return "fill part" + on;
    }
    case 2:
    case 3: {
      // Often the whole of a source as large as the destination (the shared copy).
      const bool keyed = rng() % 3 == 0;
      d.BlitAt(0, 0, &src, nullptr, keyed ? plat::kBlitAtKeyed : plat::kBlitAtOpaque);
      return std::string(keyed ? "keyed " : "") + "whole copy" + on;
    }
    case 4: {
      const Rect s = RandomRect(rng, src.Width(), src.Height());
      const Rect clipped{std::max(s.left, 0), std::max(s.top, 0), std::min(s.right, src.Width()),
                         std::min(s.bottom, src.Height())};
      if (clipped.Width() <= 0 || clipped.Height() <= 0) return "nothing";
      const int x = static_cast<int>(rng() % d.Width()), y = static_cast<int>(rng() % d.Height());
      const bool keyed = rng() % 2 == 0;
      d.BlitAt(x, y, &src, &clipped, keyed ? plat::kBlitAtKeyed : 0);
      return std::string(keyed ? "keyed " : "") + "part copy" + on;
    }
    case 5: {
      const Rect r = RandomRect(rng, d.Width(), d.Height());
      const bool keyed = rng() % 2 == 0;
      d.BlitRect(&r, &src, nullptr, keyed ? plat::kBlitKeyed : 0);
      return std::string(keyed ? "keyed " : "") + "stretch" + on;
    }
    case 6: {
      // A whole-width strip, as the sea's tiles and the top panel cover the frame.
      const int y = static_cast<int>(rng() % d.Height());
      const Rect s{0, 0, std::min(src.Width(), d.Width()), std::min<int>(src.Height(), d.Height() - y)};
      d.BlitAt(0, y, &src, &s, 0);
      return "strip" + on;
    }
    case 7: {
      plat::LockedRect lr;
      if (plat::Failed(d.Lock(nullptr, &lr, plat::kLockWait))) return "lock refused";
      lr.bits[(rng() % lr.height) * (lr.pitch / 4) + rng() % lr.width] = colour;
      d.Unlock(nullptr);
      return "lock" + on;
    }
    case 8: {
      d.SetPixel(static_cast<int>(rng() % d.Width()), static_cast<int>(rng() % d.Height()), colour);
      return "pixel" + on;
    }
    default: {
      const int x = static_cast<int>(rng() % d.Width()), y = static_cast<int>(rng() % d.Height());
      (void)static_cast<const Surface&>(d).Pixel(x, y);
      return "read" + on;
    }
  }
}

// Makes every surface hold every pixel of its own, as surfaces did before they shared.
void Settle(World& w) {
  for (auto& s : w.s) {
    plat::LockedRect lr;
    ASSERT_EQ(s->Lock(nullptr, &lr, plat::kLockWait), plat::kOk);
    lr.bits[0] = lr.bits[0];
    s->Unlock(nullptr);
  }
}

TEST(SurfaceSharing, SharedCopiesAndKeptFillsShowWhatEagerOnesShow) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    World lazy(seed), eager(seed);
    std::mt19937 lazyRng(seed * 7919u), eagerRng(seed * 7919u);
    std::vector<std::string> done;
    for (int step = 0; step < 40; ++step) {
      done.push_back(Step(lazy, lazyRng));
      Step(eager, eagerRng);
      Settle(eager);
      // Now and then the whole picture is compared mid-series (which itself settles the lazy
      // fills), otherwise only at the end.
      if (step % 13 == 12) {
        ASSERT_EQ(Picture(lazy), Picture(eager)) << "seed " << seed << " after " << done.back();
      }
    }
    std::string steps;
    for (const std::string& s : done) steps += s + "; ";
    ASSERT_EQ(Picture(lazy), Picture(eager)) << "seed " << seed << ": " << steps;
  }
}

// Pictures handed over in the middle of such a series, row by row and in one block, keep what
// they showed when they were handed over, whatever the surfaces do afterwards; some are let go
// of at once, as the presenter lets go of a frame it replaced.
TEST(SurfaceSharing, HandedOverPicturesKeepWhatTheyShowedWhileTheSeriesGoesOn) {
  struct Held {
    size_t surface;
    plat::PixelRows rows;
    plat::PixelRef block;
    std::vector<uint32_t> want;
    std::string when;
  };
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    World lazy(seed), eager(seed);
    std::mt19937 lazyRng(seed * 104729u), eagerRng(seed * 104729u), handRng(seed);
    std::vector<Held> held;
    std::string steps;
    for (int step = 0; step < 40; ++step) {
      steps += Step(lazy, lazyRng) + "; ";
      Step(eager, eagerRng);
      Settle(eager);
      if (handRng() % 3 != 0) continue;
      const size_t i = handRng() % lazy.s.size();
      const Surface& c = *lazy.s[i];
      Held h{i, c.ShareRows(), handRng() % 2 ? c.SharePixels() : plat::PixelRef(), {}, steps};
      for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) h.want.push_back(eager.s[i]->Pixel(x, y));
      if (handRng() % 4 == 0) continue;  // let go of at once
      held.push_back(std::move(h));
    }
    ASSERT_EQ(Picture(lazy), Picture(eager)) << "seed " << seed << ": " << steps;
    for (const Held& h : held) {
      const Surface& c = *lazy.s[h.surface];
      ASSERT_EQ(h.rows.Height(), c.Height());
      std::vector<uint32_t> rows, block;
      for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
          rows.push_back(h.rows.Row(y)[x]);
          if (h.block) block.push_back(h.block.Pixels()[y * c.Width() + x]);
        }
      ASSERT_EQ(rows, h.want) << "seed " << seed << ", rows of surface " << h.surface << " handed over after "
                              << h.when;
      if (h.block) {
        ASSERT_EQ(block, h.want) << "seed " << seed << ", block of surface " << h.surface << " after " << h.when;
      }
    }
  }
}

// A picture drawn over another's in a few rows takes only those rows: the rest of what it hands
// over is the other picture's memory, and a surface that takes the whole picture hands over the
// same rows again.
TEST(SurfaceSharing, DrawingOverATakenPictureCopiesOnlyTheRowsItWrites) {
  Surface background(40, 20), frame(40, 20), screen(40, 20), button(10, 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) background.SetPixel(x, y, 0x010000u * static_cast<uint32_t>(y) + x);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) button.SetPixel(x, y, 0xF0F000);
  const plat::PixelRows under = background.ShareRows();
  for (int round = 0; round < 3; ++round) {
    // As a menu frame: a whole fill, the background, a button, a dot of text; then presented.
    ASSERT_EQ(frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0), plat::kOk);
    ASSERT_EQ(frame.BlitAt(0, 0, &background, nullptr, plat::kBlitAtOpaque), plat::kOk);
    ASSERT_EQ(frame.BlitAt(5, 8, &button, nullptr, plat::kBlitAtOpaque), plat::kOk);
    {
      plat::Canvas dc(&frame);
      ASSERT_TRUE(dc.Valid());
      dc.SetPixel(30, 15, 0x00FF00);  // the same in either byte order
    }
    ASSERT_EQ(screen.BlitAt(0, 0, &frame, nullptr, plat::kBlitAtOpaque), plat::kOk);
    const plat::PixelRows shown = screen.ShareRows();
    ASSERT_EQ(shown.Height(), 20);
    for (int y = 0; y < 20; ++y) {
      const bool written = (y >= 8 && y < 11) || y == 15;
      EXPECT_EQ(shown.Row(y) == under.Row(y), !written) << "round " << round << ", row " << y;
      for (int x = 0; x < 40; ++x) {
        uint32_t want = 0x010000u * static_cast<uint32_t>(y) + x;
        if (y >= 8 && y < 11 && x >= 5 && x < 15) want = 0xF0F000;
        if (y == 15 && x == 30) want = 0x00FF00;
        ASSERT_EQ(shown.Row(y)[x], want) << "round " << round << " at " << x << "," << y;
        ASSERT_EQ(background.Pixel(x, y), 0x010000u * static_cast<uint32_t>(y) + x) << x << "," << y;
      }
    }
    // One block for the browser's page: gathered, the same picture.
    const plat::PixelRef whole = screen.SharePixels();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(whole.Pixels()[y * 40 + x], shown.Row(y)[x]) << x << "," << y;
  }
}

// A picture drawn ahead on a surface of its own and taken whole by the one that keeps it (as the
// start's pictures are): once the first is gone, writing on the second uses the memory the
// picture is in and copies no row; while the first lives, its picture stays its own.
TEST(SurfaceSharing, APictureTakenFromASurfaceThatIsGoneIsWrittenWhereItLies) {
  for (const bool sourceLives : {false, true}) {
    SCOPED_TRACE(sourceLives ? "the drawn-ahead surface still there" : "the drawn-ahead surface gone");
    auto ahead = std::make_unique<Surface>(40, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ahead->SetPixel(x, y, 0x000100u * static_cast<uint32_t>(y) + x);
    const uint32_t* drawnAt = ahead->ShareRows().Row(0);
    Surface kept(40, 20);
    ASSERT_EQ(kept.BlitAt(0, 0, ahead.get(), nullptr, plat::kBlitAtOpaque), plat::kOk);
    if (!sourceLives) ahead.reset();
    kept.SetPixel(3, 4, 0xABCDEF);
    const plat::PixelRows shown = kept.ShareRows();
    EXPECT_EQ(shown.Row(0), drawnAt) << "a row not written";
    EXPECT_EQ(shown.Row(4) == drawnAt + 4 * 40, !sourceLives) << "the written row: in the picture's memory or a copy";
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t want = x == 3 && y == 4 ? 0xABCDEF : 0x000100u * static_cast<uint32_t>(y) + x;
        ASSERT_EQ(shown.Row(y)[x], want) << x << "," << y;
        if (sourceLives) {
          ASSERT_EQ(ahead->Pixel(x, y), 0x000100u * static_cast<uint32_t>(y) + x) << x << "," << y;
        }
      }
  }
}

// A whole fill then a picture over the whole surface: the picture, and in the parts a keyed
// picture leaves open, the fill.
TEST(SurfaceSharing, AKeptFillShowsWhereAKeyedPictureLeavesItOpen) {
  Surface frame(4, 2), picture(4, 2);
  for (int x = 0; x < 4; ++x) frame.SetPixel(x, 0, 0x111111);
  picture.SetColorKey(0xFF00FF);
  const uint32_t pixels[2][4] = {{1, 0xFF00FF, 3, 4}, {0xFF00FF, 6, 7, 0xFF00FF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, pixels[y][x]);
  ASSERT_EQ(frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0x222222), plat::kOk);
  ASSERT_EQ(frame.BlitAt(0, 0, &picture, nullptr, plat::kBlitAtKeyed), plat::kOk);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(frame.Pixel(x, y), pixels[y][x] == 0xFF00FF ? 0x222222u : pixels[y][x]) << x << "," << y;
}

// A device context's text lands on a surface whose picture is another's: the other keeps its own.
TEST(SurfaceSharing, DrawingOnASharedPictureLeavesTheOtherHolderAlone) {
  Surface background(40, 20), frame(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) background.SetPixel(x, y, 0x204060);
  ASSERT_EQ(frame.BlitAt(0, 0, &background, nullptr, 0), plat::kOk);
  {
    plat::Canvas dc(&frame);
    ASSERT_TRUE(dc.Valid());
    dc.SetPixel(5, 5, 0xFFFFFF);
  }
  EXPECT_EQ(frame.Pixel(5, 5), 0xFFFFFFu);
  EXPECT_EQ(frame.Pixel(6, 5), 0x204060u);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(background.Pixel(x, y), 0x204060u) << x << "," << y;
}

// The presenter's side: a reader on another thread holds each handed-over frame while the
// surface is cleared and drawn again; every frame it reads is whole and of one shade.
TEST(SurfaceSharing, AHandedOverFrameKeepsItsPictureWhileTheSurfaceDrawsOn) {
  constexpr int kFrames = 200;
  Surface frame(64, 48), background(64, 48);
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0}, read{0};
  std::vector<plat::PixelRef> handed(kFrames);
  std::atomic<int> handedCount{0};
  std::thread reader([&] {
    int next = 0;
    while (next < kFrames) {
      if (next >= handedCount.load(std::memory_order_acquire)) {
        if (done.load()) break;
        std::this_thread::yield();
        continue;
      }
      plat::PixelRef ref = std::move(handed[static_cast<size_t>(next)]);
      const uint32_t* p = ref.Pixels();
      for (int i = 0; i < 64 * 48; ++i)
        if (p[i] != p[0] || (p[0] & 0xFF) != static_cast<uint32_t>(next & 0xFF)) {
          mixed.fetch_add(1);
          break;
        }
      read.fetch_add(1);
      ++next;
    }
  });
  for (int i = 0; i < kFrames; ++i) {
    const uint32_t shade = 0x010100u * static_cast<uint32_t>(i % 7) | static_cast<uint32_t>(i & 0xFF);
    // As a frame: a whole fill, a whole picture, a change drawn over it.
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, 0xABCDEF);
    if (i % 2) {
      background.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, shade);
      frame.BlitAt(0, 0, &background, nullptr, 0);
    } else {
      frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill, shade);
    }
    handed[static_cast<size_t>(i)] = frame.SharePixels();
    handedCount.store(i + 1, std::memory_order_release);
    // The next frame's first writes, while the reader may still be reading this one.
    frame.SetPixel(3, 3, 0xFFFFFF);
    background.SetPixel(4, 4, 0xFFFFFF);
  }
  done = true;
  reader.join();
  EXPECT_EQ(read.load(), kFrames);
  EXPECT_EQ(mixed.load(), 0) << "frames changed after they were handed over";
}

}  // namespace
