// Rotate: the clipped blit, the forward-mapped rotated draw and the mirror copy.
#include "graphics/rotate.h"

#include "graphics/rotate_mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brinwick {

namespace {

// Frame limits of the rotated draws' first write (the top panel owns rows 0-71).
constexpr int64_t kMaxX = 798;
constexpr int64_t kMinY = 72;
constexpr int64_t kMaxY = 598;

void RotateLocked(const plat::LockedRect& s, int32_t width, int32_t height, const plat::LockedRect& d,
                  PicturePoint pivot, long double angle, uint16_t X0, uint16_t Y0) {
  constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;
  constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;
  if (!std::isfinite(angle)) return;
  // Subtracting one turn at a time, as the angles the game passes are a few turns at most; a
  // huge angle is brought down in one step so that the loop always ends.
  if (angle >= kTwoPi * 65536) angle = std::fmod(angle, kTwoPi);
  while (angle >= kTwoPi) angle -= kTwoPi;
  const Turn turn(angle);
  int64_t fx = 0, fy = 1;
  if (angle < kHalfPi) {
    fx = 0, fy = 1;
  } else if (angle <= 2 * kHalfPi) {
    fx = 1, fy = 0;
  } else if (angle < 3 * kHalfPi) {
    fx = 0, fy = 1;
  } else {
    fx = 1, fy = 0;
  }
  // A region larger than the locked source is cut to it; a smaller destination than the frame
  // keeps every write inside it.
  width = std::min(width, s.width);
  height = std::min(height, s.height);
  if (width <= 0 || height <= 0) return;
  const int64_t maxX = std::min<int64_t>(kMaxX, d.width - 1 - fx);
  const int64_t maxY = std::min<int64_t>(kMaxY, d.height - 1 - fy);
  const int64_t px = pivot.x, py = pivot.y;
  const int64_t baseX = int64_t{X0} - px, baseY = int64_t{Y0} - py;
  const size_t dstStride = static_cast<size_t>(d.pitch) / 4;
  const int64_t second = fy * static_cast<int64_t>(dstStride) + fx;
  // Offsets from the pivot stay within the region grown by the pivot's distance from it.
  const int64_t reach =
      std::max(std::abs(px), std::abs(width - 1 - px)) + std::max(std::abs(py), std::abs(height - 1 - py));
  const bool fast = reach <= kFastTurnReach && std::fabs(angle) < kFastTurnAngle;
  for (int32_t j = 0; j < height; ++j) {
    const uint32_t* srow = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.bits) +
                                                             static_cast<ptrdiff_t>(j) * s.pitch);
    const int64_t dy = j - py;
    const double dySd = static_cast<double>(dy) * turn.Sd, dyCd = static_cast<double>(dy) * turn.Cd;
    for (int32_t i = 0; i < width; ++i) {
      const uint32_t p = srow[i];
      if (p == kTransparentPixel) continue;
      const int64_t dx = i - px;
      int64_t rx, ry;
      if (!fast || !FastTurn(turn, static_cast<double>(dx), dySd, dyCd, rx, ry)) ExactTurn(turn, dx, dy, rx, ry);
      const int64_t tx = baseX - rx, ty = baseY - ry;
      if (tx > maxX || ty < kMinY || ty > maxY || tx < 0) continue;
      uint32_t* at = d.bits + static_cast<size_t>(ty) * dstStride + static_cast<size_t>(tx);
      at[0] = p;
      at[second] = p;
    }
  }
}

void RotateRegion(plat::Surface* src, plat::Surface* dst, PicturePoint pivot, long double angle,
                  const plat::Rect* region, int32_t width, int32_t height, uint16_t X0, uint16_t Y0) {
  if (!src || !dst || src == dst) return;
  plat::LockedRect d, s;
  if (plat::Failed(dst->Lock(nullptr, &d, plat::kLockWait))) return;
  if (plat::Failed(src->Lock(region, &s, plat::kLockWait))) {
    dst->Unlock(nullptr);
    return;
  }
  RotateLocked(s, width, height, d, pivot, angle, X0, Y0);
  src->Unlock(region);
  dst->Unlock(nullptr);
}

}  // namespace

plat::StatusCode ClippedDraw(plat::Surface* src, plat::Surface* dst, const plat::Rect& srcRect, int16_t X, int16_t Y) {
  if (!src || !dst) return plat::kInvalidParams;
  plat::Rect r = srcRect;
  int32_t x = X, y = Y;
  // The right and bottom cuts use the position before the left and top cuts move it.
  if (int64_t{x} + (int64_t{r.right} - r.left) > 799) r.right = r.left + 799 - x;
  if (int64_t{y} + (int64_t{r.bottom} - r.top) > 599) r.bottom = r.top + 599 - y;
  if (x < 0) {
    r.left -= x;
    x = 0;
  }
  if (y < 0) {
    r.top -= y;
    y = 0;
  }
  if (r.right <= r.left || r.bottom <= r.top) return plat::kOk;
  return dst->BlitAt(x, y, src, &r, plat::kBlitAtKeyed | plat::kBlitAtNoWait);
}

void RotateDraw(plat::Surface* src, plat::Surface* dst, PicturePoint pivot, long double angle, int32_t width,
                int32_t height, uint16_t X0, uint16_t Y0) {
  RotateRegion(src, dst, pivot, angle, nullptr, width, height, X0, Y0);
}

void RotateDrawPart(plat::Surface* src, plat::Surface* dst, PicturePoint pivot, long double angle, int32_t left,
                    int32_t top, int32_t width, int32_t height, uint16_t X0, uint16_t Y0) {
  if (width <= 0 || height <= 0) return;
  const plat::Rect region{left, top, static_cast<int32_t>(int64_t{left} + width),
                          static_cast<int32_t>(int64_t{top} + height)};
  RotateRegion(src, dst, pivot, angle, &region, width, height, X0, Y0);
}

void MirrorSurface(plat::Surface* src, plat::Surface* dst) {
  if (!src || !dst || src == dst) return;
  plat::LockedRect d, s;
  if (plat::Failed(dst->Lock(nullptr, &d, plat::kLockWait))) return;
  if (plat::Failed(src->Lock(nullptr, &s, plat::kLockWait))) {
    dst->Unlock(nullptr);
    return;
  }
  const int32_t W = d.width, H = d.height;
  if (s.width >= W && s.height >= H) {
    for (int32_t y = 0; y < H; ++y) {
      const uint32_t* srow = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.bits) +
                                                               static_cast<ptrdiff_t>(y) * s.pitch);
      uint32_t* drow =
          reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(d.bits) + static_cast<ptrdiff_t>(y) * d.pitch);
      for (int32_t x = 0; x < W; ++x) drow[x] = srow[W - 1 - x];
    }
  }
  src->Unlock(nullptr);
  dst->Unlock(nullptr);
}

}  // namespace brinwick
