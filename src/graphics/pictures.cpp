// The picture tables: 82 surfaces read from the pack in a fixed order.
#include "graphics/pictures.h"

#include <stdexcept>
#include <string>
#include <utility>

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

PicturePrefetch::PicturePrefetch(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}

PicturePrefetch::~PicturePrefetch() {
  {
    std::lock_guard hold(mu_);
    stop_ = true;
  }
  thread_.join();
}

void PicturePrefetch::Run() {
  std::unique_ptr<PackFile> pack;
  std::string openError;
  try {
    pack = std::make_unique<PackFile>(path_);
  } catch (const PackError& e) {
    openError = e.what();
  }
  // In the order the tables' load takes them.
  for (int i = 0; i < 70; ++i) {
    const int record = (40 + i) % 70;
    Result r;
    r.done = true;
    r.error = openError;
    if (pack) {
      try {
        const plat::Bitmap bitmap = DecodePackRecord(pack->Read(record));
        // Drawn as the load would draw it into the display's surface, which then takes these
        // pixels over without a copy.
        for (int n = 0; n < TakesOf(record); ++n) {
          auto picture = std::make_unique<plat::Surface>(bitmap.width, bitmap.height);
          CopyBitmapToSurface(picture.get(), &bitmap, 0, 0, 0, 0);
          r.pictures[static_cast<size_t>(n)] = std::move(picture);
        }
      } catch (const PackError& e) {
        r.error = e.what();
      }
    }
    std::lock_guard hold(mu_);
    if (stop_) return;
    results_[static_cast<size_t>(record)] = std::move(r);
    cv_.notify_all();
  }
}

std::unique_ptr<plat::Surface> PicturePrefetch::Take(int record) {
  std::unique_lock hold(mu_);
  Result& r = results_.at(static_cast<size_t>(record));
  cv_.wait(hold, [&] { return r.done; });
  if (!r.error.empty()) throw PackError(r.error);
  if (r.taken >= TakesOf(record)) throw std::logic_error("record " + std::to_string(record) + " taken once too often");
  return std::move(r.pictures[static_cast<size_t>(r.taken++)]);
}

void LoadAllPictures(plat::DisplayDevice& video, PictureTables& pictures, const WidgetHook& createWidgets,
                     const std::string& path, PicturePrefetch* prefetch) {
  // One open for the whole load: every record is read from it (a pack that cannot be opened
  // fails here, before any slot changes). A prefetch has read them already.
  std::unique_ptr<PackFile> pack;
  if (!prefetch) pack = std::make_unique<PackFile>(path);
  // A new picture replaces the slot's old one only after it was read, so that a failing record
  // leaves its slot as it was.
  const auto load = [&](std::unique_ptr<plat::Surface>& slot, int record) {
    std::unique_ptr<plat::Surface> fresh;
    if (prefetch) LoadPackPicture(video, prefetch->Take(record), fresh);
    else LoadPackPicture(video, *pack, static_cast<uint8_t>(record), fresh);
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
