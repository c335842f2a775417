// The world page kept in memory: made once for each change of the table, served as it is until
// the table changes again. A change this instance makes is known at once; one made by another
// instance on the same database is found by reading the table again, at most once every
// `recheckMs`, and the page is made again only when what it shows differs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pages.h"
#include "record.h"

namespace scores {

struct Page {
  std::string body;
  std::string etag;  // a quoted hash of the body, the same on every instance for the same bytes
};

class PageCache {
 public:
  explicit PageCache(int64_t recheckMs = 1000) : recheckMs_(recheckMs) {}

  // The page while it is current at `nowMs` (milliseconds on any steady clock): made since the
  // last Changed() and read from the table less than recheckMs ago. Otherwise none.
  std::shared_ptr<const Page> Current(int64_t nowMs) const;
  // The table has changed; the generation to give Put for a read begun after this.
  void Changed() { ++generation_; }
  uint64_t generation() const { return generation_; }
  // The page for the table `top` as read at `readMs`, after generation() was `generation`, drawn
  // as `view` says: made again only when `top` differs from the page's last table (a proof that
  // came in counts as a difference).
  std::shared_ptr<const Page> Put(uint64_t generation, int64_t readMs, const std::vector<Entry>& top,
                                  const WorldPageView& view = WorldPageView{});
  // How many times the page was made.
  uint64_t renders() const { return renders_; }

 private:
  const int64_t recheckMs_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<uint64_t> renders_{0};
  mutable std::mutex mutex_;
  std::shared_ptr<const Page> page_;
  std::vector<Entry> top_;
  uint64_t pageGeneration_ = 0;
  int64_t readMs_ = 0;
  bool have_ = false;
};

// A quoted strong entity tag for `body`.
std::string EntityTag(const std::string& body);
// Whether an If-None-Match value names `etag` (or is "*").
bool MatchesEntityTag(const std::string& ifNoneMatch, const std::string& etag);

}  // namespace scores
