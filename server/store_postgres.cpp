// The PostgreSQL store: a small pool of connections; tokens live in the database, so any server
// instance on the same database can check a token another one issued.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "log_limit.h"
#include "store.h"

namespace scores {

namespace {

constexpr int kConnections = 4;

// Made once by whichever instance comes first; the advisory lock keeps two starting instances
// from racing on the catalogue.
constexpr const char* kSchema = R"(
SET client_min_messages = warning;
SELECT pg_advisory_lock(726354);
CREATE TABLE IF NOT EXISTS entries (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  additional BYTEA NOT NULL,
  stored_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS entries_rank ON entries (score DESC, id);
CREATE TABLE IF NOT EXISTS tokens (
  token TEXT PRIMARY KEY,
  issued_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_age ON tokens (issued_at);
ALTER TABLE entries ADD COLUMN IF NOT EXISTS token TEXT;
ALTER TABLE entries ADD COLUMN IF NOT EXISTS proof INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entries ADD COLUMN IF NOT EXISTS digest TEXT;
ALTER TABLE entries ADD COLUMN IF NOT EXISTS note TEXT;
CREATE INDEX IF NOT EXISTS entries_token ON entries (token);
CREATE INDEX IF NOT EXISTS entries_proven ON entries (proof, score DESC, id);
CREATE UNIQUE INDEX IF NOT EXISTS entries_proven_game ON entries (digest) WHERE proof = 2;
SELECT pg_advisory_unlock(726354);
)";

struct Result {
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  bool Ok() const {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  long Affected() const { return std::atol(PQcmdTuples(r)); }
  PGresult* r;
};

int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

constexpr const char* kEntryColumns = "name, score, encode(additional, 'hex'), stored_at, id, proof";

// An entry from row `i` of kEntryColumns.
Entry Read(const Result& r, int i) {
  Entry e;
  e.name = PQgetvalue(r.r, i, 0);
  e.score = static_cast<int32_t>(std::strtol(PQgetvalue(r.r, i, 1), nullptr, 10));
  const std::string hex = PQgetvalue(r.r, i, 2);
  for (size_t k = 0; k + 1 < hex.size(); k += 2)
    e.add += static_cast<char>(HexValue(hex[k]) * 16 + HexValue(hex[k + 1]));
  e.when = std::strtoll(PQgetvalue(r.r, i, 3), nullptr, 10);
  e.id = std::strtoll(PQgetvalue(r.r, i, 4), nullptr, 10);
  e.proof = static_cast<int>(std::strtol(PQgetvalue(r.r, i, 5), nullptr, 10));
  return e;
}

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(std::vector<PGconn*> pool) : idle_(std::move(pool)) {}
  ~PostgresStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  bool AddToken(const std::string& token, int64_t now) override {
    Lease c(*this);
    const std::string old = std::to_string(now - kTokenLifetime), at = std::to_string(now);
    const char* dropArgs[] = {old.c_str()};
    Result dropped(
        PQexecParams(c.conn, "DELETE FROM tokens WHERE issued_at < $1", 1, nullptr, dropArgs, nullptr, nullptr, 0));
    const char* args[] = {token.c_str(), at.c_str()};
    // Again on a new connection when the old one broke: a token taken the first time makes the
    // second insert a conflict, which refuses the token rather than giving it out twice.
    const std::unique_ptr<Result> r = c.Run("cannot issue a token", [&] {
      return PQexecParams(c.conn, "INSERT INTO tokens (token, issued_at) VALUES ($1, $2) ON CONFLICT DO NOTHING", 2,
                          nullptr, args, nullptr, nullptr, 0);
    });
    return r->Ok() && r->Affected() == 1;
  }

  Stored StoreEntry(const std::string& token, int64_t now, const Entry& e) override {
    Lease c(*this);
    const std::string oldest = std::to_string(now - kTokenLifetime), score = std::to_string(e.score),
                      at = std::to_string(now);
    const char* args[] = {token.c_str(), oldest.c_str(), e.name.c_str(), score.c_str(), e.add.data(), at.c_str()};
    const int lengths[] = {0, 0, 0, 0, static_cast<int>(e.add.size()), 0};
    const int formats[] = {0, 0, 0, 0, 1, 0};  // the add field as raw bytes
    // One statement: the token goes and the entry comes, or neither.
    const std::unique_ptr<Result> r = c.Run("cannot store an entry", [&] {
      return PQexecParams(c.conn,
                          "WITH used AS (DELETE FROM tokens WHERE token = $1 AND issued_at >= $2 RETURNING 1) "
                          "INSERT INTO entries (name, score, additional, stored_at, token) "
                          "SELECT $3, $4, $5, $6, $1 FROM used",
                          6, nullptr, args, lengths, formats, 0);
    });
    if (!r->Ok()) return Stored::Failed;
    if (r->Affected() == 1) return Stored::Yes;
    // After a broken connection the first try may have used the token up and stored the entry
    // before the break: that is not a refusal, only not known.
    return c.retried ? Stored::Failed : Stored::TokenRefused;
  }

  std::optional<std::vector<Entry>> Top(int count) override { return TopEntries(count, false); }

  std::optional<std::vector<Entry>> TopEntries(int count, bool provenOnly) override {
    Lease c(*this);
    const std::string n = std::to_string(count);
    const char* args[] = {n.c_str()};
    const std::string sql = std::string("SELECT ") + kEntryColumns + " FROM entries " +
                            (provenOnly ? "WHERE proof = 2 " : "") + "ORDER BY score DESC, id LIMIT $1";
    const std::unique_ptr<Result> top = c.Run("cannot read the table", [&] {
      return PQexecParams(c.conn, sql.c_str(), 1, nullptr, args, nullptr, nullptr, 0);
    });
    const Result& r = *top;
    if (!r.Ok()) return std::nullopt;
    std::vector<Entry> out;
    for (int i = 0; i < PQntuples(r.r); ++i) out.push_back(Read(r, i));
    return out;
  }

  ReplayClaim ClaimReplay(const std::string& token) override {
    Lease c(*this);
    const char* args[] = {token.c_str()};
    ReplayClaim claim;
    const std::unique_ptr<Result> taken = c.Run("cannot take a replay", [&] {
      return PQexecParams(c.conn, "UPDATE entries SET proof = 1 WHERE token = $1 AND proof = 0 RETURNING id, score", 1,
                          nullptr, args, nullptr, nullptr, 0);
    });
    if (!taken->Ok()) return claim;
    if (PQntuples(taken->r) == 1) {
      claim.result = ReplayClaim::Claimed;
      claim.id = std::strtoll(PQgetvalue(taken->r, 0, 0), nullptr, 10);
      claim.score = static_cast<int32_t>(std::strtol(PQgetvalue(taken->r, 0, 1), nullptr, 10));
      return claim;
    }
    const std::unique_ptr<Result> found = c.Run("cannot take a replay", [&] {
      return PQexecParams(c.conn, "SELECT id, score FROM entries WHERE token = $1", 1, nullptr, args, nullptr, nullptr,
                          0);
    });
    if (!found->Ok()) return claim;
    claim.result = PQntuples(found->r) == 0 ? ReplayClaim::NoEntry : ReplayClaim::Taken;
    if (PQntuples(found->r) > 0) {
      claim.id = std::strtoll(PQgetvalue(found->r, 0, 0), nullptr, 10);
      claim.score = static_cast<int32_t>(std::strtol(PQgetvalue(found->r, 0, 1), nullptr, 10));
    }
    return claim;
  }

  int SetProof(int64_t id, bool proven, const std::string& digest, const std::string& note) override {
    Lease c(*this);
    const std::string number = std::to_string(id);
    auto set = [&](int proof, const std::string& text) {
      const std::string state = std::to_string(proof);
      const char* args[] = {number.c_str(), state.c_str(), digest.c_str(), text.c_str()};
      return std::make_unique<Result>(
          PQexecParams(c.conn, "UPDATE entries SET proof = $2, digest = $3, note = $4 WHERE id = $1 AND proof = 1", 4,
                       nullptr, args, nullptr, nullptr, 0));
    };
    if (PQstatus(c.conn) != CONNECTION_OK) PQreset(c.conn);
    if (proven) {
      const std::unique_ptr<Result> r = set(ProofProven, note);
      if (r->Ok()) return r->Affected() == 1 ? ProofProven : ProofNone;
      const char* state = PQresultErrorField(r->r, PG_DIAG_SQLSTATE);
      // The unique index of proven games: this game proves another entry already.
      if (state == nullptr || std::string(state) != "23505") {
        std::fprintf(stderr, "brinwick-scores: cannot store a proof: %s\n", c.Message(*r).c_str());
        return ProofNone;
      }
      const std::unique_ptr<Result> f = set(ProofFailed, "the same game proves another entry");
      return f->Ok() && f->Affected() == 1 ? ProofFailed : ProofNone;
    }
    const std::unique_ptr<Result> r = set(ProofFailed, note);
    if (!r->Ok()) std::fprintf(stderr, "brinwick-scores: cannot store a proof: %s\n", c.Message(*r).c_str());
    return r->Ok() && r->Affected() == 1 ? ProofFailed : ProofNone;
  }

  std::optional<Entry> EntryById(int64_t id) override {
    Lease c(*this);
    const std::string number = std::to_string(id);
    const char* args[] = {number.c_str()};
    const std::string sql = std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = $1";
    const std::unique_ptr<Result> r = c.Run("cannot read an entry", [&] {
      return PQexecParams(c.conn, sql.c_str(), 1, nullptr, args, nullptr, nullptr, 0);
    });
    if (!r->Ok() || PQntuples(r->r) != 1) return std::nullopt;
    return Read(*r, 0);
  }

  int64_t EntryCount() override {
    Lease c(*this);
    const std::unique_ptr<Result> r =
        c.Run("cannot count the entries", [&] { return PQexec(c.conn, "SELECT COUNT(*) FROM entries"); });
    return r->Ok() && PQntuples(r->r) == 1 ? std::strtoll(PQgetvalue(r->r, 0, 0), nullptr, 10) : -1;
  }

 private:
  // A connection of the pool for one call. One that broke (the server went away) is made
  // again before use, so that the store serves as soon as the server is back.
  struct Lease {
    explicit Lease(PostgresStore& s) : store(s) {
      std::unique_lock<std::mutex> lock(s.mutex_);
      s.free_.wait(lock, [&] { return !s.idle_.empty(); });
      conn = s.idle_.back();
      s.idle_.pop_back();
      lock.unlock();
      if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
    }
    ~Lease() {
      std::lock_guard<std::mutex> lock(store.mutex_);
      store.idle_.push_back(conn);
      store.free_.notify_one();
    }
    // Runs `exec`; when it fails because the connection has broken (an idle connection learns
    // of a restarted server only now), once more on a new connection. A failure that remains
    // goes to stderr with the server's words.
    std::unique_ptr<Result> Run(const char* what, const std::function<PGresult*()>& exec) {
      auto r = std::make_unique<Result>(exec());
      if (!r->Ok() && PQstatus(conn) != CONNECTION_OK) {
        PQreset(conn);
        if (PQstatus(conn) == CONNECTION_OK) {
          retried = true;
          r = std::make_unique<Result>(exec());
        }
      }
      if (!r->Ok()) LogLimit::Errors().Line(what, std::string("brinwick-scores: ") + what + ": " + Message(*r));
      return r;
    }
    // The server's or the client library's words, on one line.
    std::string Message(const Result& r) const {
      std::string raw = r.r ? PQresultErrorMessage(r.r) : "";
      if (raw.empty()) raw = PQerrorMessage(conn);
      std::string m;
      for (char ch : raw) {
        const bool blank = ch == '\n' || ch == '\t' || ch == ' ';
        if (!blank || (!m.empty() && m.back() != ' ')) m += blank ? ' ' : ch;
      }
      while (!m.empty() && m.back() == ' ') m.pop_back();
      return m.empty() ? "no answer from the database" : m;
    }
    PostgresStore& store;
    PGconn* conn;
    bool retried = false;
  };

  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<PGconn*> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& uri, std::string* error) {
  std::vector<PGconn*> pool;
  auto fail = [&](const std::string& why) {
    *error = why;
    for (PGconn* c : pool) PQfinish(c);
    return nullptr;
  };
  for (int i = 0; i < kConnections; ++i) {
    PGconn* c = PQconnectdb(uri.c_str());
    pool.push_back(c);
    if (PQstatus(c) != CONNECTION_OK) return fail(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(c));
  }
  // With the tables there already (another instance serving on them) nothing is made: the
  // statements that make them lock the tables, one after the other in one transaction, and
  // would deadlock with that instance's submissions.
  Result present(PQexec(pool[0],
                        "SELECT to_regclass('entries') IS NOT NULL AND to_regclass('entries_rank') IS NOT NULL AND"
                        " to_regclass('tokens') IS NOT NULL AND to_regclass('tokens_age') IS NOT NULL"));
  const bool made = present.Ok() && PQntuples(present.r) == 1 && std::string(PQgetvalue(present.r, 0, 0)) == "t";
  if (!made) {
    Result schema(PQexec(pool[0], kSchema));
    if (!schema.Ok()) return fail(std::string("cannot set up the tables: ") + PQerrorMessage(pool[0]));
  }
  return std::make_unique<PostgresStore>(std::move(pool));
}

}  // namespace scores
