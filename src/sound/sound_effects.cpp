// The ten sound effects: the sound bank on the sound device, positional and plain plays.
#include "sound/sound_effects.h"

#include <algorithm>
#include <cstdint>

#include "sound/effect_recordings.h"

namespace brinwick {

namespace {

// Simultaneous copies per effect, in sound-bank order; 0 is no limit. The device still keeps
// "no limit" at kMaxCopiesPerItem (32) copies, restarting the oldest: every hit of a busy frame
// starts an explosion, and on the null device, which nothing drains, copies would otherwise pile
// up without end; each copy also costs mixing time, and more than 32 overlapping copies of one
// recording are not heard apart.
constexpr int kCopyLimits[kEffectCount] = {0, 1, 0, 2, 0, 0, 0, 1, 0, 0};

int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

SoundEffects::SoundEffects(plat::SoundDevice& device, bool& soundOn) : device_(device), soundOn_(soundOn) {
  for (int i = 0; i < kEffectCount; ++i) {
    const EffectRecording& r = kEffectRecordings[i];
    const int item = device_.AddItem(r.samples, r.length, r.rate, kCopyLimits[i]);
    if (i == 0) first_ = item;
  }
}

bool SoundEffects::Valid(int index) const { return index >= 0 && index < kEffectCount; }

void SoundEffects::SetSoundPosition(int x, int y, int index) {
  if (!Valid(index)) return;
  device_.SetPan(DeviceItem(index), ToInt32(10 * (static_cast<int64_t>(x) - 400)));
  device_.SetVolume(DeviceItem(index), ToInt32(static_cast<int64_t>(y) - 800));
}

void SoundEffects::PlaySoundAt(int x, int y, int index) {
  if (!soundOn_ || !Valid(index)) return;
  SetSoundPosition(x, y, index);
  device_.Play(DeviceItem(index));
}

void SoundEffects::PlayEffect(int index) {
  if (!Valid(index)) return;
  device_.Play(DeviceItem(index));
}

void SoundEffects::SetSoundEnabled(bool on) {
  soundOn_ = on;
  for (int i = 0; i < kEffectCount; ++i) device_.SetVolume(DeviceItem(i), on ? plat::kVolumeFull : plat::kVolumeSilent);
}

}  // namespace brinwick
