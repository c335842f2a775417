// The tracker-module music player: load, play, free and query songs by a 32-bit handle.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

class SoundDevice;

// 0 means no song.
using SongHandle = uint32_t;

// Songs render into the sound device's mix, so they are heard exactly when effects are.
class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Loads a module file; 0 when it cannot be opened or is not a module.
  virtual SongHandle SongLoadFromFile(const char* path) = 0;
  // Starts the song from its start; it repeats by itself at its end. False for an unknown handle.
  virtual bool SongPlay(SongHandle song) = 0;
  // Stops the song and releases it; the handle is then unknown. False for an unknown handle.
  virtual bool SongFree(SongHandle song) = 0;
  // The song's current position in its order list (0 at the first entry); 0 for an unknown
  // handle or a song that is not playing.
  virtual int32_t SongGetOrder(SongHandle song) = 0;
};

// The libxmp player rendering into `device`. The device must outlive the player.
std::unique_ptr<MusicPlayer> CreateMusicPlayer(SoundDevice& device);

}  // namespace plat
