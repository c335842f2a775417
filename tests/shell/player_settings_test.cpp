// settings.ini in the running program: the volumes measured in what the null sound device mixes,
// the command line's silencing, and a game played with other keys in the headless runner that is
// the same game as with the default keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/web_address.h"
#include "platform/headless/headless.h"
#include "platform/sound_device.h"
#include "shell/game_folder.h"
#include "shell/headless_run.h"
#include "shell/main_window.h"
#include "sound/sound_effects.h"
#include "sound/tiny_xm.h"

namespace {

namespace fs = std::filesystem;

// A folder named after the running case, holding the small pack (CTest runs a suite's cases at once).
fs::path CaseFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  return dir;
}

// Root mean square of `frames` stereo frames mixed now.
double MixedRms(plat::SoundDevice& device, uint32_t frames) {
  std::vector<int16_t> out(2 * frames);
  device.Mix(out.data(), frames);
  double sum = 0;
  for (int16_t s : out) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(out.size()));
}

struct Levels {
  double music = 0, effects = 0;
};

// A program with the module as its menu music and `settings` as settings.ini (none when empty):
// the music alone over its first 100 ms, then an effect alone over its first 50 ms.
Levels Measure(const std::string& settings, bool muteMusic = false, bool muteSound = false) {
  plat::headless::Backend backend;
  brinwick::ProgramState state;
  state.WorkingFolder = CaseFolder();
  testing_xm::WriteFile(state.WorkingFolder / "sound/2.xm", testing_xm::TinyXm());
  if (!settings.empty()) std::ofstream(state.WorkingFolder / "settings.ini") << settings;
  state.MuteMusic = muteMusic;
  state.MuteSound = muteSound;
  brinwick::MainWindow form(backend.platform(), state);
  backend.app().AttachWindow(form);
  Levels l;
  plat::SoundDevice& device = backend.sound();
  // Whatever effect the start played is stopped: the music alone.
  device.StopAll();
  l.music = MixedRms(device, 4410);
  form.StopMusic();
  form.PlayEffect(brinwick::effect::Win);
  l.effects = MixedRms(device, 2205);
  return l;
}

TEST(PlayerVolumes, ScaleTheMixedMusicAndEffectsApart) {
  const Levels full = Measure("");
  ASSERT_GT(full.music, 100.0) << "the module is not heard at all";
  ASSERT_GT(full.effects, 100.0) << "the effect is not heard at all";
  struct Case {
    const char* settings;
    double music, effects;  // fractions of the full levels
  };
  const Case cases[] = {
      {"music_volume = 100\neffects_volume = 100\n", 1.0, 1.0},
      {"music_volume = 0\n", 0.0, 1.0},
      {"effects_volume = 0\n", 1.0, 0.0},
      {"music_volume = 0\neffects_volume = 0\n", 0.0, 0.0},
      {"music_volume = 50\neffects_volume = 25\n", 0.5, 0.25},
      // A bad value is ignored: the level stays full.
      {"music_volume = 150\neffects_volume = 10\n", 1.0, 0.1},
  };
  for (const Case& c : cases) {
    const Levels l = Measure(c.settings);
    RecordProperty(std::string("rms ") + c.settings, std::to_string(l.music) + " " + std::to_string(l.effects));
    EXPECT_NEAR(l.music, full.music * c.music, full.music * 0.01 + 1.0) << c.settings;
    EXPECT_NEAR(l.effects, full.effects * c.effects, full.effects * 0.01 + 1.0) << c.settings;
  }
}

TEST(PlayerVolumes, TheCommandLineSilencesMusicOrEffectsForThisStartOnly) {
  const Levels full = Measure("");
  const Levels noMusic = Measure("", true, false);
  const Levels noSound = Measure("", false, true);
  EXPECT_EQ(noMusic.music, 0.0);
  EXPECT_NEAR(noMusic.effects, full.effects, 1.0);
  EXPECT_NEAR(noSound.music, full.music, 1.0);
  EXPECT_EQ(noSound.effects, 0.0);
  // Nothing of it reaches the files: settings.ini keeps its defaults and Config.cfg its switches.
  const fs::path dir = fs::current_path() / "PlayerVolumes.TheCommandLineSilencesMusicOrEffectsForThisStartOnly";
  EXPECT_EQ(shell_test::ReadFile(dir / "settings.ini"), brinwick::DefaultSettingsText());
}

