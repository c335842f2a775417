// The main window on the real backend with SDL's virtual game pad, under an X server of its own:
// plugged in, the pad chooses in the menu, moves and fires beside the keyboard, pauses the game
// when unplugged mid-game, and works again plugged in once more.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/app.h"
#include "platform/virtual_pad.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "shell/sdl_program.h"
#include "shell/window_steps.h"

// The session bus library keeps a buffer for the life of the process; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

namespace fs = std::filesystem;
using namespace brinwick;

// Passes every window event on to the main window, and runs the steps from its idle turns.
class Driver final : public plat::WindowEvents {
 public:
  Driver(MainWindow& form, shell_test::StepRunner& steps) : form_(form), steps_(steps) {}

  void OnCreate() override { form_.OnCreate(); }
  void OnIdle(bool& done) override {
    form_.OnIdle(done);
    steps_.Turn();
  }
  void OnActivate() override { form_.OnActivate(); }
  void OnDeactivate() override {
    deactivated = true;
    form_.OnDeactivate();
  }
  void OnRestore() override { form_.OnRestore(); }
  void OnCloseQuery(bool& canClose) override { form_.OnCloseQuery(canClose); }
  void OnCanResize(int32_t& w, int32_t& h, bool& resize) override { form_.OnCanResize(w, h, resize); }
  void OnKeyDown(uint8_t key, plat::ShiftState shift) override { form_.OnKeyDown(key, shift); }
  void OnMouseDown(plat::MouseButton b, plat::ShiftState s, int32_t x, int32_t y) override {
    form_.OnMouseDown(b, s, x, y);
  }
  void OnMouseMove(plat::ShiftState s, int32_t x, int32_t y) override { form_.OnMouseMove(s, x, y); }
  void OnMousePlaced(int32_t x, int32_t y) override { form_.OnMousePlaced(x, y); }
  void OnWheelDown(plat::ShiftState s, plat::Point p, bool& h) override { form_.OnWheelDown(s, p, h); }
  void OnWheelUp(plat::ShiftState s, plat::Point p, bool& h) override { form_.OnWheelUp(s, p, h); }
  bool OnSystemCommand(uint32_t command) override { return form_.OnSystemCommand(command); }
  void OnWindowMoved() override { form_.OnWindowMoved(); }
  void OnPadRemoved() override {
    ++removals;
    form_.OnPadRemoved();
  }

  int removals = 0;
  bool deactivated = false;

 private:
  MainWindow& form_;
  shell_test::StepRunner& steps_;
};

