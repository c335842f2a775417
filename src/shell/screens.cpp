// MainWindow's screens: what each value of ScreenState draws into the frame surface, the intro's
// two phases with their pauses, and the screen a new name dialog opens on.
#include <string>

#include "graphics/legible_text.h"
#include "graphics/pictures.h"
#include "graphics/text_draw.h"
#include "settings/options.h"
#include "shell/main_window.h"
#include "shell/screen_table.h"

namespace brinwick {

namespace {

// Dialog texts are dark blue unless they say otherwise; the connection failure is red.
constexpr plat::Rgb kDialogColour = 0x993300;
constexpr plat::Rgb kFailureColour = 0x0000FF;

// Intro: the maker's name falls from the top while "presents" rises; then both slide apart.
constexpr plat::Rgb kMakerColour = 0x16A2FF;
constexpr plat::Rgb kPresentsColour = 0xFF0000;
constexpr uint32_t kIntroDropEnd = 286;   // the first phase ends when the counter reaches this
constexpr uint32_t kIntroSlideEnd = 699;  // the second when it passes this
constexpr uint32_t kIntroDropPauseMs = 1700;
constexpr uint32_t kIntroSlidePauseMs = 1000;

}  // namespace

plat::StatusCode MainWindow::Blit(int slot, int32_t x, int32_t y) {
  plat::Surface* picture = ScreenPicture(slot);
  if (!picture || !FrameSurface) return plat::kOk;  // an empty slot draws nothing
  return FrameSurface->BlitAt(x, y, picture, nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
}

void MainWindow::DrawBackground(bool checked) {
  if (plat::Failed(Blit(screen_slot::Background, 0, 0)) && checked) RestoreSurfaces();
}

void MainWindow::DrawSea() {
  // Five columns of 200 and rows of 88 below the top panel; the fifth column and the seventh row
  // lie beyond the frame, and their blits fail. A tile of that size covers the band below the
  // panel exactly, so the band is made once from the same blits and copied in 528 rows of the
  // frame's width, not in 2112 rows of 200 pixels. Any other tile, and a lost one, are drawn
  // tile by tile as they always were.
  constexpr int32_t kColumns = 5, kRows = 7, kTileWidth = 200, kTileHeight = 88, kTop = 72;
  plat::Surface* tile = ScreenPicture(screen_slot::Water);
  const bool banded = tile && FrameSurface && tile->Width() == kTileWidth && tile->Height() == kTileHeight &&
                      plat::Succeeded(tile->IsLost()) && FrameSurface->Width() == kFrameWidth &&
                      FrameSurface->Height() == kFrameHeight;
  if (!banded) {
    for (int column = 0; column < kColumns; ++column)
      for (int row = 0; row < kRows; ++row) Blit(screen_slot::Water, kTileWidth * column, kTop + kTileHeight * row);
    return;
  }
  if (!seaBand_ || seaTile_ != tile) {
    // A surface of the form's own, which no display can take away.
    seaBand_ = std::make_unique<plat::Surface>(kFrameWidth, kFrameHeight - kTop);
    for (int column = 0; column < kColumns; ++column)
      for (int row = 0; row < kRows; ++row)
        seaBand_->BlitAt(kTileWidth * column, kTileHeight * row, tile, nullptr,
                         plat::kBlitAtOpaque | plat::kBlitAtWait);
    seaTile_ = tile;
  }
  FrameSurface->BlitAt(0, kTop, seaBand_.get(), nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
}

void MainWindow::DrawSnapshot(bool checked) {
  if (!FrameSurface || !SnapshotSurface) return;
  const plat::StatusCode r =
      FrameSurface->BlitAt(0, 0, SnapshotSurface.get(), nullptr, plat::kBlitAtOpaque | plat::kBlitAtWait);
  if (plat::Failed(r) && checked) RestoreSurfaces();
}

void MainWindow::DrawDialogBox() { Blit(screen_slot::DialogBox, 210, 200); }
void MainWindow::DrawTopPanel() { Blit(screen_slot::TopPanel, 0, 0); }

void MainWindow::DrawIntro() {
  const int32_t counter = static_cast<int32_t>(state_.IntroCounter);
  DrawShadowText(120, counter, 58, 54, "Orvanel", FrameSurface.get(), kMakerColour);
  DrawShadowText(260, 610 - counter, 38, 30, "presents", FrameSurface.get(), kPresentsColour);
  state_.IntroCounter += 2;
  if (state_.IntroCounter >= kIntroDropEnd) {
    PlayEffect(effect::Hit);
    // The whole program stands still; this frame is presented after the pause.
    platform_.system.Sleep(kIntroDropPauseMs);
    state_.ScreenState = ScreenIntroSlide;
    state_.IntroCounter = 0;
  }
}

void MainWindow::DrawIntroSlide() {
  const int32_t counter = static_cast<int32_t>(state_.IntroCounter);
  DrawShadowText(120 + counter, 281, 58, 54, "Orvanel", FrameSurface.get(), kMakerColour);
  DrawShadowText(260 - counter, 328, 38, 30, "presents", FrameSurface.get(), kPresentsColour);
  state_.IntroCounter += 10;
  if (state_.IntroCounter > kIntroSlideEnd) {
    platform_.system.Sleep(kIntroSlidePauseMs);
    state_.ScreenState = ScreenMenu;
  }
}

void MainWindow::DrawHelpPage(int pageSlot) {
  DrawBackground(false);
  Blit(screen_slot::HelpPanel, 18, 123);
  Blit(pageSlot, 20, 185);
  if (state_.Widgets.HelpMenu) state_.Widgets.HelpMenu->Draw(*FrameSurface);
}

void MainWindow::DrawUnsaved() {
  // From the foot of the frame upwards, the newest kind of loss lowest.
  int32_t y = 574;
  for (const std::string* line : {&state_.TableUnsaved, &state_.ReplayUnsaved, &state_.SettingsUnsaved}) {
    if (line->empty()) continue;
    DrawShadowText(12, y, 18, 8, *line, FrameSurface.get(), kFailureColour);
    y -= 20;
  }
}

void MainWindow::NoticeScreenChange() {
  if (state_.ScreenState == noticedScreen_) return;
  noticedScreen_ = state_.ScreenState;
  // The pair keeps its choice between dialogs; a Cancel left over from the clear dialog must
  // not be what an Enter on a new high score presses.
  if (noticedScreen_ == ScreenNameEntry && state_.Widgets.OkCancelButtons)
    state_.Widgets.OkCancelButtons->Choice = true;
}

void MainWindow::DrawScreen() {
  NoticeScreenChange();
  if (!FrameSurface) return;
  plat::Surface& frame = *FrameSurface;
  WidgetSet& w = state_.Widgets;
  switch (state_.ScreenState) {
    case ScreenIntro: DrawIntro(); break;
    case ScreenIntroSlide: DrawIntroSlide(); break;
    case ScreenMenu:
      DrawBackground(true);
      if (w.MainMenu) w.MainMenu->Draw(frame);
      DrawReplayLink();
      DrawUnsaved();
      break;
    case ScreenGame:
      // A replay behind its recorded pace (frames drawn slower than it was played) steps
      // several game frames in one drawn frame; everything else steps one.
      for (int step = 0; step < ReplayStepLimit() && state_.ScreenState == ScreenGame; ++step) {
        if (step > 0 && !ReplayBehind()) break;
        DrawSea();
        BeforeGameFrame();
        // A replay whose body ran short ended there, before this frame.
        if (state_.ScreenState != ScreenGame) break;
        if (state_.CurrentGame) state_.CurrentGame->Frame(frame);
        AfterGameFrame();
      }
      if (state_.ScreenState == ScreenGame) DrawReplayLabel();
      break;
    case ScreenOptions:
      DrawBackground(false);
      Blit(screen_slot::OptionsPanel, 18, 123);
      if (w.OptionsGroup) w.OptionsGroup->Draw(frame);
      break;
    case ScreenHighScores:
      DrawBackground(false);
      Blit(screen_slot::ScoresPanel, 18, 126);
      if (w.ScoresMenu) w.ScoresMenu->Draw(frame);
      DrawHighScores(frame, state_.HighScores);
      DrawReplayLink();
      DrawUnsaved();
      break;
    case ScreenExitConfirm:
      DrawBackground(true);
      DrawDialogBox();
      DrawShadowText(300, 260, 46, 20, "Exit game?", &frame, kDialogColour);
      if (w.YesNoButtons) w.YesNoButtons->Draw(frame);
      break;
    case ScreenClearScores:
      DrawSnapshot(false);
      DrawDialogBox();
      DrawShadowText(235, 250, 24, 14, "Do you want to clear", &frame, kDialogColour);
      DrawShadowText(235, 270, 24, 14, "the High Score Table?", &frame, kDialogColour);
      if (w.OkCancelButtons) w.OkCancelButtons->Draw(frame);
      break;
    case ScreenPause:
      if (replayStepPending_) StepPausedReplay();
      if (state_.ScreenState != ScreenPause) break;  // the step reached the replay's end
      DrawSnapshot(true);
      DrawPlatedText(350, 300, 32, 20, "Pause", &frame, kDialogColour, kLabelPlate, kLabelPlateEdge);
      DrawReplayLabel();
      break;
    case ScreenReplays: DrawReplayList(); break;
    case ScreenDeleteReplay: DrawDeleteReplay(); break;
    case ScreenReplayEnd: DrawReplaySummary(); break;
    case ScreenNameEntry: {
      DrawSea();
      DrawDialogBox();
      if (w.OkCancelButtons) w.OkCancelButtons->Draw(frame);
      const int32_t score = state_.CurrentGame ? state_.CurrentGame->Score : 0;
      DrawShadowText(270, 232, 24, 14, "Your score is " + std::to_string(score), &frame, kDialogColour);
      DrawShadowText(230, 254, 24, 14, "Please enter your name", &frame, kDialogColour);
      if (w.NameField) w.NameField->Draw(frame, platform_.system.TickCount());
      DrawTopPanel();
      break;
    }
    case ScreenSendScore:
      DrawSea();
      DrawDialogBox();
      if (w.YesNoButtons) w.YesNoButtons->Draw(frame);
      DrawShadowText(254, 252, 24, 15, "Send the result to", &frame, kDialogColour);
      DrawShadowText(216, 282, 24, 15, "world's highscores page?", &frame, kDialogColour);
      DrawTopPanel();
      break;
    case ScreenQuitGame:
      DrawSnapshot(true);
      DrawDialogBox();
      DrawShadowText(300, 260, 46, 20, "Exit game?", &frame, kDialogColour);
      if (w.YesNoButtons) w.YesNoButtons->Draw(frame);
      break;
    case ScreenConnectFailed:
      DrawSea();
      DrawDialogBox();
      if (w.YesNoButtons) w.YesNoButtons->Draw(frame);
      DrawShadowText(254, 252, 24, 15, "Can not connect to", &frame, kFailureColour);
      DrawShadowText(290, 282, 24, 15, "server! Repeat?", &frame, kFailureColour);
      DrawTopPanel();
      break;
    case ScreenPleaseWait:
      DrawSea();
      DrawDialogBox();
      DrawShadowText(290, 282, 24, 16, "Please wait...", &frame, kDialogColour);
      DrawTopPanel();
      break;
    default:
      for (size_t page = 0; page < kHelpScreens.size(); ++page)
        if (kHelpScreens[page] == state_.ScreenState) DrawHelpPage(screen_slot::HelpPages[page]);
      break;  // any other value draws only the black frame
  }
  // The game may have handed over to the name dialog during this frame.
  NoticeScreenChange();
}

}  // namespace brinwick
