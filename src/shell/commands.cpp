// TForm1's command handler: what the selection of the current screen's widget group does, the
// start of a game, the web pages and the send-score flow.
#include "common/web_address.h"
#include "settings/options.h"
#include "shell/main_form.h"

namespace brinwick {

namespace {

// The help pages in order; the previous button of the first and the next button of the last
// change nothing.
constexpr int32_t kHelpOrder[] = {ScreenHelp1, ScreenHelp2, ScreenHelp3, ScreenHelp4, ScreenHelp5, ScreenHelp6};
constexpr int kHelpCount = static_cast<int>(std::size(kHelpOrder));

int HelpPageIndex(int32_t screen) {
  for (int i = 0; i < kHelpCount; ++i)
    if (kHelpOrder[i] == screen) return i;
  return -1;
}

}  // namespace

void TForm1::OpenWebPage(const std::string& url) { platform_.system.OpenUrl(url); }

void TForm1::StartGame() {
  if (state_.Config.MusicOn) PlaySong("1.xm");
  state_.ScreenState = ScreenGame;
  PlayEffect(effect::Win);
  // Recording starts before the session, whose start reads the clock.
  BeginRecording();
  // The session hides the pointer; the one it replaces goes with it.
  state_.CurrentGame = std::make_unique<TGame>(*this);
}

void TForm1::MainMenuCommand(int item) {
  switch (item) {
    case 0:
      StartGame();
      break;
    case 1:
      state_.ScreenState = ScreenOptions;
      break;
    case 2:
      state_.ScreenState = ScreenHighScores;
      break;
    case 3:
      state_.ScreenState = ScreenHelp1;
      break;
    case 4:
      OpenWebPage(HomePageUrl(state_.WebBase));
      break;
    case 5:
      state_.ScreenState = ScreenExitConfirm;
      TakeSnapshot();
      break;
    default:
      return;
  }
  PlayClick();
}

void TForm1::OptionsCommand(TDDOptBtnCollection& group) {
  // A press that hits no item still clicks.
  if (group.Hot) {
    switch (group.Position) {
      case OptWindowed:
      case OptFullScreen:
        SetWindowed(group.Position == OptWindowed);
        break;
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
      case OptName:
        group.NameField.Editing = !group.NameField.Editing;
        break;
      case OptBack:
        state_.ScreenState = ScreenMenu;
        break;
      default:
        break;
    }
  }
  PlayClick();
}

void TForm1::SendScoreFlow(bool yes) {
  // The waiting screen stands while the requests block the program.
  state_.ScreenState = ScreenPleaseWait;
  FLastFrameTick = platform_.system.GetTickCount() - 10;
  DrawFrame();
  if (yes) SendScore();
  else state_.ScreenState = ScreenHighScores;
  PlayClick();
}

void TForm1::RunCommand() {
  WidgetSet& w = state_.Widgets;
  const int32_t screen = state_.ScreenState;
  switch (screen) {
    case ScreenIntro:
      state_.ScreenState = ScreenMenu;
      return;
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
        case 1:
          OpenWebPage(WorldPageUrl(state_.WebBase));
          break;
        case 2:
          state_.ScreenState = ScreenMenu;
          break;
        default:
          return;
      }
      PlayClick();
      return;
    case ScreenExitConfirm:
      if (!w.YesNoButtons || !w.YesNoButtons->Hot) return;
      if (w.YesNoButtons->Choice) {
        state_.ExitConfirmed = true;
        platform_.app.Close();  // allowed now: the loop ends after this handler
        WriteConfig(ConfigPath(), state_.Config, state_.HighScores, *this);
      } else {
        state_.ScreenState = ScreenMenu;
        state_.ExitConfirmed = false;
      }
      PlayClick();
      return;
    case ScreenClearScores:
      if (!w.OkCancelButtons || !w.OkCancelButtons->Hot) return;
      if (w.OkCancelButtons->Choice) ResetHighScores(state_.HighScores);  // the file follows at the next write
      state_.ScreenState = ScreenHighScores;
      PlayClick();
      return;
    case ScreenNameEntry:
      if (!w.OkCancelButtons || !w.OkCancelButtons->Hot) return;
      if (w.OkCancelButtons->Choice) {
        const int32_t score = state_.CurrentGame ? state_.CurrentGame->Score : 0;
        InsertHighScore(ConfigPath(), state_.Config, state_.HighScores, *this, EnteredName(), score);
        state_.ScreenState = ScreenSendScore;
      } else {
        state_.ScreenState = ScreenMenu;
      }
      PlayClick();
      return;
    case ScreenSendScore:
    case ScreenConnectFailed:
      if (!w.YesNoButtons || !w.YesNoButtons->Hot) return;
      SendScoreFlow(w.YesNoButtons->Choice);
      return;
    case ScreenQuitGame:
      if (!w.YesNoButtons || !w.YesNoButtons->Hot) return;
      if (w.YesNoButtons->Choice && state_.CurrentGame) {
        NoteGameEvent(ReplayEvent::Quit);
        state_.CurrentGame->Phase = PhaseOver;
      }
      state_.ScreenState = ScreenGame;
      ShowCursor(false);
      PlayClick();
      return;
    default:
      break;
  }
  const int page = HelpPageIndex(screen);
  if (page < 0 || !w.HelpMenu || !w.HelpMenu->Hot) return;
  switch (w.HelpMenu->ItemIndex) {
    case 0:
      if (page == 0) return;  // no page before the first, and no click
      state_.ScreenState = kHelpOrder[page - 1];
      break;
    case 1:
      if (page == kHelpCount - 1) return;  // no page after the last
      state_.ScreenState = kHelpOrder[page + 1];
      break;
    case 2:
      state_.ScreenState = ScreenMenu;
      break;
    default:
      return;
  }
  PlayClick();
}

}  // namespace brinwick
