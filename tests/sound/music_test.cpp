// The music state over the libxmp player: play, order, repeat, free, missing and corrupt files.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"
#include "sound/music.h"
#include "tiny_xm.h"

namespace {

using namespace brinwick;

constexpr uint32_t kRate = 44100;

struct MusicTest : testing::Test {
  std::unique_ptr<plat::SoundDevice> device = plat::headless::CreateSoundDevice(kRate);
  std::unique_ptr<plat::MusicPlayer> player = plat::CreateMusicPlayer(*device);
  // CTest runs the cases of a suite side by side in one folder: each case has its own.
  std::filesystem::path folder = std::string("sound_") + testing::UnitTest::GetInstance()->current_test_info()->name();
  Music music{*player, folder};

  void SetUp() override { testing_xm::WriteFile(folder / "t.xm", testing_xm::TinyXm(4, 8)); }

  // Sum of absolute sample values over `ms` milliseconds of mixing.
  double Loudness(uint32_t ms) {
    std::vector<int16_t> out(2 * kRate * ms / 1000);
    device->Mix(out.data(), static_cast<uint32_t>(out.size() / 2));
    double sum = 0;
    for (int16_t s : out) sum += std::abs(s);
    return sum;
  }
};

TEST_F(MusicTest, SongPlaysAndItsOrderAdvances) {
  music.PlaySong("t.xm");
  ASSERT_NE(music.Handle(), 0u);
  EXPECT_EQ(player->SongGetOrder(music.Handle()), 0);
  EXPECT_GT(Loudness(100), 0);
  // Eight rows of 60 ms per order: 0.6 s in, the second order plays.
  Loudness(500);
  music.UpdateMusic();
  EXPECT_EQ(music.LastOrder(), 1);
  EXPECT_EQ(player->SongGetOrder(music.Handle()), 1);
}

TEST_F(MusicTest, SongRepeatsByItselfAtItsEnd) {
  music.PlaySong("t.xm");
  int32_t highest = 0;
  for (int i = 0; i < 25; ++i) {  // 2.5 s of a 1.92 s song
    Loudness(100);
    highest = std::max(highest, player->SongGetOrder(music.Handle()));
  }
  EXPECT_EQ(highest, 3);
  EXPECT_LT(player->SongGetOrder(music.Handle()), 3);
  EXPECT_GT(Loudness(100), 0);
}

TEST_F(MusicTest, SongFreeSilences) {
  music.PlaySong("t.xm");
  ASSERT_GT(Loudness(50), 0);
  const plat::SongHandle old = music.Handle();
  music.StopMusic();
  EXPECT_EQ(music.Handle(), 0u);
  EXPECT_EQ(Loudness(200), 0);
  EXPECT_FALSE(player->SongPlay(old));
  EXPECT_FALSE(player->SongFree(old));
}

TEST_F(MusicTest, MissingOrCorruptFileGivesNoSong) {
  testing_xm::WriteFile(folder / "bad.xm", {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', 1, 2, 3});
  auto truncated = testing_xm::TinyXm();
  truncated.resize(truncated.size() / 2);
  testing_xm::WriteFile(folder / "half.xm", truncated);
  for (const char* name : {"none.xm", "bad.xm", "half.xm"}) {
    SCOPED_TRACE(name);
    music.PlaySong("t.xm");
    ASSERT_NE(music.Handle(), 0u);
    music.PlaySong(name);  // the song before is freed first
    EXPECT_EQ(music.Handle(), 0u);
    EXPECT_EQ(Loudness(100), 0);
    music.PlaySong("t.xm");  // a good track afterwards plays again
    EXPECT_GT(Loudness(100), 0);
  }
  EXPECT_EQ(player->SongLoadFromFile((folder / "none.xm").c_str()), 0u);
  EXPECT_EQ(player->SongLoadFromFile(nullptr), 0u);
}

TEST_F(MusicTest, PlaySongAgainStartsFromTheBeginning) {
  music.PlaySong("t.xm");
  Loudness(700);
  ASSERT_EQ(player->SongGetOrder(music.Handle()), 1);
  const plat::SongHandle first = music.Handle();
  music.PlaySong("t.xm");
  EXPECT_NE(music.Handle(), 0u);
  EXPECT_EQ(music.LastOrder(), 0);
  EXPECT_EQ(player->SongGetOrder(music.Handle()), 0);
  EXPECT_FALSE(player->SongPlay(first));  // the old song was released
  Loudness(100);
  EXPECT_EQ(player->SongGetOrder(music.Handle()), 0);
}

TEST_F(MusicTest, LoadedSongIsSilentUntilPlayed) {
  const plat::SongHandle song = player->SongLoadFromFile((folder / "t.xm").c_str());
  ASSERT_NE(song, 0u);
  EXPECT_EQ(Loudness(100), 0);
  EXPECT_TRUE(player->SongPlay(song));
  EXPECT_GT(Loudness(100), 0);
  EXPECT_TRUE(player->SongFree(song));
}

// The audio thread mixes while the main thread replaces and frees songs.
TEST_F(MusicTest, SongsChangeWhileAnotherThreadMixes) {
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread mixer([&] {
    std::vector<int16_t> out(2 * 256);
    while (!stop) {
      device->Mix(out.data(), 256);
      ++blocks;
    }
  });
  for (int i = 0; i < 20; ++i) {
    // Each change waits for a block mixed after the one before, so that mixing and changing
    // really interleave, however late the thread starts.
    const long target = blocks + 1;
    while (blocks < target) std::this_thread::yield();
    music.PlaySong("t.xm");
    music.UpdateMusic();
    if (i % 3 == 0) music.StopMusic();
  }
  stop = true;
  mixer.join();
  ASSERT_NE(music.Handle(), 0u);  // the last round left a song playing
  EXPECT_GT(Loudness(50), 0);
}

}  // namespace
