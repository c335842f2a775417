// The world page in memory, with its entity tag.
#include "page_cache.h"

#include <cstdio>

#include "pages.h"

namespace scores {

namespace {

bool SameTable(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].score != b[i].score || a[i].add != b[i].add || a[i].when != b[i].when ||
        a[i].id != b[i].id || a[i].proof != b[i].proof)
      return false;
  return true;
}

}  // namespace

std::shared_ptr<const Page> PageCache::Current(int64_t nowMs) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!have_ || pageGeneration_ != generation_ || nowMs - readMs_ >= recheckMs_) return nullptr;
  return page_;
}

std::shared_ptr<const Page> PageCache::Put(uint64_t generation, int64_t readMs, const std::vector<Entry>& top,
                                           const WorldPageView& view) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (have_ && SameTable(top, top_)) {
    // What it shows is unchanged: the page stays, now known current as of this read.
    if (readMs >= readMs_) {
      readMs_ = readMs;
      pageGeneration_ = generation;
    }
    return page_;
  }
  auto page = std::make_shared<Page>();
  page->body = WorldPage(top, view);
  page->etag = EntityTag(page->body);
  ++renders_;
  // A read that began before a later one was put goes out as it is, without replacing it.
  if (!have_ || readMs >= readMs_) {
    page_ = page;
    top_ = top;
    readMs_ = readMs;
    pageGeneration_ = generation;
    have_ = true;
  }
  return page;
}

std::string EntityTag(const std::string& body) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (unsigned char c : body) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "\"%016llx\"", static_cast<unsigned long long>(h));
  return buf;
}

bool MatchesEntityTag(const std::string& ifNoneMatch, const std::string& etag) {
  // A list of tags, each perhaps weak (W/"..."): weak comparison, as for If-None-Match.
  size_t at = 0;
  while (at < ifNoneMatch.size()) {
    while (at < ifNoneMatch.size() && (ifNoneMatch[at] == ' ' || ifNoneMatch[at] == '\t' || ifNoneMatch[at] == ','))
      ++at;
    if (at >= ifNoneMatch.size()) break;
    if (ifNoneMatch[at] == '*') return true;
    if (ifNoneMatch.compare(at, 2, "W/") == 0) at += 2;
    if (at >= ifNoneMatch.size() || ifNoneMatch[at] != '"') return false;
    const size_t end = ifNoneMatch.find('"', at + 1);
    if (end == std::string::npos) return false;
    if (ifNoneMatch.compare(at, end + 1 - at, etag) == 0) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace scores
