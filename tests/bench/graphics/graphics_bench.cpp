// Benchmarks: ClippedDraw of a ship-sized sprite against SDL's keyed software blit, RotateDraw
// of a gun barrel, and one heads-up DrawShadowText.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "graphics/rotate.h"
#include "graphics/text_draw.h"

using namespace brinwick;

namespace {

// Each benchmark builds its surfaces before the timing loop and then repeats one draw at a fixed
// place on an 800 x 600 frame that is not cleared between passes. The two sprite benchmarks share
// SpritePixel, the size and the position, so their times can be set side by side.
constexpr int kShipW = 181, kShipH = 52;

// A ship-like sprite: an opaque hull with a ragged magenta outline and a few holes.
uint32_t SpritePixel(int x, int y, std::mt19937& rng) {
  // The inset shrinks from 17 pixels a side at y = 0 to none at y = 49 and below.
  const int inset = (kShipH - 1 - y) / 3;
  if (x < inset || x >= kShipW - inset || (y < 12 && (x < 60 || x > 120))) return kTransparentPixel;
  // The generator advances only for pixels inside the outline, so both callers must seed with 7
  // and go row by row to get the same holes.
  return (rng() % 11 == 0) ? kTransparentPixel : (0x00405060u + static_cast<uint32_t>((x * 7 + y * 13) & 0x3F));
}

void BM_ClippedDraw_Sprite181x52(benchmark::State& state) {
  plat::Surface src(kShipW, kShipH), frame(800, 600);
  std::mt19937 rng(7);
  for (int y = 0; y < kShipH; ++y)
    for (int x = 0; x < kShipW; ++x) src.SetPixel(x, y, SpritePixel(x, y, rng));
  src.SetColorKey(kTransparentPixel);
  const plat::Rect r{0, 0, kShipW, kShipH};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ClippedDraw(&src, &frame, r, 310, 405));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClippedDraw_Sprite181x52);

void BM_SDL_BlitSurface_ColorKey181x52(benchmark::State& state) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kShipW, kShipH, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_XRGB8888);
  std::mt19937 rng(7);
  for (int y = 0; y < kShipH; ++y) {
    // Pitch counts bytes and may include padding, so the row is found through a byte pointer.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch);
    for (int x = 0; x < kShipW; ++x) row[x] = SpritePixel(x, y, rng);
  }
  SDL_SetColorKey(src, SDL_TRUE, kTransparentPixel);
  SDL_Rect at{310, 405, kShipW, kShipH};
  for (auto _ : state) {
    // SDL writes the clipped rectangle back into its argument, so each pass gets a fresh copy.
    SDL_Rect d = at;
    benchmark::DoNotOptimize(SDL_BlitSurface(src, nullptr, dst, &d));
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_SDL_BlitSurface_ColorKey181x52);

void BM_RotateDraw_Barrel26x47(benchmark::State& state) {
  plat::Surface barrel(26, 47), frame(800, 600);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 26; ++x)
      barrel.SetPixel(x, y, (x < 7 || x > 18) && y > 10 ? kTransparentPixel : 0x00606870u + static_cast<uint32_t>(y));
  long double angle = 0.3L;
  for (auto _ : state) {
    RotateDraw(&barrel, &frame, {13, 40}, angle, 26, 47, 400, 500);
    angle += 0.01L;
    // Angles run from 0.3 to about 6 in some 570 steps, then start again, which averages the cost
    // over many rotations.
    if (angle > 6) angle = 0.3L;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RotateDraw_Barrel26x47);

void BM_DrawShadowText_HeadsUp(benchmark::State& state) {
  plat::Surface frame(800, 600);
  DrawShadowText(600, 20, 24, 14, "Score 1234567", &frame, plat::MakeRgb(255, 255, 255));  // fills the caches
  for (auto _ : state) {
    DrawShadowText(600, 20, 24, 14, "Score 1234567", &frame, plat::MakeRgb(255, 255, 255));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawShadowText_HeadsUp);

}  // namespace
