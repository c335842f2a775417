/* The floor the game's pace is measured against: a bare loop with the game's gate (a frame when
 * more than 5 ms passed on the millisecond clock since the end of the previous one, 1 ms sleeps
 * between), no drawing. It runs for the given seconds and prints its frames per second.
 * usage: floor_loop SECONDS */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static uint32_t Ticks(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
  const struct timespec ms = {0, 1000000};
  const uint32_t start = Ticks();
  uint32_t last = start;
  unsigned long frames = 0;
  for (;;) {
    const uint32_t now = Ticks();
    if (now - start >= (uint32_t)(seconds * 1000)) break;
    if (now - last > 5) {
      ++frames;
      last = Ticks();
    } else {
      nanosleep(&ms, NULL);
    }
  }
  printf("%.1f\n", frames * 1000.0 / (double)(Ticks() - start));
  return 0;
}