void PushKey(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

TEST(SdlGamepad, PlugMoveFireUnplugMidGameAndPlugInAgain) {
  shell_test::HangWatch watch;
  shell_test::SdlProgram program;
  if (!program.Started()) return;
  watch.Progress("making the main window");

  const fs::path dir = fs::current_path() / "pad";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);

  const plat::Platform platform = program.platform();
  platform.app.SetTitle("Brinwick");
  ProgramState state;
  state.WorkingFolder = dir;
  {
    MainWindow form(platform, state);
    sdl_test::VirtualPad pad;
    // What the game reads of the keyboard device.
    auto sees = [&form](uint8_t scanCode) {
      uint8_t keys[plat::kKeyboardStateSize] = {};
      if (!form.Keyboard() || plat::Failed(form.Keyboard()->GetDeviceState(plat::kKeyboardStateSize, keys)))
        return false;
      return keys[scanCode] == plat::kPressed;
    };
    auto screenIs = [&state](int32_t screen) { return [&state, screen] { return state.ScreenState == screen; }; };
    Driver* driver = nullptr;
    // What the window had reached, for a step that was not.
    auto seen = [&] {
      static constexpr std::pair<uint8_t, const char*> kKeys[] = {
          {plat::kScanEnter, "Enter"}, {plat::kScanLeftCtrl, "Ctrl"}, {plat::kScanLeft, "Left"},
          {plat::kScanRight, "Right"}, {plat::kScanP, "P"},           {plat::kScanEscape, "Escape"}};
      std::string keys;
      for (const auto& [code, name] : kKeys)
        if (sees(code)) keys += std::string(keys.empty() ? "" : "+") + name;
      const ButtonMenu* menu = state.Widgets.MainMenu.get();
      return "screen " + std::to_string(state.ScreenState) + ", menu item " +
             (menu ? std::to_string(menu->ItemIndex) : std::string("-")) + ", pointer at " +
             std::to_string(state.MouseX) + "," + std::to_string(state.MouseY) + (form.MouseUsed ? " (leading)" : "") +
             ", keys held " + (keys.empty() ? "none" : keys) + ", pad opened " +
             (pad.OpenedAsController() ? "yes" : "no") + ", unplugs heard " +
             std::to_string(driver ? driver->removals : -1) + ", game phase " +
             (state.CurrentGame ? std::to_string(state.CurrentGame->Phase) : std::string("-")) + ", window " +
             (form.WindowActive ? "active" : "inactive") + (driver && driver->deactivated ? ", focus lost" : "");
    };
    std::vector<shell_test::Step> steps = {
        // The menu follows a pointer that moves in the window, and the X server's pointer may sit
        // over any item: it is put in a corner with no item (a placement, no move), and the step
        // ends once the window has heard of it, so that nothing about the pointer is still on its
        // way when "Start game" is chosen below.
        {"the menu",
         [&] {
           state.ScreenState = ScreenMenu;
           SDL_WarpMouseInWindow(shell_test::SdlProgram::Window(), 20, 580);
         },
         [&] { return state.MouseX == 20 && state.MouseY == 580; }, nullptr},
        {"plug in", [&] { ASSERT_TRUE(pad.Plug()) << SDL_GetError(); }, [&] { return pad.OpenedAsController(); },
         [&] {
           ASSERT_NE(state.Widgets.MainMenu, nullptr);
           state.Widgets.MainMenu->SetSelected(0);
         }},
        {"A down on the start button", [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }, screenIs(ScreenGame),
         [&] { ASSERT_NE(state.CurrentGame, nullptr); }},
        {"A up", [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, false); }, [&] { return !sees(plat::kScanEnter); },
         [&] {
           // The session has its own phases; this one is put straight into play.
           if (state.CurrentGame) state.CurrentGame->Phase = PhasePlaying;
         }},
        {"stick left and fire",
         [&] {
           pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
           pad.Button(SDL_CONTROLLER_BUTTON_A, true);
         },
         [&] { return sees(plat::kScanLeft) && sees(plat::kScanLeftCtrl); },
         [&] {
           EXPECT_FALSE(sees(plat::kScanEnter));
           EXPECT_EQ(state.ScreenState, ScreenGame);
         }},
        {"the keyboard's Left beside the stick", [&] { PushKey(SDL_SCANCODE_LEFT, true); }, nullptr, nullptr},
        {"stick back to rest", [&] { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1200); }, nullptr,
         [&] { EXPECT_TRUE(sees(plat::kScanLeft)); }},
        {"the keyboard lets go", [&] { PushKey(SDL_SCANCODE_LEFT, false); }, [&] { return !sees(plat::kScanLeft); },
         [&] {
           EXPECT_TRUE(sees(plat::kScanLeftCtrl));
           EXPECT_EQ(state.ScreenState, ScreenGame);
         }},
        {"unplug mid-game", [&] { pad.Unplug(); }, screenIs(ScreenPause),
         [&] {
           EXPECT_FALSE(sees(plat::kScanLeftCtrl));
           ASSERT_NE(state.CurrentGame, nullptr);
           EXPECT_EQ(state.CurrentGame->Phase, PhasePlaying);
         }},
        {"plug in again", [&] { ASSERT_TRUE(pad.Plug()) << SDL_GetError(); }, [&] { return pad.OpenedAsController(); },
         nullptr},
        {"Start resumes", [&] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); }, screenIs(ScreenGame), nullptr},
        {"Start up", [&] { pad.Button(SDL_CONTROLLER_BUTTON_START, false); }, [&] { return !sees(plat::kScanP); },
         nullptr},
        {"D-pad right", [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); },
         [&] { return sees(plat::kScanRight); }, [&] { EXPECT_EQ(state.ScreenState, ScreenGame); }},
        {"Back asks to quit", [&] { pad.Button(SDL_CONTROLLER_BUTTON_BACK, true); }, screenIs(ScreenQuitGame), nullptr},
    };
    shell_test::StepRunner runner(platform.app, watch, std::move(steps), seen);
    Driver d(form, runner);
    driver = &d;
    platform.app.AttachWindow(d);
    ASSERT_FALSE(platform.app.Terminated());
    EXPECT_EQ(platform.app.Run(), 0);
    EXPECT_EQ(runner.StepsRun(), runner.Total());
    EXPECT_EQ(d.removals, 1);
    // A focus change would pause the game by itself and prove nothing about the pad.
    EXPECT_FALSE(d.deactivated);
    watch.Progress("closing the window");
  }
  watch.Progress("stopping the backend");
}

}  // namespace
