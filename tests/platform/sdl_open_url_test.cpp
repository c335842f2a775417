// Opening a web address with the opener program: whether it could be started is the answer, the
// address reaches it as one argument, and the program's preloaded library does not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/sdl/open_url.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Waits up to two minutes for the opener to have written its report.
bool WaitForFile(const fs::path& p) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(p)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(OpenUrl, AnOpenerThatIsNotThereIsReported) {
  EXPECT_FALSE(plat::sdl::OpenUrlWith("brinwick-no-such-opener", "https://scores.example.net/"));
  EXPECT_FALSE(plat::sdl::OpenUrlWith(fs::absolute("no-such-folder/xdg-open").string(), "https://scores.example.net/"));
  EXPECT_FALSE(plat::sdl::OpenUrlWith("", "https://scores.example.net/"));
}

TEST(OpenUrl, TheAddressReachesTheOpenerWhole) {
  const fs::path dir = fs::absolute("opener");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path report = dir / "report";
  const fs::path opener = dir / "opener.sh";
  {
    std::ofstream f(opener);
    // Written under another name and renamed, so that the report is whole once it is there.
    f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"${LD_PRELOAD-unset}\" >'" << report.string() << ".new'\nmv '"
      << report.string() << ".new' '" << report.string() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  const std::string url = "http://127.0.0.1:8080/cgi/version.pl?prg=Brinwick&show&type=0 'x' $(y)";
  setenv("LD_PRELOAD", "", 1);
  const bool opened = plat::sdl::OpenUrlWith(opener.string(), url);
  unsetenv("LD_PRELOAD");
  ASSERT_TRUE(opened);
  ASSERT_TRUE(WaitForFile(report)) << "the opener wrote nothing in two minutes";
  EXPECT_EQ(ReadAll(report), "1\n" + url + "\nunset\n");
}

}  // namespace
