// The SDL audio device: opens the default output and runs our mixer in its callback.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/sound_device.h"

namespace plat::sdl {

namespace {

constexpr int kRate = 44100;

// Sound libraries under SDL (ALSA above all) print their probing failures on stderr; a missing
// audio device is not worth a message, so stderr points at /dev/null while the device opens.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class SdlSoundDevice final : public SoundDevice {
 public:
  SdlSoundDevice() : SoundDevice(kRate) {}
  ~SdlSoundDevice() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // the callback has stopped on return
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // False when no output can be opened; the object then stays a null device.
  bool Open() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool Audible() const override { return device_ != 0; }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlSoundDevice*>(userdata);
    self->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<SoundDevice> CreateSoundDevice() {
  auto device = std::make_unique<SdlSoundDevice>();
  if (device->Open()) return device;
  device.reset();
  return std::make_unique<SoundDevice>(kRate);
}

}  // namespace plat::sdl
