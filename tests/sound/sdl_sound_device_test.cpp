// The SDL sound device: it opens on a thread of its own, and a sound played before the output
// opened is heard from its start once it does; no audio device gives the null device quietly,
// and what the program prints meanwhile reaches stderr whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"
#include "sound/tiny_xm.h"

namespace {

// Creates a device and prints numbered lines on stderr from this thread until its opening on
// the other has ended, as the program's start goes on beside it. Returns what stderr received.
std::string StderrWhileOpening(std::unique_ptr<plat::SoundDevice>& device, int* printed) {
  testing::internal::CaptureStderr();
  device = plat::sdl::CreateSoundDevice();
  std::atomic<bool> opened{false};
  std::thread waiter([&] {
    device->WaitUntilOpen();
    opened = true;
  });
  *printed = 0;
  while (!opened) {
    std::fprintf(stderr, "line %d\n", (*printed)++);
    std::fflush(stderr);
  }
  waiter.join();
  std::fputs("after\n", stderr);
  std::fflush(stderr);
  return testing::internal::GetCapturedStderr();
}

TEST(SdlSoundDevice, NoAudioDeviceGivesTheNullDeviceAndStderrStaysWhole) {
  // An unknown driver, and ALSA with a default device that cannot be made: ALSA's library
  // complains about it on stderr unless it is quietened.
  std::ofstream("asound.conf") << "pcm.!default { type no_such_plugin }\n";
  struct Case {
    const char* driver;
    const char* alsaConfig;
  } cases[] = {{"no-such-driver", nullptr}, {"alsa", "asound.conf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", c.driver, 1), 0);
    if (c.alsaConfig) {
      ASSERT_EQ(setenv("ALSA_CONFIG_PATH", c.alsaConfig, 1), 0);
    }
    std::unique_ptr<plat::SoundDevice> device;
    int printed = 0;
    const std::string err = StderrWhileOpening(device, &printed);
    unsetenv("ALSA_CONFIG_PATH");
    // Every line printed while the device was opening, in order, and nothing of the probe's.
    std::istringstream lines(err);
    std::string line, foreign;
    int next = 0;
    while (std::getline(lines, line)) {
      if (line == "line " + std::to_string(next)) ++next;
      else if (line != "after" && foreign.empty()) foreign = line;
    }
    EXPECT_EQ(next, printed) << "line " << next << " of " << printed << " did not come";
    EXPECT_EQ(foreign, "") << "stderr had a line of someone else's";
    EXPECT_EQ(err.substr(err.size() - std::min<size_t>(err.size(), 6)), "after\n");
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
}

// Drains a FIFO that SDL's disk driver writes the mixed output into, until the writer closes
// it. The reading end opens on Open(), or after a minute without one; the device's opening of
// the writing end waits until then.
class OutputReader {
 public:
  explicit OutputReader(const char* path) : thread_([this, path] { Run(path); }) {}
  ~OutputReader() {
    Open();
    thread_.join();
  }
  void Open() {
    std::lock_guard lock(mu_);
    go_ = true;
    cv_.notify_all();
  }
  // Waits until `frames` stereo frames came after the output's first sound, at most a minute or
  // until the writer closed; everything written then. The silence before it is not counted: SDL
  // writes silence for as long as the opened device is still paused, which on a busy machine
  // can be any number of buffers.
  std::vector<int16_t> WaitForSound(size_t frames) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::minutes(1), [&] {
      size_t start = 0;
      while (start + 1 < samples_.size() && samples_[start] == 0 && samples_[start + 1] == 0) start += 2;
      return samples_.size() >= start + frames * 2 || ended_;
    });
    return samples_;
  }

 private:
  void Run(const char* path) {
    {
      std::unique_lock lock(mu_);
      cv_.wait_for(lock, std::chrono::minutes(1), [&] { return go_; });
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    int16_t buf[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) {
      std::lock_guard lock(mu_);
      samples_.insert(samples_.end(), buf, buf + n / 2);
      cv_.notify_all();
    }
    if (fd >= 0) ::close(fd);
    std::lock_guard lock(mu_);
    ended_ = true;
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool go_ = false;
  std::vector<int16_t> samples_;
  bool ended_ = false;
  std::thread thread_;
};

TEST(SdlSoundDevice, ASoundPlayedBeforeTheOutputOpenedIsHeardWholeFromItsStart) {
  // The disk driver opens its file when the device opens; a FIFO holds that opening until the
  // reader opens the other end, after the play below.
  ::unlink("out.fifo");
  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", "out.fifo", 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIODELAY", "0", 1), 0);
  {
    OutputReader output("out.fifo");
    auto device = plat::sdl::CreateSoundDevice();
    // A tenth of a second at the 8-bit top.
    const std::vector<uint8_t> tone(800, 255);
    const int item = device->AddItem(tone.data(), static_cast<uint32_t>(tone.size()), 8000, 0);
    ASSERT_EQ(device->Play(item), plat::kSoundOk);
    EXPECT_FALSE(device->Audible()) << "the device opened before it returned";
    output.Open();
    // SDL may write a buffer of silence while the opened device is still paused: the tone
    // starts with the first sound the output carries.
    const std::vector<int16_t> written = output.WaitForSound(8192);
    size_t start = 0;
    while (start + 1 < written.size() && written[start] == 0 && written[start + 1] == 0) start += 2;
    const std::vector<int16_t> samples(written.begin() + static_cast<std::ptrdiff_t>(start), written.end());
    ASSERT_GE(samples.size(), 8192u * 2) << "the device wrote no more after " << start / 2 << " silent frames";
    EXPECT_TRUE(device->Audible());
    // Sample for sample what a device mixing from the moment of the play gives.
    plat::SoundDevice reference(device->Rate());
    reference.Play(reference.AddItem(tone.data(), static_cast<uint32_t>(tone.size()), 8000, 0));
    std::vector<int16_t> want(8192 * 2);
    for (size_t at = 0; at < want.size(); at += 1024 * 2) reference.Mix(want.data() + at, 1024);
    const std::vector<int16_t> got(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(want.size()));
    size_t loud = 0;
    for (size_t i = 0; i < got.size(); i += 2) loud += got[i] > 16000 && got[i + 1] > 16000;
    EXPECT_GT(loud, 4400u) << "the tone is heard";
    EXPECT_EQ(got, want) << "the tone is heard whole, from the output's first sound (after " << start / 2
                         << " silent frames)";
    EXPECT_EQ(device->PlayingCopies(item), 0);
    device.reset();  // closes the FIFO's writing end, which ends the reader
  }
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
}

// The dummy driver runs the callback on its own thread; the device and a playing song are
// taken down while it mixes.
TEST(SdlSoundDevice, DeviceWithACallbackPlaysAndClosesWhileMixing) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  testing::internal::CaptureStderr();
  auto device = plat::sdl::CreateSoundDevice();
  device->WaitUntilOpen();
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

// A device taken down while its output is still opening waits for the opening and then closes.
TEST(SdlSoundDevice, ADeviceDestroyedAtOnceEndsCleanly) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  for (int i = 0; i < 20; ++i) {
    auto device = plat::sdl::CreateSoundDevice();
    const std::vector<uint8_t> click(100, 200);
    device->Play(device->AddItem(click.data(), static_cast<uint32_t>(click.size()), 8000, 1));
  }
  auto device = plat::sdl::CreateSoundDevice();
  device->WaitUntilOpen();
  EXPECT_TRUE(device->Audible());
}

}  // namespace
