// The main window MainWindow: start-up, the idle-driven frame loop, the display
// surfaces, activation, display switching, closing and the release order at exit; the pieces of
// the screens (screens.cpp; the screens themselves are units in screens/, found by kScreens),
// the keyboard and mouse (input.cpp) and the command handler (commands.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/replay_file.h"
#include "common/replay_library.h"
#include "game/game_host.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input_devices.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "settings/options.h"
#include "shell/program_state.h"
#include "sound/music.h"
#include "sound/sound_effects.h"
#include "widgets/widget_host.h"

namespace brinwick {

// One per program. The platform and the program state are the caller's and must outlive the
// form. The application object calls the event handlers; Shutdown runs once, at the latest
// when the form is destroyed. The widgets reach the pointer, the click and the pictures through
// the WidgetHost the form implements, the game session the program through its GameHost.
class MainWindow : public plat::WindowEvents, public GameHost, public WidgetHost {
 public:
  MainWindow(const plat::Platform& platform, ProgramState& state);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Window and application events.
  void OnCreate() override;
  void OnIdle(bool& done) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRestore() override;
  void OnCloseQuery(bool& canClose) override;
  void OnCanResize(int32_t& newWidth, int32_t& newHeight, bool& resize) override;
  void OnKeyDown(uint8_t key, plat::ShiftState shift) override;
  void OnMouseDown(plat::MouseButton button, plat::ShiftState shift, int32_t x, int32_t y) override;
  void OnMouseMove(plat::ShiftState shift, int32_t x, int32_t y) override;
  void OnMousePlaced(int32_t x, int32_t y) override;
  void OnWheelDown(plat::ShiftState shift, plat::Point mousePos, bool& handled) override;
  void OnWheelUp(plat::ShiftState shift, plat::Point mousePos, bool& handled) override;
  bool OnSystemCommand(uint32_t command) override;
  void OnWindowMoved() override;
  // A game pad went away: a running game pauses, as on focus loss.
  void OnPadRemoved() override;
  // Releases the surfaces, pictures, game, display object and input devices, in that order.
  void Shutdown();

  // Builds or rebuilds the display for the current Windowed setting and reloads every picture.
  // At start-up a pack that cannot be read is thrown from here (the program cannot go on).
  void RecreateDisplay();
  // Makes the program follow the settings record as Config.cfg gave it: the display rebuilt,
  // the effect switch, the options screen's toggles and its name field.
  void ApplySettings();
  // Stores SoundOn and sets the volume of every effect: full when on, silent when off.
  void SetSoundEnabled(bool on);
  // The options screen's three toggles and its name field. Until the options widgets exist the
  // form keeps what it was given, so that the stored name survives the next write.
  void SetOptionToggles(bool windowed, bool musicOn, bool soundOn);
  void SetNameField(const std::string& text, int count);
  // The options screen's name field (the player name SaveConfig stores).
  std::string NameFieldText() const;
  // Writes Config.cfg, with the name field's text as the player name and the stored display
  // mode while the command line's is in force; a failure is kept in TableUnsaved for the menus.
  // Whether it was written.
  bool SaveConfig();
  // The name typed on the high-score entry screen (NameField), as the table and the score
  // submission take it.
  std::string EnteredName() const;
  // Display object, cooperative level, display mode, surfaces, clipper, window placement and
  // presentation rectangles for the current Windowed setting.
  void SetupDisplay();
  // At most one frame: paced to at least 6 ms after the end of the previous frame.
  void DrawFrame();
  // Fills the frame surface with black; the fill's result.
  plat::StatusCode ClearFrameSurface();
  // Copies the frame surface to the screen.
  void PresentFrame();
  // Freezes the current frame into the snapshot surface.
  void TakeSnapshot();
  // Switches the display mode (also when it does not change).
  void SetWindowed(bool windowed);
  // Keyboard and mouse devices, created and acquired once at start-up.
  void SetupInput();

