// The layers of the program hold: code outside the platform layer includes no header of SDL,
// curl, xmp, FreeType or fontconfig, neither itself nor through any header of ours it includes
// (platform headers too), and each folder of src/ includes only the folders below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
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
      {"#include <SDL.h>", true},
      {"#include <SDL2/SDL.h>", true},
      {"  #  include \"SDL_video.h\"", true},
      {"#include <curl/curl.h>", true},
      {"#include <xmp.h>", true},
      {"#include <ft2build.h>", true},
      {"#include <freetype/freetype.h>", true},
      {"#include <fontconfig/fontconfig.h>", true},
      {"#include \"platform/display.h\"", false},
      {"#include <string>", false},
      {"// #include <SDL.h> in a comment", false},
      {"#include \"shell/sdl_notes.h\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IncludesPlatformLibrary(c.line), c.hit) << c.line;
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inc";
}

// The file an include names, as the compiler finds it with src/ on the include path: a quoted
// name beside the including file `from` and then from `src`, a name in angle brackets (`from`
// empty) from `src` only; empty when it is not one of ours.
fs::path Resolve(const fs::path& src, const fs::path& from, const std::string& name) {
  std::vector<fs::path> bases;
  if (!from.empty()) bases.push_back(from.parent_path());
  bases.push_back(src);
  for (const fs::path& base : bases) {
    const fs::path candidate = (base / name).lexically_normal();
    if (fs::is_regular_file(candidate)) return candidate;
  }
  return {};
}

// Every library include in the program code under `src` (all but platform/) and in every file of
// ours that it reaches through quoted includes, platform headers among them, as
// "file:line: text" lines.
std::vector<std::string> LibraryIncludesReached(const fs::path& src, int* filesChecked) {
  static const std::regex ours(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re");
  std::vector<fs::path> pending;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    if (*fs::relative(entry.path(), src).begin() == "platform") continue;
    pending.push_back(entry.path().lexically_normal());
  }
  std::vector<fs::path> seen;
  std::vector<std::string> offenders;
  while (!pending.empty()) {
    const fs::path file = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
    seen.push_back(file);
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n) {
      if (IncludesPlatformLibrary(line))
        offenders.push_back(fs::relative(file, src).string() + ":" + std::to_string(n) + ": " + line);
      if (std::regex_search(line, m, ours)) {
        const fs::path next = Resolve(src, m[1].str() == "\"" ? file : fs::path(), m[2].str());
        if (!next.empty()) pending.push_back(next);
      }
    }
  }
  *filesChecked = static_cast<int>(seen.size());
  return offenders;
}

// A new tree NAME/src in the working folder holding `files` (path under src/, text); its src/.
fs::path FreshTree(const char* name, std::initializer_list<std::pair<const char*, const char*>> files) {
  const fs::path src = fs::current_path() / name / "src";
  fs::remove_all(src.parent_path());
  for (const auto& [path, text] : files) {
    fs::create_directories((src / path).parent_path());
    std::ofstream(src / path) << text;
  }
  return src;
}

// The src/ folder of the tree the build came from; empty when the suite was not told.
fs::path SourceFolder() {
  const char* root = std::getenv("BRINWICK_SOURCE_DIR");
  return root ? fs::path(root) / "src" : fs::path();
}

