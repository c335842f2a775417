// The headless sound device: the mixer with no output, drained only by explicit Mix calls.
#include "platform/sound_device.h"

namespace plat::headless {

std::unique_ptr<SoundDevice> CreateSoundDevice(uint32_t rate) { return std::make_unique<SoundDevice>(rate); }

}  // namespace plat::headless
