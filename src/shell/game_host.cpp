// TForm1 as the host of a game session: what the session reaches of the running program.
#include "shell/replay_tape.h"

namespace brinwick {

int32_t TForm1::GetScreenState() const { return state_.ScreenState; }
void TForm1::SetScreenState(int32_t screen) { state_.ScreenState = screen; }
uint32_t TForm1::TickCount() {
  // A played-back game gets the recorded counts, call by call; a recorded one has each noted.
  const uint32_t tick = playback_ ? playback_->frame.TickAt(playback_->calls++) : platform_.system.GetTickCount();
  if (recording_) recording_->writer.AddTick(tick);
  return tick;
}
std::mt19937& TForm1::RandomEngine() {
  // A session draws one number per call.
  ++state_.RandomDraws;
  return state_.Random;
}
const PictureTables& TForm1::Pictures() { return state_.Pictures; }
plat::InputDevice* TForm1::Keyboard() {
  if (playback_) return &playback_->keyboard;
  return playKeyboard_ ? playKeyboard_.get() : FKeyboard.get();
}
plat::InputDevice* TForm1::Mouse() { return playback_ ? &playback_->mouse : FMouse.get(); }
void TForm1::PlayEffect(int index) { DXWaveList1.PlayEffect(index); }
void TForm1::PlaySoundAt(int32_t x, int32_t y, int index) { DXWaveList1.PlaySoundAt(x, y, index); }
void TForm1::SetSoundPosition(int32_t x, int32_t y, int index) { DXWaveList1.SetSoundPosition(x, y, index); }
void TForm1::StopMusic() { MusicPlayer1.StopMusic(); }
void TForm1::PlaySong(const char* file) { MusicPlayer1.PlaySong(file); }
void TForm1::ShowCursor(bool show) { platform_.system.ShowCursor(show); }
void TForm1::SetCursorPos(int32_t x, int32_t y) { platform_.system.SetCursorPos(x, y); }
plat::Rect TForm1::WindowRect() const { return platform_.app.WindowRect(); }
const Settings& TForm1::Config() const { return state_.Config; }
const HighScoreTable& TForm1::HighScores() const { return state_.HighScores; }

}  // namespace brinwick
