// Rotate: sprite blits clipped to the frame, turned about a pivot, and mirrored left to right.
// Every surface holds 32-bit pixels and the transparent pixel is exactly 0x00FF00FF.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace brinwick {

// A pixel position in a picture, relative to the drawn region's top-left corner.
struct PicturePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The raw value of the transparent colour in every picture surface.
constexpr uint32_t kTransparentPixel = 0x00FF00FF;

// Draws srcRect of src with its top-left corner at (X, Y) on dst, colour-keyed, cut so that it
// stays within columns 0-798 and rows 0-598 of the frame. One fast blit that does not wait for
// the blitter; its result is returned (callers ignore it). Nothing is drawn when the cut leaves
// an empty rectangle or src is missing.
plat::StatusCode ClippedDraw(plat::Surface* src, plat::Surface* dst, const plat::Rect& srcRect, int16_t X, int16_t Y);

// Draws the source region (0, 0, width, height) turned by `angle` radians about `pivot`: source
// pixel (i, j) goes to (X0 - (rx + Px), Y0 - (ry + Py)) where (rx, ry) is (i - Px, j - Py)
// turned by the angle and rounded halves to even; so at angle 0 the picture is drawn reversed
// about the pivot. Only columns 0-798 and rows 72-598 take a pixel's first write; a second write
// one pixel down (first and third quarter turn) or right (second and fourth) closes the gaps.
// Nothing is drawn when a surface is missing or cannot be locked.
void RotateDraw(plat::Surface* src, plat::Surface* dst, PicturePoint pivot, long double angle, int32_t width,
                int32_t height, uint16_t X0, uint16_t Y0);

// The same for the source region (left, top, left + width, top + height), one frame of a strip.
void RotateDrawPart(plat::Surface* src, plat::Surface* dst, PicturePoint pivot, long double angle, int32_t left,
                    int32_t top, int32_t width, int32_t height, uint16_t X0, uint16_t Y0);

// Fills dst with the left-right mirror image of src (dst's width and height; src must be at least
// as large). Used once per mirrored picture while loading.
void MirrorSurface(plat::Surface* src, plat::Surface* dst);

}  // namespace brinwick