TEST(StartOptions, TheDisplayModeOfTheCommandLineHoldsAtStartAndLeavesConfigCfgAlone) {
  for (bool windowed : {false, true}) {
    plat::headless::Backend backend;
    brinwick::ProgramState state;
    state.WorkingFolder = CaseFolder();
    // Config.cfg as the player left it: the other mode.
    brinwick::Settings stored;
    stored.Windowed = !windowed;
    const std::vector<uint8_t> bytes = brinwick::EncodeConfig(stored, brinwick::HighScoreTable{});
    std::ofstream(state.WorkingFolder / "Config.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    state.StartWindowed = windowed;
    brinwick::MainWindow form(backend.platform(), state);
    backend.app().AttachWindow(form);
    backend.RunFor(100);
    EXPECT_EQ(state.Config.Windowed, windowed);
    EXPECT_EQ(backend.FullScreen(), !windowed);
    EXPECT_EQ(form.DisplayToggle(), windowed);
    const std::string after = shell_test::ReadFile(state.WorkingFolder / "Config.cfg");
    EXPECT_EQ(after, std::string(bytes.begin(), bytes.end()));
  }
}

// The exit dialog's Yes writes Config.cfg: the mode the command line set is not stored in it,
// unless the player switched with Alt+Enter (then the mode chosen is), or maximised the window.
TEST(StartOptions, TheCommandLinesDisplayModeIsNotStoredUnlessThePlayerChangesIt) {
  struct Case {
    const char* name;
    bool startWindowed;
    bool fileWindowed;
    int altEnters;  // display switches by the player before leaving
    bool storedWindowed;
  };
  const Case cases[] = {
      {"fullscreen_kept_out", false, true, 0, true}, {"window_kept_out", true, false, 0, false},
      {"same_as_file", true, true, 0, true},         {"switched_once", false, true, 1, true},
      {"switched_twice", false, true, 2, false},
  };
  for (const Case& c : cases) {
    plat::headless::Backend backend;
    brinwick::ProgramState state;
    state.WorkingFolder = CaseFolder();
    brinwick::Settings stored;
    stored.Windowed = c.fileWindowed;
    shell_test::WriteConfigFile(state.WorkingFolder, stored, brinwick::HighScoreTable{});
    state.StartWindowed = c.startWindowed;
    brinwick::MainWindow form(backend.platform(), state);
    backend.app().AttachWindow(form);
    backend.RunFor(100);
    state.ScreenState = brinwick::ScreenMenu;
    for (int i = 0; i < c.altEnters; ++i) {
      backend.input().KeyDown(plat::kScanLeftAlt);
      backend.KeyDown(plat::kScanEnter);
      backend.Turn();
      backend.KeyUp(plat::kScanEnter);
      backend.input().KeyUp(plat::kScanLeftAlt);
      backend.RunFor(400);
    }
    // Escape on the menu, then Y on the exit dialog.
    for (uint8_t key : {plat::kScanEscape, plat::kScanY}) {
      backend.KeyDown(key);
      backend.Turn();
      backend.KeyUp(key);
      backend.RunFor(50);
    }
    ASSERT_TRUE(backend.app().Terminated()) << c.name << ": the exit dialog did not end the program";
    const std::string after = shell_test::ReadFile(state.WorkingFolder / "Config.cfg");
    ASSERT_FALSE(after.empty()) << c.name;
    EXPECT_EQ(after[0], c.storedWindowed ? 1 : 0) << c.name;
  }
}

// The score server's address: the build's < settings.ini < the environment < the runner's own.
TEST(ScoreServer, SettingsOverrideTheBuildAndYieldToTheEnvironmentAndTheRunner) {
  const char* saved = std::getenv("BRINWICK_SCORE_SERVER");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* settings;
    const char* env;       // null: unset
    const char* given;     // the runner's --web-host address, or null
    std::string expected;  // empty: the build's
  };
  unsetenv("BRINWICK_SCORE_SERVER");
  const std::string build = brinwick::DefaultWebBase();
  const Case cases[] = {
      {"", nullptr, nullptr, build},
      {"score_server =\n", nullptr, nullptr, build},
      {"score_server = http://scores.example.org:9000/\n", nullptr, nullptr, "http://scores.example.org:9000"},
      {"score_server = http://scores.example.org:9000\n", "http://env.example:1", nullptr, "http://env.example:1"},
      {"score_server = http://scores.example.org:9000\n", "http://env.example:1", "http://given:2", "http://given:2"},
      {"score_server = scores.example.org\n", nullptr, nullptr, build},
  };
  for (const Case& c : cases) {
    if (c.env) setenv("BRINWICK_SCORE_SERVER", c.env, 1);
    else unsetenv("BRINWICK_SCORE_SERVER");
    plat::headless::Backend backend;
    brinwick::ProgramState state;
    state.WorkingFolder = CaseFolder();
    if (*c.settings) std::ofstream(state.WorkingFolder / "settings.ini") << c.settings;
    if (c.given) {
      state.WebBase = c.given;
      state.WebBaseGiven = true;
    } else {
      state.WebBase = brinwick::DefaultWebBase();
    }
    brinwick::MainWindow form(backend.platform(), state);
    backend.app().AttachWindow(form);
    EXPECT_EQ(state.WebBase, c.expected) << c.settings << (c.env ? c.env : "") << (c.given ? c.given : "");
  }
  if (saved) setenv("BRINWICK_SCORE_SERVER", keep.c_str(), 1);
  else unsetenv("BRINWICK_SCORE_SERVER");
}

