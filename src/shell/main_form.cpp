// TForm1: start-up order, frame loop, display surfaces, activation, closing and exit.
#include "shell/main_form.h"

#include <algorithm>
#include <cstdio>

#include "graphics/ddutil.h"
#include "graphics/pictures.h"
#include "shell/replay_tape.h"

namespace brinwick {

namespace {

plat::SurfaceDesc PrimaryDesc() {
  plat::SurfaceDesc d{};
  d.flags = plat::DDSD_CAPS;
  d.caps = plat::DDSCAPS_PRIMARYSURFACE;
  return d;
}

plat::SurfaceDesc FrameDesc() {
  plat::SurfaceDesc d{};
  d.flags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
  d.caps = plat::DDSCAPS_OFFSCREENPLAIN;
  d.width = kFrameWidth;
  d.height = kFrameHeight;
  return d;
}

// Frames are at least this many milliseconds apart, end of one to start of the next.
constexpr uint32_t kFramePause = 5;

}  // namespace

TForm1::TForm1(const plat::Platform& platform, ProgramState& state)
    : DXWaveList1(platform.sound, state.Config.SoundOn),
      MusicPlayer1(platform.music, state.WorkingFolder / "sound"),
      platform_(platform),
      state_(state) {}

TForm1::~TForm1() {
  FormDestroy();
  // The clipper and anything else still held go with the window object.
}

void TForm1::FormCreate() {
  if (!state_.FirstCreate) return;
  state_.FirstCreate = false;
  state_.DesktopWidth = static_cast<uint16_t>(platform_.app.ScreenWidth());
  state_.DesktopHeight = static_cast<uint16_t>(platform_.app.ScreenHeight());
  // settings.ini first: the volumes and the score server hold from the first sound on.
  LoadPlayerSettings();
  // Reads (or first writes) Config.cfg and applies it: display, pictures, effect switch, options.
  ReadConfig(ConfigPath(), state_.Config, state_.HighScores, *this);
  // A first start that could not write the file keeps the table in memory only.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(ConfigPath(), ec)))
    state_.TableUnsaved = "The high scores could not be saved to " + std::string(kConfigFileName);
  SetupInput();
  StartMenuMusic();
  if (!state_.ReplayFile.empty()) {
    ReplayProblem problem = ReplayProblem::None;
    std::string error;
    if (!PlayReplay(state_.ReplayFile, false, &problem, &error))
      platform_.app.MessageBox(state_.ReplayFile.string() + ": " + error, "Brinwick");
  }
}

void TForm1::RecreateDisplay() {
  // The command line's display mode, for this start, in place of the one Config.cfg holds.
  if (state_.StartWindowed) {
    // Config.cfg keeps its own mode unless the player changes it.
    if (*state_.StartWindowed != state_.Config.Windowed) state_.StoredWindowed = state_.Config.Windowed;
    state_.Config.Windowed = *state_.StartWindowed;
    state_.StartWindowed.reset();
  }
  FClipper.reset();
  FActive = false;
  platform_.app.SetBorderStyle(state_.Config.Windowed ? plat::BorderStyle::Sizeable : plat::BorderStyle::None);
  SetupDisplay();
  LoadPictures();
  FActive = true;
}

void TForm1::SetupDisplay() {
  plat::DirectDraw& dd = platform_.ddraw;
  if (!FDirectDraw) {
    dd.Create();
    FDirectDraw = &dd;
  }
  const bool windowed = state_.Config.Windowed;
  if (windowed) {
    FDirectDraw->SetCooperativeLevel(plat::DDSCL_NORMAL);
    FDirectDraw->SetDisplayMode(state_.DesktopWidth, state_.DesktopHeight, 32);
  } else {
    FDirectDraw->SetCooperativeLevel(plat::DDSCL_FULLSCREEN | plat::DDSCL_ALLOWREBOOT | plat::DDSCL_EXCLUSIVE);
    FDirectDraw->SetDisplayMode(kFrameWidth, kFrameHeight, 32);
  }
  FPrimary.reset();
  FDirectDraw->CreateSurface(PrimaryDesc(), &FPrimary);
  FClipper.reset();
  if (windowed) {
    FDirectDraw->CreateClipper(&FClipper);
    if (FPrimary && FClipper) FDirectDraw->SetClipper(FPrimary.get(), FClipper.get());
  }
  FFrame.reset();
  FDirectDraw->CreateSurface(FrameDesc(), &FFrame);
  // The dialogs over a frozen screen (pause, quit game, clear scores) draw the snapshot behind
  // them every frame; a rebuild under them (Alt+Enter, the full-screen restore) keeps its picture.
  // A lost surface keeps its memory, so a lost old snapshot is restored to be read.
  std::unique_ptr<plat::Surface> oldSnapshot = std::move(FSnapshot);
  FDirectDraw->CreateSurface(FrameDesc(), &FSnapshot);
  if (FSnapshot && oldSnapshot) {
    if (plat::Failed(oldSnapshot->IsLost())) oldSnapshot->Restore();
    FSnapshot->BltFast(0, 0, oldSnapshot.get(), nullptr, plat::DDBLTFAST_WAIT);
  }
  oldSnapshot.reset();
  platform_.app.SetClientSize(kFrameWidth, kFrameHeight);
  if (windowed) {
    // Integer division truncating toward zero; the outer corner of the window.
    platform_.app.SetWindowPos(platform_.app.ScreenWidth() / 2 - kFrameWidth / 2,
                               platform_.app.ScreenHeight() / 2 - kFrameHeight / 2);
    UpdatePresentRects();
  } else {
    platform_.app.SetWindowPos(0, 0);
  }
}

void TForm1::UpdatePresentRects() {
  state_.SourceRect = platform_.app.ClientRect();
  const plat::Point origin = platform_.app.ClientToScreen({0, 0});
  state_.TargetRect = {state_.SourceRect.left + origin.x, state_.SourceRect.top + origin.y,
                       state_.SourceRect.right + origin.x, state_.SourceRect.bottom + origin.y};
}

void TForm1::ApplicationEvents1Idle(bool& done) {
  if (state_.EndRequested && state_.EndRequested->load() && !endingOnRequest_) {
    EndOnRequest();
    done = true;
    return;
  }
  const uint64_t framesBefore = framesDrawn_;
  DrawFrame();
  PollKeyboard();
  ChoosePadLayout();
  // A turn that drew no frame lets the loop wait for an event, at most a millisecond, instead
  // of turning again at once.
  done = framesDrawn_ == framesBefore;
}

void TForm1::DrawFrame() {
  FFrameStartTick = platform_.system.GetTickCount();
  MusicPlayer1.UpdateMusic();
  if (static_cast<uint32_t>(FFrameStartTick - FLastFrameTick) <= kFramePause) return;
  if (!ReplayFrameDue()) return;
  if (plat::Failed(ClearFrameSurface())) RestoreSurfaces();
  DrawScreen();
  PresentFrame();
  ++framesDrawn_;
  FLastFrameTick = platform_.system.GetTickCount();
}

plat::HResult TForm1::ClearFrameSurface() {
  if (!FFrame) return plat::DDERR_SURFACELOST;
  return FFrame->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0);
}

