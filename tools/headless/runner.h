// The headless runner: plays a script of input events and checks against the real main window
// running on the headless backend.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/gamepad.h"

namespace plat::headless {
class Backend;
}

namespace brinwick {

class MainWindow;
struct ProgramState;

namespace runner {

struct Options {
  // host:port of the web server the program talks to; empty for the built-in address.
  std::string webHost;
  // Record every game into replays/ of the working folder, as the real window does.
  bool recordReplays = false;
  // --verify-replay draws and presents every frame on the headless display, as a playback on
  // the screen does, instead of stepping the rules alone.
  bool drawnReplay = false;
  // Called after every script line that ran, with the backend as that line left it.
  std::function<void(const plat::headless::Backend&)> afterLine;
};

// What a state key reads from the running program.
struct Context {
  plat::headless::Backend& backend;
  MainWindow& form;
  ProgramState& state;
};
using StateReader = std::function<std::string(const Context&)>;

// The keys of a `state` line in their order; a key without a reader prints "-".
const std::vector<std::pair<std::string, StateReader>>& StateKeys();
// The state line: key=value pairs separated by single spaces.
std::string StateLine(const Context& context);

// The scan code of a key name (Escape, Enter, A, 7, 0x1C ...); false when unknown.
bool KeyCodeFromName(const std::string& name, uint8_t* code);
// A pad button by name: A B X Y Back Start LB RB, and Up Down Left Right for the D-pad.
bool PadButtonFromName(const std::string& name, plat::PadButton* button);

// The script language: every command with its arguments and what it does, as --help shows it.
void PrintScriptHelp(std::ostream& out);

// Runs the script. Returns the exit status: 0 when the script ran to its end (the program is
// then destroyed as at exit), the program's own status when it ended by itself on the last
// line, 1 when an `expect` failed or when the program ended with script lines left unread
// (blank lines and comments aside; the program's status instead when that is not 0), 2 for a
// script error (message with the line number on `err`).
int RunScript(std::istream& script, const Options& options, std::ostream& out, std::ostream& err);

// Plays the replay `file` back without a display, its game frames stepped with nothing drawn (or
// with Options::drawnReplay one game frame per drawn frame), then prints the state line and how
// the replayed game's frames and score compare with the recorded ones, with the replay's rules
// version and its game digest (ReplayReader::GameDigest).
// 0 when both match, 1 when one differs, 2 when the file is not a replay, is damaged or comes
// from another version of the program (a line on `err` says which).
int VerifyReplay(const std::string& file, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace runner
}  // namespace brinwick
