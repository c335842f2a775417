// The input devices both backends share: key buffer, immediate states, acquisition and loss.
#include "platform/input_devices.h"

#include <cstring>

#include "platform/app.h"

namespace plat {

// Turns key and mouse changes fed in by a backend into device reads for the program. InputHub
// holds the shared key, motion and button state, while a Device holds its own format, acquisition
// state and event buffer. Key changes pass through Changed, which updates the immediate state and
// pushes an event to the current keyboard device; mouse input only updates the state. A device
// needs its data format before Acquire, and after Lose it must be acquired again before reads
// work.
class InputHub::Device final : public InputDevice {
 public:
  Device(InputHub& hub, DeviceKind kind) : hub_(hub), kind_(kind) {}
  ~Device() override {
    if (acquired_) hub_.Log(Name() + ".Unacquire");
    hub_.Log(Name() + ".Release");
    // A newer device of the same kind may have taken the slot, so it is cleared only when it still
    // points here.
    if (hub_.keyboard_ == this) hub_.keyboard_ = nullptr;
    if (hub_.mouse_ == this) hub_.mouse_ = nullptr;
  }

  std::string Name() const { return kind_ == DeviceKind::Keyboard ? "keyboard" : "mouse"; }

  StatusCode SetDataFormat(DataFormat format) override {
    const DataFormat expected = kind_ == DeviceKind::Keyboard ? DataFormat::Keyboard : DataFormat::Mouse;
    if (format != expected) return kInvalidParams;
    format_ = format;
    return kInputOk;
  }
  StatusCode SetAccessLevel(uint32_t flags) override {
    level_ = flags;
    return kInputOk;
  }
  StatusCode SetBufferSize(uint32_t events) override {
    if (acquired_) return kFailed;  // the property is set before the device is acquired
    bufferSize_ = events;
    return kInputOk;
  }
  StatusCode Acquire() override {
    if (format_ == DataFormat::None) return kInvalidParams;
    // Counts down the refusals set by Lose: after Lose(2), two calls answer kInputLost and the
    // third acquires.
    if (refusals_ > 0) {
      --refusals_;
      hub_.Log(Name() + ".Acquire lost");
      return kInputLost;
    }
    hub_.Log(Name() + ".Acquire");
    // Acquiring again while held leaves buffered events and motion alone; the resets below are for
    // a fresh acquisition.
    if (acquired_ && !lost_) return kInputUnchanged;
    acquired_ = true;
    lost_ = false;
    buffer_.clear();
    overflow_ = false;
    // Motion lives in the hub, so what an earlier acquisition left unread is dropped here.
    if (kind_ == DeviceKind::Mouse) hub_.mouseX_ = hub_.mouseY_ = hub_.mouseZ_ = 0;
    return kInputOk;
  }
  StatusCode Unacquire() override {
    hub_.Log(Name() + ".Unacquire");
    if (!acquired_) return kInputUnchanged;
    acquired_ = false;
    buffer_.clear();
    return kInputOk;
  }
  StatusCode GetDeviceState(uint32_t size, void* data) override {
    if (!data) return kInvalidParams;
    // Tested before acquired_, because Lose clears that flag too and the caller would otherwise
    // see kInputNotAcquired.
    if (lost_) return kInputLost;
    if (!acquired_) return kInputNotAcquired;
    if (kind_ == DeviceKind::Keyboard) {
      if (size != kKeyboardStateSize) return kInvalidParams;
      std::memcpy(data, hub_.keys_, kKeyboardStateSize);
      return kInputOk;
    }
    if (size != kMouseStateSize) return kInvalidParams;
    // Only the first 16 bytes are written; the caller's last four stay as they were.
    unsigned char* out = static_cast<unsigned char*>(data);
    std::memcpy(out + 0, &hub_.mouseX_, 4);
    std::memcpy(out + 4, &hub_.mouseY_, 4);
    std::memcpy(out + 8, &hub_.mouseZ_, 4);
    std::memcpy(out + 12, hub_.buttons_, 4);
    // Motion is relative to the last read and starts again at zero; buttons are levels and stay.
    hub_.mouseX_ = hub_.mouseY_ = hub_.mouseZ_ = 0;
    return kInputOk;
  }
  // *inOut is the capacity going in and the count coming out: with 5 events buffered and 3 asked
  // for, 3 are removed and 2 remain. A null data still removes them, which flushes the buffer.
  StatusCode GetDeviceData(uint32_t objectSize, InputEvent* data, uint32_t* inOut, uint32_t) override {
    if (!inOut || objectSize != sizeof(InputEvent)) return kInvalidParams;
    if (lost_) {
      *inOut = 0;
      return kInputLost;
    }
    if (!acquired_) {
      *inOut = 0;
      return kInputNotAcquired;
    }
    uint32_t n = 0;
    while (n < *inOut && !buffer_.empty()) {
      if (data) data[n] = buffer_.front();
      buffer_.pop_front();
      ++n;
    }
    *inOut = n;
    // The overflow is reported once, along with the events that did fit, and then forgotten.
    const bool overflowed = overflow_;
    overflow_ = false;
    return overflowed ? kInputEventsDropped : kInputOk;
  }

