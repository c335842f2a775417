// MainWindow's replay screen: the saved games newest first, chosen by the keys or the pointer,
// played back with a label and speed keys, deleted after a question, and a summary at the end.
#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics/pictures.h"
#include "graphics/text_draw.h"
#include "platform/drawing.h"
#include "shell/main_window.h"
#include "shell/replay_tape.h"

namespace brinwick {

namespace {

// Colours as the other panels have them (BGR): dark blue text, brown headings, orange for the
// chosen row on a pale blue bar, red for a replay that cannot be played.
constexpr plat::Rgb kTextColour = plat::MakeRgb(0, 51, 153);
constexpr plat::Rgb kHeadingColour = plat::MakeRgb(120, 72, 30);
constexpr plat::Rgb kChosenColour = plat::MakeRgb(255, 153, 0);
constexpr plat::Rgb kChosenBar = plat::MakeRgb(214, 228, 242);
constexpr plat::Rgb kProblemColour = plat::MakeRgb(190, 30, 30);
constexpr plat::Rgb kWoodText = plat::MakeRgb(255, 240, 200);
constexpr plat::Rgb kLabelColour = plat::MakeRgb(255, 204, 51);

// The list inside the panel: ten rows of 26 pixels from y 228.
constexpr int kRowsShown = 10;
constexpr int32_t kFirstRowY = 228;
constexpr int32_t kRowHeight = 26;
constexpr int32_t kRowLeft = 48;
constexpr int32_t kRowRight = 756;
// Columns: date, score, level, length, the table mark.
constexpr int32_t kDateX = 60, kScoreX = 330, kLevelX = 450, kLengthX = 540, kTableX = 650;
// The Back label on the panel's wooden foot, and the "Replays" link of the menu and the table.
// The panel's own Back button (drawn in its picture).
constexpr plat::Rect kBackLabel{20, 558, 142, 584};
// Where the "Replays" plaque sits: on the pier of the main menu, on the wooden foot of the table.
constexpr plat::Rect kLinkOnMenu{296, 516, 466, 548};
constexpr plat::Rect kLinkOnScores{598, 556, 768, 586};

const plat::Rect& LinkRect(int32_t screen) { return screen == ScreenHighScores ? kLinkOnScores : kLinkOnMenu; }

bool Inside(const plat::Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The row of the list under (x, y) counting from the first shown, or -1.
int RowAt(int32_t x, int32_t y) {
  if (x < kRowLeft || x >= kRowRight || y < kFirstRowY - 2) return -1;
  const int row = (y - (kFirstRowY - 2)) / kRowHeight;
  return row < kRowsShown ? row : -1;
}

std::string Cut(const std::string& text, size_t limit) {
  return text.size() <= limit ? text : text.substr(0, limit - 3) + "...";
}

}  // namespace

int MainWindow::ReplaySpeed() const { return playback_ ? static_cast<int>(playback_->speed) : 0; }

uint64_t MainWindow::ReplayFramesPlayed() const { return playback_ ? playback_->stepped : 0; }

int MainWindow::ReplayStepLimit() const { return kMaxReplaySteps * std::max(1, ReplaySpeed()); }

void MainWindow::OpenReplayList() {
  replayList_ = ListSavedReplays(state_.WorkingFolder / kReplayFolder, ProgramVersion());
  replayListRead_ = true;
  const int last = static_cast<int>(replayList_.size()) - 1;
  replayRow_ = std::clamp(replayRow_, 0, std::max(last, 0));
  replayTop_ = std::clamp(replayTop_, std::max(0, replayRow_ - kRowsShown + 1), replayRow_);
  replayFromList_ = false;
  state_.ScreenState = ScreenReplays;
  ShowCursor(true);
}

void MainWindow::ReplayListKey(uint8_t code) {
  const int count = static_cast<int>(replayList_.size());
  int row = replayRow_;
  switch (code) {
    case plat::kScanUp: --row; break;
    case plat::kScanDown: ++row; break;
    case plat::kScanPageUp: row -= kRowsShown; break;
    case plat::kScanPageDown: row += kRowsShown; break;
    case plat::kScanHome: row = 0; break;
    case plat::kScanEnd: row = count - 1; break;
    case plat::kScanEnter:
    case plat::kScanSpace: PlayChosenReplay(); return;
    case plat::kScanDelete:
      if (count == 0) return;
      TakeSnapshot();
      // The question opens on Yes: Delete was the first answer already.
      if (state_.Widgets.YesNoButtons) state_.Widgets.YesNoButtons->SetChoice(true);
      state_.ScreenState = ScreenDeleteReplay;
      PlayClick();
      return;
    case plat::kScanEscape:
      state_.ScreenState = ScreenMenu;
      PlayClick();
      return;
    default: return;
  }
  if (count == 0) return;
  replayRow_ = std::clamp(row, 0, count - 1);
  replayTop_ = std::clamp(replayTop_, std::max(0, replayRow_ - kRowsShown + 1), replayRow_);
  replayListMessage_.clear();
}

void MainWindow::ReplayListPointer(int32_t x, int32_t y, bool press) {
  if (press && Inside(kBackLabel, x, y)) {
    state_.ScreenState = ScreenMenu;
    PlayClick();
    return;
  }
  const int shown = RowAt(x, y);
  const int row = shown < 0 ? -1 : replayTop_ + shown;
  if (row < 0 || row >= static_cast<int>(replayList_.size())) return;
  if (row != replayRow_) replayListMessage_.clear();
  replayRow_ = row;
  if (press) PlayChosenReplay();
}

void MainWindow::PlayChosenReplay() {
  if (replayRow_ >= static_cast<int>(replayList_.size())) return;
  const SavedReplay& chosen = replayList_[static_cast<size_t>(replayRow_)];
  PlayClick();
  if (!chosen.playable) {
    replayListMessage_ = chosen.problem;
    return;
  }
  ReplayProblem problem = ReplayProblem::None;
  std::string error;
  replayFromList_ = true;
  if (!PlayReplay(chosen.path, false, &problem, &error)) {
    replayFromList_ = false;
    replayListMessage_ = error;
    state_.ScreenState = ScreenReplays;
  }
}

void MainWindow::DeleteChosenReplay() {
  if (replayRow_ >= static_cast<int>(replayList_.size())) return;
  std::error_code ec;
  std::filesystem::remove(replayList_[static_cast<size_t>(replayRow_)].path, ec);
  replayListMessage_ = ec ? "It could not be deleted: " + ec.message() : "";
  const std::string message = replayListMessage_;
  OpenReplayList();
  replayListMessage_ = message;
}

bool MainWindow::ReplaySpeedKey(uint8_t code) {
  if (!playback_) return false;
  uint32_t speed = 0;
  switch (code) {
    case plat::kScan1: speed = 1; break;
    case plat::kScan2: speed = 2; break;
    case plat::kScan4: speed = 4; break;
    case plat::kScan8: speed = 8; break;
    default: return false;
  }
  playback_->speed = speed;
  return true;
}

void MainWindow::StepPausedReplay() {
  if (!replayStepPending_) return;
  replayStepPending_ = false;
  if (!playback_ || !FrameSurface || !state_.CurrentGame) return;
  // One frame as the game screen steps it, then that frame is the paused picture.
  state_.ScreenState = ScreenGame;
  DrawSea();
  BeforeGameFrame();
  if (state_.ScreenState == ScreenGame && state_.CurrentGame) {
    state_.CurrentGame->Step();
    state_.CurrentGame->Draw(*FrameSurface);
  }
  AfterGameFrame();
  if (state_.ScreenState != ScreenGame) return;  // that was its last frame: the summary follows
  if (playback_) {
    // The pace goes on from the frame shown, not from where the pause began.
    Playback& p = *playback_;
    p.position = p.reader.PeekFirstTick() - p.recordedStart - 1;
  }
  TakeSnapshot();
  state_.ScreenState = ScreenPause;
}

void MainWindow::DrawReplayLabel() {
  if (!playback_ || !FrameSurface) return;
  const Playback& p = *playback_;
  std::string text = "Replay of the game of " + p.reader.Header().date + "   x" + std::to_string(p.speed);
  if (state_.ScreenState == ScreenPause) text += "   Right: one frame   P: go on";
  else text += "   1 2 4 8: speed   P: pause   Esc: leave";
  DrawShadowText(10, 78, 18, 8, text, FrameSurface.get(), kLabelColour);
}

void MainWindow::DrawReplayLink() {
  if (!FrameSurface) return;
  const plat::Rect& r = LinkRect(state_.ScreenState);
  // A small plaque as the buttons of the panels are: parchment with blue text, or blue with
  // orange text while the pointer is on it.
  const bool pointed = Inside(r, state_.MouseX, state_.MouseY);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  FillBox(r.left + 1, r.top + 1, w - 2, h - 2, pointed ? plat::MakeRgb(30, 60, 130) : plat::MakeRgb(247, 236, 210),
          FrameSurface.get());
  DrawRoundFrame(r.left, r.top, w, h, kHeadingColour, FrameSurface.get());
  DrawShadowText(r.left + 20, r.top + 4, 24, 12, "Replays (R)", FrameSurface.get(),
                 pointed ? kChosenColour : kTextColour);
}

bool MainWindow::ReplayLinkAt(int32_t x, int32_t y) const { return Inside(LinkRect(state_.ScreenState), x, y); }

void MainWindow::DrawReplayList() {
  plat::Surface& frame = *FrameSurface;
  DrawBackground(false);
  // The options panel's frame and wooden foot, its inside cleared to the parchment it has.
  Blit(screen_slot::OptionsPanel, 18, 123);
  plat::Rgb parchment = plat::MakeRgb(247, 236, 210);
  {
    plat::Canvas dc(&frame);
    if (dc.Valid()) parchment = dc.GetPixel(40, 150);
  }
  FillBox(34, 138, 732, 366, parchment, &frame);
  DrawShadowText(316, 140, 44, 20, "Replays", &frame, kTextColour);
  DrawShadowText(kDateX, 196, 20, 9, "Date", &frame, kHeadingColour);
  DrawShadowText(kScoreX, 196, 20, 9, "Score", &frame, kHeadingColour);
  DrawShadowText(kLevelX, 196, 20, 9, "Level", &frame, kHeadingColour);
  DrawShadowText(kLengthX, 196, 20, 9, "Length", &frame, kHeadingColour);
  DrawShadowText(kTableX, 196, 20, 9, "Table", &frame, kHeadingColour);
  FillBox(kRowLeft, 220, kRowRight - kRowLeft, 2, kHeadingColour, &frame);
  if (replayList_.empty())
    DrawShadowText(kDateX, kFirstRowY + 40, 22, 10, "No replays yet: every game you play is kept here.", &frame,
                   kTextColour);
  for (int i = 0; i < kRowsShown; ++i) {
    const int index = replayTop_ + i;
    if (index >= static_cast<int>(replayList_.size())) break;
    const SavedReplay& r = replayList_[static_cast<size_t>(index)];
    const int32_t y = kFirstRowY + kRowHeight * i;
    const bool chosen = index == replayRow_;
    if (chosen) FillBox(kRowLeft, y - 2, kRowRight - kRowLeft, kRowHeight - 2, kChosenBar, &frame);
    const plat::Rgb colour = chosen ? kChosenColour : kTextColour;
    DrawShadowText(kDateX, y, 22, 10, r.header.date, &frame, colour);
    DrawShadowText(kScoreX, y, 22, 10, std::to_string(r.header.score), &frame, colour);
    if (!r.playable) {
      DrawShadowText(kLevelX, y + 3, 16, 7, Cut("cannot be played: " + r.problem, 58), &frame, kProblemColour);
      continue;
    }
    DrawShadowText(kLevelX, y, 22, 10, std::to_string(r.header.level), &frame, colour);
    DrawShadowText(kLengthX, y, 22, 10, ReplayLength(r.lengthMs), &frame, colour);
    DrawShadowText(kTableX, y, 22, 10, r.madeTable ? "yes" : "-", &frame, colour);
  }
  if (!replayListMessage_.empty())
    DrawShadowText(kDateX, 490, 16, 7, Cut(replayListMessage_, 90), &frame, kProblemColour);
  else if (replayList_.size() > static_cast<size_t>(kRowsShown))
    DrawShadowText(
        kDateX, 490, 16, 7,
        std::to_string(replayTop_ + 1) + "-" +
            std::to_string(std::min<size_t>(replayList_.size(), static_cast<size_t>(replayTop_ + kRowsShown))) +
            " of " + std::to_string(replayList_.size()),
        &frame, kHeadingColour);
  DrawShadowText(230, 524, 18, 8, "Enter plays, Delete removes, Escape goes back", &frame, kWoodText);
}

void MainWindow::DrawDeleteReplay() {
  plat::Surface& frame = *FrameSurface;
  DrawSnapshot(false);
  DrawDialogBox();
  DrawShadowText(262, 246, 26, 14, "Delete this replay?", &frame, plat::MakeRgb(0, 51, 153));
  if (replayRow_ < static_cast<int>(replayList_.size()))
    DrawShadowText(272, 282, 20, 9, replayList_[static_cast<size_t>(replayRow_)].header.date, &frame,
                   plat::MakeRgb(120, 72, 30));
  if (state_.Widgets.YesNoButtons) state_.Widgets.YesNoButtons->Draw(frame);
}

void MainWindow::DrawReplaySummary() {
  plat::Surface& frame = *FrameSurface;
  DrawSea();
  DrawDialogBox();
  const ReplayOutcome& o = lastPlayback_;
  const bool matched = o.frames == o.recorded.frames && o.score == o.recorded.score;
  DrawShadowText(250, 222, 24, 12, "Replay of " + o.recorded.date, &frame, kTextColour);
  DrawShadowText(250, 254, 20, 9,
                 "Score " + std::to_string(o.score) + " of " + std::to_string(o.recorded.score) + ", level " +
                     std::to_string(o.recorded.level),
                 &frame, kTextColour);
  DrawShadowText(250, 282, 20, 9,
                 o.stopped
                     ? "Left after " + std::to_string(o.frames) + " of " + std::to_string(o.recorded.frames) + " frames"
                     : (matched ? "Played to the end as it was recorded" : "It did not play as it was recorded"),
                 &frame, o.stopped || matched ? kTextColour : kProblemColour);
  DrawShadowText(250, 330, 18, 8, "Enter or a click: back to the list", &frame, kHeadingColour);
  DrawTopPanel();
}

}  // namespace brinwick
