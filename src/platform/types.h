// Plain types of the platform layer: result codes, rectangles and colours.
#pragma once

#include <cstdint>

namespace plat {

// The size of the drawing area: every frame, snapshot and presented picture is this big.
constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;

// Result of a platform call; 0 is success, negative values are the failures below.
using HResult = int32_t;

constexpr HResult DD_OK = 0;
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult DDERR_INVALIDPARAMS = static_cast<HResult>(0x80070057u);
constexpr HResult DDERR_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
constexpr HResult DDERR_SURFACELOST = static_cast<HResult>(0x887601C2u);
constexpr HResult DDERR_SURFACEBUSY = static_cast<HResult>(0x887600AEu);
constexpr HResult DDERR_WASSTILLDRAWING = static_cast<HResult>(0x8876021Cu);
constexpr HResult DDERR_NOCOLORKEY = static_cast<HResult>(0x88760104u);
constexpr HResult DDERR_DCALREADYCREATED = static_cast<HResult>(0x8876024Au);
constexpr HResult DDERR_NOTLOCKED = static_cast<HResult>(0x887602D4u);
constexpr HResult DIERR_INPUTLOST = static_cast<HResult>(0x8007001Eu);
constexpr HResult DIERR_NOTACQUIRED = static_cast<HResult>(0x8007000Cu);

inline bool Failed(HResult r) { return r < 0; }
inline bool Succeeded(HResult r) { return r >= 0; }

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

// A GDI colour: 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr ColorRef CLR_INVALID = 0xFFFFFFFFu;

// Surface pixels are 32-bit words 0x00RRGGBB (the display format).
constexpr uint32_t PixelFromColorRef(ColorRef c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
constexpr ColorRef ColorRefFromPixel(uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

}  // namespace plat
