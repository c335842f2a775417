// The browser page's files as the server answers them: types, gzip, ETag and revalidation,
// the path and its redirect, and the names that are not served.
#include "web_root.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Inflates a whole gzip body in one call. Failures come back as marker texts instead of stopping
// the test, so a comparison with the expected page fails and prints the marker.
std::string Gunzip(const std::string& in) {
  z_stream z{};
  // 15 is zlib's largest window and the added 16 makes it accept a gzip wrapper only, so a raw
  // deflate or zlib stream ends as "(not gzip)".
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "(no inflater)";
  // One call needs room for the whole result: a body that inflates to more than 1 MiB would not
  // reach Z_STREAM_END. The test page is 16 + 200 * 41 = 8216 bytes.
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return r == Z_STREAM_END ? out : "(not gzip)";
}

// Returns the first header with exactly this name, case included. An absent header gives "", which
// is how the tests check that Content-Encoding was not sent.
std::string Header(const scores::Response& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

// A response carries its bytes in one of two places; fixedBody wins when it is set.
std::string Body(const scores::Response& r) { return r.fixedBody ? *r.fixedBody : r.body; }

class WebRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs each case as a process of its own, side by side: each gets its own folder.
    dir = fs::current_path() / (std::string("page-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / ".build");
    fs::create_directories(dir / "sub");
    std::string page = "<!doctype html>\n";
    for (int i = 0; i < 200; ++i) page += "<p>the same line again, compressible</p>\n";
    Write("index.html", page);
    // The explicit length is needed because the bytes start with a zero: built from the bare
    // literal, the string would be empty.
    Write("brinwick.wasm", std::string("\0asm\1\0\0\0", 8));
    Write("sub/page.css", "body { margin: 0 }\n");
    Write(".build/secret.txt", "not for the page");
    Write(".hidden.js", "not for the page");
    // Noise does not compress: no gzip form is kept for it.
    std::mt19937 random(7);
    // The fixed seed gives the same 4096 bytes on every run.
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    Write("brinwick.data", noise);
  }
  // Replaces a file of the same name, and the folder must exist already. The stream is a
  // temporary, so the file is flushed and closed before the next statement can load it.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // A failed load is reported with its error text but still returns null, so each caller asserts
  // the pointer before using it.
  std::unique_ptr<scores::WebRoot> Load(const std::string& path = "/play/") {
    std::string error;
    auto root = scores::WebRoot::Load(dir.string(), path, &error);
    EXPECT_TRUE(root) << error;
    return root;
  }
  fs::path dir;
};

TEST(WebType, ByEnding) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"brinwick.js", "text/javascript; charset=utf-8"},
      {"brinwick.worker.js", "text/javascript; charset=utf-8"},
      {"page.css", "text/css; charset=utf-8"},
      {"brinwick.wasm", "application/wasm"},
      {"BRINWICK.WASM", "application/wasm"},
      {"brinwick.data", "application/octet-stream"},
      {"README", "application/octet-stream"},
  };
  // The ending is compared without regard to case, and a name with no known ending, or none at
  // all, falls back to plain bytes.
  for (const auto& c : cases) EXPECT_EQ(scores::WebType(c.name), c.type) << c.name;
}

TEST(WebHeaders, AcceptEncodingAndIfNoneMatch) {
  const struct {
    const char* accept;
    bool gzip;
  } encodings[] = {
      {"gzip, deflate, br", true}, {"br;q=1.0, gzip;q=0.8", true}, {"GZIP", true}, {"*", true},
      {"gzip;q=0", false},         {"deflate, br", false},         {"", false},    {"x-gzip2", false},
  };
  // gzip counts as a whole token in any case, or through "*". A weight of zero refuses it, and
  // "x-gzip2" does not match merely by containing the word.
  for (const auto& c : encodings) EXPECT_EQ(scores::AcceptsGzip(c.accept), c.gzip) << c.accept;
  // The quotes are part of the tag: the same text without them must not match, while a W/ prefix
  // or a place in a list does.
  const std::string tag = "\"1a-00ff\"";
  const struct {
    const char* header;
    bool match;
  } tags[] = {
      {"\"1a-00ff\"", true}, {"W/\"1a-00ff\"", true}, {"\"x\", \"1a-00ff\"", true},
      {"*", true},           {"\"1a-00fe\"", false},  {"1a-00ff", false},
      {"", false},
  };
  for (const auto& c : tags) EXPECT_EQ(scores::MatchesEtag(c.header, tag), c.match) << c.header;
}

