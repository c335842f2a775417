// Program start in the browser: the page's options, the player's folder, the web backend and the
// message loop, on the worker thread the page runs main() in.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/app.h"
#include "platform/system.h"
#include "platform/web/web_backend.h"
#include "shell/main_window.h"
#include "shell/program_state.h"

namespace {

// The folder the page keeps the game in: Data/ and sound/ from the page's files, the player's
// Config.cfg, settings.ini and replays/ from the browser's storage.
constexpr const char* kGameFolder = "/game";

struct PageOptions {
  std::string origin;  // the page's own address: the score server
  std::string replay;  // a replay to play back instead of the menu
  bool seeded = false;
  uint32_t seed = 0;
};

// --origin URL, --replay FILE, --seed N, as the page's script passes them.
bool ParsePageOptions(int argc, char** argv, PageOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--origin") {
      o->origin = value;
    } else if (arg == "--replay") {
      o->replay = value;
    } else if (arg == "--seed") {
      char* end = nullptr;
      const unsigned long n = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') return false;
      o->seeded = true;
      o->seed = static_cast<uint32_t>(n);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  PageOptions options;
  if (!ParsePageOptions(argc, argv, &options)) {
    std::fprintf(stderr, "brinwick: the page passed options it should not\n");
    return 2;
  }
  if (chdir(kGameFolder) != 0) {
    std::fprintf(stderr, "brinwick: no game folder %s\n", kGameFolder);
    return 1;
  }
  // The page's own server keeps the world table; nothing else is reached from the page.
  if (!options.origin.empty()) setenv("BRINWICK_SCORE_SERVER", options.origin.c_str(), 1);

  std::unique_ptr<plat::web::Backend> backend = plat::web::CreateBackend();
  const plat::Platform platform = backend->platform();
  platform.app.Initialize();
  platform.app.SetTitle("Brinwick");
  brinwick::ProgramState state;
  state.SeedRandom(options.seeded ? options.seed
                                  : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                                        platform.system.TickCount());
  state.RecordReplays = true;
  state.StartWindowed = true;
  state.ReplayFile = options.replay;
  int status = 0;
  {
    brinwick::MainWindow form(platform, state);
    backend->SetStatusSource([&] {
      plat::web::Status s{state.ScreenState, form.FramesDrawn()};
      s.wheelWeaponChanges = form.WheelWeaponChanges();
      const brinwick::GameSession* game = state.CurrentGame.get();
      if (game && game->Phase == brinwick::PhasePlaying) {
        s.weapon = game->Weapon;
        for (uint32_t w = 0; w < game->Ammo.size(); ++w)
          if (game->Ammo[w] >= 1) s.stocked |= 1u << w;
      }
      return s;
    });
    platform.app.AttachWindow(form);
    status = platform.app.Run();
  }
  std::fprintf(stderr, "brinwick: the program ended with status %d\n", status);
  MAIN_THREAD_EM_ASM(
      {
        if (Module.brinwickEnded) Module.brinwickEnded($0);
      },
      status);
  return status;
}
