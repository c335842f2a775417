// A widget host for the widget suites: a pointer the test places, counted clicks and commands,
// a clock the test sets, and screen pictures of one colour each.
#pragma once

#include <array>
#include <memory>

#include "platform/display.h"
#include "widgets/widget_host.h"

namespace widgets_test {

// The colour a picture slot is filled with (never black, never the key colour).
constexpr uint32_t SlotColour(int slot) { return 0x101010u * static_cast<uint32_t>(slot + 1) + 0x000100u; }

struct FakeHost : brinwick::WidgetHost {
  FakeHost() {
    for (int i = 0; i < 30; ++i) {
      pictures[static_cast<size_t>(i)] = std::make_unique<plat::Surface>(8, 6);
      plat::Surface& s = *pictures[static_cast<size_t>(i)];
      for (int row = 0; row < s.Height(); ++row)
        for (int column = 0; column < s.Width(); ++column) s.SetPixel(column, row, SlotColour(i));
    }
  }
  int32_t PointerX() const override { return x; }
  int32_t PointerY() const override { return y; }
  bool PointerLeads() const override { return leads; }
  void PlayClick() override { ++clicks; }
  plat::Surface* ScreenPicture(int slot) override {
    return slot >= 0 && slot < 30 ? pictures[static_cast<size_t>(slot)].get() : nullptr;
  }
  uint32_t WidgetTicks() override { return ticks; }
  plat::Surface* MeasuringSurface() override { return &measure; }
  void RunCommand() override { ++commands; }

  void Point(int32_t px, int32_t py, bool pointerLeads = true) {
    x = px;
    y = py;
    leads = pointerLeads;
  }

  int32_t x = 0, y = 0;
  bool leads = false;
  int clicks = 0;
  int commands = 0;
  uint32_t ticks = 0;
  std::array<std::unique_ptr<plat::Surface>, 30> pictures;
  plat::Surface measure{800, 600};
};

}  // namespace widgets_test
