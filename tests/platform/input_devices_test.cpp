// The shared input devices: the key buffer, acquisition, lost input and the mouse state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input_devices.h"

namespace {

using namespace plat;

struct Devices {
  Devices() : hub([this] { return tick; }, [this](const std::string& l) { log.push_back(l); }) {
    hub.Create();
    hub.CreateDevice(DeviceKind::Keyboard, &keyboard);
    keyboard->SetDataFormat(DataFormat::Keyboard);
    keyboard->SetAccessLevel(kAccessExclusive | kAccessBackground);
    keyboard->SetBufferSize(8);
    hub.CreateDevice(DeviceKind::Mouse, &mouse);
    mouse->SetDataFormat(DataFormat::Mouse);
  }
  std::vector<InputEvent> Read(uint32_t max, StatusCode* result = nullptr) {
    std::vector<InputEvent> events(max);
    uint32_t n = max;
    const StatusCode r = keyboard->GetDeviceData(sizeof(InputEvent), events.data(), &n, 0);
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
  ASSERT_EQ(d.keyboard->Acquire(), kInputOk);
  const uint8_t keys[] = {kScanA, kScanB, kScanC, kScanD, kScanE};
  for (uint8_t k : keys) {
    d.hub.KeyDown(k);
    d.hub.KeyUp(k);
  }  // ten events, two too many
  StatusCode r = kInputOk;
  auto first = d.Read(3, &r);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(r, kInputEventsDropped);
  EXPECT_EQ(first[0].code, kScanA);
  EXPECT_EQ(first[0].value, kPressed);
  EXPECT_EQ(first[1].code, kScanA);
  EXPECT_EQ(first[1].value, 0u);
  EXPECT_EQ(first[2].code, kScanB);
  EXPECT_EQ(first[0].time, 100u);
  auto rest = d.Read(8, &r);
  EXPECT_EQ(r, kInputOk);
  ASSERT_EQ(rest.size(), 5u);  // the last two events (E down, E up) were dropped
  EXPECT_EQ(rest.back().code, kScanD);
  EXPECT_EQ(rest.back().value, 0u);
  EXPECT_TRUE(d.Read(8).empty());
}

// The buffer holds changes of a key: a key that is down already does not go down again, and a
// key that is up does not come up.
TEST(Input, OnlyChangesOfAKeyAreBuffered) {
  Devices d;
  ASSERT_EQ(d.keyboard->Acquire(), kInputOk);
  d.hub.KeyDown(kScanSpace);
  d.hub.KeyDown(kScanSpace);
  d.hub.KeyUp(kScanSpace);
  d.hub.KeyUp(kScanSpace);
  d.hub.KeyDown(kScanSpace);
  const auto events = d.Read(8);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].value, kPressed);
  EXPECT_EQ(events[1].value, 0u);
  EXPECT_EQ(events[2].value, kPressed);
}

TEST(Input, NothingIsBufferedOrReadWhileUnacquired) {
  Devices d;
  d.hub.KeyDown(kScanEscape);
  StatusCode r = kInputOk;
  EXPECT_TRUE(d.Read(8, &r).empty());
  EXPECT_EQ(r, kInputNotAcquired);
  d.keyboard->Acquire();
  EXPECT_TRUE(d.Read(8).empty());  // the press came before the acquire
  d.hub.KeyDown(kScanSpace);
  d.keyboard->Unacquire();  // drops what was buffered
  d.keyboard->Acquire();
  EXPECT_TRUE(d.Read(8).empty());
  // The immediate state still shows both keys down.
  uint8_t state[256];
  ASSERT_EQ(d.keyboard->GetDeviceState(sizeof state, state), kInputOk);
  EXPECT_EQ(state[kScanEscape], 0x80);
  EXPECT_EQ(state[kScanSpace], 0x80);
  EXPECT_EQ(state[kScanEnter], 0);
  EXPECT_EQ(d.keyboard->GetDeviceState(20, state), kInvalidParams);
}

TEST(Input, LostKeyboardFailsTheReadUntilAcquiredAgain) {
  Devices d;
  d.keyboard->Acquire();
  d.hub.KeyDown(kScanP);
  d.hub.LoseKeyboard(2);
  StatusCode r = kInputOk;
  EXPECT_TRUE(d.Read(8, &r).empty());
  EXPECT_EQ(r, kInputLost);
  // The reacquire loop: two refusals, then success.
  int attempts = 0;
  while (d.keyboard->Acquire() == kInputLost) ++attempts;
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(d.hub.KeyboardAcquired());
  d.hub.KeyDown(kScanY);
  auto events = d.Read(8, &r);
  EXPECT_EQ(r, kInputOk);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kScanY);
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
  ASSERT_EQ(d.mouse->GetDeviceState(20, raw), kInputOk);
  MouseState m;
  std::memcpy(&m, raw, sizeof m);
  EXPECT_EQ(m.dx, 5);
  EXPECT_EQ(m.dy, -3);
  EXPECT_EQ(m.dz, 120);
  EXPECT_EQ(m.buttons[0], 0x80);
  EXPECT_EQ(m.buttons[1], 0);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(raw[i], 0xAB) << i;
  ASSERT_EQ(d.mouse->GetDeviceState(20, raw), kInputOk);
  std::memcpy(&m, raw, sizeof m);
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
  EXPECT_EQ(m.dz, 0);
  EXPECT_EQ(m.buttons[0], 0x80);  // buttons are a state, not a motion
}

TEST(Input, ReleasingDevicesIsRecorded) {
  Devices d;
  d.keyboard->Acquire();
  d.log.clear();
  d.keyboard.reset();  // released while acquired
  d.mouse.reset();
  d.hub.Release();
  const std::vector<std::string> expected = {"keyboard.Unacquire", "keyboard.Release", "mouse.Release",
                                             "input.Release"};
  EXPECT_EQ(d.log, expected);
  d.hub.KeyDown(kScanA);  // no device left: nothing breaks
  EXPECT_TRUE(d.hub.IsKeyDown(kScanA));
}

}  // namespace
