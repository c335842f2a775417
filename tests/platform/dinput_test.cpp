// The shared input devices: the key buffer, acquisition, lost input and the mouse state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dinput.h"

namespace {

using namespace plat;

struct Devices {
  Devices() : hub([this] { return tick; }, [this](const std::string& l) { log.push_back(l); }) {
    hub.Create();
    hub.CreateDevice(DeviceKind::SysKeyboard, &keyboard);
    keyboard->SetDataFormat(DataFormat::Keyboard);
    keyboard->SetCooperativeLevel(DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    keyboard->SetBufferSize(8);
    hub.CreateDevice(DeviceKind::SysMouse, &mouse);
    mouse->SetDataFormat(DataFormat::Mouse);
  }
  std::vector<DeviceObjectData> Read(uint32_t max, HResult* result = nullptr) {
    std::vector<DeviceObjectData> events(max);
    uint32_t n = max;
    const HResult r = keyboard->GetDeviceData(sizeof(DeviceObjectData), events.data(), &n, 0);
    if (result) *result = r;
    events.resize(n);
    return events;
  }
  uint32_t tick = 100;
  std::vector<std::string> log;
  InputHub hub;
  std::unique_ptr<InputDevice> keyboard, mouse;
};

TEST(Input, BufferKeepsEightEventsAndReportsTheOverflow) {
  Devices d;
  ASSERT_EQ(d.keyboard->Acquire(), DI_OK);
  const uint8_t keys[] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E};
  for (uint8_t k : keys) {
    d.hub.KeyDown(k);
    d.hub.KeyUp(k);
  }  // ten events, two too many
  HResult r = DI_OK;
  auto first = d.Read(3, &r);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(r, DI_BUFFEROVERFLOW);
  EXPECT_EQ(first[0].dwOfs, DIK_A);
  EXPECT_EQ(first[0].dwData, kKeyDown);
  EXPECT_EQ(first[1].dwOfs, DIK_A);
  EXPECT_EQ(first[1].dwData, 0u);
  EXPECT_EQ(first[2].dwOfs, DIK_B);
  EXPECT_EQ(first[0].dwTimeStamp, 100u);
  auto rest = d.Read(8, &r);
  EXPECT_EQ(r, DI_OK);
  ASSERT_EQ(rest.size(), 5u);  // the last two events (E down, E up) were dropped
  EXPECT_EQ(rest.back().dwOfs, DIK_D);
  EXPECT_EQ(rest.back().dwData, 0u);
  EXPECT_TRUE(d.Read(8).empty());
}

// The buffer holds changes of a key: a key that is down already does not go down again, and a
// key that is up does not come up.
TEST(Input, OnlyChangesOfAKeyAreBuffered) {
  Devices d;
  ASSERT_EQ(d.keyboard->Acquire(), DI_OK);
  d.hub.KeyDown(DIK_SPACE);
  d.hub.KeyDown(DIK_SPACE);
  d.hub.KeyUp(DIK_SPACE);
  d.hub.KeyUp(DIK_SPACE);
  d.hub.KeyDown(DIK_SPACE);
  const auto events = d.Read(8);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].dwData, kKeyDown);
  EXPECT_EQ(events[1].dwData, 0u);
  EXPECT_EQ(events[2].dwData, kKeyDown);
}

TEST(Input, NothingIsBufferedOrReadWhileUnacquired) {
  Devices d;
  d.hub.KeyDown(DIK_ESCAPE);
  HResult r = DI_OK;
  EXPECT_TRUE(d.Read(8, &r).empty());
  EXPECT_EQ(r, DIERR_NOTACQUIRED);
  d.keyboard->Acquire();
  EXPECT_TRUE(d.Read(8).empty());  // the press came before the acquire
  d.hub.KeyDown(DIK_SPACE);
  d.keyboard->Unacquire();  // drops what was buffered
  d.keyboard->Acquire();
  EXPECT_TRUE(d.Read(8).empty());
  // The immediate state still shows both keys down.
  uint8_t state[256];
  ASSERT_EQ(d.keyboard->GetDeviceState(sizeof state, state), DI_OK);
  EXPECT_EQ(state[DIK_ESCAPE], 0x80);
  EXPECT_EQ(state[DIK_SPACE], 0x80);
  EXPECT_EQ(state[DIK_RETURN], 0);
  EXPECT_EQ(d.keyboard->GetDeviceState(20, state), DDERR_INVALIDPARAMS);
}

