// The browser page's files: read, compressed and tagged once at the start, answered from memory.
#include "web_root.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace scores {

namespace {

// A file larger than this is not part of a page (the pack and the module are some 15 MB).
constexpr uintmax_t kLargestFile = 256u << 20;

// The lambda takes unsigned char because std::tolower is undefined for the negative values that
// bytes above 0x7F have where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Strips spaces and tabs only; a blank string gives an empty one. For " gzip " a is 1 and b is 4,
// so four characters are kept.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The gzip form (RFC 1952) of `bytes` at the highest level.
std::string Gzip(const std::string& bytes) {
  // The zeroed struct leaves zlib's allocator hooks null, which makes deflateInit2 use the
  // library's own; it must be so before that call.
  z_stream z{};
  // 15 window bits + 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the worst case for these settings, so it comes after deflateInit2. With
  // that much room the single Z_FINISH call below can take the whole input.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // A failure gives an empty string, which Load keeps and Answer takes as "no gzip form", so the
  // plain bytes are sent instead.
  return done == Z_STREAM_END ? out : std::string();
}

// A strong ETag from the bytes: their length and two independent 32-bit checksums.
std::string Etag(const std::string& bytes) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  const auto size = static_cast<uInt>(bytes.size());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), data, size);
  const uLong adler = adler32(adler32(0L, Z_NULL, 0), data, size);
  char tag[64];
  // The quotes are part of the tag, as MatchesEtag compares them too. The masks hold each checksum
  // to eight digits where uLong has 64 bits. An empty file has CRC 0 and Adler 1, giving
  // "0-0000000000000001".
  std::snprintf(tag, sizeof tag, "\"%zx-%08lx%08lx\"", bytes.size(), crc & 0xFFFFFFFFul, adler & 0xFFFFFFFFul);
  return tag;
}

Response Text(int status, const std::string& text) {
  Response r;
  r.status = status;
  r.body = text + "\n";
  return r;
}

}  // namespace

// Only the last extension counts, in any case. Answer sends nosniff, so browsers refuse a script
// or stylesheet that falls through to octet-stream: a new kind of either needs its own line here.
std::string WebType(const std::string& name) {
  const std::string ext = Lower(std::filesystem::path(name).extension().string());
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Goes through the comma-separated items until one settles it. In "br, gzip;q=0.5" br is passed
// over, then gzip's q of 0.5 is above 0 and gives true. An empty header has no items and gives
// false.
bool AcceptsGzip(const std::string& acceptEncoding) {
  std::stringstream list(acceptEncoding);
  std::string item;
  while (std::getline(list, item, ',')) {
    const size_t semi = item.find(';');
    const std::string coding = Lower(Trim(item.substr(0, semi)));
    if (coding != "gzip" && coding != "*") continue;
    if (semi == std::string::npos) return true;
    const std::string param = Lower(Trim(item.substr(semi + 1)));
    if (param.rfind("q=", 0) != 0) return true;
    char* end = nullptr;
    const double q = std::strtod(param.c_str() + 2, &end);
    // strtod leaves `end` at the start when it finds no number, so "q=" counts as a refusal, like
    // "q=0".
    return end != param.c_str() + 2 && q > 0;
  }
  return false;
}

// Splitting at commas cannot break a tag made by Etag, which holds only hex digits, a dash and its
// quotes.
bool MatchesEtag(const std::string& ifNoneMatch, const std::string& etag) {
  std::stringstream list(ifNoneMatch);
  std::string item;
  while (std::getline(list, item, ',')) {
    std::string tag = Trim(item);
    if (tag == "*") return true;
    // A weak comparison, as If-None-Match asks: W/"x" matches "x".
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == etag) return true;
  }
  return false;
}