// The runner's script of a short game with `k` naming the keys of play: sailing, aiming, firing,
// a weapon change and a pause and its end, with the state after each.
std::string GameScript(const std::map<std::string, std::string>& k) {
  auto key = [&](const char* name) { return k.at(name); };
  std::string s = "seed 21\nkey Space\nwait 100\nkey Enter\nwait 3200\nexpect phase 1\n";
  s += "hold " + key("fire") + "\nhold " + key("right") + "\nwait 900\nrelease " + key("right") + "\n";
  s += "hold " + key("aim_up") + "\nwait 400\nrelease " + key("aim_up") + "\nstate\nshot moved.png\n";
  s += "hold " + key("left") + "\nhold " + key("aim_down") + "\nwait 1500\nrelease " + key("left") + "\nrelease " +
       key("aim_down") + "\n";
  for (int i = 0; i < 6; ++i) s += "hold " + key("aim_up") + "\nwait 60\nrelease " + key("aim_up") + "\nwait 400\n";
  s += "key " + key("next_weapon") + "\nwait 500\nstate\nkey " + key("pause") + "\nwait 50\nstate\nkey " +
       key("pause") + "\nwait 2000\nrelease " + key("fire") + "\nstate\n";
  return s;
}

fs::path RunnerFolder(const std::string& name, const std::string& settings) {
  const fs::path dir = fs::current_path() / name;
  fs::remove_all(dir);
  shell_test::WriteSmallPack(dir);
  if (!settings.empty()) std::ofstream(dir / "settings.ini") << settings;
  return dir;
}

TEST(PlayerKeys, AGameWithOtherKeysIsTheGameOfTheDefaultOnes) {
  const std::map<std::string, std::string> defaults = {
      {"left", "Left"},  {"right", "Right"},       {"aim_up", "Up"}, {"aim_down", "Down"},
      {"fire", "LCtrl"}, {"next_weapon", "Space"}, {"pause", "P"}};
  const std::map<std::string, std::string> remapped = {{"left", "A"},     {"right", "D"}, {"aim_up", "W"},
                                                       {"aim_down", "S"}, {"fire", "J"},  {"next_weapon", "K"},
                                                       {"pause", "Q"}};
  const std::string bindings = "left = A\nright = D\naim_up = W\naim_down = S\nfire = J\nnext_weapon = K\npause = Q\n";
  const auto a = shell_test::RunHeadless(BRINWICK_HEADLESS, RunnerFolder("keys.default", ""), GameScript(defaults),
                                         fs::current_path() / "keys.default");
  const auto b = shell_test::RunHeadless(BRINWICK_HEADLESS, RunnerFolder("keys.remapped", bindings),
                                         GameScript(remapped), fs::current_path() / "keys.remapped");
  const auto c = shell_test::RunHeadless(BRINWICK_HEADLESS, RunnerFolder("keys.old", bindings), GameScript(defaults),
                                         fs::current_path() / "keys.old");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(b.err, "");
  // The pause key paused (screen 33) and the game had moved on: a real game, not an idle one.
  EXPECT_NE(a.out.find("screen=33"), std::string::npos) << a.out;
  EXPECT_EQ(a.out, b.out) << "the same moves on other keys played another game";
  // With other keys bound, the default ones do nothing in play: no pause, another game.
  EXPECT_EQ(c.out.find("screen=33"), std::string::npos) << c.out;
  // The frames after sailing and aiming: the same on other keys, another on the old ones.
  const std::string shotA = shell_test::ReadFile(fs::current_path() / "keys.default/moved.png");
  ASSERT_FALSE(shotA.empty());
  EXPECT_EQ(shell_test::ReadFile(fs::current_path() / "keys.remapped/moved.png"), shotA);
  EXPECT_NE(shell_test::ReadFile(fs::current_path() / "keys.old/moved.png"), shotA);
}

}  // namespace
