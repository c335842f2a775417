// MainWindow and settings.ini: read at start-up before Config.cfg, its problems reported on stderr,
// its volumes given to the mixer and its score server to the web addresses.
#include <cstdio>

#include "common/web_address.h"
#include "shell/main_window.h"

namespace brinwick {

void MainWindow::LoadPlayerSettings() {
  std::vector<std::string> problems;
  state_.Player = LoadSettings(state_.WorkingFolder / kSettingsFileName, &problems);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  // A first start that could not write the file says so on the menus too.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(state_.WorkingFolder / kSettingsFileName, ec)))
    state_.SettingsUnsaved = std::string(kSettingsFileName) + " could not be written; the defaults apply";
  // The build's address < settings.ini < the environment < the runner's --web-host.
  // Without a score_server the address stays the one the program was given.
  if (!state_.WebBaseGiven && !state_.Player.ScoreServer.empty())
    state_.WebBase = DefaultWebBase(state_.Player.ScoreServer);
  ApplyVolumes();
}

void MainWindow::ApplyVolumes() {
  platform_.sound.SetMasterVolumes(state_.MuteSound ? 0 : state_.Player.EffectsVolume,
                                   state_.MuteMusic ? 0 : state_.Player.MusicVolume);
}

}  // namespace brinwick
