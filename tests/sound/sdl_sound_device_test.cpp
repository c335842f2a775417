// The SDL sound device: no audio device gives the null device quietly; stderr comes back whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"
#include "sound/tiny_xm.h"

namespace {

TEST(SdlSoundDevice, NoAudioDeviceGivesTheNullDeviceWithoutAMessage) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
  testing::internal::CaptureStderr();
  auto device = plat::sdl::CreateSoundDevice();
  std::fputs("after\n", stderr);
  std::fflush(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->Audible());
  // Plays and values are kept on the items and nothing drains them.
  const std::vector<uint8_t> click(100, 200);
  const int item = device->AddItem(click.data(), static_cast<uint32_t>(click.size()), 8000, 1);
  EXPECT_EQ(device->SetPan(item, -3000), plat::kSoundOk);
  EXPECT_EQ(device->Play(item), plat::kSoundOk);
  EXPECT_EQ(device->PlayingCopies(item), 1);
  EXPECT_EQ(device->GetPan(item), -3000);
}

// The dummy driver runs the callback on its own thread; the device and a playing song are
// taken down while it mixes.
TEST(SdlSoundDevice, DeviceWithACallbackPlaysAndClosesWhileMixing) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  testing::internal::CaptureStderr();
  auto device = plat::sdl::CreateSoundDevice();
  std::fputs("after\n", stderr);
  std::fflush(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Audible());
  EXPECT_EQ(device->Rate(), 44100u);
  testing_xm::WriteFile("sdl.xm", testing_xm::TinyXm());
  auto player = plat::CreateMusicPlayer(*device);
  const plat::SongHandle song = player->SongLoadFromFile("sdl.xm");
  ASSERT_NE(song, 0u);
  EXPECT_TRUE(player->SongPlay(song));
  const std::vector<uint8_t> tone(8000, 255);
  const int item = device->AddItem(tone.data(), static_cast<uint32_t>(tone.size()), 8000, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(device->Play(item), plat::kSoundOk);
  player.reset();
  device.reset();
}

}  // namespace
