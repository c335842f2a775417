// The main window's replay state: the game being recorded, the game being played back and the
// input devices that hand a played-back game its recorded snapshots. Shell-internal.
#pragma once

#include <random>

#include "common/replay_file.h"
#include "shell/main_window.h"

namespace brinwick {

// A device that reads the current frame of a tape: the keyboard snapshot or the mouse state.
class TapeDevice final : public plat::InputDevice {
 public:
  TapeDevice(const ReplayFrame& frame, bool mouse) : frame_(frame), mouse_(mouse) {}
  plat::StatusCode SetDataFormat(plat::DataFormat) override { return plat::kInputOk; }
  plat::StatusCode SetAccessLevel(uint32_t) override { return plat::kInputOk; }
  plat::StatusCode SetBufferSize(uint32_t) override { return plat::kInputOk; }
  plat::StatusCode Acquire() override { return plat::kInputOk; }
  plat::StatusCode Unacquire() override { return plat::kInputOk; }
  plat::StatusCode GetDeviceState(uint32_t size, void* data) override;
  plat::StatusCode GetDeviceData(uint32_t, plat::InputEvent*, uint32_t* inOut, uint32_t) override {
    *inOut = 0;
    return plat::kInputOk;
  }

 private:
  const ReplayFrame& frame_;
  bool mouse_;
};

// The keyboard a game reads when settings.ini binds other keys: the real keyboard's snapshot
// with the keys of play (arrows, both Ctrl) down when a key bound to them is.
class BoundKeyboard final : public plat::InputDevice {
 public:
  BoundKeyboard(plat::InputDevice& inner, const PlayerSettings& settings) : inner_(inner), settings_(settings) {}
  plat::StatusCode SetDataFormat(plat::DataFormat f) override { return inner_.SetDataFormat(f); }
  plat::StatusCode SetAccessLevel(uint32_t flags) override { return inner_.SetAccessLevel(flags); }
  plat::StatusCode SetBufferSize(uint32_t events) override { return inner_.SetBufferSize(events); }
  plat::StatusCode Acquire() override { return inner_.Acquire(); }
  plat::StatusCode Unacquire() override { return inner_.Unacquire(); }
  plat::StatusCode GetDeviceState(uint32_t size, void* data) override;
  plat::StatusCode GetDeviceData(uint32_t objectSize, plat::InputEvent* data, uint32_t* inOut,
                                 uint32_t flags) override {
    return inner_.GetDeviceData(objectSize, data, inOut, flags);
  }

 private:
  plat::InputDevice& inner_;
  const PlayerSettings& settings_;
};

struct MainWindow::Recording {
  ReplayWriter writer;
  uint32_t seed = 0;
  uint64_t draws = 0;
};

struct MainWindow::Playback {
  ReplayReader reader;
  ReplayFrame frame;
  // The calls to the clock made during the current frame.
  uint32_t calls = 0;
  // Frame 0 is loaded before the session is made (its constructor reads the clock).
  bool firstPending = true;
  bool unpaced = false;
  uint64_t stepped = 0;
  TapeDevice keyboard{frame, false};
  TapeDevice mouse{frame, true};
  // The pace: the recorded time reached, and the real tick count of the last look.
  uint32_t recordedStart = 0;
  uint32_t position = 0;
  uint32_t lastReal = 0;
  bool paceStarted = false;
  // Recorded milliseconds played per real millisecond: 1, 2, 4 or 8.
  uint32_t speed = 1;
  // The program's generator as it was before, given back at the end.
  std::mt19937 savedRandom;
  uint32_t savedSeed = 0;
  uint64_t savedDraws = 0;
};

}  // namespace brinwick
