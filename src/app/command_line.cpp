// The game's command line: --help and --version answer without a display; anything else is an
// error, since the game itself takes no arguments.
#include "app/command_line.h"

#include <cerrno>
#include <cstring>

#ifndef BRINWICK_VERSION
#define BRINWICK_VERSION "unknown"
#endif

namespace brinwick {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "-h" || arg == "--help") {
      line.action = CommandAction::Help;
    } else if (arg == "--version") {
      if (line.action != CommandAction::Help) line.action = CommandAction::Version;
    } else {
      line.action = CommandAction::Error;
      line.problem = arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "'"
                                                     : "unexpected argument '" + arg + "'";
      return line;
    }
  }
  return line;
}

std::string VersionText() { return std::string("brinwick ") + BRINWICK_VERSION + "\n"; }

std::string HelpText() {
  return "Usage: brinwick [OPTION]\n"
         "A 2D arcade shooter: sail the gunship along the harbour and sink whatever attacks it.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "The game runs in the current folder: it reads the pictures from Data/Data.pp and the\n"
         "music from sound/, and keeps the settings and the high scores in Config.cfg there.\n"
         "The installed brinwick command starts it in a folder of the player's own,\n"
         "$XDG_DATA_HOME/brinwick (by default ~/.local/share/brinwick).\n"
         "\n"
         "Keys: Left and Right sail, Up and Down turn the gun, Ctrl fires, Space changes\n"
         "the weapon, P pauses, Escape leaves, Alt+Enter switches window and full screen.\n"
         "\n"
         "Environment:\n"
         "  BRINWICK_SCORE_SERVER  base URL of the score server (http://host:port)\n";
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.action == CommandAction::Error) {
    std::fprintf(err, "brinwick: %s\nTry 'brinwick --help' for more information.\n", line.problem.c_str());
    return 2;
  }
  const std::string text = line.action == CommandAction::Help ? HelpText() : VersionText();
  // A full disk or a closed pipe is a failure, not an answer given.
  errno = 0;
  const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
  if (!written) {
    std::fprintf(err, "brinwick: cannot write the answer: %s\n", errno ? std::strerror(errno) : "write error");
    return 1;
  }
  return 0;
}

}  // namespace brinwick