TEST(Input, LostKeyboardFailsTheReadUntilAcquiredAgain) {
  Devices d;
  d.keyboard->Acquire();
  d.hub.KeyDown(DIK_P);
  d.hub.LoseKeyboard(2);
  HResult r = DI_OK;
  EXPECT_TRUE(d.Read(8, &r).empty());
  EXPECT_EQ(r, DIERR_INPUTLOST);
  // The reacquire loop: two refusals, then success.
  int attempts = 0;
  while (d.keyboard->Acquire() == DIERR_INPUTLOST) ++attempts;
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(d.hub.KeyboardAcquired());
  d.hub.KeyDown(DIK_Y);
  auto events = d.Read(8, &r);
  EXPECT_EQ(r, DI_OK);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].dwOfs, DIK_Y);
}

TEST(Input, MouseStateIsRelativeAndLeavesTheLastFourBytes) {
  Devices d;
  d.hub.MouseMotion(50, 50);  // before the acquire: not counted
  d.mouse->Acquire();
  d.hub.MouseMotion(3, -4);
  d.hub.MouseMotion(2, 1);
  d.hub.MouseWheel(120);
  d.hub.MouseButton(0, true);
  unsigned char raw[20];
  std::memset(raw, 0xAB, sizeof raw);
  ASSERT_EQ(d.mouse->GetDeviceState(20, raw), DI_OK);
  MouseState m;
  std::memcpy(&m, raw, sizeof m);
  EXPECT_EQ(m.lX, 5);
  EXPECT_EQ(m.lY, -3);
  EXPECT_EQ(m.lZ, 120);
  EXPECT_EQ(m.rgbButtons[0], 0x80);
  EXPECT_EQ(m.rgbButtons[1], 0);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(raw[i], 0xAB) << i;
  ASSERT_EQ(d.mouse->GetDeviceState(20, raw), DI_OK);
  std::memcpy(&m, raw, sizeof m);
  EXPECT_EQ(m.lX, 0);
  EXPECT_EQ(m.lY, 0);
  EXPECT_EQ(m.lZ, 0);
  EXPECT_EQ(m.rgbButtons[0], 0x80);  // buttons are a state, not a motion
}

TEST(Input, ReleasingDevicesIsRecorded) {
  Devices d;
  d.keyboard->Acquire();
  d.log.clear();
  d.keyboard.reset();  // released while acquired
  d.mouse.reset();
  d.hub.Release();
  const std::vector<std::string> expected = {"keyboard.Unacquire", "keyboard.Release", "mouse.Release", "input.Release"};
  EXPECT_EQ(d.log, expected);
  d.hub.KeyDown(DIK_A);  // no device left: nothing breaks
  EXPECT_TRUE(d.hub.IsKeyDown(DIK_A));
}

TEST(Input, VirtualKeysOfKeyCodes) {
  struct Case {
    uint8_t dik;
    uint16_t vk;
  } cases[] = {{DIK_RETURN, 13}, {DIK_NUMPADENTER, 13}, {DIK_ESCAPE, 27}, {DIK_SPACE, 32}, {DIK_A, 'A'},
               {DIK_Q, 'Q'},     {DIK_M, 'M'},          {DIK_0, '0'},     {DIK_5, '5'},    {DIK_LEFT, 0x25},
               {DIK_DOWN, 0x28}, {DIK_LMENU, 0x12},     {DIK_F1, 0x70},   {DIK_F12, 0x7B}, {0x00, 0}};
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromDik(c.dik), c.vk) << int(c.dik);
}

}  // namespace
