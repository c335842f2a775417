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
};

// "sqlite:PATH" (the file is made on first start) or "postgresql://..." / "postgres://..." (a
// libpq connection URI; the tables are made when missing). Null, with the reason, on failure.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string* error);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& uri, std::string* error);

}  // namespace scores
