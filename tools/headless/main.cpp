// brinwick-headless [-C DIR] [--web-host HOST:PORT] SCRIPT: runs the game's main window on the
// headless backend from a script of events ("-" reads standard input).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "runner.h"

namespace {

constexpr const char* kUsage = "usage: brinwick-headless [-C DIR] [--web-host HOST:PORT] SCRIPT\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brinwick::runner::Options options;
  std::string dir, scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage << "Runs the game on the headless backend in DIR, from SCRIPT (- for standard input).\n";
      brinwick::runner::PrintScriptHelp(std::cout);
      return 0;
    }
    if (arg == "-C" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--web-host" && i + 1 < argc) {
      options.webHost = argv[++i];
    } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
      scriptPath = arg;
    } else {
      return Usage();
    }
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
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "brinwick-headless: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  std::istream& script = scriptPath == "-" ? std::cin : static_cast<std::istream&>(file);
  return brinwick::runner::RunScript(script, options, std::cout, std::cerr);
}
