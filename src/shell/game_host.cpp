// MainWindow as the host of a game session: what the session reaches of the running program.
#include "shell/replay_tape.h"

namespace brinwick {

uint32_t MainWindow::TickCount() {
  // A played-back game gets the recorded counts, call by call; a recorded one has each noted.
  const uint32_t tick = playback_ ? playback_->frame.TickAt(playback_->calls++) : platform_.system.TickCount();
  if (recording_) recording_->writer.AddTick(tick);
  return tick;
}
std::mt19937& MainWindow::RandomEngine() {
  // A session draws one number per call.
  ++state_.RandomDraws;
  return state_.Random;
}
const PictureTables& MainWindow::Pictures() { return state_.Pictures; }
plat::InputDevice* MainWindow::Keyboard() {
  if (playback_) return &playback_->keyboard;
  return playKeyboard_ ? playKeyboard_.get() : KeyboardDevice.get();
}
plat::InputDevice* MainWindow::Mouse() { return playback_ ? &playback_->mouse : MouseDevice.get(); }
void MainWindow::PlayEffect(int index) { SoundBank.PlayEffect(index); }
void MainWindow::PlaySoundAt(int32_t x, int32_t y, int index) { SoundBank.PlaySoundAt(x, y, index); }
void MainWindow::SetSoundPosition(int32_t x, int32_t y, int index) { SoundBank.SetSoundPosition(x, y, index); }
void MainWindow::StopMusic() { SongPlayer.StopMusic(); }
void MainWindow::PlaySong(const char* file) { SongPlayer.PlaySong(file); }
void MainWindow::ShowCursor(bool show) { platform_.system.ShowCursor(show); }

void MainWindow::ActOnGameOutcome(const FrameOutcome& outcome) {
  if (outcome.PointerHome) {
    // Back to a point well inside the window, so that the relative motion never stops at the
    // screen's edge.
    const plat::Rect window = platform_.app.WindowRect();
    platform_.system.SetCursorPos(window.left + kPointerHomeX, window.top + kPointerHomeY);
  }
  if (outcome.Song == SongWish::Silence) StopMusic();
  if (outcome.GameOver) {
    const bool madeTable = state_.HighScores[kHighScoreCount - 1].Score < state_.CurrentGame->Score;
    state_.ScreenState = madeTable ? ScreenNameEntry : ScreenMenu;
    ShowCursor(true);
  }
  if (outcome.Song == SongWish::Menu && state_.Config.MusicOn) PlaySong("2.xm");
}

}  // namespace brinwick