int TForm1::RestoreSurfaces() {
  const plat::HResult primary = FPrimary ? FPrimary->Restore() : plat::DDERR_SURFACELOST;
  // The frame and snapshot surfaces come back with the primary; otherwise a lost frame surface
  // would stay unusable until the next display rebuild.
  if (FFrame) FFrame->Restore();
  if (FSnapshot) FSnapshot->Restore();
  if (plat::Succeeded(primary) && plat::Failed(ClearFrameSurface())) return 1;
  LoadPictures();
  return 0;
}

void TForm1::PresentFrame() {
  if (!FPrimary || !FFrame) return;
  if (state_.Config.Windowed) FPrimary->Blt(&state_.TargetRect, FFrame.get(), &state_.SourceRect, plat::DDBLT_WAIT);
  else FPrimary->BltFast(0, 0, FFrame.get(), nullptr, plat::DDBLTFAST_WAIT);
}

void TForm1::TakeSnapshot() {
  if (FSnapshot && FFrame) FSnapshot->BltFast(0, 0, FFrame.get(), nullptr, plat::DDBLTFAST_WAIT);
}

void TForm1::ApplicationEvents1Activate() {
  FActive = true;
  // The pointer leads the widget groups only once it moves: coming back to the window is no
  // move, and a pointer resting over an item must not choose it.
  if (FKeyboard) FKeyboard->Acquire();
}

