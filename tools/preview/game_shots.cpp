// Plays scripted games on the headless backend with the built game's pictures and writes
// screenshots of every phase, a storm level and a busy fight: game_shots OUTPUT_FOLDER.
// The water tiles are laid first, as the shell's game screen does.
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/busiest.h"
#include "game_fixture.h"
#include "png_writer.h"

namespace {

using namespace brinwick;

struct Player {
  game_test::FakeHost host{7};
  plat::Surface frame{800, 600};
  std::unique_ptr<GameSession> game;
  std::string out;
  int frames = 0;

  void Water() {
    frame.BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill | plat::kBlitWait, 0);
    plat::Surface* tile = host.pictures.ScreenPics[22].get();
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) frame.BlitAt(200 * col, 72 + 88 * row, tile, nullptr, plat::kBlitAtWait);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      host.tick += 6;
      Water();
      game->Frame(frame);
      host.Record(game->Outcome());
      ++frames;
    }
  }
  void Until(int8_t phase) {
    for (int i = 0; i < 20000 && game->Phase != phase; ++i) Step();
  }
  void Shot(const std::string& name) {
    std::string error;
    const std::string path = out + "/" + name + ".png";
    if (!runner::WritePng(frame, path, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    std::printf("%s: phase %d level %d kills %d score %d lives %d energy %d frame %d\n", name.c_str(), game->Phase,
                game->Level, game->Kills, game->Score, game->Lives, game->Energy, frames);
  }
  // Sweeps the gun and fires, moving back and forth.
  void Fight(int n) {
    for (int i = 0; i < n && game->Phase == PhasePlaying; ++i) {
      const bool right = (frames / 90) % 2 == 0;
      host.hub.MouseMotion(right ? 3 : -3, (frames / 25) % 2 == 0 ? 2 : -2);
      host.hub.MouseButton(0, true);
      Step();
    }
    host.hub.MouseButton(0, false);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: game_shots OUTPUT_FOLDER\n");
    return 2;
  }
  Player p;
  p.out = argv[1];
  std::filesystem::create_directories(p.out);
  if (!p.host.LoadPictures()) {
    std::fprintf(stderr, "no pack: set BRINWICK_GAME_DIR to the built game folder\n");
    return 1;
  }
  p.game = std::make_unique<GameSession>(p.host);
  p.Step();
  p.Step(20);
  p.Shot("1-arriving");
  p.Until(PhaseBanner);
  p.Step(30);
  p.Shot("2-banner");
  p.Until(PhasePlaying);
  p.Fight(700);
  p.Shot("3-playing");
  // A busy fight: level 9 has ten units at once; every weapon stocked.
  p.game->Level = 9;
  p.game->Kills = 0;
  p.game->Ammo = {99, 50, 50, 50, 50};
  p.game->Phase = PhaseClearing;
  p.Until(PhasePlaying);
  p.game->Weapon = 4;
  p.Fight(1500);
  p.Shot("4-busy-fight");
  p.game->Weapon = 2;
  p.Fight(200);
  p.Shot("5-busy-fight-double");
  // The busiest frame the benchmark draws.
  {
    std::unique_ptr<GameSession> busiest;
    game_test::BuildBusiest(p.host, busiest);
    p.host.hub.KeyDown(plat::kScanLeftCtrl);
    p.host.tick += 6;
    p.Water();
    busiest->Frame(p.frame);
    p.host.hub.KeyUp(plat::kScanLeftCtrl);
    std::swap(p.game, busiest);
    p.Shot("5b-busiest");
    std::swap(p.game, busiest);
  }
  // The ship lost: the explosions run over a still playfield.
  p.game->Energy = 0;
  p.Step();
  p.Step(3);
  p.Shot("6-clearing");
  // A storm level.
  p.game->Level = 3;
  p.game->Kills = 0;
  p.Until(PhaseArriving);
  p.Until(PhaseBanner);
  p.Shot("7-storm-banner");
  p.Until(PhasePlaying);
  p.Fight(1200);
  p.Shot("8-storm-playing");
  // The last ship lost.
  p.game->Lives = 1;
  p.game->Energy = 0;
  p.Step();
  p.Step(100);
  p.Shot("9-over");
  p.Until(PhaseOver);
  for (int i = 0; i < 1000 && p.host.gameOvers == 0; ++i) p.Step();
  std::printf("game over reported: %s\n", p.host.gameOvers ? "yes" : "no");
  return 0;
}
