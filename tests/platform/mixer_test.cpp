// The software mixer on the null device: pan law, volume, refused values, copies, resampling,
// headroom and limiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sound_device.h"

namespace {

// The device and the constant recordings share this rate, so one recorded sample lasts one output
// frame and the positions checked below are plain frame counts.
constexpr uint32_t kRate = 44100;

// Returns interleaved stereo, left at 2 * f and right at 2 * f + 1. The buffer starts at 12345 so
// that a sample Mix() leaves unwritten shows up as sound instead of passing for silence.
std::vector<int16_t> MixFrames(plat::SoundDevice& device, uint32_t frames) {
  std::vector<int16_t> out(2 * frames, 12345);
  device.Mix(out.data(), frames);
  return out;
}

// A constant recording at the device rate: every output frame carries exactly its level.
int AddConstant(plat::SoundDevice& device, uint8_t level, uint32_t length = 1000, int maxCopies = 0) {
  // Unsigned 8-bit samples have their zero at 128, so a level below 128 gives negative output. A
  // maxCopies of 0 sets no limit for the item itself.
  std::vector<uint8_t> samples(length, level);
  return device.AddItem(samples.data(), length, kRate, maxCopies);
}

// Pan only attenuates the opposite channel: a positive one lowers the left, a negative one the
// right. Volume is added to both, so pan 4000 with volume -800 gives -4800 left and -800 right.
struct PanCase {
  int32_t pan, volume;
  double leftDb, rightDb;  // expected attenuation in hundredths of a decibel; <= -10000 silent
};

class PanLaw : public testing::TestWithParam<PanCase> {};

TEST_P(PanLaw, ChannelsFollowPanAndVolume) {
  const PanCase c = GetParam();
  plat::SoundDevice device(kRate);
  const int item = AddConstant(device, 200);  // (200 - 128) * 256 = 18432
  ASSERT_EQ(device.SetPan(item, c.pan), plat::kSoundOk);
  ASSERT_EQ(device.SetVolume(item, c.volume), plat::kSoundOk);
  device.Play(item);
  const auto out = MixFrames(device, 10);
  // Hundredths of a decibel over 2000 is the power of ten of the amplitude: -2000 gives 0.1, hence
  // 1843.2 before the gain.
  auto expect = [](double db) { return db <= -10000 ? 0.0 : plat::kMixGain * 18432.0 * std::pow(10.0, db / 2000.0); };
  // Samples 10 and 11 are the left and right of frame 5.
  EXPECT_NEAR(out[10], expect(c.leftDb), 1.0);
  EXPECT_NEAR(out[11], expect(c.rightDb), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Mixer, PanLaw,
                         testing::Values(PanCase{0, 0, 0, 0}, PanCase{1000, 0, -1000, 0},
                                         PanCase{-2000, -500, -500, -2500}, PanCase{4000, -800, -4800, -800},
                                         PanCase{10000, 0, -10000, 0}, PanCase{-10000, -300, -300, -10300},
                                         PanCase{0, -10000, -10000, -10000}));

TEST(Mixer, RefusedValuesAreStoredButTheOldOnesSound) {
  plat::SoundDevice device(kRate);
  const int item = AddConstant(device, 200);
  ASSERT_EQ(device.SetVolume(item, -2000), plat::kSoundOk);
  EXPECT_EQ(device.SetVolume(item, 100), plat::kSoundInvalidParam);
  EXPECT_EQ(device.SetPan(item, -12000), plat::kSoundInvalidParam);
  EXPECT_EQ(device.GetVolume(item), 100);
  EXPECT_EQ(device.GetPan(item), -12000);
  EXPECT_EQ(device.EffectiveVolume(item), -2000);
  EXPECT_EQ(device.EffectivePan(item), 0);
  device.Play(item);
  // Volume -2000 is still in effect, a tenth of 18432, and the effective pan of 0 keeps both
  // channels equal.
  const auto out = MixFrames(device, 4);
  EXPECT_NEAR(out[0], plat::kMixGain * 1843.2, 1.0);
  EXPECT_NEAR(out[1], plat::kMixGain * 1843.2, 1.0);
}

TEST(Mixer, PanAndVolumeApplyToCopiesAlreadyPlaying) {
  plat::SoundDevice device(kRate);
  const int item = AddConstant(device, 200);
  device.Play(item);
  // Mixing first puts the copy in mid-play, so the new pan has to reach it without another Play().
  MixFrames(device, 10);
  device.SetPan(item, 10000);
  const auto out = MixFrames(device, 10);
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[1], plat::kMixGain * 18432, 1.0);
}

// One recording at the 8-bit limits sounds unchanged; three of them at once are held under
// full scale by the limiter, which counts the blocks it changed.
TEST(Mixer, PileUpIsLimitedUnderFullScaleWhileASingleSoundIsNot) {
  plat::SoundDevice device(kRate);
  const int high = AddConstant(device, 255, 20000);
  const int low = AddConstant(device, 0, 20000);
  device.Play(high);
  auto out = MixFrames(device, 1024);
  // Sample 2000 is the left of frame 1000, and (255 - 128) * 256 = 32512 is the highest level a
  // recording can reach.
  EXPECT_NEAR(out[2000], plat::kMixGain * 127 * 256, 1.0);
  EXPECT_EQ(device.Stats().blocks, 2u);
  EXPECT_EQ(device.Stats().limitedBlocks, 0u);
  // With the copy already playing this makes three. That one stands at frame 1024 and ends the
  // next mix at 5120 of 20000, so all three sound throughout.
  for (int i = 0; i < 2; ++i) device.Play(high);
  out = MixFrames(device, 4096);
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  EXPECT_LT(*hi, 32767);
  EXPECT_GT(*hi, 22000) << "limited, not silenced";
  EXPECT_GE(*lo, 0);
  // 1024 frames counted as 2 blocks, so these 4096 make 8, and each of them was limited.
  EXPECT_EQ(device.Stats().limitedBlocks, 8u);
  // The high copies have to stop first, or they would cancel the low ones in the sum.
  device.StopAll();
  for (int i = 0; i < 3; ++i) device.Play(low);
  out = MixFrames(device, 4096);
  EXPECT_GT(*std::min_element(out.begin(), out.end()), -32767);
  EXPECT_LT(*std::min_element(out.begin(), out.end()), -22000);
}

TEST(Mixer, NothingPlayingIsSilence) {
  plat::SoundDevice device(kRate);
  AddConstant(device, 255);
  // The item is added but never played, so an item alone must not sound.
  for (int16_t s : MixFrames(device, 600)) ASSERT_EQ(s, 0);
}

// The recording's rate is kept: a tone keeps its pitch and a recording its duration.
TEST(Mixer, ResamplesToTheDeviceRate) {
  for (uint32_t rate : {8000u, 11025u}) {
    SCOPED_TRACE(rate);
    plat::SoundDevice device(kRate);
    const uint32_t length = rate / 2;  // half a second of a 500 Hz tone
    std::vector<uint8_t> tone(length);
    // The tone swings between 28 and 228, inside the 8-bit range. The phase of 0.3 keeps the start
    // of each period off an exact zero, where the sign test below would be touchy.
    for (uint32_t i = 0; i < length; ++i)
      tone[i] = static_cast<uint8_t>(128 + std::lrint(100 * std::sin(2 * M_PI * 500 * i / rate + 0.3)));
    const int item = device.AddItem(tone.data(), length, rate, 0);
    device.Play(item);
    // A full second is mixed for half a second of tone, so the end of the recording falls inside
    // the buffer.
    const auto out = MixFrames(device, kRate);
    int crossings = 0, lastSounding = -1;
    for (uint32_t f = 1; f < kRate; ++f) {
      // Silence counts as positive, so the quiet second half adds at most one crossing.
      if ((out[2 * f] >= 0) != (out[2 * f - 2] >= 0)) ++crossings;
      if (out[2 * f] != 0) lastSounding = static_cast<int>(f);
    }
    EXPECT_NEAR(crossings, 500, 3);  // 250 periods
    // At 11025 Hz the length is rounded down to 5512 samples, which end near frame 22048 rather
    // than 22050; the tolerance covers this.
    EXPECT_NEAR(lastSounding, kRate / 2, 8);
    EXPECT_EQ(device.PlayingCopies(item), 0);
  }
}

TEST(Mixer, FullItemRestartsTheCopyThatPlayedLongest) {
  plat::SoundDevice device(kRate);
  // At most two copies, and long enough that neither ends during the 400 frames mixed.
  const int item = AddConstant(device, 200, 10000, 2);
  device.Play(item);
  MixFrames(device, 300);
  device.Play(item);
  MixFrames(device, 100);
  device.Play(item);  // the first copy (at 400) starts over; the second (at 100) goes on
  const auto copies = device.Copies(item);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_TRUE(copies[0].playing && copies[1].playing);
  EXPECT_EQ(copies[0].position, 0u);
  EXPECT_EQ(copies[1].position, 100u);
}

TEST(Mixer, FinishedCopyIsReusedBeforeANewOne) {
  plat::SoundDevice device(kRate);
  const int item = AddConstant(device, 200, 100, 0);
  device.Play(item);
  // 200 frames run past the 100 samples, so the copy ends but keeps its place in the list, where
  // the next Play() finds it.
  MixFrames(device, 200);
  EXPECT_EQ(device.PlayingCopies(item), 0);
  device.Play(item);
  EXPECT_EQ(device.Copies(item).size(), 1u);
  EXPECT_EQ(device.PlayingCopies(item), 1);
}

TEST(Mixer, UnlimitedItemOnAnUndrainedDeviceStaysBounded) {
  plat::SoundDevice device(kRate);
  const int item = AddConstant(device, 200, 100, 0);
  // Nothing is mixed between the calls, so no copy can finish and free its place; only the
  // device's own cap holds the number down.
  for (int i = 0; i < 3 * plat::kMaxCopiesPerItem; ++i) device.Play(item);
  EXPECT_EQ(device.PlayingCopies(item), plat::kMaxCopiesPerItem);
}

TEST(Mixer, UnknownItemsAreRefused) {
  plat::SoundDevice device(kRate);
  // Even 0 is unknown here, as no item has been added.
  EXPECT_EQ(device.Play(0), plat::kSoundInvalidParam);
  EXPECT_EQ(device.SetPan(-1, 0), plat::kSoundInvalidParam);
  EXPECT_EQ(device.SetVolume(5, 0), plat::kSoundInvalidParam);
}

}  // namespace
