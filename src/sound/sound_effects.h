// The ten sound effects: the sound bank on the sound device, positional and plain plays.
#pragma once

#include "platform/sound_device.h"

namespace brinwick {

// The effect ids, in the order of the compiled-in recordings: what the shell and the game pass
// to PlayEffect, PlaySoundAt and SetSoundPosition. They are not the sound device's item numbers
// (DeviceItem maps an id to its item).
namespace effect {
constexpr int MenuClick = 0;
constexpr int Win = 1;
constexpr int Lose = 2;
constexpr int Shot = 3;
constexpr int ShellShot = 4;
constexpr int BombDrop = 5;
constexpr int Explosion = 6;
constexpr int Rotor = 7;
constexpr int Hit = 8;
constexpr int Bonus = 9;
}  // namespace effect

// The effect list (SoundBank) and the effect switch. A member of the main window; the
// switch itself is the settings record's SoundOn, which this object reads and writes through
// the reference it is given (both must outlive it, as must the device).
class SoundEffects {
 public:
  // Adds the ten compiled-in recordings to the device with their copy limits.
  SoundEffects(plat::SoundDevice& device, bool& soundOn);

  // Pan and volume of item `index` from a frame position: pan 10 * (x - 400), volume y - 800,
  // not clamped to the device's range, only to 32 bits (the device refuses what is out of its
  // range and keeps its previous setting).
  void SetSoundPosition(int x, int y, int index);
  // Nothing when effects are off; else SetSoundPosition and one play.
  void PlaySoundAt(int x, int y, int index);
  // One play at the item's current pan and volume, whatever the switch says.
  void PlayEffect(int index);
  // Stores the switch and sets every item's volume: 0 when on, -10000 when off.
  void SetSoundEnabled(bool on);

  bool SoundOn() const { return soundOn_; }
  // The device index of effect `index` (the effects need not be the device's only items).
  int DeviceItem(int index) const { return first_ + index; }
  plat::SoundDevice& Device() { return device_; }

 private:
  bool Valid(int index) const;

  plat::SoundDevice& device_;
  bool& soundOn_;
  int first_ = 0;
};

}  // namespace brinwick
