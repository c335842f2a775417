// The game's command line: --help and --version answer without a display; the display mode,
// the silenced music or effects and a replay to play back apply to this start only.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace brinwick {

enum class CommandAction {
  Play,     // start the game (with the options below)
  Help,     // -h or --help
  Version,  // --version
  Error,    // an unknown option or a stray argument
};

struct CommandLine {
  CommandAction action = CommandAction::Play;
  std::string problem;           // for Error: what was wrong, one line without a newline
  std::optional<bool> windowed;  // --window (true) or --fullscreen (false), the last one given
  bool noMusic = false;          // --no-music
  bool noSound = false;          // --no-sound
  std::string replay;            // --replay FILE
};

// Reads argv[1..argc-1]. The first argument that is not an option of ours (or --replay without
// its file) makes an Error; otherwise --help wins over --version, and both over playing.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// "brinwick VERSION".
std::string VersionText();
// The usage text for --help.
std::string HelpText();

// Answers a command line whose action is not Play: help and version on `out` (status 0, or 1
// with a line on `err` when `out` cannot be written), an error on `err` (status 2).
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace brinwick
