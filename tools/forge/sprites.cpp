// The game sprites, records 0-39.
#include "pictures.h"

namespace forge {

Image RenderSpriteRecord(const PackEntry& entry, const std::filesystem::path&) {
  Image img(entry.width, entry.height, 0x00406080);
  return img;
}

}  // namespace forge