void TForm1::ApplicationEvents1Deactivate() {
  FActive = false;
  MouseUsed = false;
  if (FKeyboard) FKeyboard->Unacquire();
  if (state_.Config.Windowed) {
    state_.SavedWindowRect = platform_.app.WindowRect();
    state_.SkipNextMinimise = true;
  } else if (!state_.SkipNextMinimise) {
    platform_.app.Minimize();
  } else {
    state_.SkipNextMinimise = false;
  }
}

void TForm1::ApplicationEvents1Restore() {
  FActive = false;
  if (state_.Config.Windowed) {
    platform_.app.SetWindowPos(state_.SavedWindowRect.left, state_.SavedWindowRect.top);
  } else {
    RecreateDisplay();
    platform_.app.ShowMainWindow();
  }
  FActive = true;
}

void TForm1::FormCanResize(int32_t&, int32_t&, bool& resize) {
  if (FActive && state_.Config.Windowed) resize = false;
}

bool TForm1::FormSysCommand(uint32_t command) {
  if (command != plat::SC_MAXIMIZE) return false;
  SetWindowed(false);
  return true;
}

void TForm1::FormWindowMoved() { UpdatePresentRects(); }

void TForm1::FormCloseQuery(bool& canClose) {
  if (endingOnRequest_) {
    canClose = true;
    return;
  }
  switch (state_.ScreenState) {
    case ScreenIntro:
    case ScreenGame:
    case ScreenPause:
    case ScreenNameEntry:
    case ScreenSendScore: canClose = false; return;
    default: canClose = state_.ExitConfirmed; state_.ScreenState = ScreenExitConfirm;
  }
}

void TForm1::SetWindowed(bool windowed) {
  // The player chose a mode: from now on the file keeps it.
  state_.StoredWindowed.reset();
  state_.Config.Windowed = windowed;
  SetDisplayToggle(windowed);
  RecreateDisplay();
}

void TForm1::SetupInput() {
  playKeyboard_.reset();
  FKeyboard.reset();
  if (FDirectInput) FDirectInput->Release();
  FDirectInput = &platform_.input;
  FDirectInput->Create();
  FDirectInput->CreateDevice(plat::DeviceKind::SysKeyboard, &FKeyboard);
  if (FKeyboard) {
    FKeyboard->SetDataFormat(plat::DataFormat::Keyboard);
    FKeyboard->SetCooperativeLevel(plat::DISCL_EXCLUSIVE | plat::DISCL_BACKGROUND);
    FKeyboard->SetBufferSize(8);
    FKeyboard->Acquire();
  }
  playKeyboard_.reset();
  if (FKeyboard && !state_.Player.DefaultKeys())
    playKeyboard_ = std::make_unique<BoundKeyboard>(*FKeyboard, state_.Player);
  FDirectInput->CreateDevice(plat::DeviceKind::SysMouse, &FMouse);
  if (FMouse) {
    FMouse->SetDataFormat(plat::DataFormat::Mouse);
    FMouse->SetCooperativeLevel(plat::DISCL_NONEXCLUSIVE | plat::DISCL_BACKGROUND);
    FMouse->Acquire();
  }
}

