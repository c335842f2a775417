// The input devices: the system keyboard with scan key codes, a
// buffer of key events and the 256-byte immediate state, and the system mouse with its 20-byte
// relative state. Also the backend side that feeds them (InputHub).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

namespace plat {

constexpr StatusCode kInputOk = 0;
constexpr StatusCode kInputUnchanged = 1;      // acquire of an acquired device, unacquire of a free one
constexpr StatusCode kInputEventsDropped = 1;  // events were lost because the buffer was full

// Cooperative levels.
constexpr uint32_t kAccessExclusive = 0x1;
constexpr uint32_t kAccessShared = 0x2;
constexpr uint32_t kAccessForeground = 0x4;
constexpr uint32_t kAccessBackground = 0x8;

// Key codes: the program's one code for each key, from the keyboard device (its events and
// immediate state) and in the window's key events alike. They follow the keys' places on the
// standard keyboard; 0x80 marks the extended keys.
constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScan1 = 0x02;  // kScan1 .. kScan9 are 0x02 .. 0x0A
constexpr uint8_t kScan2 = 0x03;
constexpr uint8_t kScan3 = 0x04;
constexpr uint8_t kScan4 = 0x05;
constexpr uint8_t kScan5 = 0x06;
constexpr uint8_t kScan6 = 0x07;
constexpr uint8_t kScan7 = 0x08;
constexpr uint8_t kScan8 = 0x09;
constexpr uint8_t kScan9 = 0x0A;
constexpr uint8_t kScan0 = 0x0B;
constexpr uint8_t kScanMinus = 0x0C;
constexpr uint8_t kScanEquals = 0x0D;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanQ = 0x10;
constexpr uint8_t kScanW = 0x11;
constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanR = 0x13;
constexpr uint8_t kScanT = 0x14;
constexpr uint8_t kScanY = 0x15;
constexpr uint8_t kScanU = 0x16;
constexpr uint8_t kScanI = 0x17;
constexpr uint8_t kScanO = 0x18;
constexpr uint8_t kScanP = 0x19;
constexpr uint8_t kScanLeftBracket = 0x1A;
constexpr uint8_t kScanRightBracket = 0x1B;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanLeftCtrl = 0x1D;
constexpr uint8_t kScanA = 0x1E;
constexpr uint8_t kScanS = 0x1F;
constexpr uint8_t kScanD = 0x20;
constexpr uint8_t kScanF = 0x21;
constexpr uint8_t kScanG = 0x22;
constexpr uint8_t kScanH = 0x23;
constexpr uint8_t kScanJ = 0x24;
constexpr uint8_t kScanK = 0x25;
constexpr uint8_t kScanL = 0x26;
constexpr uint8_t kScanSemicolon = 0x27;
constexpr uint8_t kScanApostrophe = 0x28;
constexpr uint8_t kScanGrave = 0x29;
constexpr uint8_t kScanLeftShift = 0x2A;
constexpr uint8_t kScanBackslash = 0x2B;
constexpr uint8_t kScanZ = 0x2C;
constexpr uint8_t kScanX = 0x2D;
constexpr uint8_t kScanC = 0x2E;
constexpr uint8_t kScanV = 0x2F;
constexpr uint8_t kScanB = 0x30;
constexpr uint8_t kScanN = 0x31;
constexpr uint8_t kScanM = 0x32;
constexpr uint8_t kScanComma = 0x33;
constexpr uint8_t kScanPeriod = 0x34;
constexpr uint8_t kScanSlash = 0x35;
constexpr uint8_t kScanRightShift = 0x36;
constexpr uint8_t kScanNumpadMultiply = 0x37;  // keypad *
constexpr uint8_t kScanLeftAlt = 0x38;         // left Alt
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kScanCapsLock = 0x3A;
constexpr uint8_t kScanF1 = 0x3B;  // kScanF1 .. kScanF10 are 0x3B .. 0x44
constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanNumLock = 0x45;
constexpr uint8_t kScanScrollLock = 0x46;
constexpr uint8_t kScanNumpad7 = 0x47;
constexpr uint8_t kScanNumpad8 = 0x48;
constexpr uint8_t kScanNumpad9 = 0x49;
constexpr uint8_t kScanNumpadMinus = 0x4A;
constexpr uint8_t kScanNumpad4 = 0x4B;
constexpr uint8_t kScanNumpad5 = 0x4C;
constexpr uint8_t kScanNumpad6 = 0x4D;
constexpr uint8_t kScanNumpadPlus = 0x4E;
constexpr uint8_t kScanNumpad1 = 0x4F;
constexpr uint8_t kScanNumpad2 = 0x50;
constexpr uint8_t kScanNumpad3 = 0x51;
constexpr uint8_t kScanNumpad0 = 0x52;
constexpr uint8_t kScanNumpadPeriod = 0x53;
constexpr uint8_t kScanF11 = 0x57;
constexpr uint8_t kScanF12 = 0x58;
constexpr uint8_t kScanNumpadEnter = 0x9C;
constexpr uint8_t kScanRightCtrl = 0x9D;
constexpr uint8_t kScanNumpadDivide = 0xB5;  // keypad /
constexpr uint8_t kScanSysRq = 0xB7;
constexpr uint8_t kScanRightAlt = 0xB8;  // right Alt
constexpr uint8_t kScanPause = 0xC5;
constexpr uint8_t kScanHome = 0xC7;
constexpr uint8_t kScanUp = 0xC8;
constexpr uint8_t kScanPageUp = 0xC9;  // Page Up
constexpr uint8_t kScanLeft = 0xCB;
constexpr uint8_t kScanRight = 0xCD;
constexpr uint8_t kScanEnd = 0xCF;
constexpr uint8_t kScanDown = 0xD0;
constexpr uint8_t kScanPageDown = 0xD1;  // Page Down
constexpr uint8_t kScanInsert = 0xD2;
constexpr uint8_t kScanDelete = 0xD3;
constexpr uint8_t kScanLeftSuper = 0xDB;
constexpr uint8_t kScanRightSuper = 0xDC;
constexpr uint8_t kScanMenu = 0xDD;

// The two devices the program asks for (DeviceKind::Keyboard, DeviceKind::Mouse) and their data formats.
enum class DeviceKind { Keyboard, Mouse };
enum class DataFormat { None, Keyboard, Mouse };

// One buffered event: the key code and the data byte (0x80 set for a press, clear for a
// release) come first, as the program reads them.
struct InputEvent {
  uint32_t code = 0;      // the key code
  uint32_t value = 0;     // 0x80 pressed, 0 released
  uint32_t time = 0;      // tick count of the event
  uint32_t sequence = 0;  // rising with every event
  uint32_t appData = 0;
};
static_assert(sizeof(InputEvent) == 20);

// The mouse's immediate state: motion since the last read in x, y and wheel, then four button
// bytes (0x80 down). The last four bytes are never written.
struct MouseState {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t dz = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};
  uint8_t unused[4] = {0, 0, 0, 0};
};
static_assert(sizeof(MouseState) == 20);

