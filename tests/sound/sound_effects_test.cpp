// The effect list: copy limits, the position rule, the effect switch and positional loudness.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_device.h"
#include "sound/effect_recordings.h"
#include "sound/sound_effects.h"

namespace {

using namespace brinwick;

// Each test gets a fresh headless device at 44100 Hz that produces output when the test calls Mix,
// so playback advances by an exact number of frames. The member order matters: effects is built on
// the device and on soundOn, so both must be declared before it and outlive it. SetSoundEnabled
// shows its result in soundOn, which the tests read directly.
struct SoundEffectsTest : testing::Test {
  std::unique_ptr<plat::SoundDevice> device = plat::headless::CreateSoundDevice(44100);
  bool soundOn = true;
  SoundEffects effects{*device, soundOn};

  // Returns interleaved stereo, left then right, two values per frame; the call also moves the
  // playing copies forward by that many frames.
  std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    device->Mix(out.data(), frames);
    return out;
  }
  // Takes an effect index, not a device item: DeviceItem translates it before the copies are
  // counted.
  int Playing(int index) { return device->PlayingCopies(effects.DeviceItem(index)); }
};

// The expected values follow pan = 10 * (x - 400) and volume = y - 800. For example, (0, 600)
// gives pan -4000 and volume -200.
struct PositionCase {
  int x, y;
  int32_t pan, volume;
};

class Position : public SoundEffectsTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(Position, PlaySoundAtSetsPanAndVolumeAndPlays) {
  const PositionCase c = GetParam();
  effects.PlaySoundAt(c.x, c.y, effect::Shot);
  const int item = effects.DeviceItem(effect::Shot);
  EXPECT_EQ(device->GetPan(item), c.pan);
  EXPECT_EQ(device->GetVolume(item), c.volume);
  // For values the device accepts, the effective ones equal the stored ones; they part only when a
  // value is refused, as in the test of a position outside the frame.
  EXPECT_EQ(device->EffectivePan(item), c.pan);
  EXPECT_EQ(device->EffectiveVolume(item), c.volume);
  EXPECT_EQ(Playing(effect::Shot), 1);
}

// The centre and two opposite corners, so that a swapped axis or a wrong sign in either formula
// shows.
INSTANTIATE_TEST_SUITE_P(SoundEffects, Position,
                         testing::Values(PositionCase{400, 300, 0, -500}, PositionCase{0, 600, -4000, -200},
                                         PositionCase{800, 0, 4000, -800}));

TEST_F(SoundEffectsTest, ListMatchesTheRecordings) {
  // The loops below use 0 to kEffectCount - 1 as effect indices and as recording indices, so the
  // two lists must agree in length and order.
  ASSERT_EQ(device->ItemCount(), kEffectCount);
  EXPECT_STREQ(kEffectRecordings[effect::Shot].name, "Shot");
  EXPECT_STREQ(kEffectRecordings[effect::Rotor].name, "Vert");
  EXPECT_STREQ(kEffectRecordings[effect::Bonus].name, "Bonus");
}

struct ItemCase {
  int index;
  const char* name;
  uint32_t rate;
  double seconds;  // length of the recording
  int copies;      // simultaneous plays; 0 is no limit
};

// GoogleTest finds this by its name and prints the case by it in messages instead of dumping its
// bytes.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class Item : public SoundEffectsTest, public testing::WithParamInterface<ItemCase> {};

