// PanelCache: the panel's rows with the heads-up display, copied while its numbers stay.
#include "game/panel_cache.h"

#include <algorithm>

namespace brinwick {

void PanelCache::Draw(plat::Surface& frame, plat::Surface& panel, const Key& key,
                      const std::function<void(plat::Surface&)>& paint) {
  const int32_t width = std::min(panel.Width(), frame.Width()), height = std::min(panel.Height(), frame.Height());
  copied_ = false;
  if (valid_ && key == key_ && rows_ && rows_->Width() == width && rows_->Height() == height) {
    frame.BlitAt(0, 0, rows_.get(), nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
    copied_ = true;
    return;
  }
  frame.BlitAt(0, 0, &panel, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
  paint(frame);
  valid_ = false;
  // The rows are kept from the second frame with the same numbers on: a frame whose numbers
  // change at once (or a session's only frame) pays for no copy.
  const bool again = seen_ && key == key_;
  key_ = key;
  seen_ = true;
  if (!again || width <= 0 || height <= 0) return;
  if (!rows_ || rows_->Width() != width || rows_->Height() != height)
    rows_ = std::make_unique<plat::Surface>(width, height);
  const plat::Rect rect{0, 0, width, height};
  valid_ = plat::Succeeded(rows_->BlitAt(0, 0, &frame, &rect, plat::kBlitAtOpaque | plat::kBlitAtWait));
}

}  // namespace brinwick
