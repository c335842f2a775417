// The music state: one song at a time from the "sound" folder, replaced, stopped and polled.
#include "sound/music.h"

#include <utility>

namespace brinwick {

Music::Music(plat::MusicPlayer& player, std::filesystem::path folder) : player_(player), folder_(std::move(folder)) {}

void Music::PlaySong(const std::string& fileName) {
  if (handle_ != 0) player_.SongFree(handle_);
  lastOrder_ = 0;
  handle_ = player_.SongLoadFromFile((folder_ / fileName).string().c_str());
  if (handle_ != 0) player_.SongPlay(handle_);
}

void Music::StopMusic() {
  if (handle_ != 0) player_.SongFree(handle_);
  handle_ = 0;
  lastOrder_ = 0;
}

void Music::UpdateMusic() {
  if (handle_ != 0) lastOrder_ = player_.SongGetOrder(handle_);
}

}  // namespace brinwick