// Each item holds its recording at its rate and never sounds more copies than its limit allows.
TEST_P(Item, RecordingAndCopyLimit) {
  const ItemCase c = GetParam();
  const EffectRecording& r = kEffectRecordings[c.index];
  EXPECT_STREQ(r.name, c.name);
  EXPECT_EQ(r.rate, c.rate);
  // One sample of slack, because the product need not be whole: 0.27 s at 11025 Hz is 2976.75.
  EXPECT_NEAR(r.length, c.seconds * c.rate, 1.0);
  // Unsigned 8-bit sound rests at 128, so a recording of nothing but 128 would be silent.
  EXPECT_TRUE(std::any_of(r.samples, r.samples + r.length, [](uint8_t v) { return v != 128; })) << "silent";
  // Two plays beyond the limit show that it holds: a limit of 2 gets 4 plays and still sounds 2.
  // Without a limit all 5 must sound.
  const int plays = c.copies == 0 ? 5 : c.copies + 2;
  for (int i = 0; i < plays; ++i) effects.PlayEffect(c.index);
  EXPECT_EQ(Playing(c.index), c.copies == 0 ? plays : c.copies);
  for (int other = 0; other < kEffectCount; ++other) {
    if (other == c.index) continue;
    EXPECT_EQ(Playing(other), 0) << other;
  }
  // The item sounds for the recording's own duration at the device rate.
  const auto frames = static_cast<uint32_t>(c.seconds * 44100);
  // All copies were started before any mixing, so they end together. The check brackets that end
  // by 20 frames: the menu click lasts 137 frames, so it still sounds after 117 and is over after
  // 157. A recording of 20 frames or fewer would wrap this unsigned subtraction.
  Mix(frames - 20);
  EXPECT_EQ(Playing(c.index), c.copies == 0 ? plays : c.copies);
  Mix(40);
  EXPECT_EQ(Playing(c.index), 0);
}

INSTANTIATE_TEST_SUITE_P(
    SoundEffects, Item,
    testing::Values(ItemCase{effect::MenuClick, "CheckMenu", 8000, 25.0 / 8000, 0},
                    ItemCase{effect::Win, "Win", 11025, 0.84, 1}, ItemCase{effect::Lose, "Loose", 8000, 1.74, 0},
                    ItemCase{effect::Shot, "Shot", 8000, 0.11, 2},
                    ItemCase{effect::ShellShot, "Snarad", 11025, 0.48, 0},
                    ItemCase{effect::BombDrop, "Bomba", 11025, 0.48, 0},
                    ItemCase{effect::Explosion, "Expl", 8000, 1.40, 0}, ItemCase{effect::Rotor, "Vert", 8000, 1.00, 1},
                    ItemCase{effect::Hit, "Hit", 8000, 0.78, 0}, ItemCase{effect::Bonus, "Bonus", 11025, 0.27, 0}),
    [](const testing::TestParamInfo<ItemCase>& i) { return std::string(i.param.name); });

TEST_F(SoundEffectsTest, ShellShotAndBombDropShareOneRecording) {
  const EffectRecording &a = kEffectRecordings[effect::ShellShot], &b = kEffectRecordings[effect::BombDrop];
  ASSERT_EQ(a.length, b.length);
  // Compares the contents, so the two entries may point at one array or at equal ones.
  EXPECT_TRUE(std::equal(a.samples, a.samples + a.length, b.samples));
}

TEST_F(SoundEffectsTest, SetSoundPositionNeitherPlaysNorLooksAtTheSwitch) {
  // With sound off, a position must still be stored: x 100 gives pan -3000 and y 500 gives volume
  // -300.
  effects.SetSoundEnabled(false);
  effects.SetSoundPosition(100, 500, effect::Rotor);
  const int item = effects.DeviceItem(effect::Rotor);
  EXPECT_EQ(device->GetPan(item), -3000);
  EXPECT_EQ(device->GetVolume(item), -300);
  EXPECT_EQ(Playing(effect::Rotor), 0);
}

TEST_F(SoundEffectsTest, PositionOutsideTheFrameIsStoredUnclampedAndRefusedByTheDevice) {
  // Gives the device an accepted pan 0 and volume -500 first; these must stay in effect when the
  // next position is refused.
  effects.SetSoundPosition(400, 300, effect::Explosion);
  effects.SetSoundPosition(1500, 900, effect::Explosion);  // pan 11000, volume +100
  const int item = effects.DeviceItem(effect::Explosion);
  EXPECT_EQ(device->GetPan(item), 11000);
  EXPECT_EQ(device->GetVolume(item), 100);
  EXPECT_EQ(device->EffectivePan(item), 0);
  EXPECT_EQ(device->EffectiveVolume(item), -500);
}

TEST_F(SoundEffectsTest, ThirdShotNeverMakesAThirdCopy) {
  for (int i = 0; i < 5; ++i) {
    effects.PlaySoundAt(400, 300, effect::Shot);
    // Five rounds mix only 250 frames, far less than the shot's 0.11 s, so no copy ends by itself
    // and frees a place.
    Mix(50);
    EXPECT_LE(Playing(effect::Shot), 2);
  }
  EXPECT_EQ(device->Copies(effects.DeviceItem(effect::Shot)).size(), 2u);
  EXPECT_EQ(Playing(effect::Shot), 2);
}

