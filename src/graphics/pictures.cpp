// The picture tables: 82 surfaces read from the pack in a fixed order.
#include "graphics/pictures.h"

#include "graphics/pack_pictures.h"
#include "graphics/rotate.h"

namespace brinwick {

int PictureTables::FilledCount() const {
  int n = 0;
  for (const auto& s : ScreenPics) n += s != nullptr;
  for (const auto& s : SpritePics) n += s != nullptr;
  for (const auto& s : MirroredPics) n += s != nullptr;
  return n;
}

void LoadAllPictures(plat::DisplayDevice& video, PictureTables& pictures, const WidgetHook& createWidgets,
                     const std::string& path) {
  // One open for the whole load: every record is read from it (a pack that cannot be opened
  // fails here, before any slot changes).
  PackFile pack(path);
  // A new picture replaces the slot's old one only after it was read, so that a failing record
  // leaves its slot as it was.
  const auto load = [&](std::unique_ptr<plat::Surface>& slot, int record) {
    std::unique_ptr<plat::Surface> fresh;
    LoadPackPicture(video, pack, static_cast<uint8_t>(record), fresh);
    slot = std::move(fresh);
  };
  for (int i = 0; i < 30; ++i) load(pictures.ScreenPics[i], 40 + i);
  for (int i = 0; i < 40; ++i) load(pictures.SpritePics[i], i);
  for (int i = 0; i < 12; ++i) {
    // Loading the record gives a surface of the right size with its colour key; the mirror image
    // then replaces its pixels, which leaves the key valid.
    load(pictures.MirroredPics[i], i);
    if (pictures.SpritePics[i] && pictures.MirroredPics[i])
      MirrorSurface(pictures.SpritePics[i].get(), pictures.MirroredPics[i].get());
  }
  if (createWidgets) createWidgets();
}

void ReleaseAllPictures(PictureTables& pictures, const WidgetHook& freeWidgets) {
  for (auto& s : pictures.ScreenPics) s.reset();
  for (auto& s : pictures.SpritePics) s.reset();
  for (auto& s : pictures.MirroredPics) s.reset();
  if (freeWidgets) freeWidgets();
}

}  // namespace brinwick
