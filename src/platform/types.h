// Plain types of the platform layer: result codes, rectangles and colours.
#pragma once

#include <cstdint>

namespace plat {

// The size of the drawing area: every frame, snapshot and presented picture is this big.
constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;

// Result of a platform call; 0 is success, negative values are the failures below.
using StatusCode = int32_t;

constexpr StatusCode kOk = 0;
constexpr StatusCode kFailed = static_cast<StatusCode>(0x80004005u);
constexpr StatusCode kInvalidParams = static_cast<StatusCode>(0x80070057u);
constexpr StatusCode kOutOfMemory = static_cast<StatusCode>(0x8007000Eu);
constexpr StatusCode kSurfaceBusy = static_cast<StatusCode>(0x887600AEu);
constexpr StatusCode kStillDrawing = static_cast<StatusCode>(0x8876021Cu);
constexpr StatusCode kNoColorKey = static_cast<StatusCode>(0x88760104u);
constexpr StatusCode kCanvasAlreadyBorrowed = static_cast<StatusCode>(0x8876024Au);
constexpr StatusCode kNotLocked = static_cast<StatusCode>(0x887602D4u);
constexpr StatusCode kInputLost = static_cast<StatusCode>(0x8007001Eu);
constexpr StatusCode kInputNotAcquired = static_cast<StatusCode>(0x8007000Cu);

inline bool Failed(StatusCode r) { return r < 0; }
inline bool Succeeded(StatusCode r) { return r >= 0; }

// (left, top, right, bottom) in pixels; right and bottom are exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A canvas colour: 0x00BBGGRR.
using Rgb = uint32_t;
constexpr Rgb MakeRgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Rgb>(r) | (static_cast<Rgb>(g) << 8) | (static_cast<Rgb>(b) << 16);
}
constexpr Rgb kNoColour = 0xFFFFFFFFu;

// Surface pixels are 32-bit words 0x00RRGGBB (the display format).
constexpr uint32_t PixelFromRgb(Rgb c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
constexpr Rgb RgbFromPixel(uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

}  // namespace plat