  // A full buffer drops the new event and keeps the older ones.
  void Push(const InputEvent& e) {
    if (!acquired_ || lost_ || bufferSize_ == 0) return;
    if (buffer_.size() >= bufferSize_) {
      overflow_ = true;
      return;
    }
    buffer_.push_back(e);
  }
  // A device that is not acquired has nothing to lose, and its refusal count stays as it was.
  void Lose(int refusals) {
    if (!acquired_) return;
    lost_ = true;
    acquired_ = false;
    buffer_.clear();
    refusals_ = refusals;
  }
  bool Acquired() const { return acquired_ && !lost_; }

 private:
  InputHub& hub_;
  DeviceKind kind_;
  DataFormat format_ = DataFormat::None;
  uint32_t level_ = 0;
  uint32_t bufferSize_ = 0;
  bool acquired_ = false;
  bool lost_ = false;
  int refusals_ = 0;
  bool overflow_ = false;
  std::deque<InputEvent> buffer_;
};

InputHub::InputHub(std::function<uint32_t()> clock, std::function<void(const std::string&)> log)
    : clock_(std::move(clock)), log_(std::move(log)) {}

InputHub::~InputHub() = default;

StatusCode InputHub::Create() {
  created_ = true;
  Log("input.Create");
  return kInputOk;
}

// The newest device of a kind becomes the one the hub feeds. Before Create or after Release, *out
// is emptied and the call fails.
StatusCode InputHub::CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) {
  if (!out) return kInvalidParams;
  if (!created_) {
    out->reset();
    return kFailed;
  }
  auto device = std::make_unique<Device>(*this, kind);
  if (kind == DeviceKind::Keyboard) keyboard_ = device.get();
  else mouse_ = device.get();
  // Logged before the move, which leaves device null.
  Log(device->Name() + ".Create");
  *out = std::move(device);
  return kInputOk;
}

// Existing devices are untouched; only making new ones stops. A second call does nothing and logs
// nothing.
void InputHub::Release() {
  if (!created_) return;
  created_ = false;
  Log("input.Release");
}

// Callers update their hold first, since the key's state is worked out from both holders. If the
// keyboard and a pad hold one key, KeyUp finds the pad's hold and returns; the later PadKeyUp
// makes the release event.
void InputHub::Changed(uint8_t scanCode, bool down) {
  const bool now = keyboardHolds_[scanCode] || padHolds_[scanCode] != 0;
  if (now != down) return;
  // Events are changes of state: a key held down already (a repeat, or the same key on the
  // other device) is no new press.
  if ((keys_[scanCode] != 0) == down) return;
  keys_[scanCode] = down ? kPressed : 0;
  // The sequence number advances even when Push drops the event, so a gap can show in the numbers
  // read.
  if (keyboard_) keyboard_->Push({scanCode, down ? kPressed : 0, clock_ ? clock_() : 0, ++sequence_, 0});
}

void InputHub::KeyDown(uint8_t scanCode) {
  if (scanCode == 0 || keyboardHolds_[scanCode]) return;
  keyboardHolds_[scanCode] = true;
  Changed(scanCode, true);
}

void InputHub::KeyUp(uint8_t scanCode) {
  if (scanCode == 0 || !keyboardHolds_[scanCode]) return;
  keyboardHolds_[scanCode] = false;
  Changed(scanCode, false);
}

void InputHub::PadKeyDown(uint8_t scanCode) {
  // Stopping at 65535 keeps the count from wrapping to 0, which would read as no hold.
  if (scanCode == 0 || padHolds_[scanCode] == UINT16_MAX) return;
  ++padHolds_[scanCode];
  Changed(scanCode, true);
}

void InputHub::PadKeyUp(uint8_t scanCode) {
  if (scanCode == 0 || padHolds_[scanCode] == 0) return;
  --padHolds_[scanCode];
  Changed(scanCode, false);
}

// Clearing the holds also means that a late KeyUp for one of these keys is ignored. Events already
// buffered stay there.
void InputHub::ReleaseAllKeys() {
  for (int k = 0; k < 256; ++k) {
    keyboardHolds_[k] = false;
    keys_[k] = padHolds_[k] != 0 ? kPressed : 0;
  }
}

void InputHub::MouseMotion(int32_t dx, int32_t dy) {
  // Motion made while the mouse is not acquired is dropped, not saved for later.
  if (!mouse_ || !mouse_->Acquired()) return;
  mouseX_ += dx;
  mouseY_ += dy;
}

void InputHub::MouseWheel(int32_t delta) {
  if (!mouse_ || !mouse_->Acquired()) return;
  mouseZ_ += delta;
}

void InputHub::MouseButton(int button, bool down) {
  if (button < 0 || button > 3) return;
  // Recorded whether or not the mouse is acquired, so a button already held shows in the first
  // read after Acquire.
  buttons_[button] = down ? kPressed : 0;
}

void InputHub::LoseKeyboard(int refusals) {
  if (keyboard_) keyboard_->Lose(refusals);
}

bool InputHub::KeyboardAcquired() const { return keyboard_ && keyboard_->Acquired(); }
bool InputHub::MouseAcquired() const { return mouse_ && mouse_->Acquired(); }

}  // namespace plat
