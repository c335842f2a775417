// One program on the headless backend for the shell's suites: a folder of the case's own with
// the small pack (and the two tracks or other files when asked), started on a screen or left as
// at start-up, and helpers to press a batch of keys, to start a session in a given phase and to
// read back recorded calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "sound/tiny_xm.h"

namespace shell_test {

struct ShellProgram {
  // Starts the program and leaves it on `screen` with a frame drawn (so the snapshot and the
  // measurements have a frame surface to work on).
  explicit ShellProgram(int32_t screen = brinwick::ScreenMenu, bool tracks = false, const std::string& suffix = "") {
    MakeFolder(suffix);
    if (tracks) {
      std::filesystem::create_directories(folder / "sound");
      const std::vector<uint8_t> xm = testing_xm::TinyXm();
      for (const char* name : {"1.xm", "2.xm"})
        std::ofstream(folder / "sound" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(xm.data()), static_cast<std::streamsize>(xm.size()));
    }
    Create();
    state.ScreenState = screen;
    backend.RunFor(10);
    state.ScreenState = screen;  // whatever the frames did (the intro moves on by itself)
  }

  // The main window created as at start-up and nothing run yet, for the display and frame
  // suites: `windowed` is the display it starts in, `prepare` runs on the folder first (extra
  // files).
  struct AtStartUp {};
  explicit ShellProgram(AtStartUp, bool windowed = true,
                        const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    MakeFolder("");
    if (prepare) prepare(folder);
    state.Config.Windowed = windowed;
    Create();
  }

  // One batch of key presses read by one poll. A key is released only where the batch presses
  // it again, so that a batch of eight presses fits the buffer; the releases left over are
  // taken out of the buffer afterwards.
  void Keys(const std::vector<uint8_t>& keys) {
    std::vector<uint8_t> down;
    for (uint8_t k : keys) {
      if (std::find(down.begin(), down.end(), k) != down.end()) {
        backend.input().KeyUp(k);
        down.erase(std::find(down.begin(), down.end(), k));
      }
      backend.input().KeyDown(k);
      down.push_back(k);
    }
    form->PollKeyboard();
    for (uint8_t k : down) backend.input().KeyUp(k);
    if (form->KeyboardDevice) {
      plat::InputEvent rest[8];
      uint32_t n = 8;
      form->KeyboardDevice->GetDeviceData(sizeof(plat::InputEvent), rest, &n, 0);
    }
  }

  // A session as the start button makes it, put into `phase`.
  brinwick::GameSession& Game(int8_t phase) {
    form->ShowCursor(false);
    state.CurrentGame = std::make_unique<brinwick::GameSession>(*form);
    state.CurrentGame->Phase = phase;
    return *state.CurrentGame;
  }

  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(backend.Calls().begin(), backend.Calls().end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  int64_t Clicks() const { return static_cast<int64_t>(form->ClicksPlayed()); }
  brinwick::WidgetSet& W() { return state.Widgets; }

  std::filesystem::path folder;
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  std::unique_ptr<brinwick::MainWindow> form;

 private:
  // A folder named after the running test (CTest runs the cases of a suite at once) holding
  // the small pack.
  void MakeFolder(const std::string& suffix) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::current_path() / (std::string(info->test_suite_name()) + "." + info->name() + suffix);
    std::filesystem::remove_all(folder);
    WriteSmallPack(folder);
  }
  void Create() {
    state.WorkingFolder = folder;
    // Nothing listens here: a send attempt is refused at once.
    state.WebBase = "http://127.0.0.1:9";
    form = std::make_unique<brinwick::MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
  }
};

}  // namespace shell_test