std::string OnePerLine(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A small tree: the platform headers the core reaches are checked, the rest of platform/ is not.
TEST(IncludeBoundary, PlatformHeadersTheCoreReachesAreChecked) {
  const fs::path src =
      FreshTree("tree", {
                            {"game/game.cpp", "#include \"game/game.h\"\n#include <platform/drawing.h>\n"},
                            {"game/game.h", "#include \"local.h\"\n#include <string>\n"},
                            {"game/local.h", "// nothing\n"},
                            {"platform/drawing.h", "#include \"platform/fonts.h\"\n"},
                            {"platform/fonts.h", "#pragma once\n#include <ft2build.h>\n"},
                            {"platform/drawing.cpp", "#include <fontconfig/fontconfig.h>\n"},
                            {"platform/sdl/backend.cpp", "#include <SDL.h>\n"},
                        });
  int files = 0;
  const std::vector<std::string> found = LibraryIncludesReached(src, &files);
  EXPECT_EQ(found, (std::vector<std::string>{"platform/fonts.h:2: #include <ft2build.h>"}));
  EXPECT_EQ(files, 5);  // game.cpp, game.h, local.h, drawing.h, fonts.h
}

TEST(IncludeBoundary, ProgramCodeStaysOffTheLibraries) {
  const fs::path src = SourceFolder();
  ASSERT_TRUE(fs::is_directory(src)) << "BRINWICK_SOURCE_DIR names no source tree";
  int files = 0;
  const std::vector<std::string> offenders = LibraryIncludesReached(src, &files);
  EXPECT_GT(files, 0);
  EXPECT_TRUE(offenders.empty()) << OnePerLine(offenders);
}

// The folders of src/ each folder may include besides itself: dependencies point down, so no
// folder below shell/ includes shell/ (nor app/), and no folder includes one beside it that is
// not listed. The same order as the libraries link in src/CMakeLists.txt.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"platform", {}},
      {"common", {"platform"}},
      {"graphics", {"common", "platform"}},
      {"sound", {"common", "platform"}},
      {"settings", {"common", "platform"}},
      {"widgets", {"graphics", "common", "platform"}},
      {"game", {"widgets", "sound", "graphics", "common", "platform"}},
      {"online", {"common", "platform"}},
      {"shell", {"game", "online", "widgets", "settings", "sound", "graphics", "common", "platform"}},
      {"app", {"shell", "game", "online", "widgets", "settings", "sound", "graphics", "common", "platform"}},
  };
  return allowed;
}

// The folder of src/ an include line reaches, read as the compiler reads it: a quoted name
// beside the including file first, then on the include path (src/); a name in angle brackets on
// the include path only; `..` and `.` taken as they come. A name found in neither place counts
// by where it would lie under src/. Empty for a line that is no include or reaches no folder of
// src/ (the system's and the libraries' headers).
std::string FolderReached(const fs::path& src, const fs::path& from, const std::string& line,
                          const std::set<std::string>& folders) {
  static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re");
  std::smatch m;
  if (!std::regex_search(line, m, include)) return {};
  const std::string name = m[2].str();
  std::vector<fs::path> bases;
  if (m[1].str() == "\"") bases.push_back(from.parent_path());
  bases.push_back(src);
  fs::path target;
  for (const fs::path& base : bases) {
    const fs::path candidate = (base / name).lexically_normal();
    if (fs::is_regular_file(candidate)) {
      target = candidate;
      break;
    }
  }
  if (target.empty()) target = (src / name).lexically_normal();
  const fs::path relative = target.lexically_relative(src);
  if (relative.empty() || *relative.begin() == ".." || ++relative.begin() == relative.end()) return {};
  const std::string folder = relative.begin()->string();
  return folders.count(folder) ? folder : std::string();
}

// Every include under `src` that reaches a folder of src/ its own folder may not include, as
// "file:line: text" lines; a folder missing from the table is reported once, as "folder: not
// in the table", so that a new folder gets its row.
std::vector<std::string> LayerBreaches(const fs::path& src, int* includesChecked) {
  const auto& allowed = AllowedIncludes();
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(src))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  std::vector<std::string> breaches;
  *includesChecked = 0;
  for (const std::string& folder : folders) {
    const auto row = allowed.find(folder);
    if (row == allowed.end()) {
      breaches.push_back(folder + ": not in the table");
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string target = FolderReached(src, entry.path(), line, folders);
        if (target.empty()) continue;
        ++*includesChecked;
        if (target != folder && !row->second.count(target))
          breaches.push_back(fs::relative(entry.path(), src).string() + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  return breaches;
}

// The spellings that reach shell/ from game/ without starting with "shell/": a path up from the
// including file, angle brackets, and a detour through the file's own folder. Each is a breach;
// the same file's includes of its own folder, spelt in the same ways, are not.
TEST(LayerTable, IncludesAreReadAsTheCompilerReadsThem) {
  const fs::path src = FreshTree(
      "spellings",
      {
          {"shell/x.h", "#pragma once\n"},
          {"game/local.h", "#pragma once\n"},
          {"game/up.cpp", "#include \"../shell/x.h\"\n"},
          {"game/angle.cpp", "#include <shell/x.h>\n"},
          {"game/detour.cpp", "#include \"game/../shell/x.h\"\n"},
          {"game/own.cpp",
           "#include \"./local.h\"\n#include <game/local.h>\n#include \"../game/local.h\"\n#include <vector>\n"},
      });
  int includes = 0;
  std::vector<std::string> found = LayerBreaches(src, &includes);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"game/angle.cpp:1: #include <shell/x.h>",
                                             "game/detour.cpp:1: #include \"game/../shell/x.h\"",
                                             "game/up.cpp:1: #include \"../shell/x.h\""}));
  EXPECT_EQ(includes, 6);  // not <vector>
}

