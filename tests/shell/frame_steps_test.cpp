// The frame loop's steps: every drawn frame starts from a black frame surface, and the music is
// polled on every idle turn, also on the turns the pacing leaves without a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"
#include "shell/shell_program.h"
#include "sound/tiny_xm.h"

namespace {

// A frame surface that notes, at each blit into it, whether it was a colour fill of the whole
// surface and what the surface held right after it.
struct WatchedFrame : plat::Surface {
  WatchedFrame() : plat::Surface(800, 600) {}
  plat::StatusCode BlitRect(const plat::Rect* dst, plat::Surface* src, const plat::Rect* srcRect, uint32_t flags,
                            uint32_t fillColor) override {
    const plat::StatusCode r = plat::Surface::BlitRect(dst, src, srcRect, flags, fillColor);
    Note(dst == nullptr && (flags & plat::kBlitFill) != 0);
    return r;
  }
  plat::StatusCode BlitAt(int32_t x, int32_t y, plat::Surface* src, const plat::Rect* srcRect,
                          uint32_t flags) override {
    const plat::StatusCode r = plat::Surface::BlitAt(x, y, src, srcRect, flags);
    Note(false);
    return r;
  }
  void Note(bool wholeFill) {
    bool black = true;
    for (int y = 0; y < Height() && black; ++y)
      for (int x = 0; x < Width(); ++x)
        if (Pixel(x, y) != 0) {
          black = false;
          break;
        }
    writes.push_back({wholeFill, black});
  }
  // Paints every pixel non-black, as the previous frame's drawing would leave it.
  void Dirty() {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) SetPixel(x, y, 0x123456u + static_cast<uint32_t>(x + y));
  }
  struct Write {
    bool wholeFill, blackAfter;
  };
  std::vector<Write> writes;
};

TEST(FrameSteps, EachDrawnFrameStartsBlack) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{});
  auto watched = std::make_unique<WatchedFrame>();
  WatchedFrame* frame = watched.get();
  p.form->FrameSurface = std::move(watched);
  for (int k = 0; k < 5; ++k) {
    frame->Dirty();
    frame->writes.clear();
    const uint64_t frames = p.form->FramesDrawn();
    p.backend.Advance(10);  // past the pacing pause
    p.form->DrawFrame();
    ASSERT_EQ(p.form->FramesDrawn(), frames + 1) << k;
    // The first write of the frame fills the whole surface, and leaves it black.
    ASSERT_FALSE(frame->writes.empty()) << k;
    EXPECT_TRUE(frame->writes[0].wholeFill) << k;
    EXPECT_TRUE(frame->writes[0].blackAfter) << k;
  }
}

TEST(FrameSteps, MusicIsPolledOnTurnsThatDrawNothing) {
  shell_test::ShellProgram p(shell_test::ShellProgram::AtStartUp{}, true, [](const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "sound");
    testing_xm::WriteFile((dir / "sound/2.xm").string(), testing_xm::TinyXm(/*orders=*/8, /*rows=*/8));
  });
  ASSERT_NE(p.form->SongPlayer.Handle(), 0u) << "the menu song did not start";
  plat::SoundDevice& device = p.backend.sound();
  const plat::SongHandle song = p.form->SongPlayer.Handle();
  // Mix until the song is past its first order (8 rows of 60 ms each per order).
  std::vector<int16_t> out(2 * 1024);
  for (int i = 0; i < 200 && p.backend.music().SongGetOrder(song) < 2; ++i)
    device.Mix(out.data(), static_cast<uint32_t>(out.size() / 2));
  const int32_t order = p.backend.music().SongGetOrder(song);
  ASSERT_GE(order, 2);
  ASSERT_NE(p.form->SongPlayer.LastOrder(), order);

  // A turn just after a frame: the pacing leaves it without a frame, yet the order is taken.
  p.form->LastFrameTick = p.backend.Now();
  const uint64_t frames = p.form->FramesDrawn();
  p.form->DrawFrame();
  EXPECT_EQ(p.form->FramesDrawn(), frames);
  EXPECT_EQ(p.form->SongPlayer.LastOrder(), order);
}

}  // namespace
