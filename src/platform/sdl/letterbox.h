// Where the 800 x 600 frame goes in a window of any size (aspect kept, black bars), and which
// frame pixel a window point falls on.
#pragma once

#include <cstdint>

#include "platform/app.h"
#include "platform/types.h"

namespace plat::sdl {

// The largest rectangle of the frame's aspect centred in an output of outW x outH.
Rect FitFrame(int32_t outW, int32_t outH, int32_t frameW, int32_t frameH);
// The frame pixel under window point (x, y) when the frame is shown in `fit`; points on the
// bars fall outside 0..frame size.
Point WindowToFrame(const Rect& fit, int32_t frameW, int32_t frameH, int32_t x, int32_t y);
// The window point at the centre of frame pixel (x, y).
Point FrameToWindow(const Rect& fit, int32_t frameW, int32_t frameH, int32_t x, int32_t y);

}  // namespace plat::sdl
