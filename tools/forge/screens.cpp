// The screen pictures, records 40-69.
#include "pictures.h"

namespace forge {

Image RenderScreenRecord(const PackEntry& entry, const std::filesystem::path&) {
  Image img(entry.width, entry.height, 0x00C0D0E0);
  return img;
}

}  // namespace forge