TEST_F(SoundEffectsTest, SecondRotorRestartsTheFirst) {
  effects.PlaySoundAt(400, 300, effect::Rotor);
  Mix(2000);
  auto copies = device->Copies(effects.DeviceItem(effect::Rotor));
  ASSERT_EQ(copies.size(), 1u);
  // The first copy must have moved on, or the position 0 expected after the second play would
  // prove nothing.
  ASSERT_GT(copies[0].position, 0u);
  effects.PlaySoundAt(400, 300, effect::Rotor);
  copies = device->Copies(effects.DeviceItem(effect::Rotor));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].playing);
  EXPECT_EQ(copies[0].position, 0u);
}

TEST_F(SoundEffectsTest, UnlimitedEffectStartsAFurtherCopy) {
  for (int i = 0; i < 3; ++i) effects.PlaySoundAt(400, 300, effect::Explosion);
  EXPECT_EQ(Playing(effect::Explosion), 3);
}

// The switch works differently on the two calls: PlaySoundAt starts no copy at all, while
// PlayEffect does start one, at volume -10000, which must mix to exact zeros.
TEST_F(SoundEffectsTest, SoundOffStartsNoPositionalEffectAndSilentPlainOnes) {
  effects.SetSoundEnabled(false);
  EXPECT_FALSE(soundOn);
  effects.PlaySoundAt(400, 300, effect::Shot);
  EXPECT_TRUE(device->Copies(effects.DeviceItem(effect::Shot)).empty());
  effects.PlayEffect(effect::Bonus);
  EXPECT_EQ(Playing(effect::Bonus), 1);
  EXPECT_EQ(device->GetVolume(effects.DeviceItem(effect::Bonus)), -10000);
  for (int16_t s : Mix(2000)) ASSERT_EQ(s, 0);
}

TEST_F(SoundEffectsTest, OffThenOnLeavesEveryItemAtFullVolume) {
  // These positions set volumes -800 and -700. Switching off and on does not bring them back: it
  // leaves 0 on each item.
  effects.SetSoundPosition(0, 0, effect::Shot);
  effects.SetSoundPosition(800, 100, effect::Explosion);
  effects.SetSoundEnabled(false);
  effects.SetSoundEnabled(true);
  EXPECT_TRUE(soundOn);
  for (int i = 0; i < kEffectCount; ++i) {
    EXPECT_EQ(device->GetVolume(effects.DeviceItem(i)), 0) << i;
    EXPECT_EQ(device->EffectiveVolume(effects.DeviceItem(i)), 0) << i;
  }
}

// x = 0 pans 40 dB towards the left: the right channel carries a hundredth of the left.
TEST_F(SoundEffectsTest, PannedEffectIsLouderOnItsSide) {
  for (int x : {0, 800}) {
    SCOPED_TRACE(x);
    // The explosion lasts 1.4 s and has no copy limit, so the one from the first pass would still
    // be sounding in the second and blur the ratio.
    device->StopAll();
    effects.PlaySoundAt(x, 600, effect::Explosion);
    const auto out = Mix(4000);
    double left = 0, right = 0;
    for (size_t f = 0; f < out.size() / 2; ++f) {
      left += std::abs(out[2 * f]);
      right += std::abs(out[2 * f + 1]);
    }
    // Rules out silence, which would make the ratio below 0 / 0.
    ASSERT_GT(left + right, 0);
    const double louder = x == 0 ? left : right, softer = x == 0 ? right : left;
    // Pan is in hundredths of a decibel: 4000 is 40 dB, and 10^(-40/20) = 0.01. The volume from y
    // = 600 lowers both channels alike and cancels out.
    EXPECT_NEAR(softer / louder, 0.01, 0.002);
  }
}

