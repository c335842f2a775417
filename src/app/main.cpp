// Program start: answers the command line, picks the SDL backend, creates the main window and runs the message loop.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "graphics/pack_pictures.h"
#include "graphics/pictures.h"
#include "platform/app.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/end_request.h"
#include "shell/main_window.h"
#include "shell/program_state.h"

int main(int argc, char** argv) {
  // The answers to --help and --version need no display and touch no file.
  const brinwick::CommandLine line = brinwick::ParseCommandLine(argc, argv);
  if (line.action != brinwick::CommandAction::Play) return brinwick::AnswerCommandLine(line, stdout, stderr);

  // The pictures are read from the pack beside the display's opening (the working folder is
  // the game's folder).
  auto prefetch = std::make_unique<brinwick::PicturePrefetch>(brinwick::kPackPath);
  std::string error;
  std::unique_ptr<plat::sdl::Backend> backend = plat::sdl::CreateBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "brinwick: %s\n", error.c_str());
    plat::sdl::ShowStartupError("Brinwick", error);
    return 1;
  }
  const plat::Platform platform = backend->platform();
  platform.app.Initialize();
  platform.app.SetTitle("Brinwick");
  brinwick::ProgramState state;
  state.Prefetch = std::move(prefetch);
  // Every game plays differently: the generator starts from the wall clock (the headless runner
  // seeds it from its script instead, so that a run repeats).
  state.SeedRandom(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                   platform.system.TickCount());
  // Every game of the real window is recorded; the command line's choices hold for this start.
  state.RecordReplays = true;
  state.StartWindowed = line.windowed;
  state.MuteMusic = line.noMusic;
  state.MuteSound = line.noSound;
  state.ReplayFile = line.replay;
  // A logout or a shutdown ends the game as the exit dialog's Yes does, not in the middle.
  state.EndRequested = brinwick::WatchEndSignals();
  int status = 0;
  {
    brinwick::MainWindow form(platform, state);
    platform.app.AttachWindow(form);
    status = platform.app.Run();
  }  // the form's destruction releases everything in its order
  return status;
}