  // Draws the current screen into the frame surface (step 5 of DrawFrame).
  void DrawScreen();
  // After every DrawFrame: reads at most 8 buffered key events and acts on each press by the
  // screen in force at that event; an action that ends the batch drops the rest.
  void PollKeyboard();
  // One key press by the key table; true when it ends the batch.
  bool HandleKey(uint8_t code);
  // Tells the input which keys a pad's next presses are: those of play on the game and pause
  // screens, those of the menus elsewhere. After every PollKeyboard.
  void ChoosePadLayout();
  // The command handler: acts on the selection of the current screen's widget group.
  void RunCommand() override;
  // Opens a web address in the user's browser; nothing comes back.
  void OpenWebPage(const std::string& url);
  // The "Please wait..." frame, presented at once, then the submission (yes) or the table (no).
  void SendScoreFlow(bool yes);
  // The widget instances (empty until the first picture load).
  WidgetSet& Widgets() { return state_.Widgets; }
  // The display toggle of the options screen: true for the window choice.
  bool DisplayToggle() const;

  // What the widgets reach of the program (widget_host.cpp).
  int32_t PointerX() const override;
  int32_t PointerY() const override;
  bool PointerLeads() const override;
  void PlayClick() override;
  plat::Surface* ScreenPicture(int slot) override;
  uint32_t WidgetTicks() override;
  plat::Surface* MeasuringSurface() override;

  // What a game session reaches of the program (game_host.cpp).
  uint32_t TickCount() override;
  std::mt19937& RandomEngine() override;
  const PictureTables& Pictures() override;
  plat::InputDevice* Keyboard() override;
  plat::InputDevice* Mouse() override;
  void PlayEffect(int index) override;
  void PlaySoundAt(int32_t x, int32_t y, int index) override;
  void SetSoundPosition(int32_t x, int32_t y, int index) override;
  // Music: stops the song; plays a file of the sound folder ("1.xm", "2.xm").
  void StopMusic();
  void PlaySong(const char* file);
  // The mouse pointer shown or hidden.
  void ShowCursor(bool show);

  // Sends the entered high score (send_score.cpp). Called by the send-score flow after the
  // "Please wait..." frame has been presented; sets the screen state when it returns.
  void SendScore();
  // The bytes of the replay of the game just ended, to prove its score; empty when there is none
  // (replays off, not saved, another game's, too large to send).
  std::string LastReplayBytes() const;

  // Replays (replay.cpp). Starts playing `file` back on the game screen, at the recorded pace
  // or (unpaced) one game frame per drawn frame; Escape ends it, P pauses it, and it returns to
  // the menu without touching the table. False with `error` when the file cannot be used.
  bool PlayReplay(const std::filesystem::path& file, bool unpaced, ReplayProblem* problem, std::string* error);
  bool PlayingReplay() const { return playback_ != nullptr; }
  // How the last playback went: game frames stepped and the final score beside the recorded ones.
  struct ReplayOutcome {
    bool finished = false;
    bool stopped = false;  // ended by the player before the tape did
    uint64_t frames = 0;
    int32_t score = 0;
    ReplayHeader recorded;
    // ReplayReader::GameDigest of the file.
    std::string digest;
  };
  const ReplayOutcome& LastPlayback() const { return lastPlayback_; }
  // The replay screen as the runner's state line shows it: the rows of the list as last read
  // (-1 before it was first opened), the chosen row, and a playing replay's speed (0: none).
  int ReplayRows() const { return replayListRead_ ? static_cast<int>(replayList_.size()) : -1; }
  int ReplayRow() const { return replayRow_; }
  int ReplaySpeed() const;
  // Game frames the playing replay has stepped so far.
  uint64_t ReplayFramesPlayed() const;
  // Plays the replay PlayReplay started to its end at once, without drawing, presenting or
  // pacing anything (replay_check.cpp): the rules read no picture, so the game frames step on a
  // frame surface that takes no drawing. Stops after `maxFrames` game frames.
  void RunReplayUnseen(uint64_t maxFrames);

