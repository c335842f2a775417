// The music player on libxmp: each song renders into the sound device's mix.
#include <xmp.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/music.h"
#include "platform/sound_device.h"

namespace plat {

namespace {

class XmpMusicPlayer final : public MusicPlayer, public AudioSource {
 public:
  explicit XmpMusicPlayer(SoundDevice& device) : device_(device) { device_.AddSource(this); }

  ~XmpMusicPlayer() override {
    device_.RemoveSource(this);
    for (auto& [handle, song] : songs_) Release(song);
  }

  SongHandle SongLoadFromFile(const char* path) override {
    if (!path) return 0;
    xmp_context ctx = xmp_create_context();
    if (!ctx) return 0;
    // Loading reads the file: done outside the mixer's lock.
    if (xmp_load_module(ctx, path) != 0) {
      xmp_free_context(ctx);
      return 0;
    }
    auto lock = device_.Lock();
    SongHandle handle = next_++;
    if (next_ == 0) next_ = 1;  // 0 is never a song
    songs_[handle] = Song{ctx, false, 0};
    return handle;
  }

  bool SongPlay(SongHandle handle) override {
    auto lock = device_.Lock();
    auto it = songs_.find(handle);
    if (it == songs_.end()) return false;
    Song& song = it->second;
    if (song.playing) xmp_end_player(song.ctx);
    song.playing = xmp_start_player(song.ctx, static_cast<int>(device_.Rate()), 0) == 0;
    song.order = 0;
    return song.playing;
  }

  bool SongFree(SongHandle handle) override {
    Song song;
    {
      auto lock = device_.Lock();
      auto it = songs_.find(handle);
      if (it == songs_.end()) return false;
      song = it->second;
      songs_.erase(it);
    }
    // Out of the list: the mixer no longer touches it.
    Release(song);
    return true;
  }

  int32_t SongGetOrder(SongHandle handle) override {
    auto lock = device_.Lock();
    auto it = songs_.find(handle);
    if (it == songs_.end() || !it->second.playing) return 0;
    return it->second.order;
  }

  // Called with the device lock held.
  void Render(float* mix, uint32_t frames, uint32_t rate) override {
    (void)rate;  // every song was started at the device's rate
    if (buffer_.size() < 2 * static_cast<size_t>(frames)) buffer_.resize(2 * static_cast<size_t>(frames));
    for (auto& [handle, song] : songs_) {
      if (!song.playing) continue;
      // loop 0: the song goes on from its restart position at its end, for ever.
      if (xmp_play_buffer(song.ctx, buffer_.data(), static_cast<int>(frames * 4), 0) != 0) {
        song.playing = false;
        continue;
      }
      for (uint32_t i = 0; i < 2 * frames; ++i) mix[i] += static_cast<float>(buffer_[i]);
      xmp_frame_info info;
      xmp_get_frame_info(song.ctx, &info);
      song.order = info.pos;
    }
  }

 private:
  struct Song {
    xmp_context ctx = nullptr;
    bool playing = false;
    int32_t order = 0;
  };

  static void Release(Song& song) {
    if (song.playing) xmp_end_player(song.ctx);
    xmp_release_module(song.ctx);
    xmp_free_context(song.ctx);
  }

  SoundDevice& device_;
  std::map<SongHandle, Song> songs_;  // guarded by the device lock
  SongHandle next_ = 1;
  std::vector<int16_t> buffer_;  // used only inside Render
};

}  // namespace

std::unique_ptr<MusicPlayer> CreateMusicPlayer(SoundDevice& device) { return std::make_unique<XmpMusicPlayer>(device); }

}  // namespace plat
