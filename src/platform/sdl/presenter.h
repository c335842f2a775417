// Shows surfaces in an SDL window: uploads the pixels into a streaming texture and copies it
// to the renderer's output, scaled with the aspect kept and black bars.
#pragma once

#include <SDL.h>

#include "platform/ddraw.h"

namespace plat::sdl {

class Presenter {
 public:
  // The renderer is the caller's and must outlive the presenter. Valid() is false when the
  // texture cannot be made.
  Presenter(SDL_Renderer* renderer, int32_t width, int32_t height);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool Valid() const { return texture_ != nullptr; }
  // Copies the surface's pixels (of the presenter's size) into the texture.
  void Upload(const Surface& surface);
  // Clears the output to black, copies the texture into its letterbox and shows it.
  void Show();
  // The output rectangle the frame occupies now.
  Rect Placement() const;

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int32_t width_, height_;
};

}  // namespace plat::sdl