constexpr uint32_t kKeyboardStateSize = 256;
constexpr uint32_t kMouseStateSize = 20;
constexpr uint32_t kPressed = 0x80;

// A device made by Input::CreateDevice; the caller owns it, and destroying it releases it.
// Reads fail with kInputNotAcquired while it is not acquired and with kInputLost once
// the system took it away, until acquired again.
class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual StatusCode SetDataFormat(DataFormat format) = 0;
  virtual StatusCode SetAccessLevel(uint32_t flags) = 0;
  // The number of events the buffer keeps (the buffer-size property); 0 means no buffer.
  virtual StatusCode SetBufferSize(uint32_t events) = 0;
  virtual StatusCode Acquire() = 0;
  virtual StatusCode Unacquire() = 0;
  // Immediate state: 256 key bytes (0x80 down) for the keyboard, the 20-byte MouseState for the
  // mouse (its motion counts are reset by the read). size must match the format.
  virtual StatusCode GetDeviceState(uint32_t size, void* data) = 0;
  // Takes up to *inOut buffered events, oldest first, and stores how many in *inOut.
  // objectSize must be sizeof(InputEvent). Returns kInputEventsDropped when events were
  // dropped since the last read.
  virtual StatusCode GetDeviceData(uint32_t objectSize, InputEvent* data, uint32_t* inOut, uint32_t flags) = 0;
};

