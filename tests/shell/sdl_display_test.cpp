// The main window on the real backend under an X server of its own: switching between windowed
// and full-screen display gives the window the border, size and place of each mode.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/loaded_libraries.h"
#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "shell/sdl_program.h"
#include "shell/sdl_window.h"

// LeakSanitizer looks this function up by its plain C name, so it needs C linkage and has to stay
// outside the unnamed namespace below.
extern "C" const char* __lsan_default_suppressions() { return sdl_test::kSystemLeakSuppressions; }

namespace {

namespace fs = std::filesystem;

TEST(SdlDisplay, EachSwitchGivesTheWindowTheBorderAndPlaceOfItsMode) {
  shell_test::SdlProgram program;
  if (!program.Started()) return;

  const fs::path dir = fs::current_path() / "switch";
  // Whatever an earlier run left in the folder goes first, so that no stored file can choose the
  // display mode.
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);

  const plat::Platform platform = program.platform();
  platform.app.SetTitle("Brinwick");
  brinwick::ProgramState state;
  state.WorkingFolder = dir;
  {
    // The form holds on to the platform and the state, so it lives in an inner block and is
    // destroyed before both.
    brinwick::MainWindow form(platform, state);
    platform.app.AttachWindow(form);
    ASSERT_FALSE(platform.app.Terminated());
    SDL_Window* window = shell_test::WindowTitled("Brinwick");
    ASSERT_NE(window, nullptr);

    // The modes alternate, so both directions are taken twice, and a border or place that is lost
    // on the way back to a window shows up.
    struct Step {
      bool windowed;
    } steps[] = {{true}, {false}, {true}, {false}, {true}};
    for (const Step& s : steps) {
      form.SetWindowed(s.windowed);
      // SDL handles what the X server has sent before the flags, place and size are read.
      SDL_PumpEvents();
      const Uint32 flags = SDL_GetWindowFlags(window);
      // SDL's desktop full-screen flag contains this bit too, so the check holds for either kind
      // of full screen.
      EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN) != 0, !s.windowed) << s.windowed;
      EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) == 0, s.windowed) << s.windowed;
      EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, s.windowed) << s.windowed;
      EXPECT_EQ(platform.app.ClientRect(), (plat::Rect{0, 0, 800, 600})) << s.windowed;
      if (s.windowed) {
        // No window manager frames the window: its client area is the window, centred.
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        // On a desktop 1024 x 768 the centred corner is at 512 - 400 = 112 and 384 - 300 = 84,
        // which makes the target rectangle below 112, 84, 912, 684.
        EXPECT_EQ(x, 1024 / 2 - 400);
        EXPECT_EQ(y, 768 / 2 - 300);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
        EXPECT_EQ(state.TargetRect, (plat::Rect{x, y, x + 800, y + 600}));
      }
    }
  }
}

TEST(SdlDisplay, AFullScreenStartCoversTheDesktop) {
  // The desktop is larger than 800 x 600, so a window that covers it cannot be mistaken for one
  // that kept the game's own size.
  shell_test::SdlProgram program(shell_test::Renderer::Software, "1280x1024x24");
  if (!program.Started()) return;

  const fs::path dir = fs::current_path() / "full";
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  brinwick::Settings stored;
  stored.Windowed = false;
  brinwick::HighScoreTable table;
  brinwick::ResetHighScores(table);
  const std::vector<uint8_t> cfg = brinwick::EncodeConfig(stored, table);
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the whole
  // file is on disk before the main window is made.
  std::ofstream(dir / brinwick::kConfigFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(cfg.data()), static_cast<std::streamsize>(cfg.size()));

  const plat::Platform platform = program.platform();
  platform.app.SetTitle("Brinwick");
  brinwick::ProgramState state;
  state.WorkingFolder = dir;
  {
    brinwick::MainWindow form(platform, state);
    platform.app.AttachWindow(form);
    ASSERT_FALSE(platform.app.Terminated());
    SDL_PumpEvents();
    SDL_Window* window = shell_test::WindowTitled("Brinwick");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(state.DesktopWidth, 1280);
    EXPECT_EQ(state.DesktopHeight, 1024);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    // The program sees the 800 x 600 display it asked for.
    EXPECT_EQ(platform.app.ScreenWidth(), 800);
    EXPECT_EQ(platform.app.ScreenHeight(), 600);
    EXPECT_EQ(platform.app.WindowRect(), (plat::Rect{0, 0, 800, 600}));
    // Back to a window: 800 x 600 in the middle of the desktop it started on.
    form.SetWindowed(true);
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Here the corner is at 640 - 400 = 240 and 512 - 300 = 212; centring on the 800 x 600 display
    // the program sees would give 0, 0 instead.
    EXPECT_EQ(x, 1280 / 2 - 400);
    EXPECT_EQ(y, 1024 / 2 - 300);
  }
}

}  // namespace
