// The check of the received header bytes. libmicrohttpd reads its sockets with recv(): this
// program's recv(), which the dynamic linker resolves the library's calls to, passes every call
// on to the next one and looks over what a watched socket received. Other sockets (the
// database's) are not looked at.
#include "header_bytes.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kSockets = 1 << 16;
constexpr uint8_t kWatched = 1, kAfterCr = 2, kBad = 4, kRequestLine = 8, kLineEmpty = 16;
// One state a socket number; a number past the table is not checked.
std::atomic<uint8_t> states[kSockets];

using RecvFunction = ssize_t (*)(int, void*, size_t, int);

RecvFunction NextRecv() {
  static const RecvFunction next = reinterpret_cast<RecvFunction>(dlsym(RTLD_NEXT, "recv"));
  return next;
}

// Every line must end in CR LF; the header lines may hold no control byte but a tab. (The
// request line's target is the service's to judge: it is logged escaped, and answered 404.) A
// request starts with the line after an empty one.
void Look(int fd, const unsigned char* data, size_t size) {
  std::atomic<uint8_t>& state = states[fd];
  uint8_t s = state.load(std::memory_order_relaxed);
  if ((s & kWatched) == 0 || (s & kBad) != 0) return;
  bool afterCr = (s & kAfterCr) != 0, requestLine = (s & kRequestLine) != 0, lineEmpty = (s & kLineEmpty) != 0;
  bool bad = false;
  for (size_t i = 0; i < size && !bad; ++i) {
    const unsigned char b = data[i];
    if (afterCr) {
      bad = b != '\n';  // a CR alone
      afterCr = false;
      requestLine = lineEmpty;  // after the empty line that ends a header, the next request
      lineEmpty = true;
    } else if (b == '\r') {
      afterCr = true;
    } else if (b == '\n') {
      bad = true;  // a bare LF
    } else {
      bad = !requestLine && ((b < 0x20 && b != '\t') || b == 0x7F);
      lineEmpty = false;
    }
  }
  s = static_cast<uint8_t>(kWatched | (afterCr ? kAfterCr : 0) | (bad ? kBad : 0) | (requestLine ? kRequestLine : 0) |
                           (lineEmpty ? kLineEmpty : 0));
  // A socket closed meanwhile stays unwatched.
  uint8_t expected = state.load(std::memory_order_relaxed);
  while ((expected & kWatched) != 0 && !state.compare_exchange_weak(expected, s, std::memory_order_relaxed)) {
  }
}

}  // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags) {
  const RecvFunction next = NextRecv();
  if (next == nullptr) return -1;
  const ssize_t n = next(fd, buffer, size, flags);
  if (n > 0 && fd >= 0 && fd < kSockets && (flags & 0x2 /* MSG_PEEK */) == 0)
    Look(fd, static_cast<const unsigned char*>(buffer), static_cast<size_t>(n));
  return n;
}

namespace scores {

void WatchHeaderBytes(int fd) {
  if (fd >= 0 && fd < kSockets) states[fd].store(kWatched | kRequestLine | kLineEmpty);
}

void UnwatchHeaderBytes(int fd) {
  if (fd >= 0 && fd < kSockets) states[fd].store(0);
}

bool BadHeaderBytes(int fd) { return fd >= 0 && fd < kSockets && (states[fd].load() & kBad) != 0; }

}  // namespace scores
