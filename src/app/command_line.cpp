// The game's command line: --help and --version answer without a display; the options of a start.
#include "app/command_line.h"

#include <cerrno>
#include <cstring>

#ifndef BRINWICK_VERSION
// Used when the build defines no version; --version then prints "brinwick unknown".
#define BRINWICK_VERSION "unknown"
#endif

namespace brinwick {

// One pass from left to right. An error returns at once, while --help and --version let the pass
// go on, so "--help --bogus" is still an Error.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as an empty argument, which ends in the last branch as "unexpected
    // argument ''".
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "-h" || arg == "--help") {
      line.action = CommandAction::Help;
    } else if (arg == "--version") {
      // Keeps Help when it came first; a later --help overwrites Version, so the order of the two
      // does not matter.
      if (line.action != CommandAction::Help) line.action = CommandAction::Version;
    } else if (arg == "--fullscreen" || arg == "--window") {
      // `windowed` stays empty when neither option is given, which is different from false, a
      // request for full screen.
      line.windowed = arg == "--window";
    } else if (arg == "--no-music") {
      line.noMusic = true;
    } else if (arg == "--no-sound") {
      line.noSound = true;
    } else if (arg == "--replay") {
      // The count is tested before argv[i + 1] is read. An empty file name is refused like an
      // absent one, so an empty `replay` means none was asked for.
      if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
        line.action = CommandAction::Error;
        line.problem = "--replay needs a file";
        return line;
      }
      // Moves i past the file name, so the loop does not read it as an option.
      line.replay = argv[++i];
    } else {
      line.action = CommandAction::Error;
      // A lone "-" has size 1 and is reported as an unexpected argument; "-x" is an unknown
      // option.
      line.problem =
          arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
      return line;
    }
  }
  return line;
}

std::string VersionText() { return std::string("brinwick ") + BRINWICK_VERSION + "\n"; }

// Written by hand, so an option added to ParseCommandLine has to be added here too.
std::string HelpText() {
  return "Usage: brinwick [OPTION]...\n"
         "A 2D arcade shooter: sail the gunship along the harbour and sink whatever attacks it.\n"
         "\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "      --fullscreen   play full screen this time\n"
         "      --window       play in a window this time\n"
         "      --no-music     no music this time\n"
         "      --no-sound     no sound effects this time\n"
         "      --replay FILE  play a recorded game back (Escape ends it, P pauses), then the menu\n"
         "\n"
         "The game runs in the current folder: it reads the pictures from Data/Data.pp and the\n"
         "music from sound/, and keeps the settings and the high scores in Config.cfg there,\n"
         "the volumes, game keys and score server in settings.ini, and every game it plays in\n"
         "replays/ (the newest 50 and those that made the table).\n"
         "The installed brinwick command starts it in a folder of the player's own,\n"
         "$XDG_DATA_HOME/brinwick (by default ~/.local/share/brinwick).\n"
         "\n"
         "Keys: Left and Right sail, Up and Down turn the gun, Ctrl fires, Space changes\n"
         "the weapon, P pauses (settings.ini can bind others), Escape leaves, Alt+Enter\n"
         "switches window and full screen.\n"
         "\n"
         "Environment:\n"
         "  BRINWICK_SCORE_SERVER  base URL of the score server (http://host:port); wins over\n"
         "                         settings.ini's score_server\n";
}

// Call it only when the action is not Play, which would print the version.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.action == CommandAction::Error) {
    std::fprintf(err, "brinwick: %s\nTry 'brinwick --help' for more information.\n", line.problem.c_str());
    return 2;
  }
  const std::string text = line.action == CommandAction::Help ? HelpText() : VersionText();
  // A full disk or a closed pipe is a failure, not an answer given.
  errno = 0;
  // fputs may only fill the buffer, so a full disk can show first at fflush. The chain stops at
  // the first failure, before another call can change errno.
  const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
  if (!written) {
    // errno is still 0 if the failing call set none, hence the general wording.
    std::fprintf(err, "brinwick: cannot write the answer: %s\n", errno ? std::strerror(errno) : "write error");
    return 1;
  }
  return 0;
}

}  // namespace brinwick
