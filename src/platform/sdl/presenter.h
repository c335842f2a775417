// Shows finished frames in an SDL window from a thread of its own: the program's thread hands
// over each frame (a counted reference to its pixels, not a copy) and goes on; the presenter
// thread shows the newest one in the window's surface, scaled with the aspect kept and black
// bars, at most once per refresh of the display, and leaves a frame equal to the one in the
// window where it is.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/sdl/scaler.h"

namespace plat::sdl {

// Threads: Submit, WaitShown and Shown are called on the program's thread; everything they share
// with the presenter thread is under lock_. Of the window, the presenter thread alone touches its
// surface (it makes a new one after a resize); the program's thread only moves and sizes the
// window and pumps its events, which marks the surface stale inside SDL.
class Presenter {
 public:
  // The window is the caller's and must outlive the presenter. The presenter thread starts at
  // once; Valid() is false when the window has no surface or the thread could not start.
  // refreshHz: the display's refresh rate, the most presents a second; 0 when unknown (60).
  Presenter(SDL_Window* window, int32_t width, int32_t height, int32_t refreshHz = 0);
  // Stops the thread after the present it is in, if any.
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool Valid() const { return thread_ != nullptr; }
  // Hands over the surface's picture (of the presenter's size) to be shown, replacing a frame
  // handed over before that has not been shown yet. Returns the frame's serial number (1 for
  // the first). Copies nothing (the surface's next write into a row does, if the frame is still
  // held) and never waits for a present.
  uint64_t Submit(const Surface& surface);
  // The window's picture was lost (exposed): the newest frame is drawn again even when equal.
  void Redraw();
  // Waits until the frame with serial `serial` (or a later one) is in the window, at most
  // `timeoutMs` milliseconds. True when it is.
  bool WaitShown(uint64_t serial, uint32_t timeoutMs);
  // The serial of the newest frame in the window (0 before the first).
  uint64_t Shown();
  // How many times a frame was drawn into the window; a frame equal to the one there is not.
  uint64_t Drawn();

 private:
  static int ThreadMain(void* self);
  void Run();
  // Draws `frame` (width_ x height_) into the window's surface and updates the window. On the
  // presenter thread only.
  void Show(const PixelRows& frame);
  // True when `frame` shows what shownFrame_ shows: rows in the same memory are, the others are
  // compared.
  bool SameAsShown(const PixelRows& frame) const;
  // Waits, unlocked only inside the wait, until one refresh has passed since the last present
  // or the presenter is to stop. lock_ is held.
  void WaitForRefresh();
  // True when the window's surface is the one the last present drew into, at its size.
  bool SurfaceUnchanged();

  SDL_Window* window_;
  const int32_t width_, height_;
  SDL_Thread* thread_ = nullptr;
  // Guards everything below it.
  SDL_mutex* lock_ = nullptr;
  // Signalled when a frame is handed over or the presenter is to stop.
  SDL_cond* handedOver_ = nullptr;
  // Signalled when a frame has been shown.
  SDL_cond* shownCond_ = nullptr;
  PixelRows pending_;
  bool redraw_ = false;
  uint64_t submitted_ = 0;
  uint64_t taken_ = 0;
  uint64_t shown_ = 0;
  uint64_t drawn_ = 0;
  bool stop_ = false;
  // The presenter thread's own.
  uint64_t period_;                // performance-counter ticks between two presents
  uint64_t lastPresent_ = 0;       // when the last frame was looked at (and shown if it changed)
  PixelRows shownFrame_;           // the frame in the window
  SDL_Surface* target_ = nullptr;  // the window surface the bars were drawn in
  int32_t targetW_ = 0, targetH_ = 0;
  FrameScaler scaler_;
  std::vector<uint32_t> gathered_;  // the frame in one piece, for SDL's blits
};

}  // namespace plat::sdl
