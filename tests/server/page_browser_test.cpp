// The world page as a browser builds it: a stored add of markup stays text in the document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "online/web_scores.h"
#include "platform/http.h"
#include "server/scores_server.h"

namespace {

// The document as headless Chromium has it after parsing and running the page.
std::string DumpDom(const std::string& url) {
  std::string profile = (std::filesystem::temp_directory_path() / "brinwick-chromium-XXXXXX").string();
  if (mkdtemp(profile.data()) == nullptr) return {};
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir=" +
      profile;
  if (geteuid() == 0) command += " --no-sandbox";  // the sandbox refuses to start as root
  command += " --dump-dom '" + url + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  std::filesystem::remove_all(profile);
  return out;
}

TEST(WorldPageInABrowser, MarkupInAStoredTextShowsAsText) {
  const auto db = std::filesystem::current_path() / "browser.db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
  server_test::ScoresServer server(BRINWICK_SCORES, {"--port", "0", "--database", "sqlite:" + db.string()});
  ASSERT_FALSE(server.base().empty()) << server.Output();
  auto http = plat::CreateCurlHttp({}, true);
  ASSERT_TRUE(brinwick::SubmitScore(*http, server.base(), "Ivy", 29975, "<script>alert(1)</script>").sent);

  const std::string dom = DumpDom(server.base() + "/cgi/version.pl?prg=Brinwick&show&type=0");
  ASSERT_NE(dom.find("World high scores"), std::string::npos) << "no page from chromium:\n" << dom;
  // Serialised, a text node shows its "<" escaped; an element would show as a tag.
  EXPECT_NE(dom.find("<td class=\"add\">&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td class=\"name\">Ivy</td>"), std::string::npos) << dom;
}

}  // namespace
