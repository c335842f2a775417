/* A preload library for speed figures of the real game: records the monotonic time of every
 * present (SDL_RenderPresent, SDL_UpdateWindowSurface) and of every frame the program's thread
 * hands over to a presenter thread (its SDL_CondSignal, the one signal of each hand-over), feeds
 * the game a timed list of key presses through SDL's event queue, and ends the program a set
 * time after the first frame, writing the times to a file. It also adds up the time spent in
 * the SDL calls a frame's way to the screen goes through (texture upload, clear, copy, present,
 * event pumping and waiting, the program thread's clock_nanosleep included), for the breakdown
 * of a frame.
 *
 * Environment:
 *   PROBE_OUT      file for the times: one line per present or hand-over, the nanoseconds of
 *                  CLOCK_MONOTONIC when the call returned, the nanoseconds it took, p for a
 *                  present or f for a hand-over, and 1 when it ran on the thread that pumps the
 *                  window's events (the program's thread), else 0
 *   PROBE_SECONDS  seconds after the first present to stop (0: stop at the first present)
 *   PROBE_INPUT    key events, "MS d|u|a SCANCODE" separated by ';', MS after the first present
 *                  (d a press, u a release, a a press with Alt held)
 *   PROBE_CALLS    file for the totals of the timed SDL calls: one line per call, its name, how
 *                  many times it ran and the nanoseconds it took in all
 *   PROBE_CPU      file for the processor time of the whole process (all its threads), sampled
 *                  every 100 ms after the first present: one line per sample, the nanoseconds
 *                  of CLOCK_MONOTONIC and those of CLOCK_PROCESS_CPUTIME_ID
 */
#define _GNU_SOURCE
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxPresents = 1 << 20, kMaxInput = 4096, kMaxCpu = 1 << 14 };

static long long presents[kMaxPresents], durations[kMaxPresents];
static char onEventThread[kMaxPresents], kinds[kMaxPresents];
static atomic_int presentCount;
static pthread_mutex_t presentLock = PTHREAD_MUTEX_INITIALIZER;
static struct {
  long long ms;
  int down, alt, scancode;
} input[kMaxInput];
static int inputCount, inputNext, inputRead;
/* The thread that pumps the window's events (the program's main thread). */
static pthread_t eventThread;
static atomic_int eventThreadKnown;
static SDL_Window* lastWindow;

/* The timed calls. */
enum Call {
  kLockTexture,
  kUnlockTexture,
  kUpdateTexture,
  kRenderClear,
  kRenderCopy,
  kRenderPresent,
  kUpdateWindowSurface,
  kPollEvent,
  kWaitEvent,
  kWaitEventTimeout,
  kDelay,
  kCondSignal,
  kClockNanosleep,
  kCallCount
};
static const char* const kCallNames[kCallCount] = {
    "SDL_LockTexture",   "SDL_UnlockTexture",       "SDL_UpdateTexture", "SDL_RenderClear", "SDL_RenderCopy",
    "SDL_RenderPresent", "SDL_UpdateWindowSurface", "SDL_PollEvent",     "SDL_WaitEvent",   "SDL_WaitEventTimeout",
    "SDL_Delay",         "SDL_CondSignal",          "clock_nanosleep"};
static atomic_llong callCount[kCallCount], callNs[kCallCount];
static long long cpuAt[kMaxCpu], cpuNs[kMaxCpu];
static int cpuCount;

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "present_probe: no %s\n", name);
    _exit(3);
  }
  return f;
}

static long long ProcessCpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void Count(enum Call c, long long since) {
  atomic_fetch_add(&callCount[c], 1);
  atomic_fetch_add(&callNs[c], Now() - since);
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
    input[inputCount].down = kind == 'd' || kind == 'a';
    input[inputCount].alt = kind == 'a';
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
    const int n = atomic_load(&presentCount);
    for (int i = 0; i < n; ++i) fprintf(f, "%lld %lld %c %d\n", presents[i], durations[i], kinds[i], onEventThread[i]);
    fclose(f);
  }
  const char* calls = getenv("PROBE_CALLS");
  f = calls ? fopen(calls, "w") : NULL;
  if (f) {
    for (int c = 0; c < kCallCount; ++c)
      fprintf(f, "%s %lld %lld\n", kCallNames[c], atomic_load(&callCount[c]), atomic_load(&callNs[c]));
    fclose(f);
  }
  const char* cpu = getenv("PROBE_CPU");
  f = cpu ? fopen(cpu, "w") : NULL;
  if (f) {
    for (int i = 0; i < cpuCount; ++i) fprintf(f, "%lld %lld\n", cpuAt[i], cpuNs[i]);
    fclose(f);
  }
  _exit(0);
}

/* Pushes the key events that are due; on the event thread only, as the program pumps there. */
static void Feed(long long sinceFirstMs) {
  while (inputNext < inputCount && input[inputNext].ms <= sinceFirstMs) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = input[inputNext].down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = input[inputNext].down ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = lastWindow ? SDL_GetWindowID(lastWindow) : 0;
    e.key.keysym.scancode = (SDL_Scancode)input[inputNext].scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = input[inputNext].alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
    ++inputNext;
  }
}

static int OnEventThread(void) { return atomic_load(&eventThreadKnown) && pthread_equal(eventThread, pthread_self()); }

static long long FirstPresent(void) {
  pthread_mutex_lock(&presentLock);
  const long long first = atomic_load(&presentCount) ? presents[0] : 0;
  pthread_mutex_unlock(&presentLock);
  return first;
}