std::unique_ptr<WebRoot> WebRoot::Load(const std::string& folder, const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  // Serves and Answer drop the last character of path_ to get the form without a slash, so they
  // depend on this check. "/play/" passes, "/play" and "/a//b/" do not.
  if (path.empty() || path.front() != '/' || path.back() != '/' || path.find("//") != std::string::npos) {
    *error = "the page's path must start and end with /: " + path;
    return nullptr;
  }
  auto root = std::unique_ptr<WebRoot>(new WebRoot);
  root->path_ = path;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) {
    *error = "cannot read the page's folder " + folder + ": " + ec.message();
    return nullptr;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      *error = "cannot read the page's folder " + folder + ": " + ec.message();
      return nullptr;
    }
    const fs::path name = it->path().filename();
    if (name.string().front() == '.') {
      // Must come before the loop's increment, which would otherwise step into the folder.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // A folder gets no entry of its own, but the iterator still goes down into it at the next
    // increment.
    if (!it->is_regular_file(ec)) continue;
    // generic_string joins with '/' on every platform, so a key such as "img/a.png" matches the
    // rest of a request's path.
    const std::string relative = fs::relative(it->path(), folder, ec).generic_string();
    const uintmax_t size = it->file_size(ec);
    if (ec || size > kLargestFile) {
      *error = "cannot take " + it->path().string() + (ec ? ": " + ec.message() : ": larger than 256 MB");
      return nullptr;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Tests `in`, which has failed if the file did not open. An empty file sets the fail bit on
    // `bytes` only, so it is still taken.
    if (!in) {
      *error = "cannot read " + it->path().string();
      return nullptr;
    }
    WebFile f;
    f.type = WebType(relative);
    f.plain = bytes.str();
    f.gzipped = Gzip(f.plain);
    // A gzip header and trailer add 18 bytes, so tiny or already compressed files can grow; those
    // are kept plain only.
    if (f.gzipped.size() >= f.plain.size()) f.gzipped.clear();
    f.etag = Etag(f.plain);
    root->files_.emplace(relative, std::move(f));
  }
  // Answer gives index.html for the bare path, so a folder without it has no page to open.
  if (!root->files_.count("index.html")) {
    *error = "the page's folder " + folder + " has no index.html";
    return nullptr;
  }
  return root;
}

// The slash at the end of path_ keeps neighbours out: with "/play/", "/play/a.js?v=1" and "/play"
// are served, "/player" is not.
bool WebRoot::Serves(const std::string& target) const {
  const std::string path = target.substr(0, target.find('?'));
  return path.rfind(path_, 0) == 0 || path == path_.substr(0, path_.size() - 1);
}

Response WebRoot::Answer(const std::string& target, const std::string& acceptEncoding,
                         const std::string& ifNoneMatch) const {
  const std::string path = target.substr(0, target.find('?'));
  if (path == path_.substr(0, path_.size() - 1)) {
    Response r = Text(301, "moved to " + path_);
    // The slash matters because a browser resolves the page's relative links against it. The query
    // is carried over: "/play?x=1" goes to "/play/?x=1".
    r.headers.emplace_back("Location", path_ + (path.size() < target.size() ? target.substr(path.size()) : ""));
    return r;
  }
  if (path.rfind(path_, 0) != 0) return Text(404, "no such file");
  std::string name = path.substr(path_.size());
  if (name.empty()) name = "index.html";
  // Names are only looked up among the keys Load made, without touching the disk, so "../x" is
  // simply not found.
  const auto it = files_.find(name);
  if (it == files_.end()) return Text(404, "no such file");
  const WebFile& f = it->second;
  Response r;
  r.contentType = f.type;
  // Every answer may be kept, and is checked again by its ETag before it is used; the page runs
  // isolated (shared memory for its threads needs it), its files taken from this origin only.
  r.headers = {{"ETag", f.etag},
               {"Cache-Control", "no-cache"},
               {"Vary", "Accept-Encoding"},
               {"X-Content-Type-Options", "nosniff"},
               {"Cross-Origin-Opener-Policy", "same-origin"},
               {"Cross-Origin-Embedder-Policy", "require-corp"},
               {"Cross-Origin-Resource-Policy", "same-origin"}};
  if (!ifNoneMatch.empty() && MatchesEtag(ifNoneMatch, f.etag)) {
    r.status = 304;
    return r;
  }
  if (!f.gzipped.empty() && AcceptsGzip(acceptEncoding)) {
    r.headers.emplace_back("Content-Encoding", "gzip");
    // Points at the stored bytes rather than copying them for each request.
    r.fixedBody = &f.gzipped;
  } else {
    r.fixedBody = &f.plain;
  }
  return r;
}

}  // namespace scores
