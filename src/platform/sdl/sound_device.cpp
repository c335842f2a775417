// The SDL audio device: opens the default output on a thread of its own and runs our mixer in
// its callback.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <utility>

#include "platform/sound_device.h"

namespace plat::sdl {

namespace {

constexpr int kRate = 44100;

// ALSA reports its probing failures (no card, no default device) through its library's error
// handler, whose default prints them on stderr; a missing audio device is not worth a message.
// While the device lives, ALSA's messages go to a handler that drops them. Only ALSA's: the
// process's stderr stays where it is, so that what other threads print meanwhile (settings.ini's
// complaints, a message box's text) is not lost.
class QuietAlsa {
 public:
  QuietAlsa() {
    // The library SDL's ALSA driver uses; when it is not there, there is nothing to quieten.
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&Drop);
  }
  ~QuietAlsa() {
    if (setHandler_) setHandler_(nullptr);  // ALSA's own handler again
    if (library_) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  // ALSA's error handler: file, line, function, error number, then a printf format.
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void Drop(const char*, int, const char*, int, const char*, ...) {}

  void* library_ = nullptr;
  SetHandler setHandler_ = nullptr;
};

// Opening the output takes a while (the sound server is asked, ALSA's cards probed; a failed
// probe waits for SDL's device watcher to end), so it runs on a thread beside the program's
// start. Until it is open the object is a null device that keeps every play, pan and volume
// and every music source; the callback, once running, mixes them from where they stand, so a
// sound asked for before the device opened starts then.
class SdlSoundDevice final : public SoundDevice {
 public:
  // An SDL thread, not a std::thread: SDL frees what it keeps per thread (the error text a failed
  // probe sets) when one of its own threads ends.
  SdlSoundDevice() : SoundDevice(kRate), opener_(SDL_CreateThread(&SdlSoundDevice::OpenerMain, "audio open", this)) {
    if (!opener_) Open();  // no thread to be had: open here
  }
  ~SdlSoundDevice() override {
    WaitUntilOpen();
    const SDL_AudioDeviceID device = device_.load();
    if (device != 0) SDL_CloseAudioDevice(device);  // the callback has stopped on return
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Audible() const override { return device_.load() != 0; }
  void WaitUntilOpen() override { SDL_WaitThread(std::exchange(opener_, nullptr), nullptr); }

 private:
  // On the opener thread. When no output can be opened the audio subsystem is taken down again
  // at once and the object stays a null device.
  void Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    subsystem_ = true;
    device_.store(device);
    SDL_PauseAudioDevice(device, 0);
  }

  static int OpenerMain(void* self) {
    static_cast<SdlSoundDevice*>(self)->Open();
    return 0;
  }

  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlSoundDevice*>(userdata);
    self->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
  }

  QuietAlsa quiet_;
  std::atomic<SDL_AudioDeviceID> device_{0};
  // Written by the opener thread, read after it was joined.
  bool subsystem_ = false;
  // Last, so that it starts when everything it touches exists.
  SDL_Thread* opener_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundDevice> CreateSoundDevice() { return std::make_unique<SdlSoundDevice>(); }

}  // namespace plat::sdl