TEST_F(WebRootTest, ServesThePageCompressedWhereThatHelps) {
  auto root = Load();
  ASSERT_TRUE(root);
  // The second argument is the Accept-Encoding value, the third the If-None-Match value; empty
  // stands for a header not sent.
  const scores::Response plain = root->Answer("/play/", "", "");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  EXPECT_NE(Body(plain).find("compressible"), std::string::npos);
  // The shared memory of the page's threads needs an isolated page.
  EXPECT_EQ(Header(plain, "Cross-Origin-Opener-Policy"), "same-origin");
  EXPECT_EQ(Header(plain, "Cross-Origin-Embedder-Policy"), "require-corp");
  // Sent with the uncompressed form too, so that a shared cache keeps the two forms apart.
  EXPECT_EQ(Header(plain, "Vary"), "Accept-Encoding");

  const scores::Response zipped = root->Answer("/play/index.html?seed=4", "gzip, br", "");
  EXPECT_EQ(zipped.status, 200);
  EXPECT_EQ(Header(zipped, "Content-Encoding"), "gzip");
  // For the 8216-byte page the limit is 2054 bytes.
  EXPECT_LT(Body(zipped).size(), Body(plain).size() / 4);
  EXPECT_EQ(Gunzip(Body(zipped)), Body(plain));
  // One tag for the file, whichever form is sent.
  EXPECT_EQ(Header(zipped, "ETag"), Header(plain, "ETag"));

  // gzip is accepted here, yet the noise goes out as it is.
  const scores::Response noise = root->Answer("/play/brinwick.data", "gzip", "");
  EXPECT_EQ(noise.status, 200);
  EXPECT_EQ(Header(noise, "Content-Encoding"), "");
  EXPECT_EQ(Body(noise).size(), 4096u);

  const scores::Response css = root->Answer("/play/sub/page.css", "", "");
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.contentType, "text/css; charset=utf-8");
  EXPECT_EQ(root->Answer("/play/brinwick.wasm", "", "").contentType, "application/wasm");
}

TEST_F(WebRootTest, RevalidatesByEtag) {
  auto root = Load();
  ASSERT_TRUE(root);
  const std::string tag = Header(root->Answer("/play/index.html", "", ""), "ETag");
  ASSERT_EQ(tag.front(), '"');
  // The tag came from the uncompressed answer and still holds for a client that accepts gzip.
  const scores::Response same = root->Answer("/play/index.html", "gzip", tag);
  EXPECT_EQ(same.status, 304);
  EXPECT_EQ(Body(same), "");
  EXPECT_EQ(Header(same, "ETag"), tag);
  // Another file's tag, or the file changed on disk and loaded again: the whole file.
  EXPECT_EQ(root->Answer("/play/index.html", "", Header(root->Answer("/play/sub/page.css", "", ""), "ETag")).status,
            200);
  Write("index.html", "<!doctype html>\n<p>a new page</p>\n");
  auto again = Load();
  ASSERT_TRUE(again);
  const scores::Response changed = again->Answer("/play/index.html", "", tag);
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(Header(changed, "ETag"), tag);
}

TEST_F(WebRootTest, PathRedirectAndNamesNotServed) {
  auto root = Load();
  ASSERT_TRUE(root);
  // Without the final slash a browser would resolve the page's relative links against "/", so it
  // is sent on, with its query kept.
  const scores::Response moved = root->Answer("/play?seed=3", "", "");
  EXPECT_EQ(moved.status, 301);
  EXPECT_EQ(Header(moved, "Location"), "/play/?seed=3");
  // The two dot names exist on disk, so their 404 comes from a refusal and not from a missing
  // file. A folder, a ".." step and a doubled slash are refused as well.
  for (const char* target : {"/play/.build/secret.txt", "/play/.hidden.js", "/play/../index.html", "/play/nothing.js",
                             "/play/sub", "/play//index.html"})
    EXPECT_EQ(root->Answer(target, "", "").status, 404) << target;
  EXPECT_TRUE(root->Serves("/play/"));
  EXPECT_TRUE(root->Serves("/play"));
  // Serves looks only at the path prefix: a file that does not exist still belongs to the page,
  // while "/playground" merely shares its first letters.
  EXPECT_TRUE(root->Serves("/play/x?y"));
  EXPECT_FALSE(root->Serves("/playground"));
  EXPECT_FALSE(root->Serves("/cgi/version.pl?version"));
  EXPECT_FALSE(root->Serves("/"));
}

TEST_F(WebRootTest, RefusesAFolderItCannotServe) {
  std::string error;
  EXPECT_FALSE(scores::WebRoot::Load((dir / "missing").string(), "/play/", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  fs::remove(dir / "index.html");
  EXPECT_FALSE(scores::WebRoot::Load(dir.string(), "/play/", &error));
  EXPECT_NE(error.find("no index.html"), std::string::npos) << error;
  // Puts the index back so that the path is the only reason left for the refusals below.
  Write("index.html", "<!doctype html>");
  // The last case starts and ends with a slash but has an empty part in the middle, and is refused
  // with the same message.
  for (const char* path : {"play/", "/play", "", "/a//b/"}) {
    EXPECT_FALSE(scores::WebRoot::Load(dir.string(), path, &error)) << path;
    EXPECT_NE(error.find("must start and end"), std::string::npos) << error;
  }
  auto other = scores::WebRoot::Load(dir.string(), "/games/brinwick/", &error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->Answer("/games/brinwick/", "", "").status, 200);
  EXPECT_EQ(other->Answer("/play/", "", "").status, 404);
}

}  // namespace
