// The presenter thread: the newest handed-over frame into the window's surface.
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sdl/letterbox.h"

namespace plat::sdl {

Presenter::Presenter(SDL_Window* window, int32_t width, int32_t height, int32_t refreshHz)
    : window_(window),
      width_(width),
      height_(height),
      period_(SDL_GetPerformanceFrequency() / static_cast<uint64_t>(refreshHz > 0 ? refreshHz : 60)) {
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
  if (surface.Width() != width_ || surface.Height() != height_) return 0;
  PixelRows frame = surface.ShareRows();
  SDL_LockMutex(lock_);
  std::swap(pending_, frame);
  const uint64_t serial = ++submitted_;
  SDL_UnlockMutex(lock_);
  // The one signal of each handed-over frame (the speed figures' probe counts these).
  SDL_CondSignal(handedOver_);
  // `frame` now holds the replaced frame, let go of outside the lock.
  return serial;
}

void Presenter::Redraw() {
  if (!thread_) return;
  SDL_LockMutex(lock_);
  redraw_ = true;
  SDL_UnlockMutex(lock_);
  SDL_CondSignal(handedOver_);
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

uint64_t Presenter::Drawn() {
  if (!thread_) return 0;
  SDL_LockMutex(lock_);
  const uint64_t drawn = drawn_;
  SDL_UnlockMutex(lock_);
  return drawn;
}

int Presenter::ThreadMain(void* self) {
  static_cast<Presenter*>(self)->Run();
  return 0;
}

void Presenter::WaitForRefresh() {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  while (!stop_ && lastPresent_ != 0) {
    const uint64_t since = SDL_GetPerformanceCounter() - lastPresent_;
    if (since >= period_) return;
    // Rounded up, so that the wait never ends before the refresh. Frames handed over meanwhile
    // do not wake it (the newest is taken after it); a stop waits for its end.
    const uint64_t ms = ((period_ - since) * 1000 + frequency - 1) / frequency;
    SDL_UnlockMutex(lock_);
    SDL_Delay(static_cast<uint32_t>(ms));
    SDL_LockMutex(lock_);
  }
}

void Presenter::Run() {
  SDL_LockMutex(lock_);
  for (;;) {
    while (!stop_ && taken_ == submitted_ && !redraw_) SDL_CondWait(handedOver_, lock_);
    if (stop_) break;
    WaitForRefresh();
    if (stop_) break;
    // The newest frame, or the one in the window again when only a redraw was asked for.
    const bool handed = taken_ != submitted_;
    PixelRows frame = handed ? std::move(pending_) : shownFrame_;
    pending_ = PixelRows();
    const bool redraw = std::exchange(redraw_, false);
    const uint64_t serial = taken_ = submitted_;
    SDL_UnlockMutex(lock_);
    bool drew = false;
    if (frame) {
      const bool same = !redraw && SameAsShown(frame);
      if (redraw) target_ = nullptr;
      drew = !same || !SurfaceUnchanged();
      // A frame looked at counts as a present for the pace, shown or not: on a still screen
      // the next comparison waits for the next refresh instead of following every hand-over.
      lastPresent_ = SDL_GetPerformanceCounter();
      if (drew) Show(frame);
      shownFrame_ = std::move(frame);
    }
    SDL_LockMutex(lock_);
    if (drew) ++drawn_;
    shown_ = serial;
    SDL_CondBroadcast(shownCond_);
  }
  SDL_UnlockMutex(lock_);
}

bool Presenter::SameAsShown(const PixelRows& frame) const {
  if (!shownFrame_ || frame.Height() != shownFrame_.Height()) return false;
  const size_t bytes = static_cast<size_t>(width_) * 4;
  for (int32_t y = 0; y < frame.Height(); ++y)
    if (frame.Row(y) != shownFrame_.Row(y) && std::memcmp(frame.Row(y), shownFrame_.Row(y), bytes) != 0) return false;
  return true;
}

bool Presenter::SurfaceUnchanged() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  return target && target == target_ && target->w == targetW_ && target->h == targetH_;
}

void Presenter::Show(const PixelRows& frame) {
  // A window resized since the last present has a new surface of its new size; a resize that
  // lands between taking the surface and updating the window fails the update, and the frame is
  // drawn again into the new surface.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) break;
    const Rect fit = FitFrame(target->w, target->h, width_, height_);
    SDL_Rect dst{fit.left, fit.top, fit.Width(), fit.Height()};
    // A new surface gets its black bars once; later presents write only the frame's rectangle.
    const bool fresh = target != target_ || target->w != targetW_ || target->h != targetH_;
    if (fresh) {
      const SDL_Rect bars[4] = {{0, 0, target->w, dst.y},
                                {0, dst.y + dst.h, target->w, target->h - dst.y - dst.h},
                                {0, dst.y, dst.x, dst.h},
                                {dst.x + dst.w, dst.y, target->w - dst.x - dst.w, dst.h}};
      for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, 0);
    }
    if (dst.w > 0 && dst.h > 0) {
      if (target->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(target)) {
        // The window holds pixels as the frame does: scaled by the maps, straight into it.
        scaler_.Prepare(width_, height_, dst.w, dst.h);
        auto* at = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(dst.y) * target->pitch +
                   static_cast<size_t>(dst.x) * 4;
        scaler_.Draw(frame.Rows(), reinterpret_cast<uint32_t*>(at), static_cast<size_t>(target->pitch));
      } else {
        // 0x00RRGGBB words, as the surfaces hold them, gathered in one piece for SDL's blits.
        gathered_.resize(static_cast<size_t>(width_) * height_);
        for (int32_t y = 0; y < height_; ++y)
          std::memcpy(gathered_.data() + static_cast<size_t>(y) * width_, frame.Row(y),
                      static_cast<size_t>(width_) * 4);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(gathered_.data(), width_, height_, 32, width_ * 4,
                                                                 SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        if (dst.w == width_ && dst.h == height_) SDL_BlitSurface(source, nullptr, target, &dst);
        else SDL_BlitScaled(source, nullptr, target, &dst);
        SDL_FreeSurface(source);
      }
    }
    const int updated = fresh || dst.w <= 0 || dst.h <= 0 ? SDL_UpdateWindowSurface(window_)
                                                          : SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
    if (updated == 0) {
      target_ = target, targetW_ = target->w, targetH_ = target->h;
      break;
    }
    target_ = nullptr;
  }
}

}  // namespace plat::sdl
