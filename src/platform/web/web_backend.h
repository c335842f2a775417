// The browser backend: the game loop runs in a worker thread of its own, takes the page's
// keyboard, mouse and focus events from a queue, hands each finished frame to the page, which
// shows the newest one at the display's pace, and mixes sound for the page's audio worklet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace plat::web {

// What the page shows of the running program (window.brinwickStatus): the screen, the game
// frames stepped so far and the tick count now; while a game is played (not between levels)
// the chosen weapon and the weapons with ammunition (bit w for weapon w); the wheel notches
// the game took as weapon changes. Read after every drawn frame.
struct Status {
  int32_t screen = 0;
  uint64_t frames = 0;
  int32_t weapon = -1;  // -1 when no game is played
  uint32_t stocked = 0;
  uint64_t wheelWeaponChanges = 0;  // wheel notches the game took as weapon changes
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The services, valid as long as the backend.
  virtual Platform platform() = 0;
  // Called on the loop's thread after every frame the program drew.
  virtual void SetStatusSource(std::function<Status()> source) = 0;
};

// Made on the thread that will run the loop (a worker, never the page's own thread, which may
// not block).
std::unique_ptr<Backend> CreateBackend();

}  // namespace plat::web
