// What the loop's worker and the page share in the wasm memory: the queue of the page's input
// events, the mailbox of finished frames, the sound ring the audio worklet reads and the status
// the page shows. The page's side calls the exported brinwick_* functions (page_link.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/pixel_block.h"

namespace plat::web {

// One event of the page, as the page posts it.
enum class PageEventType : int32_t {
  KeyDown = 1,       // a: key code (scan), b: modifier bits (1 Shift, 2 Alt, 4 Ctrl), c: 1 when a repeat
  KeyUp = 2,         // a: key code
  MouseMove = 3,     // a, b: frame pixel; c, d: relative motion in page pixels
  MouseDown = 4,     // a, b: frame pixel; c: button (0 left, 1 right, 2 middle, 3 and on others)
  MouseUp = 5,       // c: button
  Wheel = 6,         // a, b: frame pixel; c: notches, up positive
  Focus = 7,         // a: 1 gained, 0 lost (the tab hidden, another window in front)
  FullScreen = 8,    // a: 1 when the page shows the canvas full screen, 0 when it left it
  AudioRunning = 9,  // a: 1 when the page's audio worklet plays the sound ring
};

struct PageEvent {
  PageEventType type{};
  int32_t a = 0, b = 0, c = 0, d = 0;
};

// Takes the oldest event the page posted; false when there is none. Loop thread only.
bool TakePageEvent(PageEvent* out);
// Waits until the page posts an event or `ms` milliseconds pass (fractions count).
void WaitForPageEvent(double ms);

// Hands a finished 800 x 600 frame to the page: a counted reference to the screen surface's
// pixels (0x00RRGGBB words, rows 800 words apart), which the surfaces no longer write once they
// share them. Loop thread only; every reference the mailbox drops is dropped on this thread.
void PublishFrame(PixelRef pixels);

// The sound ring: interleaved 16-bit stereo frames the audio worklet reads.
constexpr uint32_t kSoundRingFrames = 8192;  // a power of two
// How much of the ring the mixing thread keeps filled ahead of the worklet, in frames.
constexpr uint32_t kSoundAhead = 3072;
struct SoundRing {
  int16_t samples[kSoundRingFrames * 2];
  std::atomic<uint32_t> written{0};  // frames written since the start, wraps
  std::atomic<uint32_t> read{0};     // frames the worklet has taken, wraps
};
SoundRing& Ring();

// The status the page reports, updated after every drawn frame: the screen, the frames stepped,
// the tick count, the game's weapon (-1 when none is played) and stocked weapons (bit w for w),
// and the wheel notches the game took as weapon changes.
void PublishStatus(int32_t screen, uint64_t frames, uint32_t ticks, int32_t weapon, uint32_t stocked,
                   uint64_t wheelWeaponChanges);

}  // namespace plat::web
