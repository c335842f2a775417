// The input devices both backends share: key buffer, immediate states, acquisition and loss.
#include "platform/dinput.h"

#include <cstring>

#include "platform/app.h"

namespace plat {

// Turns key and mouse changes fed in by a backend into what the program reads from its two
// devices. Key changes pass through the hub's hold tables into one shared key state, and real
// changes go on to the keyboard device's own event queue. Mouse motion and buttons sit in the hub
// until a state read copies them out. A device needs its data format, and a buffer size if events
// are wanted, before it is acquired. It keeps a reference to the hub and unregisters itself there
// when destroyed.
class InputHub::Device final : public InputDevice {
 public:
  Device(InputHub& hub, DeviceKind kind) : hub_(hub), kind_(kind) {}
  ~Device() override {
    if (acquired_) hub_.Log(Name() + ".Unacquire");
    hub_.Log(Name() + ".Release");
    // The comparison matters when a second device of the same kind has replaced this one: the hub
    // then points at the newer device, which must stay registered.
    if (hub_.keyboard_ == this) hub_.keyboard_ = nullptr;
    if (hub_.mouse_ == this) hub_.mouse_ = nullptr;
  }

  std::string Name() const { return kind_ == DeviceKind::SysKeyboard ? "keyboard" : "mouse"; }

  HResult SetDataFormat(DataFormat format) override {
    const DataFormat expected = kind_ == DeviceKind::SysKeyboard ? DataFormat::Keyboard : DataFormat::Mouse;
    if (format != expected) return DDERR_INVALIDPARAMS;
    format_ = format;
    return DI_OK;
  }
  HResult SetCooperativeLevel(uint32_t flags) override {
    level_ = flags;
    return DI_OK;
  }
  HResult SetBufferSize(uint32_t events) override {
    if (acquired_) return E_FAIL;  // the property is set before the device is acquired
    bufferSize_ = events;
    return DI_OK;
  }
  HResult Acquire() override {
    if (format_ == DataFormat::None) return DDERR_INVALIDPARAMS;
    // Counts down the refusals set by Lose. After Lose(2) two calls fail here and the third
    // acquires; lost_ stays set meanwhile, so reads keep answering DIERR_INPUTLOST.
    if (refusals_ > 0) {
      --refusals_;
      hub_.Log(Name() + ".Acquire lost");
      return DIERR_INPUTLOST;
    }
    hub_.Log(Name() + ".Acquire");
    // A repeated acquire returns before the resets below, so events already waiting survive it.
    if (acquired_ && !lost_) return DI_NOEFFECT;
    acquired_ = true;
    lost_ = false;
    buffer_.clear();
    overflow_ = false;
    // Motion left over from an earlier acquisition must not show up as a jump in the first read.
    if (kind_ == DeviceKind::SysMouse) hub_.mouseX_ = hub_.mouseY_ = hub_.mouseZ_ = 0;
    return DI_OK;
  }
  HResult Unacquire() override {
    hub_.Log(Name() + ".Unacquire");
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    buffer_.clear();
    return DI_OK;
  }
  HResult GetDeviceState(uint32_t size, void* data) override {
    if (!data) return DDERR_INVALIDPARAMS;
    // Tested before acquired_, because Lose clears that flag too and the caller would otherwise
    // see DIERR_NOTACQUIRED.
    if (lost_) return DIERR_INPUTLOST;
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (kind_ == DeviceKind::SysKeyboard) {
      if (size != kKeyboardStateSize) return DDERR_INVALIDPARAMS;
      std::memcpy(data, hub_.keys_, kKeyboardStateSize);
      return DI_OK;
    }
    if (size != kMouseStateSize) return DDERR_INVALIDPARAMS;
    // Only the first 16 bytes are written; the caller's last four stay as they were.
    unsigned char* out = static_cast<unsigned char*>(data);
    std::memcpy(out + 0, &hub_.mouseX_, 4);
    std::memcpy(out + 4, &hub_.mouseY_, 4);
    std::memcpy(out + 8, &hub_.mouseZ_, 4);
    std::memcpy(out + 12, hub_.buttons_, 4);
    // Motion is relative, so each read starts a new count; the buttons are levels and keep their
    // values.
    hub_.mouseX_ = hub_.mouseY_ = hub_.mouseZ_ = 0;
    return DI_OK;
  }
  HResult GetDeviceData(uint32_t objectSize, DeviceObjectData* data, uint32_t* inOut, uint32_t) override {
    if (!inOut || objectSize != sizeof(DeviceObjectData)) return DDERR_INVALIDPARAMS;
    if (lost_) {
      *inOut = 0;
      return DIERR_INPUTLOST;
    }
    if (!acquired_) {
      *inOut = 0;
      return DIERR_NOTACQUIRED;
    }
    uint32_t n = 0;
    // With three events waiting and *inOut at 2, two are taken and one stays for the next call. A
    // null data pointer discards the events but still counts them.
    while (n < *inOut && !buffer_.empty()) {
      if (data) data[n] = buffer_.front();
      buffer_.pop_front();
      ++n;
    }
    *inOut = n;
    const bool overflowed = overflow_;
    overflow_ = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
  }

