// MainWindow's command handler: what the selection of the current screen's widget group does, the
// start of a game, the web pages and the send-score flow.
#include "common/web_address.h"
#include "settings/options.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

// A help screen's place in kHelpScreens; -1 for any other screen. The previous button of the
// first page and the next button of the last change nothing.
int HelpPageIndex(int32_t screen) {
  for (size_t i = 0; i < kHelpScreens.size(); ++i)
    if (kHelpScreens[i] == screen) return static_cast<int>(i);
  return -1;
}

constexpr int kHelpCount = static_cast<int>(kHelpScreens.size());

}  // namespace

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

void MainWindow::MainMenuCommand(int item) {
  switch (item) {
    case 0: StartGame(); break;
    case 1: state_.ScreenState = ScreenOptions; break;
    case 2: state_.ScreenState = ScreenHighScores; break;
    case 3: state_.ScreenState = ScreenHelp1; break;
    case 4: OpenWebPage(HomePageUrl(state_.WebBase)); break;
    case 5:
      state_.ScreenState = ScreenExitConfirm;
      TakeSnapshot();
      break;
    default: return;
  }
  PlayClick();
}

void MainWindow::OptionsCommand(OptionRows& group) {
  // A press that hits no item still clicks.
  if (group.Hot) {
    switch (group.Position) {
      case OptWindowed:
      case OptFullScreen: SetWindowed(group.Position == OptWindowed); break;
      case OptMusicOn:
        group.Rows[1].FirstOn = true;
        state_.Config.MusicOn = true;
        PlaySong("2.xm");
        break;
      case OptMusicOff:
        group.Rows[1].FirstOn = false;
        state_.Config.MusicOn = false;
        StopMusic();
        break;
      case OptSoundOn:
      case OptSoundOff:
        group.Rows[2].FirstOn = group.Position == OptSoundOn;
        SetSoundEnabled(group.Position == OptSoundOn);
        break;
      case OptName: group.NameField.Editing = !group.NameField.Editing; break;
      case OptBack: state_.ScreenState = ScreenMenu; break;
      default: break;
    }
  }
  PlayClick();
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

void MainWindow::DialogCommand(int32_t screen, bool choice) {
  switch (screen) {
    case ScreenExitConfirm:
      if (choice) {
        state_.ExitConfirmed = true;
        platform_.app.Close();  // allowed now: the loop ends after this handler
        if (!SaveConfig())
          platform_.app.MessageBox("The high scores and settings could not be saved:\n" + state_.TableUnsaved,
                                   "Brinwick");
      } else {
        state_.ScreenState = ScreenMenu;
        state_.ExitConfirmed = false;
      }
      break;
    case ScreenClearScores:
      if (choice) ResetHighScores(state_.HighScores);  // the file follows at the next write
      state_.ScreenState = ScreenHighScores;
      break;
    case ScreenNameEntry:
      if (choice) {
        const int32_t score = state_.CurrentGame ? state_.CurrentGame->Score : 0;
        PlaceHighScore(state_.HighScores, EnteredName(), score);
        SaveConfig();
        // Without a score server there is nowhere to send it: the table, as after "No".
        state_.ScreenState = HasWebServer(state_.WebBase) ? ScreenSendScore : ScreenHighScores;
      } else {
        state_.ScreenState = ScreenMenu;
      }
      break;
    case ScreenSendScore:
    case ScreenConnectFailed:
      SendScoreFlow(choice);  // clicks after its requests
      return;
    case ScreenDeleteReplay:
      if (choice) DeleteChosenReplay();
      state_.ScreenState = ScreenReplays;
      break;
    case ScreenQuitGame:
      if (choice && state_.CurrentGame) {
        NoteGameEvent(ReplayEvent::Quit);
        state_.CurrentGame->Phase = PhaseOver;
      }
      state_.ScreenState = ScreenGame;
      ShowCursor(false);
      break;
    default: return;
  }
  PlayClick();
}

void MainWindow::RunCommand() {
  WidgetSet& w = state_.Widgets;
  const int32_t screen = state_.ScreenState;
  if (DialogButtons* pair = DialogPair(w, FindScreen(screen).group)) {
    if (pair->Hot) DialogCommand(screen, pair->Choice);
    return;
  }
  switch (screen) {
    case ScreenIntro: state_.ScreenState = ScreenMenu; return;
    case ScreenMenu:
      if (w.MainMenu && w.MainMenu->Hot) MainMenuCommand(w.MainMenu->ItemIndex);
      return;
    case ScreenOptions:
      if (w.OptionsGroup) OptionsCommand(*w.OptionsGroup);
      return;
    case ScreenHighScores:
      if (!w.ScoresMenu || !w.ScoresMenu->Hot) return;
      switch (w.ScoresMenu->ItemIndex) {
        case 0:
          state_.ScreenState = ScreenClearScores;
          TakeSnapshot();
          break;
        case 1: OpenWebPage(WorldPageUrl(state_.WebBase)); break;
        case 2: state_.ScreenState = ScreenMenu; break;
        default: return;
      }
      PlayClick();
      return;
    default: break;
  }
  const int page = HelpPageIndex(screen);
  if (page < 0 || !w.HelpMenu || !w.HelpMenu->Hot) return;
  switch (w.HelpMenu->ItemIndex) {
    case 0:
      if (page == 0) return;  // no page before the first, and no click
      state_.ScreenState = kHelpScreens[static_cast<size_t>(page - 1)];
      break;
    case 1:
      if (page == kHelpCount - 1) return;  // no page after the last
      state_.ScreenState = kHelpScreens[static_cast<size_t>(page + 1)];
      break;
    case 2: state_.ScreenState = ScreenMenu; break;
    default: return;
  }
  PlayClick();
}

}  // namespace brinwick
