// The real backend: one SDL window, the message loop, the system calls, the display surfaces
// (each finished frame shown by a presenter thread), keyboard and mouse, and audio.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace plat::sdl {

class Backend {
 public:
  virtual ~Backend() = default;
  // The services, valid as long as the backend.
  virtual Platform platform() = 0;
};

// Opens the display, the window (hidden until the main form is created) and its presenter.
// Null, with the reason in *error, when there is no display or the window cannot show frames.
std::unique_ptr<Backend> CreateBackend(std::string* error);

// Shows an error in a message box when a display can be reached at all; false when not.
bool ShowStartupError(const std::string& caption, const std::string& text);

}  // namespace plat::sdl
