/* A preload library for speed figures of the real game: records the monotonic time of every
 * SDL_RenderPresent, feeds the game a timed list of key presses through SDL's event queue, and
 * ends the program a set time after the first present, writing the times to a file.
 *
 * Environment:
 *   PROBE_OUT      file for the times: one line per present, the nanoseconds of CLOCK_MONOTONIC
 *                  when the present returned and the nanoseconds the present call took
 *   PROBE_SECONDS  seconds after the first present to stop (0: stop at the first present)
 *   PROBE_INPUT    key events, "MS d|u SCANCODE" separated by ';', MS after the first present
 */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxPresents = 1 << 20, kMaxInput = 4096 };

static long long presents[kMaxPresents], durations[kMaxPresents];
static int presentCount;
static struct {
  long long ms;
  int down, scancode;
} input[kMaxInput];
static int inputCount, inputNext, inputRead;

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void ReadInput(void) {
  inputRead = 1;
  const char* s = getenv("PROBE_INPUT");
  while (s && *s && inputCount < kMaxInput) {
    long long ms;
    char kind;
    int code, used = 0;
    if (sscanf(s, " %lld %c %d%n", &ms, &kind, &code, &used) != 3) break;
    input[inputCount].ms = ms;
    input[inputCount].down = kind == 'd';
    input[inputCount].scancode = code;
    ++inputCount;
    s += used;
    while (*s == ';' || *s == ' ') ++s;
  }
}

static void Finish(void) {
  const char* out = getenv("PROBE_OUT");
  FILE* f = out ? fopen(out, "w") : NULL;
  if (f) {
    for (int i = 0; i < presentCount; ++i) fprintf(f, "%lld %lld\n", presents[i], durations[i]);
    fclose(f);
  }
  _exit(0);
}

static void Feed(SDL_Renderer* renderer, long long sinceFirstMs) {
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  while (inputNext < inputCount && input[inputNext].ms <= sinceFirstMs) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = input[inputNext].down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = input[inputNext].down ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = window ? SDL_GetWindowID(window) : 0;
    e.key.keysym.scancode = (SDL_Scancode)input[inputNext].scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
    ++inputNext;
  }
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  const long long before = Now();
  real(renderer);
  const long long now = Now();
  if (presentCount < kMaxPresents) {
    durations[presentCount] = now - before;
    presents[presentCount++] = now;
  }
  if (!inputRead) ReadInput();
  const char* seconds = getenv("PROBE_SECONDS");
  const double limit = seconds ? atof(seconds) : 0;
  const long long since = now - presents[0];
  if (since >= (long long)(limit * 1e9)) Finish();
  Feed(renderer, since / 1000000);
}
