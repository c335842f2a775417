// MainWindow's replays: every game recorded into replays/, and a replay played back on the game
// screen at its recorded pace (or as fast as frames are drawn, for verification).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "common/replay_library.h"
#include "shell/replay_tape.h"

namespace brinwick {

namespace {

// A playback looks at the real clock at most this far apart: a stall or a pause of the program
// does not make it rush to catch up.
constexpr uint32_t kMaxStepMs = 100;
// A recorded gap longer than this (the game was paused) is skipped.
constexpr uint32_t kMaxGapMs = 250;
// A state read of the wrong size (the input interface's invalid-parameter result).
constexpr plat::StatusCode kInvalidParam = static_cast<plat::StatusCode>(0x80070057u);

}  // namespace

plat::StatusCode TapeDevice::GetDeviceState(uint32_t size, void* data) {
  if (mouse_) {
    if (size != plat::kMouseStateSize) return kInvalidParam;
    std::memcpy(data, &frame_.mouse, sizeof frame_.mouse);
  } else {
    if (size != plat::kKeyboardStateSize) return kInvalidParam;
    std::memcpy(data, frame_.keys.data(), frame_.keys.size());
  }
  return plat::kInputOk;
}

plat::StatusCode BoundKeyboard::GetDeviceState(uint32_t size, void* data) {
  KeySnapshot raw{};
  if (size != raw.size()) return kInvalidParam;
  const plat::StatusCode r = inner_.GetDeviceState(size, raw.data());
  if (plat::Failed(r)) return r;
  KeySnapshot out = raw;
  // The keys the game reads in its snapshot, in the order of the game keys.
  static constexpr uint8_t kPlayKeys[] = {plat::kScanLeft, plat::kScanRight, plat::kScanUp, plat::kScanDown,
                                          plat::kScanLeftCtrl};
  out[plat::kScanRightCtrl] = 0;
  for (size_t k = 0; k < std::size(kPlayKeys); ++k) {
    uint8_t down = 0;
    for (uint8_t code : settings_.Keys[k]) down = static_cast<uint8_t>(down | (raw[code] & plat::kPressed));
    out[kPlayKeys[k]] = down;
  }
  std::memcpy(data, out.data(), out.size());
  return r;
}

void MainWindow::BeginRecording() {
  recording_.reset();
  if (!state_.RecordReplays || playback_) return;
  recording_ = std::make_unique<Recording>();
  recording_->seed = state_.RandomSeed;
  recording_->draws = state_.RandomDraws;
}

void MainWindow::NoteGameEvent(ReplayEvent event) {
  if (recording_) recording_->writer.AddEvent(event);
}

void MainWindow::BeforeGameFrame() {
  if (!playback_ || !state_.CurrentGame) return;
  Playback& p = *playback_;
  if (!p.firstPending && !p.reader.Next(p.frame)) {
    EndPlayback(false);
    return;
  }
  p.firstPending = false;
  p.calls = 0;
  GameSession& game = *state_.CurrentGame;
  for (ReplayEvent e : p.frame.events) {
    if (e == ReplayEvent::NextWeapon) game.NextWeapon();
    else if (e == ReplayEvent::PreviousWeapon) game.PreviousWeapon();
    else if (e == ReplayEvent::Quit) game.Phase = PhaseOver;
  }
}

void MainWindow::AfterGameFrame() {
  if (!state_.CurrentGame) return;
  ActOnGameOutcome(state_.CurrentGame->Outcome());
  // Only the end of the game leaves the game screen from inside its frame.
  const bool ended = state_.ScreenState != ScreenGame;
  if (recording_) {
    recording_->writer.EndFrame(state_.CurrentGame->KeyState, state_.CurrentGame->MouseState);
    if (ended) FinishRecording(state_.ScreenState == ScreenNameEntry ? "name" : "menu");
  }
  if (playback_) {
    ++playback_->stepped;
    if (ended || playback_->reader.AtEnd()) EndPlayback(false);
  }
}

void MainWindow::FinishRecording(const char* end) {
  if (!recording_ || !state_.CurrentGame) return;
  std::unique_ptr<Recording> r = std::move(recording_);
  const GameSession& game = *state_.CurrentGame;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
  ReplayHeader h;
  h.version = ProgramVersion();
  h.rules = kRulesVersion;
  h.date = date;
  h.seed = r->seed;
  h.draws = r->draws;
  h.score = game.Score;
  h.level = game.Level;
  h.end = end;
  const bool madeTable = state_.HighScores[kHighScoreCount - 1].Score < game.Score;
  // Kept until written: a full disk now may have room at the next game or at exit.
  unsavedReplays_.push_back({ReplayFileName(now, game.Score, madeTable), r->writer.Finish(h)});
  const size_t before = unsavedReplays_.size();
  RetryUnsavedReplays();
  if (unsavedReplays_.size() == before) {
    std::fprintf(stderr, "brinwick: the replay was not saved: %s\n", state_.ReplayUnsaved.c_str());
    state_.LastReplaySaved.clear();
  }
}

void MainWindow::RetryUnsavedReplays() {
  std::string lastError;
  for (auto it = unsavedReplays_.begin(); it != unsavedReplays_.end();) {
    std::string error;
    const std::filesystem::path saved = SaveReplay(state_.WorkingFolder / kReplayFolder, it->name, it->bytes, &error);
    if (saved.empty()) {
      lastError = error;
      ++it;
      continue;
    }
    state_.LastReplaySaved = saved;
    it = unsavedReplays_.erase(it);
  }
  state_.ReplayUnsaved = unsavedReplays_.empty() ? "" : "A replay could not be saved: " + lastError;
}

bool MainWindow::PlayReplay(const std::filesystem::path& file, bool unpaced, ReplayProblem* problem,
                            std::string* error) {
  // Only a regular file whose header agrees with its size is read: a device, a pipe or a
  // huge file is refused before anything is read from it.
  std::string bytes;
  if (!ReadReplayFile(file, &bytes, problem, error)) return false;
  auto p = std::make_unique<Playback>();
  if (!p->reader.Open(bytes, ProgramVersion(), problem, error)) return false;
  if (!p->reader.Next(p->frame)) {
    *problem = ReplayProblem::Damaged;
    *error = "the replay holds no frame";
    return false;
  }
  p->unpaced = unpaced;
  p->recordedStart = p->frame.firstTick;
  p->savedRandom = state_.Random;
  p->savedSeed = state_.RandomSeed;
  p->savedDraws = state_.RandomDraws;
  recording_.reset();
  state_.SeedRandom(p->reader.Header().seed);
  state_.Random.discard(p->reader.Header().draws);
  state_.RandomDraws = p->reader.Header().draws;
  lastPlayback_ = ReplayOutcome{};
  lastPlayback_.recorded = p->reader.Header();
  lastPlayback_.digest = p->reader.GameDigest();
  playback_ = std::move(p);
  // As the start button does, without the recording.
  StartGame();
  return true;
}

void MainWindow::EndPlayback(bool stopped) {
  if (!playback_) return;
  std::unique_ptr<Playback> p = std::move(playback_);
  lastPlayback_.finished = true;
  lastPlayback_.stopped = stopped;
  lastPlayback_.frames = p->stepped;
  lastPlayback_.score = state_.CurrentGame ? state_.CurrentGame->Score : 0;
  state_.Random = p->savedRandom;
  state_.RandomSeed = p->savedSeed;
  state_.RandomDraws = p->savedDraws;
  // Back to the menu whatever the game chose (a replay never reaches the name entry), or to its
  // summary when it was chosen from the list.
  state_.ScreenState = replayFromList_ ? ScreenReplayEnd : ScreenMenu;
  ShowCursor(true);
  if (state_.Config.MusicOn) PlaySong("2.xm");
}

bool MainWindow::ReplayFrameDue() {
  if (!playback_ || playback_->unpaced) return true;
  Playback& p = *playback_;
  const uint32_t real = platform_.system.TickCount();
  // Paused (or on any other screen) the recorded time stands still.
  if (!p.paceStarted || state_.ScreenState != ScreenGame) {
    p.paceStarted = true;
    p.lastReal = real;
    if (state_.ScreenState != ScreenGame) return true;
  }
  p.position += std::min(real - p.lastReal, kMaxStepMs) * p.speed;
  p.lastReal = real;
  const uint32_t next = (p.firstPending ? p.frame.firstTick : p.reader.PeekFirstTick()) - p.recordedStart;
  const int32_t ahead = static_cast<int32_t>(next - p.position);
  if (ahead > static_cast<int32_t>(kMaxGapMs)) p.position = next;
  return ahead <= 0 || ahead > static_cast<int32_t>(kMaxGapMs);
}

bool MainWindow::ReplayBehind() const {
  if (!playback_ || playback_->unpaced || playback_->reader.AtEnd()) return false;
  const Playback& p = *playback_;
  const uint32_t next = p.reader.PeekFirstTick() - p.recordedStart;
  return static_cast<int32_t>(next - p.position) <= 0;
}

}  // namespace brinwick