// The real recordings at full volume: one at a time each is heard as recorded (the limiter
// leaves it alone); piled up, as the menu's first clicks at start-up or a fight's explosions
// over gunfire, they are held under full scale.
TEST_F(SoundEffectsTest, LoneEffectsPassUnlimitedAndPileUpsStayUnderFullScale) {
  auto peakOf = [](const std::vector<int16_t>& out) {
    int p = 0;
    // Widened to int so that -32768 gives 32768 and counts as full scale too.
    for (int16_t v : out) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  };
  for (int i = 0; i < kEffectCount; ++i) {
    SCOPED_TRACE(kEffectRecordings[i].name);
    device->StopAll();
    // The counter keeps growing over the device's life, so only its change during this effect
    // tells anything.
    const auto before = device->Stats().limitedBlocks;
    effects.PlayEffect(i);
    // Two seconds outlast the longest recording, 1.74 s, so the whole effect is checked.
    const auto out = Mix(2 * 44100);
    EXPECT_EQ(device->Stats().limitedBlocks, before);
    EXPECT_GT(peakOf(out), 8000) << "the effect did not play";
  }
  struct Pile {
    const char* name;
    std::vector<int> effects;
  };
  const Pile piles[] = {
      {"six clicks at once",
       {effect::MenuClick, effect::MenuClick, effect::MenuClick, effect::MenuClick, effect::MenuClick,
        effect::MenuClick}},
      {"a fight",
       {effect::Explosion, effect::Explosion, effect::Explosion, effect::ShellShot, effect::BombDrop, effect::Shot,
        effect::Hit, effect::Bonus}},
  };
  for (const auto& pile : piles) {
    SCOPED_TRACE(pile.name);
    device->StopAll();
    const auto before = device->Stats().limitedBlocks;
    for (int e : pile.effects) effects.PlayEffect(e);
    const auto out = Mix(44100);
    EXPECT_LT(peakOf(out), 32767);
    // The lower bound catches a limiter that turns the pile down far more than needed; the upper
    // one catches clipping.
    EXPECT_GT(peakOf(out), 20000);
    EXPECT_GT(device->Stats().limitedBlocks, before);
  }
}

// The audio thread mixes while the main thread plays and moves effects, as in a game frame.
TEST_F(SoundEffectsTest, EffectsChangeWhileAnotherThreadMixes) {
  std::atomic<bool> stop{false};
  std::atomic<long> peak{0};
  std::atomic<long> blocks{0};
  std::thread mixer([&] {
    std::vector<int16_t> out(2 * 256);
    while (!stop) {
      device->Mix(out.data(), 256);
      // Only the mixer thread writes peak, so reading it and storing the maximum in two steps
      // loses nothing.
      for (int16_t v : out) peak = std::max<long>(peak, std::abs(v));
      ++blocks;
    }
  });
  // Before each switch the mixer finishes two more blocks, so at least one whole block is mixed
  // while the effects just started play; the thread may otherwise not have run at all yet.
  const auto mixTwoMoreBlocks = [&] {
    // A block may already be under way when the count is read, so the first increase can belong to
    // mixing that began earlier; the second block starts after this point.
    const long target = blocks + 2;
    while (blocks < target) std::this_thread::yield();
  };
  for (int i = 0; i < 2000; ++i) {
    effects.PlaySoundAt(i % 800, i % 600, i % kEffectCount);
    effects.SetSoundPosition(800 - i % 800, 300, effect::Rotor);
    if (i % 500 == 0) {
      if (i > 0) mixTwoMoreBlocks();
      // On at i = 0 and 1000, off at 500 and 1500. The wait before the switch at 500 therefore
      // lets the mixer run while sound is on, which the peak check after the loop relies on.
      effects.SetSoundEnabled(i % 1000 == 0);
    }
  }
  stop = true;
  // After the join nothing else touches the device, so the counts below are stable.
  mixer.join();
  EXPECT_FALSE(soundOn);  // switched off last, at i = 1500
  EXPECT_GT(peak, 0);
  for (int i = 0; i < kEffectCount; ++i)
    EXPECT_LE(device->PlayingCopies(effects.DeviceItem(i)), plat::kMaxCopiesPerItem);
  // Upper bounds only, since copies may have ended while the mixer ran.
  EXPECT_LE(Playing(effect::Shot), 2);
  EXPECT_LE(Playing(effect::Rotor), 1);
}

}  // namespace
