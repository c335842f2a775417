// The frame scaler's maps and its row loop.
#include "platform/sdl/scaler.h"

#include <cstring>

namespace plat::sdl {

// Must run before Draw, which takes its sizes and maps from here.
void FrameScaler::Prepare(int32_t frameW, int32_t frameH, int32_t outW, int32_t outH) {
  if (frameW == frameW_ && frameH == frameH_ && outW == outW_ && outH == outH_) return;
  frameW_ = frameW, frameH_ = frameH, outW_ = outW, outH_ = outH;
  columns_.resize(static_cast<size_t>(outW > 0 ? outW : 0));
  rows_.resize(static_cast<size_t>(outH > 0 ? outH : 0));
  // The 64-bit product cannot overflow, and rounding down keeps the last entry inside the frame:
  // for 800 shown in 1440, x = 1439 gives 799.
  for (int32_t x = 0; x < outW; ++x) columns_[x] = static_cast<int32_t>(static_cast<int64_t>(x) * frameW / outW);
  for (int32_t y = 0; y < outH; ++y) rows_[y] = static_cast<int32_t>(static_cast<int64_t>(y) * frameH / outH);
}

// rowOf turns a frame row number into a pointer to that row, so both Draw overloads share this
// loop.
template <typename RowOf>
void FrameScaler::DrawRows(RowOf rowOf, uint32_t* out, size_t outPitch) const {
  if (outW_ <= 0 || outH_ <= 0 || frameW_ <= 0 || frameH_ <= 0) return;
  const size_t rowBytes = static_cast<size_t>(outW_) * 4;
  auto* base = reinterpret_cast<uint8_t*>(out);
  const bool sameWidth = outW_ == frameW_;
  const int32_t* columns = columns_.data();
  for (int32_t y = 0; y < outH_; ++y) {
    auto* to = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * outPitch);
    // Enlarging repeats source rows: with 600 rows shown in 1080, output rows 0 and 1 both map to
    // 0. The copy reads the output row just written, so rows must be filled from top to bottom.
    if (y > 0 && rows_[y] == rows_[y - 1]) {
      std::memcpy(to, base + static_cast<size_t>(y - 1) * outPitch, rowBytes);
      continue;
    }
    const uint32_t* from = rowOf(rows_[y]);
    // At equal widths the column map is the identity, so the whole row can be copied.
    if (sameWidth) {
      std::memcpy(to, from, rowBytes);
      continue;
    }
    for (int32_t x = 0; x < outW_; ++x) to[x] = from[columns[x]];
  }
}

void FrameScaler::Draw(const uint32_t* frame, uint32_t* out, size_t outPitch) const {
  // Counted in pixels, unlike outPitch, which is in bytes.
  const size_t stride = static_cast<size_t>(frameW_);
  DrawRows([frame, stride](int32_t y) { return frame + static_cast<size_t>(y) * stride; }, out, outPitch);
}

void FrameScaler::Draw(const uint32_t* const* frameRows, uint32_t* out, size_t outPitch) const {
  DrawRows([frameRows](int32_t y) { return frameRows[y]; }, out, outPitch);
}

}  // namespace plat::sdl
