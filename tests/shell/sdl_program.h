// The real SDL backend started on an X server of the test's own, with the renderer the test
// chooses: the one way every suite that opens the program's SDL window starts it.
#pragma once

#include <SDL.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/loaded_libraries.h"
#include "platform/sdl/sdl_backend.h"
#include "shell/own_xvfb.h"

namespace shell_test {

// Which of SDL's drawing paths the window may use. The backend itself shows frames through the
// window's own surface (no renderer); the choice keeps any SDL renderer and framebuffer off GL.
enum class Renderer {
  // No GL at all, checked: no GL library is loaded. For every test that is not about the
  // picture a player's setup puts on the screen. A GL driver
  // on a display without a GPU (Mesa's software rasteriser) starts worker threads of its own,
  // which ThreadSanitizer cannot see into, and keeps caches past its unload.
  Software,
  // The backend's own choice, as a player gets it: a GL renderer where there is one.
  Player,
};

// The file names of the shared objects now loaded that contain any of `parts`.
inline std::vector<std::string> LoadedLibrariesNamed(const std::vector<std::string>& parts) {
  struct Search {
    const std::vector<std::string>* parts;
    std::vector<std::string> found;
  } search{&parts, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        for (const std::string& part : *s->parts)
          if (name.find(part) != std::string::npos) {
            s->found.push_back(name);
            break;
          }
        return 0;
      },
      &search);
  return search.found;
}

// The libraries of a GL driver stack, any vendor's.
inline const std::vector<std::string> kGlLibraries = {"libGL", "libEGL", "_dri.so", "libgallium", "libnvidia-"};

// Started by the constructor: an X server of its own (DISPLAY points at it, audio goes nowhere)
// and the backend on it. When Started() is false the test cannot go on and the reason is
// recorded (skipped without Xvfb, failed otherwise). Declare the program's form after it, so
// that the form goes first.
class SdlProgram {
 public:
  explicit SdlProgram(Renderer renderer = Renderer::Software, const std::string& screen = "1024x768x24") {
    server_ = OwnDisplay(screen);
    if (!server_) return;
    // SDL reads both from the environment when the renderer is made. The second keeps the
    // window surface itself off GL too.
    if (renderer == Renderer::Software) {
      setenv("SDL_RENDER_DRIVER", "software", 1);
      setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    } else {
      unsetenv("SDL_RENDER_DRIVER");
      unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    std::string error;
    backend_ = plat::sdl::CreateBackend(&error);
    if (!backend_) {
      ADD_FAILURE() << "the SDL backend did not start: " << error;
      return;
    }
    sdl_test::KeepLoadedLibraries();
    // The backend presents through the window's own surface, never an SDL renderer; with the
    // software choice nothing may have pulled a GL driver in either.
    if (renderer == Renderer::Software) {
      EXPECT_EQ(Window() ? SDL_GetRenderer(Window()) : nullptr, nullptr)
          << "the window has an SDL renderer; the backend shows frames through its surface";
      for (const std::string& lib : LoadedLibrariesNamed(kGlLibraries))
        ADD_FAILURE() << "a GL library is loaded for the software path: " << lib;
    }
  }
  ~SdlProgram() {
    if (!backend_) return;
    sdl_test::KeepLoadedLibraries();
    backend_.reset();
  }
  SdlProgram(const SdlProgram&) = delete;
  SdlProgram& operator=(const SdlProgram&) = delete;

  bool Started() const { return backend_ != nullptr; }
  plat::Platform platform() { return backend_->platform(); }
  // The X display the window is on, for a client of the test's own.
  const std::string& Display() const { return server_->Display(); }
  // The program's window (the backend makes one), or null.
  static SDL_Window* Window() {
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

 private:
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<plat::sdl::Backend> backend_;
};

}  // namespace shell_test
