// Streaming-texture presentation of the frame.
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/letterbox.h"

namespace plat::sdl {

Presenter::Presenter(SDL_Renderer* renderer, int32_t width, int32_t height)
    : renderer_(renderer), width_(width), height_(height) {
  // 0x00RRGGBB words, as the surfaces hold them.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
}

Presenter::~Presenter() {
  if (texture_) SDL_DestroyTexture(texture_);
}

void Presenter::Upload(const Surface& surface) {
  if (!texture_) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const int32_t rows = std::min(height_, surface.Height());
  const size_t bytes = static_cast<size_t>(std::min(width_, surface.Width())) * 4;
  if (pitch == surface.Pitch() && rows == height_ && bytes == static_cast<size_t>(width_) * 4) {
    std::memcpy(pixels, surface.Row(0), static_cast<size_t>(pitch) * rows);
  } else {
    for (int32_t y = 0; y < rows; ++y) std::memcpy(static_cast<char*>(pixels) + static_cast<size_t>(y) * pitch, surface.Row(y), bytes);
  }
  SDL_UnlockTexture(texture_);
}

Rect Presenter::Placement() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return FitFrame(w, h, width_, height_);
}

void Presenter::Show() {
  if (!texture_) return;
  const Rect fit = Placement();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{fit.left, fit.top, fit.Width(), fit.Height()};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace plat::sdl
