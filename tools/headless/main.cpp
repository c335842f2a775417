// brinwick-headless [-C DIR] [--web-host HOST:PORT] [--record] SCRIPT | --verify-replay FILE |
// --layout: runs the game's main window on the headless backend from a script of events ("-"
// reads standard input), checks a replay, or prints the screens and the menus' places.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "layout.h"
#include "runner.h"

namespace {

// Reads the command line in one pass, then either verifies a replay or runs a script, and returns
// that call's result as the exit status. --help and --layout act as soon as the loop meets them,
// so arguments after them are not looked at. A replay and a script exclude each other. Paths are
// resolved or opened before the working directory changes, so they are relative to where the
// program was started.
constexpr const char* kUsage =
    "usage: brinwick-headless [-C DIR] [--web-host HOST:PORT] [--record] SCRIPT\n"
    "       brinwick-headless [-C DIR] [--drawn] --verify-replay FILE\n"
    "       brinwick-headless --layout\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brinwick::runner::Options options;
  std::string dir, scriptPath, replay;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage
                << "Runs the game on the headless backend in DIR, from SCRIPT (- for standard input);\n"
                   "--record writes a replay of every game, --verify-replay plays FILE back and exits 0\n"
                   "when its score and frames match, 1 when they differ, 2 when it is not a replay;\n"
                   "it steps the rules alone, or with --drawn draws and presents every frame.\n"
                   "--layout prints the screens' numbers and the menus' items with their rectangles as\n"
                   "JSON, for scripts that click them.\n";
      brinwick::runner::PrintScriptHelp(std::cout);
      return 0;
    }
    if (arg == "--layout") {
      brinwick::runner::PrintLayout(std::cout);
      return 0;
    }
    // An option that lacks its value fails this test, matches none of the later branches because
    // it starts with a dash, and ends in Usage.
    if (arg == "-C" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--web-host" && i + 1 < argc) {
      options.webHost = argv[++i];
    } else if (arg == "--record") {
      options.recordReplays = true;
    } else if (arg == "--drawn") {
      options.drawnReplay = true;
    } else if (arg == "--verify-replay" && i + 1 < argc) {
      replay = argv[++i];
    } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (!replay.empty()) {
    if (!scriptPath.empty()) return Usage();
    // The replay's path is taken before entering DIR.
    char* real = realpath(replay.c_str(), nullptr);
    // With a null buffer realpath allocates its result, which must be freed here. If it fails, the
    // path stays as typed.
    if (real) {
      replay = real;
      std::free(real);
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "brinwick-headless: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
      return 2;
    }
    return brinwick::runner::VerifyReplay(replay, options, std::cout, std::cerr);
  }
  if (scriptPath.empty()) return Usage();
  std::ifstream file;
  if (scriptPath != "-") {
    file.open(scriptPath);
    if (!file) {
      std::fprintf(stderr, "brinwick-headless: cannot open %s\n", scriptPath.c_str());
      return 2;
    }
  }
  // Entered only after the script is open. Relative names used while the script runs, such as the
  // files of `shot`, therefore fall in DIR.
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "brinwick-headless: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  // The cast gives both branches the same type, so the reference binds to the stream itself and
  // not to a copy.
  std::istream& script = scriptPath == "-" ? std::cin : static_cast<std::istream&>(file);
  return brinwick::runner::RunScript(script, options, std::cout, std::cerr);
}
