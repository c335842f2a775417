// One frame of each menu and dialog screen, drawn and presented by the main window on the
// headless backend with the built pack: the cost the 6 ms pacing adds to.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "shell/main_window.h"

namespace {

std::string GameFolder() {
  const char* dir = std::getenv("BRINWICK_GAME_DIR");
  return dir && *dir ? dir : BRINWICK_BUILT_GAME_DIR;
}

struct Program {
  Program() {
    state.WorkingFolder = GameFolder();
    form = std::make_unique<brinwick::MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
  }
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  std::unique_ptr<brinwick::MainWindow> form;
};

void BM_ScreenFrame(benchmark::State& st) {
  const int32_t screen = static_cast<int32_t>(st.range(0));
  Program p;
  p.state.CurrentGame = std::make_unique<brinwick::GameSession>(*p.form);
  p.state.ScreenState = screen;
  p.backend.MouseMove(300, 250);  // the pointer over a menu item, so the menus follow it
  for (auto _ : st) {
    p.form->ClearFrameSurface();
    p.form->DrawScreen();
    p.form->PresentFrame();
    benchmark::DoNotOptimize(p.backend.Screen()->Pixel(400, 300));
  }
  st.SetLabel("screen " + std::to_string(screen));
}
BENCHMARK(BM_ScreenFrame)
    ->Arg(brinwick::ScreenMenu)
    ->Arg(brinwick::ScreenOptions)
    ->Arg(brinwick::ScreenHighScores)
    ->Arg(brinwick::ScreenHelp1)
    ->Arg(brinwick::ScreenExitConfirm)
    ->Arg(brinwick::ScreenNameEntry)
    ->Arg(brinwick::ScreenConnectFailed)
    ->Unit(benchmark::kMicrosecond);

// A name field's AddChar: one text measurement in the field font.
void BM_NameFieldAddChar(benchmark::State& st) {
  Program p;
  brinwick::TextField& field = *p.state.Widgets.NameField;
  for (auto _ : st) {
    field.AddChar('W', p.form->FrameSurface.get());
    field.AddChar('~', p.form->FrameSurface.get());
  }
}
BENCHMARK(BM_NameFieldAddChar)->Unit(benchmark::kMicrosecond);

}  // namespace
