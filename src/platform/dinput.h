// The input devices (the DirectInput 8 stand-in): the system keyboard with DIK key codes, a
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

constexpr HResult DI_OK = 0;
constexpr HResult DI_NOEFFECT = 1;        // acquire of an acquired device, unacquire of a free one
constexpr HResult DI_BUFFEROVERFLOW = 1;  // events were lost because the buffer was full

// Cooperative levels.
constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;

// Key codes (scan codes of the standard keyboard; 0x80 marks the extended keys).
constexpr uint8_t DIK_ESCAPE = 0x01;
constexpr uint8_t DIK_1 = 0x02;  // DIK_1 .. DIK_9 are 0x02 .. 0x0A
constexpr uint8_t DIK_2 = 0x03;
constexpr uint8_t DIK_3 = 0x04;
constexpr uint8_t DIK_4 = 0x05;
constexpr uint8_t DIK_5 = 0x06;
constexpr uint8_t DIK_6 = 0x07;
constexpr uint8_t DIK_7 = 0x08;
constexpr uint8_t DIK_8 = 0x09;
constexpr uint8_t DIK_9 = 0x0A;
constexpr uint8_t DIK_0 = 0x0B;
constexpr uint8_t DIK_MINUS = 0x0C;
constexpr uint8_t DIK_EQUALS = 0x0D;
constexpr uint8_t DIK_BACK = 0x0E;
constexpr uint8_t DIK_TAB = 0x0F;
constexpr uint8_t DIK_Q = 0x10;
constexpr uint8_t DIK_W = 0x11;
constexpr uint8_t DIK_E = 0x12;
constexpr uint8_t DIK_R = 0x13;
constexpr uint8_t DIK_T = 0x14;
constexpr uint8_t DIK_Y = 0x15;
constexpr uint8_t DIK_U = 0x16;
constexpr uint8_t DIK_I = 0x17;
constexpr uint8_t DIK_O = 0x18;
constexpr uint8_t DIK_P = 0x19;
constexpr uint8_t DIK_LBRACKET = 0x1A;
constexpr uint8_t DIK_RBRACKET = 0x1B;
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_LCONTROL = 0x1D;
constexpr uint8_t DIK_A = 0x1E;
constexpr uint8_t DIK_S = 0x1F;
constexpr uint8_t DIK_D = 0x20;
constexpr uint8_t DIK_F = 0x21;
constexpr uint8_t DIK_G = 0x22;
constexpr uint8_t DIK_H = 0x23;
constexpr uint8_t DIK_J = 0x24;
constexpr uint8_t DIK_K = 0x25;
constexpr uint8_t DIK_L = 0x26;
constexpr uint8_t DIK_SEMICOLON = 0x27;
constexpr uint8_t DIK_APOSTROPHE = 0x28;
constexpr uint8_t DIK_GRAVE = 0x29;
constexpr uint8_t DIK_LSHIFT = 0x2A;
constexpr uint8_t DIK_BACKSLASH = 0x2B;
constexpr uint8_t DIK_Z = 0x2C;
constexpr uint8_t DIK_X = 0x2D;
constexpr uint8_t DIK_C = 0x2E;
constexpr uint8_t DIK_V = 0x2F;
constexpr uint8_t DIK_B = 0x30;
constexpr uint8_t DIK_N = 0x31;
constexpr uint8_t DIK_M = 0x32;
constexpr uint8_t DIK_COMMA = 0x33;
constexpr uint8_t DIK_PERIOD = 0x34;
constexpr uint8_t DIK_SLASH = 0x35;
constexpr uint8_t DIK_RSHIFT = 0x36;
constexpr uint8_t DIK_MULTIPLY = 0x37;  // keypad *
constexpr uint8_t DIK_LMENU = 0x38;     // left Alt
constexpr uint8_t DIK_SPACE = 0x39;
constexpr uint8_t DIK_CAPITAL = 0x3A;
constexpr uint8_t DIK_F1 = 0x3B;  // DIK_F1 .. DIK_F10 are 0x3B .. 0x44
constexpr uint8_t DIK_F10 = 0x44;
constexpr uint8_t DIK_NUMLOCK = 0x45;
constexpr uint8_t DIK_SCROLL = 0x46;
constexpr uint8_t DIK_NUMPAD7 = 0x47;
constexpr uint8_t DIK_NUMPAD8 = 0x48;
constexpr uint8_t DIK_NUMPAD9 = 0x49;
constexpr uint8_t DIK_SUBTRACT = 0x4A;
constexpr uint8_t DIK_NUMPAD4 = 0x4B;
constexpr uint8_t DIK_NUMPAD5 = 0x4C;
constexpr uint8_t DIK_NUMPAD6 = 0x4D;
constexpr uint8_t DIK_ADD = 0x4E;
constexpr uint8_t DIK_NUMPAD1 = 0x4F;
constexpr uint8_t DIK_NUMPAD2 = 0x50;
constexpr uint8_t DIK_NUMPAD3 = 0x51;
constexpr uint8_t DIK_NUMPAD0 = 0x52;
constexpr uint8_t DIK_DECIMAL = 0x53;
constexpr uint8_t DIK_F11 = 0x57;
constexpr uint8_t DIK_F12 = 0x58;
constexpr uint8_t DIK_NUMPADENTER = 0x9C;
constexpr uint8_t DIK_RCONTROL = 0x9D;
constexpr uint8_t DIK_DIVIDE = 0xB5;  // keypad /
constexpr uint8_t DIK_SYSRQ = 0xB7;
constexpr uint8_t DIK_RMENU = 0xB8;  // right Alt
constexpr uint8_t DIK_PAUSE = 0xC5;
constexpr uint8_t DIK_HOME = 0xC7;
constexpr uint8_t DIK_UP = 0xC8;
constexpr uint8_t DIK_PRIOR = 0xC9;  // Page Up
constexpr uint8_t DIK_LEFT = 0xCB;
constexpr uint8_t DIK_RIGHT = 0xCD;
constexpr uint8_t DIK_END = 0xCF;
constexpr uint8_t DIK_DOWN = 0xD0;
constexpr uint8_t DIK_NEXT = 0xD1;  // Page Down
constexpr uint8_t DIK_INSERT = 0xD2;
constexpr uint8_t DIK_DELETE = 0xD3;
constexpr uint8_t DIK_LWIN = 0xDB;
constexpr uint8_t DIK_RWIN = 0xDC;
constexpr uint8_t DIK_APPS = 0xDD;

