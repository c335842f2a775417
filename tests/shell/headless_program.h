// One program on the headless backend for the display and frame suites: a folder of its own holding the small
// pack, the main window created as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "shell/game_folder.h"
#include "shell/main_form.h"

namespace shell_test {

// A folder named after the running test (CTest runs the cases of a suite at once).
inline std::filesystem::path TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const auto dir = std::filesystem::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  WriteSmallPack(dir);
  return dir;
}

struct HeadlessProgram {
  // `prepare` runs on the folder before the program starts (extra files).
  template <typename Prepare>
  HeadlessProgram(bool windowed, Prepare prepare) {
    state.WorkingFolder = TestFolder();
    prepare(state.WorkingFolder);
    state.Config.Windowed = windowed;
    form = std::make_unique<brinwick::TForm1>(backend.platform(), state);
    backend.app().CreateForm(*form);
  }
  explicit HeadlessProgram(bool windowed = true) : HeadlessProgram(windowed, [](const std::filesystem::path&) {}) {}

  plat::headless::Backend backend;
  brinwick::ProgramState state;
  std::unique_ptr<brinwick::TForm1> form;
};

}  // namespace shell_test
