// The sound-effect device: wave items with a copy limit, pan and volume, mixed in software
// together with any music source.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/limiter.h"
#include "platform/types.h"

namespace plat {

constexpr StatusCode kSoundOk = 0;
constexpr StatusCode kSoundInvalidParam = static_cast<StatusCode>(0x80070057u);

// Pan and volume in hundredths of a decibel.
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanCentre = 0;
constexpr int32_t kPanRight = 10000;
constexpr int32_t kVolumeSilent = -10000;  // silent
constexpr int32_t kVolumeFull = 0;         // full

// An item without a copy limit still keeps at most this many copies: when all of them play,
// the one that has played longest starts over. Bounds memory on a device nobody drains.
constexpr int kMaxCopiesPerItem = 32;

// The headroom of the mix: every effect and every source is mixed at this gain (-3 dB), so that a
// single recording at full volume, even one at the 8-bit limits, stays under the limiter's
// threshold and is heard unchanged; only a pile-up of sounds is limited.
constexpr float kMixGain = 0.70794578f;

// What the mixer has done since the device was made: blocks of up to 512 frames mixed, and how
// many of them the limiter changed.
struct MixStats {
  uint64_t blocks = 0;
  uint64_t limitedBlocks = 0;
};

// Something that adds stereo sound to the mix (the music player). Render is called by the mixer
// with the device lock held, on whatever thread mixes (the audio callback, or the caller of
// Mix on the null device). It adds `frames` interleaved left/right frames at `rate` Hz to
// `mix`, in the 16-bit sample scale (full scale is +-32768).
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void Render(float* mix, uint32_t frames, uint32_t rate) = 0;
};

// What one copy of an item is doing (for tests and tools).
struct CopyState {
  bool playing = false;
  uint32_t position = 0;  // in source samples from the start of the recording
};

// The sound bank and its mixer. Every public call is safe from the main thread while another
// thread mixes; the state both sides touch is guarded by one lock.
//
// This class on its own is the null device: nothing drains it unless somebody calls Mix, so
// plays and pan or volume changes are stored and nothing is heard. The SDL backend derives from
// it and calls Mix from its audio callback.
class SoundDevice {
 public:
  explicit SoundDevice(uint32_t rate = 44100);
  virtual ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Output rate in frames per second.
  uint32_t Rate() const { return rate_; }
  // True when a real output device is playing what is mixed.
  virtual bool Audible() const { return false; }
  // Waits until a device that opens its output on a thread of its own has opened it or given up
  // (at once for the null device). On the thread that owns the device.
  virtual void WaitUntilOpen() {}

  // Adds an item holding a copy of an 8-bit unsigned mono recording (128 is silence) at `rate`
  // Hz. maxCopies 0 means no limit (but see kMaxCopiesPerItem). Returns the item's index;
  // items are numbered from 0 in the order they are added.
  int AddItem(const uint8_t* samples, uint32_t length, uint32_t rate, int maxCopies);
  int ItemCount() const;

  // Pan: -10000 left only .. +10000 right only; volume: -10000 silent .. 0 full. The value is
  // stored on the item whatever it is; a value out of range is refused by the device
  // (kSoundInvalidParam) and the previous accepted one stays in force for the sound. The
  // accepted values apply at once to every copy of the item, playing or not.
  StatusCode SetPan(int item, int32_t pan);
  StatusCode SetVolume(int item, int32_t volume);
  int32_t GetPan(int item) const;     // the value last set
  int32_t GetVolume(int item) const;  // the value last set
  int32_t EffectivePan(int item) const;
  int32_t EffectiveVolume(int item) const;

  // One play of the item from its start: reuses a finished copy first, else makes a new copy
  // while the limit allows, else starts the copy that has played longest over again.
  StatusCode Play(int item);
  // Stops every copy of every item.
  void StopAll();

  int PlayingCopies(int item) const;
  std::vector<CopyState> Copies(int item) const;

  // Mixes `frames` interleaved stereo 16-bit frames at Rate() into `out`: every playing copy,
  // resampled to the device rate, plus the sources, all at kMixGain; then the limiter, so no
  // output sample reaches full scale.
  void Mix(int16_t* out, uint32_t frames);
  MixStats Stats() const;

  // The player's levels on top of every item's and source's own: 0 (silent) to 100 (unchanged),
  // as linear factors on the effects' and the sources' samples. Both 100 until set.
  void SetMasterVolumes(int effectsPercent, int sourcesPercent);

  // Sources are not owned; a source must be removed before it is destroyed.
  void AddSource(AudioSource* source);
  void RemoveSource(AudioSource* source);

  // The lock the mixer holds while it mixes; a source takes it to change what Render reads.
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mutex_); }

 private:
  struct Copy {
    bool playing = false;
    uint64_t position = 0;  // 32.32 fixed point, in source samples
  };
  struct Item {
    std::vector<float> samples;  // 16-bit scale, one guard sample at the end
    uint32_t length = 0;
    uint64_t step = 0;  // 32.32 source samples per output frame
    int maxCopies = 0;
    int32_t pan = 0, volume = 0;                    // as set
    int32_t effectivePan = 0, effectiveVolume = 0;  // as accepted
    float gainLeft = 1.0f, gainRight = 1.0f;
    std::vector<Copy> copies;
  };
  void UpdateGains(Item& item);
  void MixBlock(float* mix, uint32_t frames);
  const Item* Find(int item) const;
  Item* Find(int item);

  uint32_t rate_;
  mutable std::mutex mutex_;
  Limiter limiter_;  // guarded by the lock, as the stats
  MixStats stats_;
  std::vector<Item> items_;
  std::vector<AudioSource*> sources_;
  float effectsGain_ = 1.0f, sourcesGain_ = 1.0f;
};

namespace headless {
// The null device for tests and the headless runner: mixes only when Mix is called.
std::unique_ptr<SoundDevice> CreateSoundDevice(uint32_t rate = 44100);
}  // namespace headless

namespace sdl {
// The SDL audio device with our mixer in its callback. It returns at once and opens the output
// on a thread of its own; until then, and for good when no output can be opened (no message),
// it is the null device, which keeps what is played for when the output opens.
std::unique_ptr<SoundDevice> CreateSoundDevice();
}  // namespace sdl

}  // namespace plat