// Which keys a game pad's buttons stand for: those of play (A fires with Ctrl, Start pauses
// with P) or those of the menus (A and Start are Enter).
enum class PadLayout { Game, Menus };

// The input object (created once, released at exit). Owned by the backend.
class Input {
 public:
  virtual ~Input() = default;
  // Creates the input object; devices can be made after it.
  virtual StatusCode Create() = 0;
  virtual StatusCode CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) = 0;
  virtual void Release() = 0;
  // The layout a game pad's next presses take; a control held already keeps its key until it
  // is let go. Called by the main window once per idle turn. Menus until first called.
  virtual void SetPadLayout(PadLayout) {}
};

// The backend side of the devices: the backend feeds key and mouse changes in, devices read
// them out. One hub per backend, shared by every device it makes; the hub must outlive them.
class InputHub : public Input {
 public:
  // `clock` gives event time stamps; `log`, when set, receives one line per device call that
  // changes state (create, acquire, unacquire, release), for the headless twin's record.
  explicit InputHub(std::function<uint32_t()> clock, std::function<void(const std::string&)> log = {});
  ~InputHub() override;

  StatusCode Create() override;
  StatusCode CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) override;
  void Release() override;

  void SetPadLayout(PadLayout layout) override { padLayout_ = layout; }
  PadLayout CurrentPadLayout() const { return padLayout_; }

  // A key of the real keyboard went down or up: the immediate state changes and, when the
  // keyboard is acquired, an event is buffered (dropped when the buffer is full). A key already
  // in that state is ignored.
  void KeyDown(uint8_t scanCode);
  void KeyUp(uint8_t scanCode);
  // A game pad's control took hold of a key or let it go. Any number of controls may hold one
  // key, beside the keyboard: the key is down while any of them holds it, and only its first
  // hold and its last release are events. A release without a hold is ignored.
  void PadKeyDown(uint8_t scanCode);
  void PadKeyUp(uint8_t scanCode);
  // Every key of the real keyboard up without events (the window lost the keyboard); keys the
  // pads hold stay down.
  void ReleaseAllKeys();
  bool IsKeyDown(uint8_t scanCode) const { return keys_[scanCode] != 0; }
  // Relative mouse motion and wheel (one notch is 120) and the buttons 0..3.
  void MouseMotion(int32_t dx, int32_t dy);
  void MouseWheel(int32_t delta);
  void MouseButton(int button, bool down);
  // The system takes the keyboard away: the next read fails with kInputLost and the
  // next `refusals` acquires answer kInputLost too.
  void LoseKeyboard(int refusals);

  bool KeyboardAcquired() const;
  bool MouseAcquired() const;

 private:
  class Device;
  friend class Device;
  void Log(const std::string& line) const {
    if (log_) log_(line);
  }

  std::function<uint32_t()> clock_;
  std::function<void(const std::string&)> log_;
  // The key's state changed to `down`: its event, when the keyboard buffers.
  void Changed(uint8_t scanCode, bool down);

  bool created_ = false;
  // The immediate state: a key is down while the keyboard or a pad control holds it.
  uint8_t keys_[256] = {};
  bool keyboardHolds_[256] = {};
  uint16_t padHolds_[256] = {};
  PadLayout padLayout_ = PadLayout::Menus;
  Device* keyboard_ = nullptr;
  Device* mouse_ = nullptr;
  int32_t mouseX_ = 0, mouseY_ = 0, mouseZ_ = 0;
  uint8_t buttons_[4] = {};
  uint32_t sequence_ = 0;
};

}  // namespace plat
