// MainWindow: start-up order, frame loop, display surfaces, activation, closing and exit.
#include "shell/main_window.h"

#include <algorithm>
#include <cstdio>

#include "graphics/pack_pictures.h"
#include "graphics/pictures.h"
#include "shell/replay_tape.h"

namespace brinwick {

namespace {

plat::SurfaceDesc PrimaryDesc() {
  plat::SurfaceDesc d{};
  d.flags = plat::kDescCaps;
  d.caps = plat::kSurfaceKindScreen;
  return d;
}

plat::SurfaceDesc FrameDesc() {
  plat::SurfaceDesc d{};
  d.flags = plat::kDescCaps | plat::kDescHeight | plat::kDescWidth;
  d.caps = plat::kSurfaceKindOffscreen;
  d.width = kFrameWidth;
  d.height = kFrameHeight;
  return d;
}

// Frames are at least this many milliseconds apart, end of one to start of the next.
constexpr uint32_t kFramePause = 5;

}  // namespace

MainWindow::MainWindow(const plat::Platform& platform, ProgramState& state)
    : SoundBank(platform.sound, state.Config.SoundOn),
      SongPlayer(platform.music, state.WorkingFolder / "sound"),
      platform_(platform),
      state_(state) {}

MainWindow::~MainWindow() {
  Shutdown();
  // The clipper and anything else still held go with the window object.
}

void MainWindow::OnCreate() {
  if (!state_.FirstCreate) return;
  state_.FirstCreate = false;
  state_.DesktopWidth = static_cast<uint16_t>(platform_.app.ScreenWidth());
  state_.DesktopHeight = static_cast<uint16_t>(platform_.app.ScreenHeight());
  // settings.ini first: the volumes and the score server hold from the first sound on.
  LoadPlayerSettings();
  // Reads (or first writes) Config.cfg and applies it: display, pictures, effect switch, options.
  ReadConfig(ConfigPath(), state_.Config, state_.HighScores);
  ApplySettings();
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

void MainWindow::RecreateDisplay() {
  // The command line's display mode, for this start, in place of the one Config.cfg holds.
  if (state_.StartWindowed) {
    // Config.cfg keeps its own mode unless the player changes it.
    if (*state_.StartWindowed != state_.Config.Windowed) state_.StoredWindowed = state_.Config.Windowed;
    state_.Config.Windowed = *state_.StartWindowed;
    state_.StartWindowed.reset();
  }
  WindowClipper.reset();
  WindowActive = false;
  platform_.app.SetBorderStyle(state_.Config.Windowed ? plat::BorderStyle::Sizeable : plat::BorderStyle::None);
  SetupDisplay();
  LoadPictures();
  WindowActive = true;
}

void MainWindow::SetupDisplay() {
  plat::DisplayDevice& dd = platform_.video;
  if (!ActiveDisplay) {
    dd.Create();
    ActiveDisplay = &dd;
  }
  const bool windowed = state_.Config.Windowed;
  if (windowed) {
    ActiveDisplay->SetAccessLevel(plat::kDisplayWindowed);
    ActiveDisplay->SetDisplayMode(state_.DesktopWidth, state_.DesktopHeight, 32);
  } else {
    ActiveDisplay->SetAccessLevel(plat::kDisplayFullScreen | plat::kDisplayAllowReboot | plat::kDisplayExclusive);
    ActiveDisplay->SetDisplayMode(kFrameWidth, kFrameHeight, 32);
  }
  ScreenSurface.reset();
  ActiveDisplay->CreateSurface(PrimaryDesc(), &ScreenSurface);
  WindowClipper.reset();
  if (windowed) {
    ActiveDisplay->CreateClipper(&WindowClipper);
    if (ScreenSurface && WindowClipper) ActiveDisplay->SetClipper(ScreenSurface.get(), WindowClipper.get());
  }
  FrameSurface.reset();
  ActiveDisplay->CreateSurface(FrameDesc(), &FrameSurface);
  // The dialogs over a frozen screen (pause, quit game, clear scores) draw the snapshot behind
  // them every frame; a rebuild under them (Alt+Enter, the full-screen restore) keeps its picture.
  std::unique_ptr<plat::Surface> oldSnapshot = std::move(SnapshotSurface);
  ActiveDisplay->CreateSurface(FrameDesc(), &SnapshotSurface);
  if (SnapshotSurface && oldSnapshot) SnapshotSurface->BlitAt(0, 0, oldSnapshot.get(), nullptr, plat::kBlitAtWait);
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

void MainWindow::UpdatePresentRects() {
  state_.SourceRect = platform_.app.ClientRect();
  const plat::Point origin = platform_.app.ClientToScreen({0, 0});
  state_.TargetRect = {state_.SourceRect.left + origin.x, state_.SourceRect.top + origin.y,
                       state_.SourceRect.right + origin.x, state_.SourceRect.bottom + origin.y};
}

void MainWindow::OnIdle(bool& done) {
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

void MainWindow::DrawFrame() {
  FrameStartTick = platform_.system.TickCount();
  SongPlayer.UpdateMusic();
  if (static_cast<uint32_t>(FrameStartTick - LastFrameTick) <= kFramePause) return;
  if (!ReplayFrameDue()) return;
  ClearFrameSurface();
  DrawScreen();
  PresentFrame();
  ++framesDrawn_;
  LastFrameTick = platform_.system.TickCount();
}

plat::StatusCode MainWindow::ClearFrameSurface() {
  if (!FrameSurface) return plat::kFailed;
  return FrameSurface->BlitRect(nullptr, nullptr, nullptr, plat::kBlitFill | plat::kBlitWait, 0);
}

void MainWindow::PresentFrame() {
  if (!ScreenSurface || !FrameSurface) return;
  if (state_.Config.Windowed)
    ScreenSurface->BlitRect(&state_.TargetRect, FrameSurface.get(), &state_.SourceRect, plat::kBlitWait);
  else ScreenSurface->BlitAt(0, 0, FrameSurface.get(), nullptr, plat::kBlitAtWait);
}

void MainWindow::TakeSnapshot() {
  if (SnapshotSurface && FrameSurface) SnapshotSurface->BlitAt(0, 0, FrameSurface.get(), nullptr, plat::kBlitAtWait);
}

void MainWindow::OnActivate() {
  WindowActive = true;
  // The pointer leads the widget groups only once it moves: coming back to the window is no
  // move, and a pointer resting over an item must not choose it.
  if (KeyboardDevice) KeyboardDevice->Acquire();
}

void MainWindow::OnDeactivate() {
  WindowActive = false;
  MouseUsed = false;
  if (KeyboardDevice) KeyboardDevice->Unacquire();
  if (state_.Config.Windowed) {
    state_.SavedWindowRect = platform_.app.WindowRect();
    state_.SkipNextMinimise = true;
  } else if (!state_.SkipNextMinimise) {
    platform_.app.Minimize();
  } else {
    state_.SkipNextMinimise = false;
  }
}

void MainWindow::OnRestore() {
  WindowActive = false;
  if (state_.Config.Windowed) {
    platform_.app.SetWindowPos(state_.SavedWindowRect.left, state_.SavedWindowRect.top);
  } else {
    RecreateDisplay();
    platform_.app.ShowMainWindow();
  }
  WindowActive = true;
}

void MainWindow::OnCanResize(int32_t&, int32_t&, bool& resize) {
  if (WindowActive && state_.Config.Windowed) resize = false;
}

bool MainWindow::OnSystemCommand(uint32_t command) {
  if (command != plat::kMaximizeCommand) return false;
  SetWindowed(false);
  return true;
}

void MainWindow::OnWindowMoved() { UpdatePresentRects(); }

void MainWindow::OnCloseQuery(bool& canClose) {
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

void MainWindow::SetWindowed(bool windowed) {
  // The player chose a mode: from now on the file keeps it.
  state_.StoredWindowed.reset();
  state_.Config.Windowed = windowed;
  SetDisplayToggle(windowed);
  RecreateDisplay();
}

void MainWindow::SetupInput() {
  playKeyboard_.reset();
  KeyboardDevice.reset();
  if (InputSystem) InputSystem->Release();
  InputSystem = &platform_.input;
  InputSystem->Create();
  InputSystem->CreateDevice(plat::DeviceKind::Keyboard, &KeyboardDevice);
  if (KeyboardDevice) {
    KeyboardDevice->SetDataFormat(plat::DataFormat::Keyboard);
    KeyboardDevice->SetAccessLevel(plat::kAccessExclusive | plat::kAccessBackground);
    KeyboardDevice->SetBufferSize(8);
    KeyboardDevice->Acquire();
  }
  playKeyboard_.reset();
  if (KeyboardDevice && !state_.Player.DefaultKeys())
    playKeyboard_ = std::make_unique<BoundKeyboard>(*KeyboardDevice, state_.Player);
  InputSystem->CreateDevice(plat::DeviceKind::Mouse, &MouseDevice);
  if (MouseDevice) {
    MouseDevice->SetDataFormat(plat::DataFormat::Mouse);
    MouseDevice->SetAccessLevel(plat::kAccessShared | plat::kAccessBackground);
    MouseDevice->Acquire();
  }
}

void MainWindow::Shutdown() {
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
  if (ActiveDisplay) {
    FrameSurface.reset();
    SnapshotSurface.reset();
    ScreenSurface.reset();
    ReleasePictures();
    state_.CurrentGame.reset();
    ActiveDisplay->Release();
    ActiveDisplay = nullptr;
  }
  if (MouseDevice) {
    MouseDevice->Unacquire();
    MouseDevice.reset();
  }
  if (KeyboardDevice) {
    KeyboardDevice->Unacquire();
    KeyboardDevice.reset();
  }
  if (InputSystem) {
    InputSystem->Release();
    InputSystem = nullptr;
  }
}

void MainWindow::EndOnRequest() {
  endingOnRequest_ = true;
  // As the exit dialog's Yes: the running game's replay, then Config.cfg, then the close.
  if (playback_) EndPlayback(true);
  FinishRecording("quit");
  SaveConfig();
  state_.ExitConfirmed = true;
  platform_.app.Close();
}

void MainWindow::ApplySettings() {
  const Settings& settings = state_.Config;
  RecreateDisplay();
  SetSoundEnabled(settings.SoundOn);
  SetOptionToggles(settings.Windowed, settings.MusicOn, settings.SoundOn);
  SetNameField(settings.PlayerName, static_cast<int>(settings.PlayerName.size()));
}

void MainWindow::SetSoundEnabled(bool on) { SoundBank.SetSoundEnabled(on); }

void MainWindow::SetOptionToggles(bool windowed, bool musicOn, bool soundOn) {
  toggleWindowed_ = windowed;
  toggleMusic_ = musicOn;
  toggleSound_ = soundOn;
  if (OptionRows* group = state_.Widgets.OptionsGroup.get()) {
    group->Rows[0].FirstOn = windowed;
    group->Rows[1].FirstOn = musicOn;
    group->Rows[2].FirstOn = soundOn;
  }
}

void MainWindow::SetNameField(const std::string& text, int count) {
  nameField_ = text.substr(0, static_cast<size_t>(std::max(count, 0)));
  if (OptionRows* group = state_.Widgets.OptionsGroup.get()) group->NameField.SetText(nameField_);
}

std::string MainWindow::NameFieldText() const {
  if (const OptionRows* group = state_.Widgets.OptionsGroup.get()) return group->NameField.Text;
  return nameField_;
}

std::string MainWindow::EnteredName() const {
  if (const TextField* field = state_.Widgets.NameField.get()) return field->Text;
  return std::string();
}

void MainWindow::SetDisplayToggle(bool windowed) {
  toggleWindowed_ = windowed;
  if (OptionRows* group = state_.Widgets.OptionsGroup.get()) group->Rows[0].FirstOn = windowed;
}

bool MainWindow::DisplayToggle() const {
  if (const OptionRows* group = state_.Widgets.OptionsGroup.get()) return group->Rows[0].FirstOn;
  return toggleWindowed_;
}

void MainWindow::StartMenuMusic() {
  if (state_.Config.MusicOn) SongPlayer.PlaySong("2.xm");
  else SongPlayer.StopMusic();
}

std::filesystem::path MainWindow::PackPath() const { return state_.WorkingFolder / kPackPath; }
std::filesystem::path MainWindow::ConfigPath() const { return state_.WorkingFolder / kConfigFileName; }

void MainWindow::LoadPictures() {
  // The sea's band is made again from the pictures as they are after the load.
  seaBand_.reset();
  seaTile_ = nullptr;
  // The widget groups are made by the first load that reads every picture and kept after it.
  const WidgetHook createWidgets = [this] { state_.Widgets.CreateMissing(*this); };
  if (!picturesLoaded_) {
    // The pack read ahead, when the start began reading this one.
    std::unique_ptr<PicturePrefetch> prefetch = std::move(state_.Prefetch);
    if (prefetch && prefetch->Path() != PackPath().string()) prefetch.reset();
    LoadAllPictures(*ActiveDisplay, state_.Pictures, createWidgets, PackPath().string(), prefetch.get());
    picturesLoaded_ = true;
    return;
  }
  try {
    LoadAllPictures(*ActiveDisplay, state_.Pictures, createWidgets, PackPath().string());
    shownReloadError_.clear();
  } catch (const PackError& e) {
    if (shownReloadError_ != e.what()) {
      shownReloadError_ = e.what();
      platform_.app.MessageBox(e.what(), "Brinwick");
    }
  }
}

void MainWindow::ReleasePictures() {
  seaBand_.reset();
  seaTile_ = nullptr;
  ReleaseAllPictures(state_.Pictures, [this] { state_.Widgets.Release(); });
}

}  // namespace brinwick
