// Program code outside the platform layer includes no header of SDL, curl, xmp, FreeType or
// fontconfig.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The libraries only the platform layer may use, by the headers they ship.
bool IncludesPlatformLibrary(const std::string& line) {
  static const std::regex include(
      R"(^\s*#\s*include\s*[<"]\s*(SDL2?/|SDL[_.A-Za-z0-9]*\.h|curl/|xmp\.h|ft2build\.h|freetype2?/|fontconfig/))");
  return std::regex_search(line, include);
}

TEST(IncludeBoundary, RecognisesTheLibraryHeaders) {
  struct Case {
    const char* line;
    bool hit;
  } cases[] = {
      {"#include <SDL.h>", true},           {"#include <SDL2/SDL.h>", true},     {"  #  include \"SDL_video.h\"", true},
      {"#include <curl/curl.h>", true},     {"#include <xmp.h>", true},          {"#include <ft2build.h>", true},
      {"#include <freetype/freetype.h>", true}, {"#include <fontconfig/fontconfig.h>", true},
      {"#include \"platform/ddraw.h\"", false}, {"#include <string>", false},   {"// #include <SDL.h> in a comment", false},
      {"#include \"shell/sdl_notes.h\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IncludesPlatformLibrary(c.line), c.hit) << c.line;
}

TEST(IncludeBoundary, ProgramCodeStaysOffTheLibraries) {
  const char* root = std::getenv("BRINWICK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const fs::path src = fs::path(root) / "src";
  ASSERT_TRUE(fs::is_directory(src));
  std::vector<std::string> offenders;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    if (*rel.begin() == "platform") continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inc") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (IncludesPlatformLibrary(line)) offenders.push_back(rel.string() + ":" + std::to_string(n) + ": " + line);
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(offenders.empty()) << [&] {
    std::string s;
    for (const auto& o : offenders) s += o + "\n";
    return s;
  }();
}

}  // namespace
