// The page's side of the shared memory: the exported functions the page's script calls on its
// own thread, and the loop thread's ends of the event queue and the frame mailbox.
#include "platform/web/page_link.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include "platform/types.h"

namespace plat::web {

namespace {

constexpr uint32_t kQueueSize = 1024;  // a power of two; a full queue drops the newest event
PageEvent queue[kQueueSize];
std::atomic<uint32_t> queueHead{0};  // events posted, wraps; also the futex the loop waits on
std::atomic<uint32_t> queueTail{0};  // events taken, wraps

// Three slots of shared pixel blocks: the loop fills the back one, the page reads the front
// one, and `latest` names the newest finished one (bit 4 set while the page has not taken it
// yet). A frame is handed over by its reference, not copied: the surfaces copy a block before
// they write into it while another holds it.
PixelRef slots[3];
std::atomic<uint32_t> latest{1};
uint32_t back = 0;   // loop thread
uint32_t front = 2;  // page thread
std::atomic<uint32_t> framesPublished{0};
// The number of each slot's frame among those published (1 for the first).
uint32_t slotSerial[3] = {0, 0, 0};

SoundRing ring;

std::atomic<int32_t> statusScreen{0};
std::atomic<double> statusFrames{0};
std::atomic<uint32_t> statusTicks{0};
std::atomic<int32_t> statusWeapon{-1};
std::atomic<uint32_t> statusStocked{0};
std::atomic<double> statusWheelWeaponChanges{0};

}  // namespace

bool TakePageEvent(PageEvent* out) {
  const uint32_t tail = queueTail.load(std::memory_order_relaxed);
  if (tail == queueHead.load(std::memory_order_acquire)) return false;
  *out = queue[tail % kQueueSize];
  queueTail.store(tail + 1, std::memory_order_release);
  return true;
}

void WaitForPageEvent(double ms) {
  if (ms <= 0) return;
  const uint32_t seen = queueHead.load(std::memory_order_acquire);
  if (seen != queueTail.load(std::memory_order_relaxed)) return;
  emscripten_futex_wait(&queueHead, seen, ms);
}

void PublishFrame(PixelRef pixels) {
  // The slot's earlier frame is let go here: the page gave it back when it took a newer one.
  slots[back] = std::move(pixels);
  slotSerial[back] = framesPublished.fetch_add(1, std::memory_order_relaxed) + 1;
  back = latest.exchange(back | 4, std::memory_order_acq_rel) & 3;
}

SoundRing& Ring() { return ring; }

void PublishStatus(int32_t screen, uint64_t frames, uint32_t ticks, int32_t weapon, uint32_t stocked,
                   uint64_t wheelWeaponChanges) {
  statusWheelWeaponChanges.store(static_cast<double>(wheelWeaponChanges), std::memory_order_relaxed);
  statusScreen.store(screen, std::memory_order_relaxed);
  statusFrames.store(static_cast<double>(frames), std::memory_order_relaxed);
  statusTicks.store(ticks, std::memory_order_relaxed);
  statusWeapon.store(weapon, std::memory_order_relaxed);
  statusStocked.store(stocked, std::memory_order_relaxed);
}

}  // namespace plat::web

using namespace plat::web;

extern "C" {

// Posts one event of the page (see PageEventType); 0 when the queue was full and it was dropped.
EMSCRIPTEN_KEEPALIVE int brinwick_post(int32_t type, int32_t a, int32_t b, int32_t c, int32_t d) {
  const uint32_t head = queueHead.load(std::memory_order_relaxed);
  if (head - queueTail.load(std::memory_order_acquire) >= kQueueSize) return 0;
  queue[head % kQueueSize] = PageEvent{static_cast<PageEventType>(type), a, b, c, d};
  queueHead.store(head + 1, std::memory_order_release);
  emscripten_futex_wake(&queueHead, 1);
  return 1;
}

// The newest finished frame as 800 x 600 words 0x00RRGGBB, or 0 when none came since the last call.
// The bytes stay as they are until the next call: nothing writes a block the mailbox holds.
EMSCRIPTEN_KEEPALIVE const uint32_t* brinwick_take_frame() {
  if (!(latest.load(std::memory_order_acquire) & 4)) return nullptr;
  front = latest.exchange(front, std::memory_order_acq_rel) & 3;
  return slots[front].Pixels();
}

EMSCRIPTEN_KEEPALIVE uint32_t brinwick_frames_published() { return framesPublished.load(std::memory_order_relaxed); }
// The number among those published of the frame brinwick_take_frame gave last (1 for the first).
EMSCRIPTEN_KEEPALIVE uint32_t brinwick_frame_serial() { return slotSerial[front]; }

EMSCRIPTEN_KEEPALIVE int32_t brinwick_status_screen() { return statusScreen.load(std::memory_order_relaxed); }
EMSCRIPTEN_KEEPALIVE double brinwick_status_frames() { return statusFrames.load(std::memory_order_relaxed); }
EMSCRIPTEN_KEEPALIVE uint32_t brinwick_status_ticks() { return statusTicks.load(std::memory_order_relaxed); }
EMSCRIPTEN_KEEPALIVE int32_t brinwick_status_weapon() { return statusWeapon.load(std::memory_order_relaxed); }
EMSCRIPTEN_KEEPALIVE uint32_t brinwick_status_stocked() { return statusStocked.load(std::memory_order_relaxed); }
EMSCRIPTEN_KEEPALIVE double brinwick_status_wheel_weapon_changes() {
  return statusWheelWeaponChanges.load(std::memory_order_relaxed);
}

// Where the sound ring lies in the wasm memory, for the audio worklet: the samples, the written
// and the read counters (byte offsets), and the ring's size in frames.
EMSCRIPTEN_KEEPALIVE uint32_t brinwick_sound_layout(int32_t what) {
  SoundRing& r = Ring();
  switch (what) {
    case 0: return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.samples));
    case 1: return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&r.written));
    case 2: return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&r.read));
    default: return kSoundRingFrames;
  }
}

}  // extern "C"
