// The SQLite store: one file in WAL mode, one connection shared under a lock.
#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "log_limit.h"
#include "store.h"

namespace scores {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  additional BLOB NOT NULL,
  stored_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS entries_rank ON entries (score DESC, id);
CREATE TABLE IF NOT EXISTS tokens (
  token TEXT PRIMARY KEY,
  issued_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_age ON tokens (issued_at);
)";

// The columns of the replays, added to a table made before them (an error for each column that
// is there already is expected), then their indexes: one game proves one entry.
constexpr const char* kReplayColumns[] = {
    "ALTER TABLE entries ADD COLUMN token TEXT",
    "ALTER TABLE entries ADD COLUMN proof INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE entries ADD COLUMN digest TEXT",
    "ALTER TABLE entries ADD COLUMN note TEXT",
};
constexpr const char* kReplayIndexes = R"(
CREATE INDEX IF NOT EXISTS entries_token ON entries (token);
CREATE INDEX IF NOT EXISTS entries_proven ON entries (proof, score DESC, id);
CREATE UNIQUE INDEX IF NOT EXISTS entries_proven_game ON entries (digest) WHERE proof = 2;
)";

constexpr const char* kEntryColumns = "name, score, additional, stored_at, id, proof";

// One prepared statement, reset after each use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return st_ != nullptr; }
  sqlite3_stmt* get() { return st_; }
  void Reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(sqlite3* db)
      : db_(db),
        addToken_(db, "INSERT OR IGNORE INTO tokens (token, issued_at) VALUES (?1, ?2)"),
        dropOld_(db, "DELETE FROM tokens WHERE issued_at < ?1"),
        useToken_(db, "DELETE FROM tokens WHERE token = ?1 AND issued_at >= ?2"),
        insert_(db, "INSERT INTO entries (name, score, additional, stored_at, token) VALUES (?1, ?2, ?3, ?4, ?5)"),
        top_(db, (std::string("SELECT ") + kEntryColumns + " FROM entries ORDER BY score DESC, id LIMIT ?1").c_str()),
        count_(db, "SELECT COUNT(*) FROM entries"),
        topProven_(db, (std::string("SELECT ") + kEntryColumns +
                        " FROM entries WHERE proof = 2 ORDER BY score DESC, id LIMIT ?1")
                           .c_str()),
        claim_(db, "UPDATE entries SET proof = 1 WHERE token = ?1 AND proof = 0"),
        findToken_(db, "SELECT id, score, proof FROM entries WHERE token = ?1"),
        setProof_(db, "UPDATE entries SET proof = ?2, digest = ?3, note = ?4 WHERE id = ?1 AND proof = 1"),
        byId_(db, (std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = ?1").c_str()) {}
  // close_v2 leaves the connection open until the statements (members, finalised after this
  // body) are gone.
  ~SqliteStore() override { sqlite3_close_v2(db_); }

  bool Prepared() const {
    return addToken_.ok() && dropOld_.ok() && useToken_.ok() && insert_.ok() && top_.ok() && count_.ok() &&
           topProven_.ok() && claim_.ok() && findToken_.ok() && setProof_.ok() && byId_.ok();
  }

  bool AddToken(const std::string& token, int64_t now) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_bind_int64(dropOld_.get(), 1, now - kTokenLifetime);
    sqlite3_step(dropOld_.get());
    dropOld_.Reset();
    sqlite3_bind_text(addToken_.get(), 1, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(addToken_.get(), 2, now);
    const bool stepped = sqlite3_step(addToken_.get()) == SQLITE_DONE;
    if (!stepped) Complain("cannot issue a token");
    const bool done = stepped && sqlite3_changes(db_) == 1;
    addToken_.Reset();
    Reclaim();
    return done;
  }

  Stored StoreEntry(const std::string& token, int64_t now, const Entry& e) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      Complain("cannot store an entry");
      Reclaim();
      return Stored::Failed;
    }
    sqlite3_bind_text(useToken_.get(), 1, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(useToken_.get(), 2, now - kTokenLifetime);
    bool ok = sqlite3_step(useToken_.get()) == SQLITE_DONE;
    const bool used = ok && sqlite3_changes(db_) == 1;
    useToken_.Reset();
    if (used) {
      sqlite3_bind_text(insert_.get(), 1, e.name.data(), static_cast<int>(e.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert_.get(), 2, e.score);
      sqlite3_bind_blob(insert_.get(), 3, e.add.data(), static_cast<int>(e.add.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert_.get(), 4, now);
      sqlite3_bind_text(insert_.get(), 5, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(insert_.get()) == SQLITE_DONE;
      insert_.Reset();
    }
    if (!ok || !used || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      if (!ok || used) Complain("cannot store an entry");
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      Reclaim();
      return ok && !used ? Stored::TokenRefused : Stored::Failed;
    }
    return Stored::Yes;
  }

  std::optional<std::vector<Entry>> Top(int count) override { return TopEntries(count, false); }

  std::optional<std::vector<Entry>> TopEntries(int count, bool provenOnly) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement& top = provenOnly ? topProven_ : top_;
    std::vector<Entry> out;
    sqlite3_bind_int(top.get(), 1, count);
    int step;
    while ((step = sqlite3_step(top.get())) == SQLITE_ROW) out.push_back(Read(top.get()));
    if (step != SQLITE_DONE) {
      Complain("cannot read the table");
      top.Reset();
      return std::nullopt;
    }
    top.Reset();
    return out;
  }

  ReplayClaim ClaimReplay(const std::string& token) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ReplayClaim c;
    sqlite3_bind_text(claim_.get(), 1, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT);
    const bool stepped = sqlite3_step(claim_.get()) == SQLITE_DONE;
    const bool claimed = stepped && sqlite3_changes(db_) == 1;
    claim_.Reset();
    if (!stepped) {
      Complain("cannot take a replay");
      return c;
    }
    sqlite3_bind_text(findToken_.get(), 1, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(findToken_.get());
    if (step == SQLITE_ROW) {
      c.id = sqlite3_column_int64(findToken_.get(), 0);
      c.score = static_cast<int32_t>(sqlite3_column_int64(findToken_.get(), 1));
      c.result = claimed ? ReplayClaim::Claimed : ReplayClaim::Taken;
    } else {
      c.result = step == SQLITE_DONE ? ReplayClaim::NoEntry : ReplayClaim::Failed;
    }
    findToken_.Reset();
    return c;
  }

  int SetProof(int64_t id, bool proven, const std::string& digest, const std::string& note) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto set = [&](int proof, const std::string& text) {
      sqlite3_bind_int64(setProof_.get(), 1, id);
      sqlite3_bind_int(setProof_.get(), 2, proof);
      sqlite3_bind_text(setProof_.get(), 3, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(setProof_.get(), 4, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      int step = sqlite3_step(setProof_.get());
      // An entry that is not queued keeps its state.
      if (step == SQLITE_DONE && sqlite3_changes(db_) != 1) step = SQLITE_NOTFOUND;
      setProof_.Reset();
      return step;
    };
    if (proven) {
      const int step = set(ProofProven, note);
      if (step == SQLITE_DONE) return ProofProven;
      // The unique index of proven games: this game proves another entry already.
      if (step == SQLITE_NOTFOUND) return ProofNone;
      if (step != SQLITE_CONSTRAINT) {
        Complain("cannot store a proof");
        return ProofNone;
      }
      if (set(ProofFailed, "the same game proves another entry") == SQLITE_DONE) return ProofFailed;
      Complain("cannot store a proof");
      return ProofNone;
    }
    const int step = set(ProofFailed, note);
    if (step == SQLITE_DONE) return ProofFailed;
    if (step != SQLITE_NOTFOUND) Complain("cannot store a proof");
    return ProofNone;
  }

  std::optional<Entry> EntryById(int64_t id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_bind_int64(byId_.get(), 1, id);
    std::optional<Entry> e;
    if (sqlite3_step(byId_.get()) == SQLITE_ROW) e = Read(byId_.get());
    byId_.Reset();
    return e;
  }

  int64_t EntryCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t n = 0;
    if (sqlite3_step(count_.get()) == SQLITE_ROW) n = sqlite3_column_int64(count_.get(), 0);
    count_.Reset();
    return n;
  }

 private:
  // An entry from a row of kEntryColumns.
  static Entry Read(sqlite3_stmt* st) {
    Entry e;
    e.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    e.score = static_cast<int32_t>(sqlite3_column_int64(st, 1));
    const void* add = sqlite3_column_blob(st, 2);
    if (add != nullptr) e.add.assign(static_cast<const char*>(add), sqlite3_column_bytes(st, 2));
    e.when = sqlite3_column_int64(st, 3);
    e.id = sqlite3_column_int64(st, 4);
    e.proof = sqlite3_column_int(st, 5);
    return e;
  }

  // One line on stderr with the database's own words, held to a rate; called under mutex_.
  void Complain(const char* what) {
    full_ = full_ || sqlite3_errcode(db_) == SQLITE_FULL;
    LogLimit::Errors().Line(what, std::string("brinwick-scores: ") + what + ": " + sqlite3_errmsg(db_));
  }
  // After a write failed for want of room, outside any transaction: the log of writes is copied
  // into the database and cut to nothing, so that the room it held serves the next writes (it
  // would otherwise keep its size, and take whatever is freed for itself). Called under mutex_.
  void Reclaim() {
    if (!full_ || sqlite3_get_autocommit(db_) == 0) return;
    full_ = false;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }

  sqlite3* db_;
  std::mutex mutex_;
  bool full_ = false;  // a write failed for want of room since the last Reclaim
  Statement addToken_, dropOld_, useToken_, insert_, top_, count_, topProven_, claim_, findToken_, setProof_, byId_;
};

bool AddReplayColumns(sqlite3* db, char** message) {
  for (const char* column : kReplayColumns) sqlite3_exec(db, column, nullptr, nullptr, nullptr);
  return sqlite3_exec(db, kReplayIndexes, nullptr, nullptr, message) == SQLITE_OK;
}

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  }
  // A file the server may not write would answer every submission with an error: refuse it now.
  if (sqlite3_db_readonly(db, "main") != 0) {
    *error = "cannot open " + path + " for writing: it is read-only";
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  // FULL: an entry is on the disk before its submission is answered as stored. The log of
  // writes is copied into the database every 64 pages (256 KiB) and cut back to 1 MiB then: on
  // a disk that fills up it holds little, and the room freed later goes to the table.
  if (sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA journal_size_limit=1048576;"
                   " PRAGMA wal_autocheckpoint=64;",
                   nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK || !AddReplayColumns(db, &message)) {
    *error = "cannot set up " + path + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close_v2(db);
    return nullptr;
  }
  auto store = std::make_unique<SqliteStore>(db);
  if (!store->Prepared()) {
    *error = "cannot prepare the statements for " + path;
    return nullptr;
  }
  return store;
}

}  // namespace scores
