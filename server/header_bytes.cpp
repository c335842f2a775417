// The check of the received header bytes. libmicrohttpd reads its sockets with recv(): this
// program's recv(), which the dynamic linker resolves the library's calls to, passes every call
// on to the next one and looks over what a watched socket received. Other sockets (the
// database's) are not looked at.
#include "header_bytes.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kSockets = 1 << 16;
// A socket's state, in one 64-bit word: flags in the low byte, the progress of matching
// "content-length:" at the start of a header line in the next, and in the high 32 bits the
// Content-Length read so far (within a header) or the body bytes still to come (within a body).
constexpr uint64_t kWatched = 1, kAfterCr = 2, kBad = 4, kRequestLine = 8, kLineEmpty = 16, kInValue = 32, kInBody = 64;
constexpr char kLengthName[] = "content-length:";
constexpr uint64_t kNameLength = sizeof kLengthName - 1;
constexpr uint64_t kNoMatch = 0xFF;
// A length past this is taken as this (a body the server refuses long before it all comes).
constexpr uint64_t kLongest = 0x7FFFFFFF;

// One state a socket number; a number past the table is not checked.
std::atomic<uint64_t> states[kSockets];

using RecvFunction = ssize_t (*)(int, void*, size_t, int);
RecvFunction NextRecv() {
  static const RecvFunction next = reinterpret_cast<RecvFunction>(dlsym(RTLD_NEXT, "recv"));
  return next;
}

// Every line must end in CR LF; the header lines may hold no control byte but a tab. (The
// request line's target is the service's to judge: it is logged escaped, and answered 404.) The
// empty line ends a header; a body of its Content-Length follows, which is not looked at, and the
// next request starts after it.
void Look(int fd, const unsigned char* data, size_t size) {
  std::atomic<uint64_t>& state = states[fd];
  const uint64_t s = state.load(std::memory_order_relaxed);
  if ((s & kWatched) == 0 || (s & kBad) != 0) return;
  bool afterCr = (s & kAfterCr) != 0, requestLine = (s & kRequestLine) != 0, lineEmpty = (s & kLineEmpty) != 0;
  bool inValue = (s & kInValue) != 0, inBody = (s & kInBody) != 0;
  uint64_t match = (s >> 8) & 0xFF;
  uint64_t number = s >> 32;
  bool bad = false;
  for (size_t i = 0; i < size && !bad; ++i) {
    if (inBody) {
      const uint64_t take = std::min<uint64_t>(number, size - i);
      number -= take;
      i += take - 1;
      if (number == 0) inBody = false;  // the next request starts with the next byte
      continue;
    }
    const unsigned char b = data[i];
    if (afterCr) {
      bad = b != '\n';  // a CR alone
      afterCr = false;
      const bool headerEnd = lineEmpty && !requestLine;
      requestLine = lineEmpty;  // after the empty line that ends a header, the next request
      lineEmpty = true;
      inValue = false;
      match = 0;
      if (headerEnd) {
        inBody = number > 0;
        // A request line then (after its body): its Content-Length is read anew.
        if (!inBody) number = 0;
      }
    } else if (b == '\r') {
      afterCr = true;
    } else if (b == '\n') {
      bad = true;  // a bare LF
    } else {
      bad = !requestLine && ((b < 0x20 && b != '\t') || b == 0x7F);
      if (lineEmpty && requestLine) number = 0;  // a new request's first byte
      lineEmpty = false;
      if (!requestLine) {
        if (inValue) {
          if (b >= '0' && b <= '9') number = std::min<uint64_t>(number * 10 + (b - '0'), kLongest);
          else if (b != ' ' && b != '\t') inValue = false;
        } else if (match < kNameLength) {
          const unsigned char lower = (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
          match = lower == static_cast<unsigned char>(kLengthName[match]) ? match + 1 : kNoMatch;
          if (match == kNameLength) {
            inValue = true;
            number = 0;
          }
        }
      }
    }
  }
  const uint64_t next = kWatched | (afterCr ? kAfterCr : 0) | (bad ? kBad : 0) | (requestLine ? kRequestLine : 0) |
                        (lineEmpty ? kLineEmpty : 0) | (inValue ? kInValue : 0) | (inBody ? kInBody : 0) |
                        (match << 8) | (number << 32);
  // A socket closed meanwhile stays unwatched.
  uint64_t expected = state.load(std::memory_order_relaxed);
  while ((expected & kWatched) != 0 && !state.compare_exchange_weak(expected, next, std::memory_order_relaxed)) {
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
