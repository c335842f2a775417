// A fake host for game sessions: a clock the test sets (started high, as a real machine's is),
// the program's random generator, the input hub's keyboard and mouse, recorded sounds, music
// and cursor calls, and optionally the built game's pictures.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/enemy.h"
#include "game/game.h"
#include "game/game_host.h"
#include "game/map.h"
#include "game/ship.h"
#include "graphics/pictures.h"
#include "platform/headless/headless.h"
#include "platform/input_devices.h"

namespace game_test {

struct Sound {
  int index;
  int32_t x, y;  // -1, -1 for a plain play
  bool operator==(const Sound&) const = default;
};

class FakeHost : public brinwick::GameHost {
 public:
  explicit FakeHost(uint32_t seed = 1) : rng(seed), hub([this] { return tick; }) {
    hub.Create();
    hub.CreateDevice(plat::DeviceKind::Keyboard, &keyboard);
    keyboard->SetDataFormat(plat::DataFormat::Keyboard);
    keyboard->Acquire();
    hub.CreateDevice(plat::DeviceKind::Mouse, &mouse);
    mouse->SetDataFormat(plat::DataFormat::Mouse);
    mouse->Acquire();
  }

  // The built game's pack (BRINWICK_GAME_DIR); false when it cannot be found.
  bool LoadPictures() {
    const char* dir = std::getenv("BRINWICK_GAME_DIR");
    if (!dir) return false;
    const std::string pack = std::string(dir) + "/Data/Data.pp";
    if (!std::filesystem::exists(pack)) return false;
    // A copy of our own: the loader holds the pack exclusively while it reads, and suites run
    // side by side.
    static int copies = 0;
    const std::filesystem::path own = std::filesystem::temp_directory_path() /
                                      ("game_test_pack_" + std::to_string(::getpid()) + "_" + std::to_string(++copies));
    std::filesystem::copy_file(pack, own, std::filesystem::copy_options::overwrite_existing);
    brinwick::LoadAllPictures(backend.video(), pictures, {}, own.string());
    std::filesystem::remove(own);
    return pictures.FilledCount() == 82;
  }

  uint32_t TickCount() override { return tick; }
  std::mt19937& RandomEngine() override { return rng; }
  const brinwick::PictureTables& Pictures() override { return pictures; }
  plat::InputDevice* Keyboard() override { return keyboard.get(); }
  plat::InputDevice* Mouse() override { return mouse.get(); }
  void PlayEffect(int index) override { sounds.push_back({index, -1, -1}); }
  void PlaySoundAt(int32_t x, int32_t y, int index) override { sounds.push_back({index, x, y}); }
  void SetSoundPosition(int32_t, int32_t, int) override {}
  // What a frame asked of the program, as the shell would read it after the frame.
  void Record(const brinwick::FrameOutcome& outcome) {
    if (outcome.Song != brinwick::SongWish::Keep) songs.push_back(outcome.Song);
    gameOvers += outcome.GameOver;
    pointerHomes += outcome.PointerHome;
  }

  int Count(int index) const {
    int n = 0;
    for (const Sound& s : sounds) n += s.index == index;
    return n;
  }

  plat::headless::Backend backend;
  uint32_t tick = 1000000;
  std::mt19937 rng;
  brinwick::PictureTables pictures;
  plat::InputHub hub;
  std::unique_ptr<plat::InputDevice> keyboard, mouse;
  std::vector<Sound> sounds;
  std::vector<brinwick::SongWish> songs;
  int gameOvers = 0;
  int pointerHomes = 0;
};

// A session on a fake host with an 800 x 600 frame; frames advance the clock 6 ms each.
class GameTest : public ::testing::Test {
 protected:
  GameTest() : frame(800, 600) {}

  brinwick::GameSession& NewGame() {
    game = std::make_unique<brinwick::GameSession>(host);
    return *game;
  }
  void Step(int frames = 1, uint32_t ms = 6) {
    for (int i = 0; i < frames; ++i) {
      host.tick += ms;
      game->Frame(frame);
      host.Record(game->Outcome());
    }
  }
  // Runs frames until the phase is `phase`; false after `limit` frames.
  bool StepUntil(int8_t phase, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (game->Phase == phase) return true;
      Step();
    }
    return game->Phase == phase;
  }
  // Straight into play at the current level: the layout generated, the banner over.
  void StartPlaying() {
    if (!game) NewGame();
    ASSERT_TRUE(StepUntil(brinwick::PhasePlaying));
  }

  FakeHost host;
  plat::Surface frame;
  // What a unit's step records, painted onto `frame` as it comes (for the suites that step one
  // unit at a time).
  brinwick::FramePicture onFrame{frame};
  std::unique_ptr<brinwick::GameSession> game;
};

}  // namespace game_test
