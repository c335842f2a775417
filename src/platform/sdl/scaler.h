// Nearest-pixel scaling of the frame into a rectangle of any size, with maps made once per size:
// each output column's source column, and for each output row its source row, an output row
// whose source row is the one above's being a copy of the row above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::sdl {

class FrameScaler {
 public:
  // The maps for a frame of frameW x frameH shown in outW x outH; nothing is made again when
  // the sizes are those of the last call. Output pixel (x, y) shows frame pixel
  // (x * frameW / outW, y * frameH / outH), rounded down, as the pointer mapping reads it.
  void Prepare(int32_t frameW, int32_t frameH, int32_t outW, int32_t outH);
  // Writes the scaled frame (rows of frameW pixels) to out, whose rows are outPitch bytes
  // apart; out points at the rectangle's top-left pixel. Pixels are copied as they are.
  void Draw(const uint32_t* frame, uint32_t* out, size_t outPitch) const;
  // The same for a frame held row by row (frameH row pointers).
  void Draw(const uint32_t* const* frameRows, uint32_t* out, size_t outPitch) const;

  int32_t OutWidth() const { return outW_; }
  int32_t OutHeight() const { return outH_; }

 private:
  template <typename RowOf>
  void DrawRows(RowOf rowOf, uint32_t* out, size_t outPitch) const;

  int32_t frameW_ = 0, frameH_ = 0, outW_ = 0, outH_ = 0;
  std::vector<int32_t> columns_;  // per output column, its frame column
  std::vector<int32_t> rows_;     // per output row, its frame row
};

}  // namespace plat::sdl