void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // A game still running when the program ends is recorded as far as it went; replays that
  // could not be written before get one more try.
  FinishRecording("quit");
  RetryUnsavedReplays();
  if (!unsavedReplays_.empty())
    std::fprintf(stderr, "brinwick: %zu replay(s) could not be saved: %s\n", unsavedReplays_.size(),
                 state_.ReplayUnsaved.c_str());
  playback_.reset();
  playKeyboard_.reset();
  if (FDirectDraw) {
    FFrame.reset();
    FSnapshot.reset();
    FPrimary.reset();
    ReleasePictures();
    state_.CurrentGame.reset();
    FDirectDraw->Release();
    FDirectDraw = nullptr;
  }
  if (FMouse) {
    FMouse->Unacquire();
    FMouse.reset();
  }
  if (FKeyboard) {
    FKeyboard->Unacquire();
    FKeyboard.reset();
  }
  if (FDirectInput) {
    FDirectInput->Release();
    FDirectInput = nullptr;
  }
}

void TForm1::EndOnRequest() {
  endingOnRequest_ = true;
  // As the exit dialog's Yes: the running game's replay, then Config.cfg, then the close.
  if (playback_) EndPlayback(true);
  FinishRecording("quit");
  SaveConfig();
  state_.ExitConfirmed = true;
  platform_.app.Close();
}

void TForm1::SetSoundEnabled(bool on) { DXWaveList1.SetSoundEnabled(on); }

void TForm1::SetOptionToggles(bool windowed, bool musicOn, bool soundOn) {
  toggleWindowed_ = windowed;
  toggleMusic_ = musicOn;
  toggleSound_ = soundOn;
  if (TDDOptBtnCollection* group = state_.Widgets.OptionsGroup.get()) {
    group->Rows[0].FirstOn = windowed;
    group->Rows[1].FirstOn = musicOn;
    group->Rows[2].FirstOn = soundOn;
  }
}

void TForm1::SetNameField(const std::string& text, int count) {
  nameField_ = text.substr(0, static_cast<size_t>(std::max(count, 0)));
  if (TDDOptBtnCollection* group = state_.Widgets.OptionsGroup.get()) group->NameField.SetText(nameField_);
}

std::string TForm1::NameFieldText() const {
  if (const TDDOptBtnCollection* group = state_.Widgets.OptionsGroup.get()) return group->NameField.Text;
  return nameField_;
}

std::string TForm1::EnteredName() const {
  if (const TDDEdit* field = state_.Widgets.NameField.get()) return field->Text;
  return std::string();
}

void TForm1::SetDisplayToggle(bool windowed) {
  toggleWindowed_ = windowed;
  if (TDDOptBtnCollection* group = state_.Widgets.OptionsGroup.get()) group->Rows[0].FirstOn = windowed;
}

bool TForm1::DisplayToggle() const {
  if (const TDDOptBtnCollection* group = state_.Widgets.OptionsGroup.get()) return group->Rows[0].FirstOn;
  return toggleWindowed_;
}

void TForm1::StartMenuMusic() {
  if (state_.Config.MusicOn) MusicPlayer1.PlaySong("2.xm");
  else MusicPlayer1.StopMusic();
}

std::filesystem::path TForm1::PackPath() const { return state_.WorkingFolder / kPackPath; }
std::filesystem::path TForm1::ConfigPath() const { return state_.WorkingFolder / kConfigFileName; }

void TForm1::LoadPictures() {
  // The widget groups are made by the first load that reads every picture and kept after it.
  const WidgetHook createWidgets = [this] { state_.Widgets.CreateMissing(*this); };
  if (!picturesLoaded_) {
    LoadAllPictures(*FDirectDraw, state_.Pictures, createWidgets, PackPath().string());
    picturesLoaded_ = true;
    return;
  }
  try {
    LoadAllPictures(*FDirectDraw, state_.Pictures, createWidgets, PackPath().string());
    shownReloadError_.clear();
  } catch (const PackError& e) {
    if (shownReloadError_ != e.what()) {
      shownReloadError_ = e.what();
      platform_.app.MessageBox(e.what(), "Brinwick");
    }
  }
}

void TForm1::ReleasePictures() {
  ReleaseAllPictures(state_.Pictures, [this] { state_.Widgets.Release(); });
}

}  // namespace brinwick