// The settings unit reads and writes files and knows no picture, widget or display of the
// program; the game knows neither the settings nor the shell. What each may still include
// passes.
TEST(LayerTable, SettingsAndTheGameKnowOnlyTheirOwn) {
  struct Case {
    const char* file;
    const char* include;
    bool breach;
  } cases[] = {
      {"settings/a.cpp", "widgets/edit.h", true},        {"settings/a.cpp", "graphics/text_draw.h", true},
      {"settings/a.cpp", "sound/music.h", true},         {"settings/a.cpp", "shell/main_window.h", true},
      {"settings/a.cpp", "common/high_scores.h", false}, {"settings/a.cpp", "platform/types.h", false},
      {"game/a.cpp", "settings/options.h", true},        {"game/a.cpp", "shell/main_window.h", true},
      {"game/a.cpp", "online/web_scores.h", true},       {"game/a.cpp", "graphics/rotate.h", false},
      {"game/a.cpp", "sound/sound_effects.h", false},
  };
  for (const Case& c : cases) {
    const std::string include = std::string("#include \"") + c.include + "\"\n";
    const fs::path src = FreshTree("own", {{c.include, "#pragma once\n"}, {c.file, include.c_str()}});
    int includes = 0;
    const std::vector<std::string> found = LayerBreaches(src, &includes);
    EXPECT_EQ(includes, 1) << c.file << " " << c.include;
    EXPECT_EQ(!found.empty(), c.breach) << c.file << " " << c.include << ": " << OnePerLine(found);
  }
}

// A small tree with one include of each kind: downward, upward into shell/, sideways, and a
// folder the table does not know.
TEST(LayerTable, UpwardAndSidewaysIncludesAreFound) {
  const fs::path src = FreshTree(
      "layers",
      {
          {"shell/main_window.h", "#include \"game/game.h\"\n#include \"widgets/buttons.h\"\n"},
          {"game/game.h", "#include \"graphics/pictures.h\"\n#include \"game/ship.h\"\n#include \"local.h\"\n"},
          {"game/ship.cpp", "#include <string>\n  #  include \"shell/main_window.h\"\n"},
          {"widgets/buttons.h", "#include \"online/web_scores.h\"\n"},
          {"graphics/pictures.h",
           "// #include \"shell/main_window.h\" in a comment\n#include \"platform/display.h\"\n"},
          {"platform/display.h", "#include \"platform/types.h\"\n"},
          {"online/web_scores.h", "#pragma once\n"},
          {"extra/thing.h", "#include \"shell/main_window.h\"\n"},
      });
  int includes = 0;
  std::vector<std::string> found = LayerBreaches(src, &includes);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"extra: not in the table",
                                             "game/ship.cpp:2:   #  include \"shell/main_window.h\"",
                                             "widgets/buttons.h:1: #include \"online/web_scores.h\""}));
  EXPECT_EQ(includes, 8);  // not the comment, the include beside the file or the unknown folder's
}

TEST(LayerTable, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path src = SourceFolder();
  ASSERT_TRUE(fs::is_directory(src)) << "BRINWICK_SOURCE_DIR names no source tree";
  int includes = 0;
  const std::vector<std::string> breaches = LayerBreaches(src, &includes);
  EXPECT_GT(includes, 100);
  EXPECT_TRUE(breaches.empty()) << OnePerLine(breaches);
}

}  // namespace
