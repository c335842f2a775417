// The software mixer behind the sound-effect device: copies, pan law, resampling, headroom and limiting.
#include "platform/sound_device.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Frames mixed per pass; bounds the stack buffer.
constexpr uint32_t kBlockFrames = 512;

// Gain of an attenuation in hundredths of a decibel; the bottom of the range is silence.
float GainOf(int32_t hundredthsDb) {
  if (hundredthsDb <= kVolumeSilent) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  // 2000 hundredths are 20 dB, a factor of ten in amplitude: -600 gives 10^-0.3, about 0.5.
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The limiter keeps the mix under its ceiling; the clamp only guards the conversion.
int16_t ToSample(float v) { return static_cast<int16_t>(std::lrint(std::clamp(v, -32767.0f, 32767.0f))); }

}  // namespace

SoundDevice::SoundDevice(uint32_t rate) : rate_(rate == 0 ? 44100 : rate), limiter_(rate_) {}

SoundDevice::~SoundDevice() = default;

// Returns the index by which the other methods address the item. Null samples still take an index,
// as an item of length 0.
int SoundDevice::AddItem(const uint8_t* samples, uint32_t length, uint32_t rate, int maxCopies) {
  Item item;
  item.length = samples ? length : 0;
  // The extra zero at the end lets MixBlock read s[i + 1] at the last sample, and makes the sound
  // run out towards silence.
  item.samples.resize(item.length + 1, 0.0f);
  // Unsigned 8-bit samples have their zero at 128; the result spans -32768 to 32512, the 16-bit
  // range the mix works in.
  for (uint32_t i = 0; i < item.length; ++i) item.samples[i] = (static_cast<float>(samples[i]) - 128.0f) * 256.0f;
  // Source samples per output frame in 32.32 fixed point: 22050 played at 44100 gives 0.5, stored
  // as 2^31.
  item.step = (static_cast<uint64_t>(rate == 0 ? rate_ : rate) << 32) / rate_;
  item.maxCopies = maxCopies <= 0 ? kMaxCopiesPerItem : std::min(maxCopies, kMaxCopiesPerItem);
  // Taken only after the samples are converted, so a long sound does not hold up Mix.
  auto lock = Lock();
  items_.push_back(std::move(item));
  return static_cast<int>(items_.size()) - 1;
}

int SoundDevice::ItemCount() const {
  auto lock = Lock();
  return static_cast<int>(items_.size());
}

// Call with the lock held, and keep it while using the pointer: AddItem may move the items when
// items_ grows.
const SoundDevice::Item* SoundDevice::Find(int item) const {
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<size_t>(item)];
}

SoundDevice::Item* SoundDevice::Find(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<size_t>(item)];
}

// sound device's law: a positive pan lowers the left channel by that many hundredths of a
// decibel, a negative one the right; the volume lowers both.
void SoundDevice::UpdateGains(Item& item) {
  // With volume -500 and pan 1000, left gets the gain of -1500 and right that of -500. Pan -1000
  // swaps the two.
  const int32_t pan = item.effectivePan, volume = item.effectiveVolume;
  item.gainLeft = GainOf(volume - std::max(pan, 0));
  item.gainRight = GainOf(volume + std::min(pan, 0));
}

StatusCode SoundDevice::SetPan(int index, int32_t pan) {
  auto lock = Lock();
  Item* item = Find(index);
  if (!item) return kSoundInvalidParam;
  // Stored before the range check, so GetPan reports even a refused value, while effectivePan and
  // the gains keep the last accepted one.
  item->pan = pan;
  if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
  item->effectivePan = pan;
  UpdateGains(*item);
  return kSoundOk;
}

StatusCode SoundDevice::SetVolume(int index, int32_t volume) {
  auto lock = Lock();
  Item* item = Find(index);
  if (!item) return kSoundInvalidParam;
  // As in SetPan, a refused volume is remembered for GetVolume but does not change what is heard.
  item->volume = volume;
  if (volume < kVolumeSilent || volume > kVolumeFull) return kSoundInvalidParam;
  item->effectiveVolume = volume;
  UpdateGains(*item);
  return kSoundOk;
}

int32_t SoundDevice::GetPan(int index) const {
  auto lock = Lock();
  const Item* item = Find(index);
  return item ? item->pan : 0;
}

int32_t SoundDevice::GetVolume(int index) const {
  auto lock = Lock();
  const Item* item = Find(index);
  return item ? item->volume : 0;
}

int32_t SoundDevice::EffectivePan(int index) const {
  auto lock = Lock();
  const Item* item = Find(index);
  return item ? item->effectivePan : 0;
}

int32_t SoundDevice::EffectiveVolume(int index) const {
  auto lock = Lock();
  const Item* item = Find(index);
  return item ? item->effectiveVolume : 0;
}