/* Called on the event thread at every pump: stops the program on time and feeds the keys. */
static void Tick(void) {
  if (!atomic_load(&eventThreadKnown)) {
    eventThread = pthread_self();
    atomic_store(&eventThreadKnown, 1);
  }
  if (!OnEventThread()) return;
  const long long first = FirstPresent();
  if (!first) return;
  if (!inputRead) ReadInput();
  const char* seconds = getenv("PROBE_SECONDS");
  const double limit = seconds ? atof(seconds) : 0;
  const long long now = Now(), since = now - first;
  if (cpuCount < kMaxCpu && since >= cpuCount * 100000000LL) {
    cpuAt[cpuCount] = now;
    cpuNs[cpuCount++] = ProcessCpu();
  }
  /* With no time set, the first present ends the program (see Record). */
  if (limit > 0 && since >= (long long)(limit * 1e9)) {
    pthread_mutex_lock(&presentLock);
    Finish();
  }
  Feed(since / 1000000);
}

/* Notes a present or a hand-over that started at `before`; with PROBE_SECONDS 0 the first
 * present ends the program. */
static void Record(char kind, long long before) {
  const long long now = Now();
  pthread_mutex_lock(&presentLock);
  const int n = atomic_load(&presentCount);
  if (n < kMaxPresents) {
    durations[n] = now - before;
    presents[n] = now;
    kinds[n] = kind;
    onEventThread[n] = (char)OnEventThread();
    atomic_store(&presentCount, n + 1);
  }
  const char* seconds = getenv("PROBE_SECONDS");
  if (kind == 'p' && (!seconds || atof(seconds) == 0)) Finish();
  pthread_mutex_unlock(&presentLock);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))Real("SDL_RenderPresent");
  if (!lastWindow) lastWindow = SDL_RenderGetWindow(renderer);
  const long long before = Now();
  real(renderer);
  Count(kRenderPresent, before);
  Record('p', before);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (!real) real = (int (*)(SDL_Window*))Real("SDL_UpdateWindowSurface");
  if (!lastWindow) lastWindow = window;
  const long long before = Now();
  const int r = real(window);
  Count(kUpdateWindowSurface, before);
  Record('p', before);
  return r;
}

int SDL_CondSignal(SDL_cond* cond) {
  static int (*real)(SDL_cond*);
  if (!real) real = (int (*)(SDL_cond*))Real("SDL_CondSignal");
  const long long before = Now();
  const int r = real(cond);
  if (OnEventThread()) {
    Count(kCondSignal, before);
    Record('f', before);
  }
  return r;
}

int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
  static int (*real)(SDL_Texture*, const SDL_Rect*, void**, int*);
  if (!real) real = (int (*)(SDL_Texture*, const SDL_Rect*, void**, int*))Real("SDL_LockTexture");
  const long long before = Now();
  const int r = real(texture, rect, pixels, pitch);
  Count(kLockTexture, before);
  return r;
}

void SDL_UnlockTexture(SDL_Texture* texture) {
  static void (*real)(SDL_Texture*);
  if (!real) real = (void (*)(SDL_Texture*))Real("SDL_UnlockTexture");
  const long long before = Now();
  real(texture);
  Count(kUnlockTexture, before);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  static int (*real)(SDL_Texture*, const SDL_Rect*, const void*, int);
  if (!real) real = (int (*)(SDL_Texture*, const SDL_Rect*, const void*, int))Real("SDL_UpdateTexture");
  const long long before = Now();
  const int r = real(texture, rect, pixels, pitch);
  Count(kUpdateTexture, before);
  return r;
}

int SDL_RenderClear(SDL_Renderer* renderer) {
  static int (*real)(SDL_Renderer*);
  if (!real) real = (int (*)(SDL_Renderer*))Real("SDL_RenderClear");
  const long long before = Now();
  const int r = real(renderer);
  Count(kRenderClear, before);
  return r;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
  static int (*real)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
  if (!real) real = (int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*))Real("SDL_RenderCopy");
  const long long before = Now();
  const int r = real(renderer, texture, src, dst);
  Count(kRenderCopy, before);
  return r;
}

int SDL_PollEvent(SDL_Event* e) {
  static int (*real)(SDL_Event*);
  if (!real) real = (int (*)(SDL_Event*))Real("SDL_PollEvent");
  Tick();
  const long long before = Now();
  const int r = real(e);
  Count(kPollEvent, before);
  return r;
}

int SDL_WaitEvent(SDL_Event* e) {
  static int (*real)(SDL_Event*);
  if (!real) real = (int (*)(SDL_Event*))Real("SDL_WaitEvent");
  Tick();
  const long long before = Now();
  const int r = real(e);
  Count(kWaitEvent, before);
  return r;
}

int SDL_WaitEventTimeout(SDL_Event* e, int ms) {
  static int (*real)(SDL_Event*, int);
  if (!real) real = (int (*)(SDL_Event*, int))Real("SDL_WaitEventTimeout");
  Tick();
  const long long before = Now();
  const int r = real(e, ms);
  Count(kWaitEventTimeout, before);
  return r;
}

void SDL_Delay(Uint32 ms) {
  static void (*real)(Uint32);
  if (!real) real = (void (*)(Uint32))Real("SDL_Delay");
  const long long before = Now();
  real(ms);
  Count(kDelay, before);
}

/* The program thread's sleeps between its turns (the other threads' are not part of a frame). */
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain) {
  static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
  if (!real) real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))Real("clock_nanosleep");
  const long long before = Now();
  const int r = real(clock, flags, request, remain);
  if (OnEventThread()) Count(kClockNanosleep, before);
  return r;
}
