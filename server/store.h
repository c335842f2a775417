// Where the server keeps its entries and tokens: SQLite (one file) or PostgreSQL (shared by
// several server instances). Every call may come from any request thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record.h"

namespace scores {

// How long a token stays good, in seconds.
constexpr int64_t kTokenLifetime = 600;

// Where the replay of an entry stands.
enum ReplayProof : int {
  ProofNone = 0,    // none was sent (an old client, or not yet)
  ProofQueued = 1,  // taken, waiting for or in the check
  ProofProven = 2,  // played to the record's score by the server's rules
  ProofFailed = 3,  // sent, and did not prove the score
};

// The entry a replay upload is for.
struct ReplayClaim {
  enum Result { Claimed, NoEntry, Taken, Failed } result = Failed;
  int64_t id = 0;
  int32_t score = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // Remembers a token issued at `now` (seconds since 1970); tokens past their lifetime are
  // dropped along the way.
  virtual bool AddToken(const std::string& token, int64_t now) = 0;
  enum class Stored { Yes, TokenRefused, Failed };
  // In one transaction: uses up the token and stores the entry. TokenRefused, with nothing
  // stored, when the token was never issued, is used already or older than kTokenLifetime;
  // Failed, with nothing stored, when the database did not answer.
  virtual Stored StoreEntry(const std::string& token, int64_t now, const Entry& entry) = 0;
  // The best `count` entries, highest score first, the earlier of equal scores first; none at
  // all (not an empty list) when the database did not answer.
  virtual std::optional<std::vector<Entry>> Top(int count) = 0;
  virtual int64_t EntryCount() = 0;

  // Replays. The best `count` entries as Top gives them, only the proven ones when
  // `provenOnly`.
  virtual std::optional<std::vector<Entry>> TopEntries(int count, bool provenOnly) {
    if (provenOnly) return std::nullopt;
    return Top(count);
  }
  // In one step: the entry stored with `token` (as StoreEntry used it) goes from ProofNone to
  // ProofQueued. NoEntry when no entry was stored with it, Taken when a replay came for it
  // already.
  virtual ReplayClaim ClaimReplay(const std::string& token) {
    (void)token;
    return {};
  }
  // The check's outcome for a queued entry. A proof by a game (its ReplayReader::GameDigest)
  // that already proves another entry is stored as failed: one game proves one entry. The state
  // stored, or ProofNone when the entry was not queued or the database did not answer.
  virtual int SetProof(int64_t id, bool proven, const std::string& digest, const std::string& note) {
    (void)id, (void)proven, (void)digest, (void)note;
    return ProofNone;
  }
  // One entry by its number; none when there is no such entry or the database did not answer.
  virtual std::optional<Entry> EntryById(int64_t id) {
    (void)id;
    return std::nullopt;
  }
};

// "sqlite:PATH" (the file is made on first start) or "postgresql://..." / "postgres://..." (a
// libpq connection URI; the tables are made when missing). Null, with the reason, on failure.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string* error);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& uri, std::string* error);

}  // namespace scores