  // Frames drawn so far.
  uint64_t FramesDrawn() const { return framesDrawn_; }
  // Menu clicks (MenuClick) the widgets asked for so far; clicks asked for within one click's
  // length of the last one that sounded count here but sound as that one (see PlayClick).
  uint64_t ClicksPlayed() const { return clicks_; }
  // Wheel notches a game in play took as a weapon change (noted in its replay), whether or not
  // a weapon with ammunition was there to change to.
  uint64_t WheelWeaponChanges() const { return wheelWeaponChanges_; }
  ProgramState& State() { return state_; }
  const plat::Platform& PlatformServices() const { return platform_; }

  // The form's own fields.
  std::unique_ptr<plat::Surface> SnapshotSurface;
  std::unique_ptr<plat::Surface> ScreenSurface;
  uint32_t FrameStartTick = 0;
  uint32_t LastFrameTick = 0;
  std::unique_ptr<plat::Clipper> WindowClipper;
  plat::DisplayDevice* ActiveDisplay = nullptr;
  plat::Input* InputSystem = nullptr;
  std::unique_ptr<plat::InputDevice> KeyboardDevice;
  std::unique_ptr<plat::InputDevice> MouseDevice;
  bool MouseUsed = false;
  bool WindowActive = false;
  std::unique_ptr<plat::Surface> FrameSurface;
  // The form's components: the sound-effect list and the music player.
  SoundEffects SoundBank;
  Music SongPlayer;

  // The pieces the screens (src/shell/screens/) are made of. Blit returns the fast blit's
  // result, kOk for an empty slot (screens.cpp). The flag of DrawBackground and DrawSnapshot
  // (whether the screen checked the blit) no longer changes what they do: a surface stays usable
  // for its whole life.
  plat::StatusCode Blit(int slot, int32_t x, int32_t y);
  void DrawBackground(bool checked);
  // The sea below the top panel. Its tiles are put together once into seaBand_ (again after
  // the pictures are loaded or released), which is copied in whole rows every frame.
  void DrawSea();
  void DrawSnapshot(bool checked);
  void DrawDialogBox();
  void DrawTopPanel();
  // The lines of what could not be saved, drawn at the foot of the menus.
  void DrawUnsaved();
  // Where Escape leads from a screen: to a screen, or (towards the exit dialog) a close request.
  void FollowEscape(int32_t escapeTo);
  void StartGame();
  // A shell action that a recording keeps (replay.cpp), and the hooks around one game frame.
  void NoteGameEvent(ReplayEvent event);
  void BeforeGameFrame();
  void AfterGameFrame();
  void EndPlayback(bool stopped);
  // True while a paced playback's next frame lies at or before the recorded time reached.
  bool ReplayBehind() const;
  int ReplayStepLimit() const;
  // The replay screens (replay_screen.cpp): the list read from replays/ newest first, the
  // chosen row and the first row shown; a replay chosen there ends on the summary, not the menu.
  void OpenReplayList();
  void DrawReplayList();
  void DrawReplaySummary();
  void DrawDeleteReplay();
  // The label over a playing replay: which game, its speed, the keys while paused.
  void DrawReplayLabel();
  // The "Replays" link of the main menu and the high-score table, and whether (x, y) is on it.
  void DrawReplayLink();
  bool ReplayLinkAt(int32_t x, int32_t y) const;
  void ReplayListKey(uint8_t code);
  // The pointer over the list: a move chooses the row under it, a press plays it (or goes back
  // from the Back label).
  void ReplayListPointer(int32_t x, int32_t y, bool press);
  void DeleteChosenReplay();
  // A playing replay's keys: 1, 2, 4, 8 set the speed.
  bool ReplaySpeedKey(uint8_t code);
  // A paused replay is to step one game frame at the next paused frame, which shows it as the
  // new paused picture (StepPausedReplay, which does nothing unless asked).
  void AskReplayStep() { replayStepPending_ = true; }
  void StepPausedReplay();

