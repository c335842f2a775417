// The main window on the real backend under an X server of its own, which starts with its
// pointer in the middle of the screen: the window opens under it, over "High scores". The menu
// keeps "Start game" until the pointer really moves; then it follows the pointer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "shell/sdl_program.h"
#include "shell/window_steps.h"

// The session bus library keeps a buffer for the life of the process; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

namespace fs = std::filesystem;
using namespace brinwick;

class Driver final : public plat::WindowEvents {
 public:
  Driver(MainWindow& form, shell_test::StepRunner& steps) : form_(form), steps_(steps) {}

  void OnCreate() override { form_.OnCreate(); }
  void OnIdle(bool& done) override {
    form_.OnIdle(done);
    steps_.Turn();
  }

  void OnActivate() override { form_.OnActivate(); }
  void OnDeactivate() override { form_.OnDeactivate(); }
  void OnRestore() override { form_.OnRestore(); }
  void OnCloseQuery(bool& canClose) override { form_.OnCloseQuery(canClose); }
  void OnCanResize(int32_t& w, int32_t& h, bool& resize) override { form_.OnCanResize(w, h, resize); }
  void OnKeyDown(uint8_t key, plat::ShiftState shift) override { form_.OnKeyDown(key, shift); }
  void OnMouseDown(plat::MouseButton b, plat::ShiftState s, int32_t x, int32_t y) override {
    form_.OnMouseDown(b, s, x, y);
  }
  void OnMouseMove(plat::ShiftState s, int32_t x, int32_t y) override {
    ++moves;
    form_.OnMouseMove(s, x, y);
  }
  void OnMousePlaced(int32_t x, int32_t y) override {
    ++placements;
    form_.OnMousePlaced(x, y);
  }
  void OnWheelDown(plat::ShiftState s, plat::Point p, bool& h) override { form_.OnWheelDown(s, p, h); }
  void OnWheelUp(plat::ShiftState s, plat::Point p, bool& h) override { form_.OnWheelUp(s, p, h); }
  bool OnSystemCommand(uint32_t command) override { return form_.OnSystemCommand(command); }
  void OnWindowMoved() override { form_.OnWindowMoved(); }

  int moves = 0;
  int placements = 0;

 private:
  MainWindow& form_;
  shell_test::StepRunner& steps_;
};

// The frame pixel under the X server's pointer, or (-1, -1) when it is not over the window.
SDL_Point PointerInWindow() {
  SDL_Window* w = shell_test::SdlProgram::Window();
  int gx = 0, gy = 0, wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(w, &wx, &wy);
  SDL_GetWindowSize(w, &ww, &wh);
  if (gx < wx || gy < wy || gx >= wx + ww || gy >= wy + wh) return {-1, -1};
  return {gx - wx, gy - wy};
}

TEST(SdlPointer, TheMenuFollowsThePointerOnlyOnceItMoves) {
  shell_test::HangWatch watch;
  shell_test::SdlProgram program;
  if (!program.Started()) return;
  watch.Progress("making the main window");

  const fs::path dir = fs::current_path() / "pointer";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);

  const plat::Platform platform = program.platform();
  platform.app.SetTitle("Brinwick");
  ProgramState state;
  state.WorkingFolder = dir;
  {
    MainWindow form(platform, state);
    const ButtonMenu* menu = nullptr;
    uint64_t frames = 0;
    Driver* driver = nullptr;
    std::vector<shell_test::Step> steps = {
        {"the menu, the pointer where the X server started it",
         [&] {
           state.ScreenState = ScreenMenu;
           menu = state.Widgets.MainMenu.get();
           frames = form.FramesDrawn();
         },
         // The window has heard where the pointer is, and has drawn the menu a while since.
         [&] { return driver->placements > 0 && form.FramesDrawn() >= frames + 30; },
         [&] {
           ASSERT_NE(menu, nullptr);
           const SDL_Point at = PointerInWindow();
           // The fixture: the pointer rests over the window, on another item than the first.
           ASSERT_GE(at.x, 0) << "the X server's pointer is not over the window";
           EXPECT_EQ(state.MouseX, at.x);
           EXPECT_EQ(state.MouseY, at.y);
           EXPECT_EQ(driver->moves, 0);
           EXPECT_FALSE(form.MouseUsed);
           EXPECT_EQ(menu->ItemIndex, 0) << "the pointer at " << at.x << "," << at.y << " chose an item";
         }},
        {"a real move to \"Options\"",
         [&] {
           int wx = 0, wy = 0;
           SDL_GetWindowPosition(shell_test::SdlProgram::Window(), &wx, &wy);
           SDL_WarpMouseGlobal(wx + 300, wy + 250);
         },
         [&] { return menu->ItemIndex == 1; }, [&] { EXPECT_TRUE(form.MouseUsed); }},
        {"and on to \"High scores\"",
         [&] {
           int wx = 0, wy = 0;
           SDL_GetWindowPosition(shell_test::SdlProgram::Window(), &wx, &wy);
           SDL_WarpMouseGlobal(wx + 300, wy + 305);
         },
         [&] { return menu->ItemIndex == 2; }, nullptr},
    };
    // What the window had reached, for a step that was not.
    auto seen = [&] {
      const SDL_Point at = PointerInWindow();
      return "screen " + std::to_string(state.ScreenState) + ", menu item " +
             (menu ? std::to_string(menu->ItemIndex) : std::string("-")) + ", pointer heard at " +
             std::to_string(state.MouseX) + "," + std::to_string(state.MouseY) + (form.MouseUsed ? " (leading)" : "") +
             ", the X server's at " + std::to_string(at.x) + "," + std::to_string(at.y) + ", moves " +
             std::to_string(driver->moves) + ", placements " + std::to_string(driver->placements) + ", frames " +
             std::to_string(form.FramesDrawn() - frames);
    };
    shell_test::StepRunner runner(platform.app, watch, std::move(steps), seen);
    Driver d(form, runner);
    driver = &d;
    platform.app.AttachWindow(d);
    ASSERT_FALSE(platform.app.Terminated());
    EXPECT_EQ(platform.app.Run(), 0);
    EXPECT_EQ(runner.StepsRun(), runner.Total());
    watch.Progress("closing the window");
  }
  watch.Progress("stopping the backend");
}

}  // namespace
