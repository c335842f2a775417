// The music state: one song at a time from the "sound" folder, replaced, stopped and polled.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/music.h"

namespace brinwick {

// A member of the main window (MainWindow::SongPlayer); the player must outlive it.
class Music {
 public:
  // Track files are looked up in `folder` (relative to the working folder by default).
  explicit Music(plat::MusicPlayer& player, std::filesystem::path folder = "sound");

  // Frees the current song, loads folder/fileName and starts it; a file that cannot be loaded
  // leaves no song (silence, no message). Does not look at MusicOn: the callers do.
  void PlaySong(const std::string& fileName);
  // Frees the current song, if any.
  void StopMusic();
  // The per-frame hook: only records the song's order number. The song repeats by itself.
  void UpdateMusic();

  plat::SongHandle Handle() const { return handle_; }
  int32_t LastOrder() const { return lastOrder_; }

 private:
  plat::MusicPlayer& player_;
  std::filesystem::path folder_;
  plat::SongHandle handle_ = 0;
  int32_t lastOrder_ = 0;
};

}  // namespace brinwick