  void Push(const DeviceObjectData& e) {
    if (!acquired_ || lost_ || bufferSize_ == 0) return;
    // A full buffer drops the new event and keeps the older ones; the flag stays set until
    // GetDeviceData reports it or Acquire clears it.
    if (buffer_.size() >= bufferSize_) {
      overflow_ = true;
      return;
    }
    buffer_.push_back(e);
  }
  void Lose(int refusals) {
    // A device that is not acquired has nothing to lose, so the call leaves its refusal count
    // alone.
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
  std::deque<DeviceObjectData> buffer_;
};

uint16_t VirtualKeyFromDik(uint8_t dik) {
  // Letters by their row on the keyboard.
  static constexpr char kRowQ[] = "QWERTYUIOP";
  static constexpr char kRowA[] = "ASDFGHJKL";
  static constexpr char kRowZ[] = "ZXCVBNM";
  // Codes within a row are consecutive, so the distance from the row's first key indexes the
  // string: DIK_E is 0x12, 0x12 - 0x10 = 2, and kRowQ[2] is 'E'.
  if (dik >= DIK_Q && dik <= DIK_P) return static_cast<uint16_t>(kRowQ[dik - DIK_Q]);
  if (dik >= DIK_A && dik <= DIK_L) return static_cast<uint16_t>(kRowA[dik - DIK_A]);
  if (dik >= DIK_Z && dik <= DIK_M) return static_cast<uint16_t>(kRowZ[dik - DIK_Z]);
  if (dik >= DIK_1 && dik <= DIK_9) return static_cast<uint16_t>('1' + (dik - DIK_1));
  if (dik >= DIK_F1 && dik <= DIK_F10) return static_cast<uint16_t>(VK_F1 + (dik - DIK_F1));
  switch (dik) {
    // 0 follows 9 in key codes but precedes 1 in characters, and F11 and F12 lie apart from F1 to
    // F10, so the ranges above cannot cover them.
    case DIK_0: return '0';
    case DIK_F11: return VK_F1 + 10;
    case DIK_F12: return VK_F1 + 11;
    case DIK_ESCAPE: return VK_ESCAPE;
    case DIK_BACK: return VK_BACK;
    case DIK_TAB: return VK_TAB;
    case DIK_RETURN:
    case DIK_NUMPADENTER: return VK_RETURN;
    case DIK_LCONTROL:
    case DIK_RCONTROL: return VK_CONTROL;
    case DIK_LSHIFT:
    case DIK_RSHIFT: return VK_SHIFT;
    case DIK_LMENU:
    case DIK_RMENU: return VK_MENU;
    case DIK_SPACE: return VK_SPACE;
    case DIK_PAUSE: return VK_PAUSE;
    case DIK_HOME: return VK_HOME;
    case DIK_END: return VK_END;
    case DIK_PRIOR: return VK_PRIOR;
    case DIK_NEXT: return VK_NEXT;
    case DIK_INSERT: return VK_INSERT;
    case DIK_DELETE: return VK_DELETE;
    case DIK_UP: return VK_UP;
    case DIK_DOWN: return VK_DOWN;
    case DIK_LEFT: return VK_LEFT;
    case DIK_RIGHT: return VK_RIGHT;
    default: return 0;
  }
}

InputHub::InputHub(std::function<uint32_t()> clock, std::function<void(const std::string&)> log)
    : clock_(std::move(clock)), log_(std::move(log)) {}

InputHub::~InputHub() = default;

HResult InputHub::Create() {
  created_ = true;
  Log("input.Create");
  return DI_OK;
}

HResult InputHub::CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  if (!created_) {
    out->reset();
    return E_FAIL;
  }
  auto device = std::make_unique<Device>(*this, kind);
  // The hub keeps a plain pointer while the caller gets ownership. A later device of the same kind
  // takes over the feed, and the earlier one gets no more events.
  if (kind == DeviceKind::SysKeyboard) keyboard_ = device.get();
  else mouse_ = device.get();
  Log(device->Name() + ".Create");
  *out = std::move(device);
  return DI_OK;
}

void InputHub::Release() {
  if (!created_) return;
  created_ = false;
  Log("input.Release");
}

// Callers update their hold table first, since this works out the combined state from both tables.
// If the keyboard and a pad hold one key and the keyboard lets go, now is still true, down is
// false, and nothing is reported.
void InputHub::Changed(uint8_t dik, bool down) {
  const bool now = keyboardHolds_[dik] || padHolds_[dik] != 0;
  if (now != down) return;
  // Events are changes of state: a key held down already (a repeat, or the same key on the
  // other device) is no new press.
  if ((keys_[dik] != 0) == down) return;
  keys_[dik] = down ? kKeyDown : 0;
  // The sequence number advances even if Push drops the event, so a gap can appear in the numbers
  // the program reads.
  if (keyboard_) keyboard_->Push({dik, down ? kKeyDown : 0, clock_ ? clock_() : 0, ++sequence_, 0});
}

void InputHub::KeyDown(uint8_t dik) {
  if (dik == 0 || keyboardHolds_[dik]) return;
  keyboardHolds_[dik] = true;
  Changed(dik, true);
}

void InputHub::KeyUp(uint8_t dik) {
  if (dik == 0 || !keyboardHolds_[dik]) return;
  keyboardHolds_[dik] = false;
  Changed(dik, false);
}

void InputHub::PadKeyDown(uint8_t dik) {
  // A count at its maximum is left there; wrapping to 0 would make a held key look free.
  if (dik == 0 || padHolds_[dik] == UINT16_MAX) return;
  ++padHolds_[dik];
  Changed(dik, true);
}

void InputHub::PadKeyUp(uint8_t dik) {
  if (dik == 0 || padHolds_[dik] == 0) return;
  --padHolds_[dik];
  Changed(dik, false);
}

// Writes the state directly instead of through Changed, which would buffer release events. With
// the keyboard's holds cleared, a late KeyUp is ignored and the next KeyDown counts as a new hold.
void InputHub::ReleaseAllKeys() {
  for (int k = 0; k < 256; ++k) {
    keyboardHolds_[k] = false;
    keys_[k] = padHolds_[k] != 0 ? kKeyDown : 0;
  }
}

void InputHub::MouseMotion(int32_t dx, int32_t dy) {
  // Motion counts only while the mouse is acquired, whereas MouseButton records its level
  // regardless, so a button already down is seen after acquiring.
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
  buttons_[button] = down ? kKeyDown : 0;
}

void InputHub::LoseKeyboard(int refusals) {
  if (keyboard_) keyboard_->Lose(refusals);
}

bool InputHub::KeyboardAcquired() const { return keyboard_ && keyboard_->Acquired(); }
bool InputHub::MouseAcquired() const { return mouse_ && mouse_->Acquired(); }

}  // namespace plat
