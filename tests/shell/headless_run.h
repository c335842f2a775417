// Runs the headless runner program on a script, as a player's script would be run, and reads
// back what it printed: for the suites that drive brinwick-headless as a whole program.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shell_test {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct RunnerResult {
  int status = -1;  // the runner's exit status, -1 when it did not exit by itself
  std::string out, err;
};

// Runs `runner` with `dir` as the game folder on `script`, which is written to STEM.script
// beside the STEM.out and STEM.err that catch its output (one stem per run that may overlap).
// A `webHost` (host:port) gives the program a score server; without one it has none.
inline RunnerResult RunHeadless(const std::string& runner, const std::filesystem::path& dir, const std::string& script,
                                const std::filesystem::path& stem, const std::string& webHost = {}) {
  std::filesystem::path scriptFile = stem, outFile = stem, errFile = stem;
  scriptFile += ".script";
  outFile += ".out";
  errFile += ".err";
  std::ofstream(scriptFile) << script;
  const std::string host = webHost.empty() ? std::string() : " --web-host '" + webHost + "'";
  const std::string cmd = "'" + runner + "' -C '" + dir.string() + "'" + host + " '" + scriptFile.string() + "' >'" +
                          outFile.string() + "' 2>'" + errFile.string() + "'";
  const int raw = std::system(cmd.c_str());
  RunnerResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

}  // namespace shell_test