// Picks a copy in three steps: an idle one, else a new one while the item is below maxCopies, else
// one that is still playing, which is cut off and restarted.
StatusCode SoundDevice::Play(int index) {
  auto lock = Lock();
  Item* item = Find(index);
  if (!item) return kSoundInvalidParam;
  Copy* chosen = nullptr;
  for (Copy& c : item->copies) {
    if (!c.playing) {
      chosen = &c;
      break;
    }
  }
  if (!chosen && static_cast<int>(item->copies.size()) < item->maxCopies) {
    item->copies.emplace_back();
    chosen = &item->copies.back();
  }
  if (!chosen) {
    // The copy furthest into the sound has the least left to lose. Positions compare directly
    // because all copies of an item advance by the same step.
    chosen = &*std::max_element(item->copies.begin(), item->copies.end(),
                                [](const Copy& a, const Copy& b) { return a.position < b.position; });
  }
  // An item without samples is never marked as playing, yet the call still succeeds.
  chosen->playing = item->length > 0;
  chosen->position = 0;
  return kSoundOk;
}

// Only effect copies stop; they stay allocated for Play to reuse, and the sources go on.
void SoundDevice::StopAll() {
  auto lock = Lock();
  for (Item& item : items_)
    for (Copy& c : item.copies) c.playing = false;
}

int SoundDevice::PlayingCopies(int index) const {
  auto lock = Lock();
  const Item* item = Find(index);
  if (!item) return 0;
  return static_cast<int>(
      std::count_if(item->copies.begin(), item->copies.end(), [](const Copy& c) { return c.playing; }));
}

std::vector<CopyState> SoundDevice::Copies(int index) const {
  auto lock = Lock();
  std::vector<CopyState> out;
  if (const Item* item = Find(index)) {
    // The upper 32 bits are the whole source sample; the fraction is dropped.
    for (const Copy& c : item->copies) out.push_back({c.playing, static_cast<uint32_t>(c.position >> 32)});
  }
  return out;
}

void SoundDevice::AddSource(AudioSource* source) {
  auto lock = Lock();
  // A source listed twice would be rendered twice in each block, so duplicates and null are
  // ignored.
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void SoundDevice::RemoveSource(AudioSource* source) {
  // Mix holds the same lock while rendering, so once this returns the source is no longer used and
  // its owner may destroy it.
  auto lock = Lock();
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// Adds every playing copy to `mix` with linear interpolation between source samples.
void SoundDevice::MixBlock(float* mix, uint32_t frames) {
  // Runs under the lock taken by Mix, with frames at most kBlockFrames.
  for (Item& item : items_) {
    const float gl = item.gainLeft * effectsGain_, gr = item.gainRight * effectsGain_;
    const uint64_t end = static_cast<uint64_t>(item.length) << 32;
    const float* s = item.samples.data();
    for (Copy& c : item.copies) {
      if (!c.playing) continue;
      uint64_t pos = c.position;
      uint32_t f = 0;
      // Stops at the end of the block or of the sound, whichever comes first.
      for (; f < frames && pos < end; ++f, pos += item.step) {
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        // The low 32 bits as a fraction of 1: a position of 1.5 gives i = 1 and frac = 0.5,
        // halfway between s[1] and s[2].
        const float frac = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        const float v = s[i] + (s[i + 1] - s[i]) * frac;
        mix[2 * f] += v * gl;
        mix[2 * f + 1] += v * gr;
      }
      // Kept with its fraction, so the next block goes on without a jump.
      c.position = pos;
      if (pos >= end) c.playing = false;
    }
  }
  // At full gain the sources render straight into the mix that already holds the effects, so
  // Render has to add to the buffer and not overwrite it.
  if (sourcesGain_ == 1.0f) {
    for (AudioSource* source : sources_) source->Render(mix, frames, rate_);
    return;
  }
  // A separate zeroed buffer lets the gain apply to the sources alone, leaving the effects already
  // in the mix untouched.
  float sources[2 * kBlockFrames] = {};
  for (AudioSource* source : sources_) source->Render(sources, frames, rate_);
  for (uint32_t i = 0; i < 2 * frames; ++i) mix[i] += sources[i] * sourcesGain_;
}

void SoundDevice::SetMasterVolumes(int effectsPercent, int sourcesPercent) {
  auto lock = Lock();
  // Percent to a linear factor, 50 giving 0.5; values outside 0 to 100 are clamped.
  effectsGain_ = static_cast<float>(std::clamp(effectsPercent, 0, 100)) / 100.0f;
  sourcesGain_ = static_cast<float>(std::clamp(sourcesPercent, 0, 100)) / 100.0f;
}

// Fills out with 2 * frames interleaved samples, left first. A request of 1300 frames is mixed in
// passes of 512, 512 and 276.
void SoundDevice::Mix(int16_t* out, uint32_t frames) {
  float mix[2 * kBlockFrames];
  // Held for the whole request, so a play, pan or volume change from another thread takes effect
  // between two calls, never within one.
  auto lock = Lock();
  while (frames > 0) {
    const uint32_t n = std::min(frames, kBlockFrames);
    std::fill(mix, mix + 2 * n, 0.0f);
    MixBlock(mix, n);
    // The gain comes before the limiter, so that the limiter judges the level that is really put
    // out.
    for (uint32_t i = 0; i < 2 * n; ++i) mix[i] *= kMixGain;
    ++stats_.blocks;
    if (limiter_.Process(mix, n)) ++stats_.limitedBlocks;
    for (uint32_t i = 0; i < 2 * n; ++i) out[i] = ToSample(mix[i]);
    out += 2 * n;
    frames -= n;
  }
}

MixStats SoundDevice::Stats() const {
  auto lock = Lock();
  return stats_;
}

}  // namespace plat
