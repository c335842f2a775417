// FramePicture: what one game frame shows, as the rules' step records it, painted afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/display.h"

namespace brinwick {

// The draws of one frame in the order the step made them, each holding the values it draws with
// (pictures, cells, positions, angles, texts), so that painting after the step shows the frame
// as the step saw it, whatever the step changed afterwards. The pictures recorded belong to the
// program's tables: a frame is painted right after its step, with no display rebuild between.
class FramePicture {
 public:
  using Draw = std::function<void(plat::Surface&)>;

  FramePicture() = default;
  // A picture that paints each draw onto `surface` as it comes, and keeps none (for a test or a
  // tool that looks at one unit's drawing as it goes).
  explicit FramePicture(plat::Surface& immediate) : immediate_(&immediate) {}

  void Add(Draw draw) {
    if (immediate_) draw(*immediate_);
    else draws_.push_back(std::move(draw));
  }
  // Paints the draws kept, oldest first.
  void Paint(plat::Surface& surface) const {
    for (const Draw& draw : draws_) draw(surface);
  }
  void Clear() { draws_.clear(); }
  size_t Size() const { return draws_.size(); }

 private:
  plat::Surface* immediate_ = nullptr;
  std::vector<Draw> draws_;
};

}  // namespace brinwick
