// Program start: picks the SDL backend, creates the main window and runs the message loop.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/main_form.h"
#include "shell/program_state.h"

int main() {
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
  int status = 0;
  {
    brinwick::TForm1 form(platform, state);
    platform.app.CreateForm(form);
    status = platform.app.Run();
  }  // the form's destruction releases everything in its order
  return status;
}
