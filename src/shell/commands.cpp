// MainWindow's command handler, which the current screen's unit answers, and the commands the
// screens share: the start of a game, the web pages, the settings written, the send-score flow.
#include "common/web_address.h"
#include "settings/options.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

void MainWindow::OpenWebPage(const std::string& url) {
  // A copy without a score server has no pages: it says so, and the screen stays.
  if (!HasWebServer(state_.WebBase)) {
    platform_.app.MessageBox(kNoScoreServerMessage, "Brinwick");
    return;
  }
  // With no browser to hand it to, the address is shown, so that the player can copy it.
  if (!platform_.system.OpenUrl(url)) platform_.app.MessageBox(UnopenedAddressMessage(url), "Brinwick");
}

void MainWindow::StartGame() {
  if (state_.Config.MusicOn) PlaySong("1.xm");
  state_.ScreenState = ScreenGame;
  PlayEffect(effect::Win);
  // Recording starts before the session, whose start reads the clock.
  BeginRecording();
  // The game hides the pointer; the session it replaces goes with it.
  ShowCursor(false);
  state_.CurrentGame = std::make_unique<GameSession>(*this);
}

bool MainWindow::SaveConfig() {
  Settings stored = state_.Config;
  if (state_.StoredWindowed) stored.Windowed = *state_.StoredWindowed;
  stored.PlayerName = NameFieldText();
  const bool saved = WriteConfig(ConfigPath(), stored, state_.HighScores);
  state_.Config.PlayerName = stored.PlayerName;
  state_.TableUnsaved = saved ? "" : "The high scores could not be saved to " + std::string(kConfigFileName);
  return saved;
}

void MainWindow::SendScoreFlow(bool yes) {
  // The waiting screen stands while the requests block the program.
  state_.ScreenState = ScreenPleaseWait;
  LastFrameTick = platform_.system.TickCount() - 10;
  DrawFrame();
  if (yes) SendScore();
  else state_.ScreenState = ScreenHighScores;
  PlayClick();
}

void MainWindow::RunCommand() { FindScreen(state_.ScreenState).unit().Command(*this); }

}  // namespace brinwick
