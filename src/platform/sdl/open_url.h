// Opening a web address with the desktop's opener program (xdg-open), with a result: SDL's own
// call reports success even when there is no opener to start.
#pragma once

#include <string>

namespace plat::sdl {

inline constexpr const char* kUrlOpener = "xdg-open";

// Starts `opener` (looked up on PATH) with `url` as its one argument, without the program's
// LD_PRELOAD, and returns at once: false when it could not be started. The opener's exit is
// collected in the background; a failure it reports is written to standard error.
bool OpenUrlWith(const std::string& opener, const std::string& url);

}  // namespace plat::sdl
