// The presenter thread: the newest handed-over frame into the window's surface.
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sdl/letterbox.h"

namespace plat::sdl {

Presenter::Presenter(SDL_Window* window, int32_t width, int32_t height)
    : window_(window), width_(width), height_(height), pending_(static_cast<size_t>(width) * height) {
  // The window's own surface first, on this thread, so that a window without one is refused
  // here and not on every present.
  if (!window_ || !SDL_GetWindowSurface(window_)) return;
  lock_ = SDL_CreateMutex();
  handedOver_ = SDL_CreateCond();
  shownCond_ = SDL_CreateCond();
  if (!lock_ || !handedOver_ || !shownCond_) return;
  thread_ = SDL_CreateThread(&Presenter::ThreadMain, "brinwick-present", this);
}

Presenter::~Presenter() {
  if (thread_) {
    SDL_LockMutex(lock_);
    stop_ = true;
    SDL_UnlockMutex(lock_);
    SDL_CondSignal(handedOver_);
    SDL_WaitThread(thread_, nullptr);
  }
  if (shownCond_) SDL_DestroyCond(shownCond_);
  if (handedOver_) SDL_DestroyCond(handedOver_);
  if (lock_) SDL_DestroyMutex(lock_);
}

uint64_t Presenter::Submit(const Surface& surface) {
  if (!thread_) return 0;
  const int32_t rows = std::min(height_, surface.Height());
  const size_t bytes = static_cast<size_t>(std::clamp(surface.Width(), 0, width_)) * 4;
  SDL_LockMutex(lock_);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(pending_.data() + static_cast<size_t>(y) * width_, surface.Row(y), bytes);
  const uint64_t serial = ++submitted_;
  SDL_UnlockMutex(lock_);
  // The one signal of each handed-over frame (the speed figures' probe counts these).
  SDL_CondSignal(handedOver_);
  return serial;
}

bool Presenter::WaitShown(uint64_t serial, uint32_t timeoutMs) {
  if (!thread_) return false;
  const uint32_t start = SDL_GetTicks();
  SDL_LockMutex(lock_);
  while (shown_ < serial) {
    const uint32_t waited = SDL_GetTicks() - start;
    if (waited >= timeoutMs) break;
    SDL_CondWaitTimeout(shownCond_, lock_, timeoutMs - waited);
  }
  const bool shown = shown_ >= serial;
  SDL_UnlockMutex(lock_);
  return shown;
}

uint64_t Presenter::Shown() {
  if (!thread_) return 0;
  SDL_LockMutex(lock_);
  const uint64_t shown = shown_;
  SDL_UnlockMutex(lock_);
  return shown;
}

int Presenter::ThreadMain(void* self) {
  static_cast<Presenter*>(self)->Run();
  return 0;
}

void Presenter::Run() {
  // The frame being shown; it trades places with the pending one, so no copy is made here.
  std::vector<uint32_t> frame(pending_.size());
  SDL_LockMutex(lock_);
  for (;;) {
    while (!stop_ && taken_ == submitted_) SDL_CondWait(handedOver_, lock_);
    if (stop_) break;
    std::swap(frame, pending_);
    const uint64_t serial = taken_ = submitted_;
    SDL_UnlockMutex(lock_);
    Show(frame);
    SDL_LockMutex(lock_);
    shown_ = serial;
    SDL_CondBroadcast(shownCond_);
  }
  SDL_UnlockMutex(lock_);
}

void Presenter::Show(const std::vector<uint32_t>& pixels) {
  // 0x00RRGGBB words, as the surfaces hold them. The wrapper only points at the pixels.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), width_, height_, 32,
                                                           width_ * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  // A window resized since the last present has a new surface of its new size; a resize that
  // lands between taking the surface and updating the window fails the update, and the frame is
  // drawn again into the new surface.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) break;
    const Rect fit = FitFrame(target->w, target->h, width_, height_);
    SDL_Rect dst{fit.left, fit.top, fit.Width(), fit.Height()};
    if (dst.w == width_ && dst.h == height_) {
      if (dst.w != target->w || dst.h != target->h) SDL_FillRect(target, nullptr, 0);
      SDL_BlitSurface(source, nullptr, target, &dst);
    } else {
      // Black bars, then the frame scaled into the rest.
      const SDL_Rect bars[4] = {{0, 0, target->w, dst.y},
                                {0, dst.y + dst.h, target->w, target->h - dst.y - dst.h},
                                {0, dst.y, dst.x, dst.h},
                                {dst.x + dst.w, dst.y, target->w - dst.x - dst.w, dst.h}};
      for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, 0);
      SDL_BlitScaled(source, nullptr, target, &dst);
    }
    if (SDL_UpdateWindowSurface(window_) == 0) break;
  }
  SDL_FreeSurface(source);
}

}  // namespace plat::sdl
