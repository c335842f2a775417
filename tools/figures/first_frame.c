/* The peer of the game's start-up figure: a trivial SDL program that opens an 800 x 600 window,
 * fills the window's own surface once (the system's framebuffer, shared memory on X11, as the
 * game's: no renderer behind it), presents it and ends. tools/figures/startup.py runs it
 * beside the game under the same preload probe, which notes the first present.
 * usage: first_frame [SECONDS]   (stays that long after the present when no probe ends it) */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 0.0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("first frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0x16, 0xA2, 0xFF));
  SDL_UpdateWindowSurface(window);
  SDL_Delay((Uint32)(seconds * 1000));
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