// The two devices the program asks for (GUID_SysKeyboard, GUID_SysMouse) and their data formats.
enum class DeviceKind { SysKeyboard, SysMouse };
enum class DataFormat { None, Keyboard, Mouse };

// One buffered event: the key code and the data byte (0x80 set for a press, clear for a
// release) come first, as the program reads them.
struct DeviceObjectData {
  uint32_t dwOfs = 0;        // the key code
  uint32_t dwData = 0;       // 0x80 pressed, 0 released
  uint32_t dwTimeStamp = 0;  // tick count of the event
  uint32_t dwSequence = 0;   // rising with every event
  uint32_t uAppData = 0;
};
static_assert(sizeof(DeviceObjectData) == 20);

// The mouse's immediate state: motion since the last read in x, y and wheel, then four button
// bytes (0x80 down). The last four bytes are never written.
struct MouseState {
  int32_t lX = 0;
  int32_t lY = 0;
  int32_t lZ = 0;
  uint8_t rgbButtons[4] = {0, 0, 0, 0};
  uint8_t unused[4] = {0, 0, 0, 0};
};
static_assert(sizeof(MouseState) == 20);

constexpr uint32_t kKeyboardStateSize = 256;
constexpr uint32_t kMouseStateSize = 20;
constexpr uint32_t kKeyDown = 0x80;

// A device made by Input::CreateDevice; the caller owns it, and destroying it releases it.
// Reads fail with DIERR_NOTACQUIRED while it is not acquired and with DIERR_INPUTLOST once
// the system took it away, until acquired again.
class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual HResult SetDataFormat(DataFormat format) = 0;
  virtual HResult SetCooperativeLevel(uint32_t flags) = 0;
  // The number of events the buffer keeps (the buffer-size property); 0 means no buffer.
  virtual HResult SetBufferSize(uint32_t events) = 0;
  virtual HResult Acquire() = 0;
  virtual HResult Unacquire() = 0;
  // Immediate state: 256 key bytes (0x80 down) for the keyboard, the 20-byte MouseState for the
  // mouse (its motion counts are reset by the read). size must match the format.
  virtual HResult GetDeviceState(uint32_t size, void* data) = 0;
  // Takes up to *inOut buffered events, oldest first, and stores how many in *inOut.
  // objectSize must be sizeof(DeviceObjectData). Returns DI_BUFFEROVERFLOW when events were
  // dropped since the last read.
  virtual HResult GetDeviceData(uint32_t objectSize, DeviceObjectData* data, uint32_t* inOut, uint32_t flags) = 0;
};

// The virtual key a window key message carries for a key code (0 when it has none).
uint16_t VirtualKeyFromDik(uint8_t dik);

// Which keys a game pad's buttons stand for: those of play (A fires with Ctrl, Start pauses
// with P) or those of the menus (A and Start are Enter).
enum class PadLayout { Game, Menus };

// The input object (created once, released at exit). Owned by the backend.
class Input {
 public:
  virtual ~Input() = default;
  // Creates the input object; devices can be made after it.
  virtual HResult Create() = 0;
  virtual HResult CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) = 0;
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

  HResult Create() override;
  HResult CreateDevice(DeviceKind kind, std::unique_ptr<InputDevice>* out) override;
  void Release() override;

  void SetPadLayout(PadLayout layout) override { padLayout_ = layout; }
  PadLayout CurrentPadLayout() const { return padLayout_; }

  // A key of the real keyboard went down or up: the immediate state changes and, when the
  // keyboard is acquired, an event is buffered (dropped when the buffer is full). A key already
  // in that state is ignored.
  void KeyDown(uint8_t dik);
  void KeyUp(uint8_t dik);
  // A game pad's control took hold of a key or let it go. Any number of controls may hold one
  // key, beside the keyboard: the key is down while any of them holds it, and only its first
  // hold and its last release are events. A release without a hold is ignored.
  void PadKeyDown(uint8_t dik);
  void PadKeyUp(uint8_t dik);
  // Every key of the real keyboard up without events (the window lost the keyboard); keys the
  // pads hold stay down.
  void ReleaseAllKeys();
  bool IsKeyDown(uint8_t dik) const { return keys_[dik] != 0; }
  // Relative mouse motion and wheel (one notch is 120) and the buttons 0..3.
  void MouseMotion(int32_t dx, int32_t dy);
  void MouseWheel(int32_t delta);
  void MouseButton(int button, bool down);
  // The system takes the keyboard away: the next read fails with DIERR_INPUTLOST and the
  // next `refusals` acquires answer DIERR_INPUTLOST too.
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
  void Changed(uint8_t dik, bool down);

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
