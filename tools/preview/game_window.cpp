// A game in the real window (SDL backend) that starts on a chosen level, to watch the game alone:
// the main window starts as usual, then every paced frame is a game frame (clear, water tiles,
// the session's Frame, present) with the real keyboard and mouse, and no menus before or after.
// Run it from the built game folder: game_window [SECONDS] [LEVEL]; it ends by itself after
// SECONDS (default 60) or when the game hands back to another screen. Not a test.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/app.h"
#include "platform/drawing.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/main_window.h"
#include "shell/program_state.h"

namespace {

using namespace brinwick;

// The main form's events, passed on, with the idle turn drawing the game instead of a screen.
class GameWindow : public plat::WindowEvents {
 public:
  GameWindow(MainWindow& form, ProgramState& state, const plat::Platform& platform, uint32_t seconds, int level)
      : form_(form), state_(state), platform_(platform), seconds_(seconds), level_(level) {}

  void OnCreate() override {
    form_.OnCreate();
    state_.ScreenState = ScreenGame;
    state_.CurrentGame = std::make_unique<GameSession>(form_);
    state_.CurrentGame->Level = static_cast<uint8_t>(level_);
    start_ = platform_.system.TickCount();
  }
  void OnIdle(bool& done) override {
    done = false;
    const uint32_t now = platform_.system.TickCount();
    if (now - start_ > seconds_ * 1000 || state_.ScreenState != ScreenGame) {
      platform_.app.Terminate(0);
      return;
    }
    if (now - last_ <= 5) return;
    form_.ClearFrameSurface();
    plat::Surface& frame = *form_.FrameSurface;
    if (plat::Surface* tile = state_.Pictures.ScreenPics[22].get())
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) frame.BlitAt(200 * col, 72 + 88 * row, tile, nullptr, plat::kBlitAtWait);
    state_.CurrentGame->Frame(frame);
    if (state_.CurrentGame->Outcome().GameOver) state_.ScreenState = ScreenMenu;
    form_.PresentFrame();
    last_ = platform_.system.TickCount();
  }
  void OnActivate() override { form_.OnActivate(); }
  void OnDeactivate() override { form_.OnDeactivate(); }
  void OnRestore() override { form_.OnRestore(); }
  void OnCloseQuery(bool& canClose) override { canClose = true; }
  void OnCanResize(int32_t& w, int32_t& h, bool& resize) override { form_.OnCanResize(w, h, resize); }
  void OnKeyDown(uint8_t, plat::ShiftState) override {}
  void OnMouseDown(plat::MouseButton, plat::ShiftState, int32_t, int32_t) override {}
  void OnMouseMove(plat::ShiftState, int32_t, int32_t) override {}
  void OnWheelDown(plat::ShiftState, plat::Point, bool& handled) override {
    state_.CurrentGame->PreviousWeapon();
    handled = true;
  }
  void OnWheelUp(plat::ShiftState, plat::Point, bool& handled) override {
    if (state_.CurrentGame->Weapon != 4) state_.CurrentGame->NextWeapon();
    handled = true;
  }
  bool OnSystemCommand(uint32_t command) override { return form_.OnSystemCommand(command); }
  void OnWindowMoved() override { form_.OnWindowMoved(); }

 private:
  MainWindow& form_;
  ProgramState& state_;
  plat::Platform platform_;
  uint32_t seconds_;
  int level_;
  uint32_t start_ = 0, last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t seconds = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 60;
  const int level = argc > 2 ? std::atoi(argv[2]) : 1;
  std::string error;
  std::unique_ptr<plat::sdl::Backend> backend = plat::sdl::CreateBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "game_window: %s\n", error.c_str());
    return 1;
  }
  const plat::Platform platform = backend->platform();
  platform.app.Initialize();
  platform.app.SetTitle("Brinwick");
  ProgramState state;
  state.Config.MusicOn = false;
  int status = 0;
  {
    MainWindow form(platform, state);
    GameWindow window(form, state, platform, seconds, level);
    platform.app.AttachWindow(window);
    status = platform.app.Run();
    state.CurrentGame.reset();
  }
  return status;
}