 private:
  // A screen entered since the last look: its unit hears of it.
  void NoticeScreenChange();
  // Key handling of the widget groups (input.cpp).
  void MenuKey(ButtonMenu& menu, uint8_t code, int32_t escapeTo);
  void DialogKey(DialogButtons& pair, uint8_t code, bool yesNo);
  void OptionsKey(OptionRows& group, uint8_t code);
  void UpdatePresentRects();
  void SetDisplayToggle(bool windowed);
  void StartMenuMusic();
  // Fills the picture tables from the pack. At start-up a pack that cannot be read ends the
  // program (the error reaches the message loop); on a later reload the message is shown once
  // and the program goes on with the pictures it has.
  void LoadPictures();
  void ReleasePictures();
  std::filesystem::path PackPath() const;
  std::filesystem::path ConfigPath() const;
  // A signal asked the program to end: the game's replay and Config.cfg are written, then the
  // program closes, as after the exit dialog's Yes.
  void EndOnRequest();
  // settings.ini: read (or first written) at start-up, its problems on stderr; volumes and the
  // score server applied (settings.cpp).
  void LoadPlayerSettings();
  void ApplyVolumes();
  // Replay hooks (replay.cpp): a game starts, a recording is written. ReplayFrameDue is false
  // while a playback's next frame is not due yet at the recorded pace.
  void BeginRecording();
  // What the game's last frame asked for: the pointer put back, the music, and at the end of
  // the game the screen after it (the name entry when the score makes the table) and the
  // pointer shown.
  void ActOnGameOutcome(const FrameOutcome& outcome);
  void FinishRecording(const char* end);
  bool ReplayFrameDue();
  // Game frames a drawn frame steps at most when a playback is behind.
  static constexpr int kMaxReplaySteps = 8;

  plat::Platform platform_;
  ProgramState& state_;
  uint64_t framesDrawn_ = 0;
  uint64_t wheelWeaponChanges_ = 0;
  uint64_t clicks_ = 0;
  bool clickSounded_ = false;
  uint32_t lastClickTick_ = 0;  // TickCount of the last click that sounded
  bool destroyed_ = false;
  // True once a first full picture load succeeded.
  bool picturesLoaded_ = false;
  // The last reload error shown, so that a reload that fails again and again shows it once.
  std::string shownReloadError_;
  // What the options controls were last given (see SetOptionToggles).
  bool toggleWindowed_ = true, toggleMusic_ = true, toggleSound_ = true;
  std::string nameField_;
  // The screen NoticeScreenChange saw last.
  int32_t noticedScreen_ = -1;
  // The game being recorded or played back (replay.cpp), and the keyboard the game reads when
  // settings.ini binds other keys.
  struct Recording;
  struct Playback;
  std::unique_ptr<Recording> recording_;
  std::unique_ptr<Playback> playback_;
  ReplayOutcome lastPlayback_;
  std::unique_ptr<plat::InputDevice> playKeyboard_;
  // The replay list's chosen row is played (replay_screen.cpp).
  void PlayChosenReplay();
  std::vector<SavedReplay> replayList_;
  bool replayListRead_ = false;
  int replayRow_ = 0;
  int replayTop_ = 0;
  bool replayFromList_ = false;
  bool replayStepPending_ = false;
  // Why the chosen replay could not be played, shown under the list.
  std::string replayListMessage_;
  // True once EndOnRequest has run: the close request is granted on any screen.
  bool endingOnRequest_ = false;
  // Replays that could not be written, tried again with the next one and at exit.
  struct UnsavedReplay {
    std::string name;
    std::string bytes;
  };
  std::vector<UnsavedReplay> unsavedReplays_;
  // Writes the replays of unsavedReplays_ that can be written now; the message of the last
  // failure in ReplayUnsaved, cleared when none is left.
  void RetryUnsavedReplays();
  // The sea's tiles put together (DrawSea), and the tile picture it was made from.
  std::unique_ptr<plat::Surface> seaBand_;
  const plat::Surface* seaTile_ = nullptr;
};

}  // namespace brinwick
