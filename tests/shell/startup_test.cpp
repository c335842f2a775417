// The main window's start-up with its settings file, picture pack and menu music, and what it
// does when the pack cannot be read at start or on a later reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "settings/options.h"
#include "shell/game_folder.h"
#include "shell/main_window.h"
#include "sound/tiny_xm.h"

namespace {

namespace fs = std::filesystem;
using brinwick::MainWindow;
using brinwick::ProgramState;

// A game folder of the current case's own: a pack of 70 small pictures, and the menu track
// when asked for.
fs::path GameFolder(bool withMenuTrack = false) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  if (withMenuTrack) {
    fs::create_directories(dir / "sound");
    const std::vector<uint8_t> xm = testing_xm::TinyXm();
    std::ofstream(dir / "sound/2.xm", std::ios::binary)
        .write(reinterpret_cast<const char*>(xm.data()), static_cast<std::streamsize>(xm.size()));
  }
  return dir;
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Program {
  explicit Program(const fs::path& folder) {
    state.WorkingFolder = folder;
    form = std::make_unique<MainWindow>(backend.platform(), state);
    backend.app().AttachWindow(*form);
  }
  plat::headless::Backend backend;
  ProgramState state;
  std::unique_ptr<MainWindow> form;
};

TEST(Startup, FirstStartWritesTheDefaultFileAndLoadsEveryPicture) {
  const fs::path dir = GameFolder();
  Program p(dir);
  brinwick::Settings defaults;
  brinwick::HighScoreTable table;
  brinwick::ResetHighScores(table);
  EXPECT_EQ(ReadBytes(dir / "Config.cfg"), brinwick::EncodeConfig(defaults, table));
  EXPECT_EQ(ReadBytes(dir / "Config.cfg").size(), 144u);
  EXPECT_EQ(p.state.Pictures.FilledCount(), 82);
  EXPECT_EQ(p.backend.ExitStatus(), 0);
  EXPECT_TRUE(p.backend.MessageBoxes().empty());
}

TEST(Startup, TheStoredSettingsDecideDisplayAndSound) {
  const fs::path dir = GameFolder();
  brinwick::Settings stored;
  stored.Windowed = false;
  stored.SoundOn = false;
  stored.MusicOn = false;
  stored.PlayerName = "NEMO";
  brinwick::HighScoreTable table;
  brinwick::ResetHighScores(table);
  table[0] = {"ACE", 5000};
  WriteBytes(dir / "Config.cfg", brinwick::EncodeConfig(stored, table));

  Program p(dir);
  EXPECT_FALSE(p.state.Config.Windowed);
  EXPECT_TRUE(p.backend.FullScreen());
  EXPECT_FALSE(p.form->SoundBank.SoundOn());
  // The options field holds the stored name in its display case from the start, so what is
  // written back does not depend on whether the options screen was drawn meanwhile.
  EXPECT_EQ(p.form->NameFieldText(), "Nemo");
  EXPECT_EQ(p.state.HighScores[0].Name, "ACE");
  EXPECT_EQ(p.form->SongPlayer.Handle(), 0u);

  // The name the options field holds reaches the file at the next write.
  p.form->SaveConfig();
  stored.PlayerName = "Nemo";
  EXPECT_EQ(ReadBytes(dir / "Config.cfg"), brinwick::EncodeConfig(stored, table));
}

TEST(Startup, MenuMusicStartsWhenMusicIsOn) {
  const fs::path dir = GameFolder(/*withMenuTrack=*/true);
  Program p(dir);
  EXPECT_NE(p.form->SongPlayer.Handle(), 0u);
}

TEST(Startup, MissingMenuTrackLeavesTheGameSilentAndRunning) {
  const fs::path dir = GameFolder();
  Program p(dir);
  EXPECT_EQ(p.form->SongPlayer.Handle(), 0u);
  p.backend.RunFor(50);
  EXPECT_GT(p.form->FramesDrawn(), 0u);
  EXPECT_EQ(p.backend.ExitStatus(), 0);
}

TEST(Startup, AMissingPackEndsTheProgramWithItsMessage) {
  const fs::path dir = GameFolder();
  fs::remove(dir / "Data/Data.pp");
  Program p(dir);
  EXPECT_EQ(p.backend.ExitStatus(), 1);
  ASSERT_EQ(p.backend.MessageBoxes().size(), 1u);
  EXPECT_NE(p.backend.MessageBoxes()[0].find("Cannot open file " + (dir / "Data/Data.pp").string()), std::string::npos)
      << p.backend.MessageBoxes()[0];
}

TEST(Startup, AFailedReloadShowsItsMessageOnceAndTheProgramGoesOn) {
  const fs::path dir = GameFolder();
  Program p(dir);
  p.backend.RunFor(20);
  // The pack is cut short after the start; then the display is rebuilt three times (Alt+Enter),
  // each rebuild reading the pictures again.
  std::vector<uint8_t> pack = ReadBytes(dir / "Data/Data.pp");
  pack.resize(pack.size() / 2);
  WriteBytes(dir / "Data/Data.pp", pack);
  for (bool windowed : {false, true, false}) {
    p.form->SetWindowed(windowed);
    p.form->LastFrameTick = p.backend.Now() - 10;
    p.form->DrawFrame();
  }
  EXPECT_EQ(p.backend.ExitStatus(), 0);
  ASSERT_EQ(p.backend.MessageBoxes().size(), 1u);
  EXPECT_NE(p.backend.MessageBoxes()[0].find("Stream read error"), std::string::npos) << p.backend.MessageBoxes()[0];
  // Every slot still holds a picture: the ones read again and the ones kept from before.
  EXPECT_EQ(p.state.Pictures.FilledCount(), 82);
  p.backend.RunFor(20);
  EXPECT_EQ(p.backend.ExitStatus(), 0);
}

}  // namespace
