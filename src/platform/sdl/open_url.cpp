#include "platform/sdl/open_url.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace plat::sdl {

bool OpenUrlWith(const std::string& opener, const std::string& url) {
  if (opener.empty() || url.empty()) return false;
  // A preloaded library of this program (a measuring probe) is not the browser's business.
  std::vector<char*> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
  env.push_back(nullptr);
  std::vector<char> program(opener.begin(), opener.end());
  program.push_back('\0');
  std::vector<char> address(url.begin(), url.end());
  address.push_back('\0');
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The C library reports a program that cannot be found or executed here, not in the child.
  const int error = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, env.data());
  if (error != 0) {
    std::fprintf(stderr, "brinwick: cannot start %s to open %s: %s\n", opener.c_str(), url.c_str(),
                 std::strerror(error));
    return false;
  }
  // The opener may stay as long as the browser it started; it is waited for out of the way.
  std::thread([pid, opener] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "brinwick: %s ended with status %d\n", opener.c_str(), WEXITSTATUS(status));
  }).detach();
  return true;
}

}  // namespace plat::sdl
