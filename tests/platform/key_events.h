// The keyboard device of an input hub as the pad suites use it: made and acquired with an
// eight-event buffer, and its buffered events written out for comparison.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/input_devices.h"

namespace plat_test {

// The hub's keyboard, its data format set, an eight-event buffer, acquired.
inline std::unique_ptr<plat::InputDevice> AcquiredKeyboard(plat::InputHub& hub) {
  std::unique_ptr<plat::InputDevice> keyboard;
  hub.CreateDevice(plat::DeviceKind::Keyboard, &keyboard);
  keyboard->SetDataFormat(plat::DataFormat::Keyboard);
  keyboard->SetBufferSize(8);
  keyboard->Acquire();
  return keyboard;
}

// The buffered events since the last look, as "+code" for a press and "-code" for a release
// (codes in hex), separated by spaces.
inline std::string KeyEvents(plat::InputDevice& keyboard) {
  plat::InputEvent data[8];
  uint32_t n = 8;
  keyboard.GetDeviceData(sizeof(plat::InputEvent), data, &n, 0);
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%X", (data[i].value & plat::kPressed) ? '+' : '-', data[i].code);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

}  // namespace plat_test
