// The score service on each store (SQLite, and a PostgreSQL server the suite starts itself):
// tokens, every rejection of a submission, stored texts, the page, the rate of tokens, restarts
// and several instances on one database.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/web_scores.h"
#include "server/postgres_instance.h"
#include "service.h"
#include "store.h"

namespace {

using brinwick::BuildScoreRecord;
using brinwick::EncodeScoreRecord;
using scores::Request;
using scores::Response;

// One PostgreSQL server for the whole suite.
class PostgresEnvironment : public testing::Environment {
 public:
  // A failed start is kept as text rather than reported here, so the SQLite tests still run; the
  // fixture's `SetUp` asserts on it for the PostgreSQL ones.
  void SetUp() override { error = pg.Start(); }
  void TearDown() override { pg.Stop(); }
  server_test::PostgresInstance pg;
  std::string error;
};
// Registered while globals are set up, since GoogleTest wants its environments before the tests
// run. GoogleTest owns and deletes the object; this pointer only lets the fixture reach the server
// and its error.
PostgresEnvironment* const postgres =
    static_cast<PostgresEnvironment*>(testing::AddGlobalTestEnvironment(new PostgresEnvironment));

// A database of either kind, empty at the start of each test; opened again it is the same one.
class StoreTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      const auto* info = testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info->name();
      // A parameterized test's name carries its parameter after a slash, as in "Name/sqlite"; left
      // in, the slash would be read as a folder.
      for (char& c : name)
        if (c == '/') c = '_';
      const auto file = std::filesystem::current_path() / (name + ".db");
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
      url_ = "sqlite:" + file.string();
    } else {
      ASSERT_TRUE(postgres->error.empty()) << postgres->error;
      url_ = postgres->pg.NewDatabase();
      ASSERT_FALSE(url_.empty());
    }
    store_ = Open();
    ASSERT_NE(store_, nullptr);
    service_ = MakeService(*store_);
  }

  // Opens whatever `url_` names, so a second call gives another instance on the same data, or the
  // same data after a restart. On failure the message is reported here and null returned, which
  // callers assert on before use.
  std::unique_ptr<scores::Store> Open() {
    std::string error;
    auto s = scores::OpenStore(url_, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
  }
  // Each service made here reads its time from `now_`, so adding to `now_` moves the clock of
  // every instance in the test at once.
  std::unique_ptr<scores::Service> MakeService(scores::Store& store, int perMinute = 30) {
    return std::make_unique<scores::Service>(store, scores::ServiceOptions{perMinute}, [this] { return now_.load(); });
  }

  // Calls the service directly, with no network between. `client` is the address that token rates
  // and repeats are judged by; `via` picks another instance, null meaning the fixture's own.
  Response Get(const std::string& target, const std::string& client = "127.0.0.1", scores::Service* via = nullptr) {
    return (via ? via : service_.get())->Handle(Request{"GET", target, client});
  }
  // Each call spends one of the client's tokens for the minute, and the test clock stands still
  // unless moved, so more than 30 for one client on one service would be answered 429.
  std::string Token(scores::Service* via = nullptr, const std::string& client = "127.0.0.1") {
    const Response r = Get("/cgi/version.pl?version&prg=Brinwick", client, via);
    EXPECT_EQ(r.status, 200) << r.body;
    std::string body = r.body;
    while (!body.empty() && body.back() == '\n') body.pop_back();
    return brinwick::FifthField(body);
  }
  // Takes the text already encoded, so that a test can spoil the code itself and not only the
  // record inside it.
  static std::string Submission(const std::string& encoded) { return "/cgi/version.pl?hs&prg=Brinwick&inf=" + encoded; }
  Response Submit(const std::string& record, scores::Service* via = nullptr) {
    return Get(Submission(EncodeScoreRecord(record)), "127.0.0.1", via);
  }
  std::string Page() { return Get("/cgi/version.pl?prg=Brinwick&show&type=0").body; }

  std::string url_;
  // Seconds, as the service counts them. Atomic because the services read it from several threads
  // in the concurrency test.
  std::atomic<int64_t> now_{1'800'000'000};
  std::unique_ptr<scores::Store> store_;
  // Declared after `store_` so that it is destroyed first: the service is given the store by
  // reference.
  std::unique_ptr<scores::Service> service_;
};

// A record of the given fields, "|z=" and the shortest padding added.
std::string Padded(std::string fields) {
  // A good record is a multiple of 5 bytes long. With `|z=` added, 62 bytes get three zeros to
  // make 65, while 65 bytes would get none.
  fields += "|z=";
  while (fields.size() % 5 != 0) fields += '0';
  return fields;
}

TEST_P(StoreTest, VersionAnswerCarriesAFreshTokenInItsFifthField) {
  const Response r = Get("/cgi/version.pl?version&prg=Brinwick");
  EXPECT_EQ(r.status, 200);
  EXPECT_GE(std::count(r.body.begin(), r.body.end(), '|'), 5) << r.body;
  const std::string a = brinwick::FifthField(r.body), b = Token();
  EXPECT_EQ(a.size(), 20u);
  // The clock does not move between the two requests, so the tokens cannot differ by the time
  // alone.
  EXPECT_NE(a, b);
}

TEST_P(StoreTest, AnAcceptedSubmissionIsStoredOnceAndListed) {
  const std::string token = Token();
  const Response r = Submit(BuildScoreRecord("Abc", 1500, token, "Me"));
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(store_->EntryCount(), 1);
  // `Top` gives no value when the table cannot be read; the dereference relies on the store
  // working.
  const auto top = *store_->Top(100);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "Abc");
  EXPECT_EQ(top[0].score, 1500);
  EXPECT_EQ(top[0].add, "Me");
  // The time of an entry is the service's clock, not the machine's or the database's.
  EXPECT_EQ(top[0].when, now_.load());
  EXPECT_NE(Page().find("<td class=\"name\">Abc</td>"), std::string::npos);
}

// Each case spoils one thing in an otherwise proper request. Status 403 goes with a wrong key or
// token, 400 with a record or code of the wrong form. The loop then shows that nothing was stored
// and that the token still works.
TEST_P(StoreTest, EveryRejectionStoresNothing) {
  struct Case {
    const char* what;
    // Builds the request target from a fresh token.
    std::function<std::string(const std::string&)> target;
    int status;
  };
  // Takes the record's text up to and including `p=` and completes it with the fresh token, an add
  // and proper padding, so that only the given part is wrong. The inner function keeps its own
  // copy of `r` because it runs long after this call has returned.
  auto record = [](std::string r) {
    return [r](const std::string& t) { return Submission(EncodeScoreRecord(Padded(r + t + "|add=x"))); };
  };
  const std::string head = "type=0|name=Abc|score=10|key=7|p=";
  const Case cases[] = {
      {"bad key", record("type=0|name=Abc|score=10|key=8|p="), 403},
      {"key of two characters", record("type=0|name=Abc|score=10|key=77|p="), 403},
      {"unknown token",
       [](const std::string&) {
         // As long as an issued token, but never issued, so the refusal is for the token and not
         // for the form.
         return Submission(EncodeScoreRecord(BuildScoreRecord("Abc", 1, "0123456789abcdefghjk", "")));
       },
       403},
      {"no token", [](const std::string&) { return Submission(EncodeScoreRecord(BuildScoreRecord("Abc", 1, "", ""))); },
       403},
      {"name with a digit", record("type=0|name=Abc1|score=10|key=7|p="), 400},
      {"name of eleven letters", record("type=0|name=Abcdefghijk|score=10|key=7|p="), 400},
      {"name with a space", record("type=0|name=A c|score=10|key=7|p="), 400},
      {"name with a quote", record("type=0|name=O'Neil|score=10|key=7|p="), 400},
      {"score past 32 bits", record("type=0|name=Abc|score=2147483648|key=7|p="), 400},
      {"score with a plus", record("type=0|name=Abc|score=+5|key=7|p="), 400},
      {"score not a number", record("type=0|name=Abc|score=1e3|key=7|p="), 400},
      {"empty score", record("type=0|name=Abc|score=|key=7|p="), 400},
      {"another type", record("type=1|name=Abc|score=10|key=7|p="), 400},
      {"fields out of order", record("type=0|score=10|name=Abc|key=7|p="), 400},
      {"an eighth field",
       [&](const std::string& t) { return Submission(EncodeScoreRecord(Padded(head + t + "|add=x|score=999999"))); },
       400},
      {"a field missing",
       [&](const std::string& t) {
         return Submission(EncodeScoreRecord(Padded("type=0|name=Abc|score=10|p=" + t + "|add=x")));
       },
       400},
      {"add of 256 bytes",
       [&](const std::string& t) {
         return Submission(EncodeScoreRecord(Padded(head + t + "|add=" + std::string(256, 'a'))));
       },
       400},
      {"overlong record",
       [&](const std::string& t) {
         // The surplus sits in the token field, which no longer holds the issued token; 400 rather
         // than 403 shows that the form is judged before the token is looked up.
         return Submission(
             EncodeScoreRecord(Padded(head + t + std::string(500, 'x') + "|add=" + std::string(255, 'a'))));
       },
       400},
      {"padding of five zeros",
       [&](const std::string& t) {
         // The proper record is 65 bytes with three zeros. Five more make 70, still a multiple of
         // 5, so the length alone does not give it away: padding longer than needed is what is
         // refused.
         std::string r = Padded(head + t + "|add=x");
         return Submission(EncodeScoreRecord(r + "00000"));
       },
       400},
      {"padding of other text",
       [&](const std::string& t) {
         // Without padding the record is 62 bytes, so three letters are added: the length is right
         // and only the padding's content is wrong.
         std::string r = head + t + "|add=x|z=";
         while (r.size() % 5 != 0) r += 'a';
         return Submission(EncodeScoreRecord(r));
       },
       400},
      {"a character outside the table",
       [&](const std::string& t) {
         std::string e = EncodeScoreRecord(BuildScoreRecord("Abc", 1, t, ""));
         // The length stays as it was; one character that is not in the code's table is enough for
         // a refusal.
         e[3] = 'i';
         return Submission(e);
       },
       400},
      {"upper case code",
       [&](const std::string& t) {
         std::string e = EncodeScoreRecord(BuildScoreRecord("Abc", 1, t, ""));
         // The cast to `unsigned char` is what `toupper` requires, since a negative `char` is
         // outside its range.
         for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return Submission(e);
       },
       400},
      {"length not a multiple of 8",
       [&](const std::string& t) {
         // A proper record encodes to a multiple of 8 characters; one dropped from the end breaks
         // that.
         std::string e = EncodeScoreRecord(BuildScoreRecord("Abc", 1, t, ""));
         e.pop_back();
         return Submission(e);
       },
       400},
      {"empty record", [](const std::string&) { return Submission(""); }, 400},
      {"no record", [](const std::string&) { return std::string("/cgi/version.pl?hs&prg=Brinwick"); }, 400},
      {"record given twice",
       [&](const std::string& t) {
         const std::string e = EncodeScoreRecord(BuildScoreRecord("Abc", 1, t, ""));
         // Both copies are the same and good, yet the request is refused: a doubled parameter is
         // not quietly reduced to one.
         return Submission(e) + "&inf=" + e;
       },
       400},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, as the proper submission at the end of the round uses it up.
    const std::string token = Token();
    const Response r = Get(c.target(token));
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(store_->EntryCount(), 0) << c.what;
    // A refused record leaves the token good for a proper one.
    EXPECT_EQ(Submit(BuildScoreRecord("Ok", 1, token, "")).status, 200) << c.what;
    store_ = nullptr;  // start over with an empty table
    service_ = nullptr;
    // That proper submission left an entry, and the next case expects a count of 0, so each round
    // ends with a new database: the SQLite files are deleted, while PostgreSQL gets another
    // database and `url_` changes with it.
    if (std::string(GetParam()) == "sqlite") {
      // Skips the 7 characters of "sqlite:" to get back the file's path.
      const std::string file = url_.substr(7);
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    } else {
      url_ = postgres->pg.NewDatabase();
    }
    store_ = Open();
    ASSERT_NE(store_, nullptr);
    service_ = MakeService(*store_);
  }
}

TEST_P(StoreTest, ATokenServesOnceAndForTenMinutes) {
  const std::string used = Token();
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 1, used, "")).status, 200);
  // The name differs from the first submission on purpose: the same record from the same client
  // would count as a repeat and be answered 200, hiding that the token is spent.
  EXPECT_EQ(Submit(BuildScoreRecord("Abd", 1, used, "")).status, 403);
  // Both are issued at the same second, so one can be tried at an age of exactly 600 seconds and
  // the other at 601.
  const std::string fresh = Token(), old = Token();
  now_ += 600;
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 2, fresh, "")).status, 200);  // ten minutes to the second
  now_ += 1;
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 3, old, "")).status, 403);
  EXPECT_EQ(store_->EntryCount(), 2);
}

// The game sends both its requests again when an answer was lost: the repeat of a stored record
// by the same client is answered as stored and stored no more, with whatever token it brings.
TEST_P(StoreTest, ARepeatOfAStoredRecordIsAnsweredAsStoredAndNotStoredAgain) {
  // The delays add up: the repeats come 5, 10 and 599 seconds after the first record, and the last
  // step at 600 is stored as new. Repeats thus do not prolong the ten minutes, which run from the
  // storing. "Ab" with "cme" joins to the same letters as "Abc" with "me", so the fields must be
  // compared apart.
  struct Step {
    const char* what;
    const char* client;
    const char* name;
    int score;
    const char* add;
    int64_t later;  // seconds passed before it
    bool newToken;  // a fresh token, else one never issued
    int status;
    int64_t entries;  // in the table after it
  } steps[] = {
      {"first", "10.0.0.1", "Abc", 500, "me", 0, true, 200, 1},
      {"the repeat", "10.0.0.1", "Abc", 500, "me", 5, true, 200, 1},
      {"the repeat with a token never issued", "10.0.0.1", "Abc", 500, "me", 5, false, 200, 1},
      {"another client", "10.0.0.2", "Abc", 500, "me", 0, true, 200, 2},
      {"another score", "10.0.0.1", "Abc", 501, "me", 0, true, 200, 3},
      {"another name", "10.0.0.1", "Abd", 500, "me", 0, true, 200, 4},
      {"another add", "10.0.0.1", "Abc", 500, "me!", 0, true, 200, 5},
      {"add and name swapped around the separator", "10.0.0.1", "Ab", 500, "cme", 0, true, 200, 6},
      {"unknown token, not a repeat", "10.0.0.1", "Xyz", 500, "me", 0, false, 403, 6},
      {"the repeat, last second of ten minutes", "10.0.0.1", "Abc", 500, "me", 589, true, 200, 6},
      {"the same after ten minutes", "10.0.0.1", "Abc", 500, "me", 1, true, 200, 7},
  };
  for (const Step& s : steps) {
    now_ += s.later;
    // The made-up token is answered 200 for a repeat and 403 for a new record, which shows that
    // repeats are recognized before the token decides.
    const std::string token = s.newToken ? Token(nullptr, s.client) : "0123456789abcdefghjk";
    const Response r = Get(Submission(EncodeScoreRecord(BuildScoreRecord(s.name, s.score, token, s.add))), s.client);
    EXPECT_EQ(r.status, s.status) << s.what << ": " << r.body;
    EXPECT_EQ(store_->EntryCount(), s.entries) << s.what;
  }
  // A token a repeat brought is still good for a record of its own.
  auto send = [&](const char* name, int score, const std::string& token) {
    // Client and add are fixed, so only name and score decide whether a record repeats an earlier
    // one.
    return Get(Submission(EncodeScoreRecord(BuildScoreRecord(name, score, token, ""))), "10.0.0.3").status;
  };
  EXPECT_EQ(send("Rep", 9, Token(nullptr, "10.0.0.3")), 200);
  const std::string brought = Token(nullptr, "10.0.0.3");
  // A repeat, so the count stays at 8: seven from the steps above and the first "Rep". The token
  // is left unspent, and the record with score 10 can then use it for the ninth entry.
  EXPECT_EQ(send("Rep", 9, brought), 200);
  EXPECT_EQ(store_->EntryCount(), 8);
  EXPECT_EQ(send("Rep", 10, brought), 200);
  EXPECT_EQ(store_->EntryCount(), 9);
}

TEST_P(StoreTest, QuotesSqlAndMarkupInAddAreStoredAsTheyCame) {
  // The last text holds bytes that are not UTF-8, a backslash, the SQL wildcards and a zero byte.
  // Its length of 8 is given because a plain C string would end at the zero, after six.
  const std::string adds[] = {
      "'); DROP TABLE entries; --",
      "Robert\"; DELETE FROM tokens; --",
      "<script>alert(1)</script>",
      std::string("\x01\xe9\xff\\%_\0x", 8),
  };
  for (const std::string& add : adds) EXPECT_EQ(Submit(BuildScoreRecord("Abc", 5, Token(), add)).status, 200) << add;
  const auto top = *store_->Top(100);
  ASSERT_EQ(top.size(), 4u);
  // All four have the score 5, and equal scores are listed in the order they were stored, so the
  // indexes match.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(top[i].add, adds[i]);
  // Both tables still work.
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 6, Token(), "")).status, 200);
  const std::string page = Page();
  // The texts are stored raw and escaped only when the page is made; both halves are checked, the
  // tag's absence and its escaped form.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&#39;); DROP TABLE entries; --"), std::string::npos);
}

TEST_P(StoreTest, PageListsTheBestHundredBestFirst) {
  // A client of its own for each entry keeps clear of the 30 tokens a minute. The scores run from
  // 0 to 49 twice and then from 0 to 4 again; of these 105, the three zeros and two of the three
  // ones fall off the list.
  for (int i = 0; i < 105; ++i)
    ASSERT_EQ(Submit(BuildScoreRecord("P", i % 50, Token(nullptr, std::to_string(i)), std::to_string(i))).status, 200);
  const auto top = *store_->Top(100);
  ASSERT_EQ(top.size(), 100u);
  for (size_t i = 1; i < top.size(); ++i) ASSERT_GE(top[i - 1].score, top[i].score);
  // Of equal scores the earlier stands above: 49 came as entries 49 and 99.
  EXPECT_EQ(top[0].add, "49");
  EXPECT_EQ(top[1].add, "99");
  const std::string page = Page();
  EXPECT_NE(page.find("<tr class=\"first\"><td>1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>100</td>"), std::string::npos);
  EXPECT_EQ(page.find("<td>101</td>"), std::string::npos);
}

TEST_P(StoreTest, ThePageIsMadeOncePerChangeAndServedFromMemoryWithItsTag) {
  const std::string world = "/cgi/version.pl?prg=Brinwick&show&type=0";
  // Asks only for the copy held in memory; no value means that the request has to go through
  // `Handle`.
  auto fromMemory = [this](const std::string& target, const std::string& ifNoneMatch = {}) {
    Request request{"GET", target, "127.0.0.1"};
    request.ifNoneMatch = ifNoneMatch;
    return service_->FromMemory(request);
  };
  // An absent header gives an empty string; names are compared with their case.
  auto header = [](const Response& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return std::string();
  };
  // `FromMemory` does not make the page itself: the first `Get` below does, and later requests
  // live off that copy.
  EXPECT_FALSE(fromMemory(world)) << "a page before it was ever made";
  ASSERT_EQ(Submit(BuildScoreRecord("Abc", 1500, Token(), "Me")).status, 200);
  const Response first = Get(world);
  ASSERT_EQ(first.status, 200);
  const std::string tag = header(first, "ETag");
  // The quotes belong to an entity tag, so 18 characters are 16 between two quotes.
  EXPECT_EQ(tag.size(), 18u) << tag;
  EXPECT_EQ(header(first, "Cache-Control"), "no-cache");
  EXPECT_EQ(service_->pageRenders(), 1u);
  for (int i = 0; i < 50; ++i) {
    const std::optional<Response> again = fromMemory(world);
    ASSERT_TRUE(again) << "request " << i << " was not served from memory";
    ASSERT_EQ(again->body, first.body);
  }
  // The ordinary path uses the copy as well, which is why the render count stays at 1.
  EXPECT_EQ(Get(world).body, first.body);
  EXPECT_EQ(service_->pageRenders(), 1u) << "made again with nothing changed";

  // The client's copy: 304 without a body when it is the page, else the page.
  struct Case {
    // `If-None-Match` compares weakly, so a `W/` before the tag still matches, as does any member
    // of a list, and `*` matches whatever the page is. A tag cut to 10 characters matches nothing
    // and gets the full page.
    std::string ifNoneMatch;
    int status;
  } cases[] = {{tag, 304},      {"W/" + tag, 304},  {"\"other\", " + tag, 304},
               {"*", 304},      {"\"other\"", 200}, {tag.substr(0, 10), 200},
               {"garbage", 200}};
  for (const Case& c : cases) {
    const std::optional<Response> r = fromMemory(world, c.ifNoneMatch);
    ASSERT_TRUE(r) << c.ifNoneMatch;
    EXPECT_EQ(r->status, c.status) << c.ifNoneMatch;
    EXPECT_EQ(r->body.empty(), c.status == 304) << c.ifNoneMatch;
    // The tag is sent with the 304 too, not only with the full page.
    EXPECT_EQ(header(*r, "ETag"), tag) << c.ifNoneMatch;
  }
  // What is not the world page is never answered from memory.
  for (const char* other : {"/", "/cgi/version.pl?prg=Brinwick&show&type=1", "/cgi/version.pl?prg=Other&show",
                            "/cgi/version.pl?prg=Brinwick&show&show", "/cgi/version.pl?prg=Brinwick&show&version",
                            "/cgi/version.pl?version&prg=Brinwick"})
    EXPECT_FALSE(fromMemory(other)) << other;

  // A score stored here: the copy is no longer current, and the page is made again once.
  ASSERT_EQ(Submit(BuildScoreRecord("Def", 2500, Token(), "You")).status, 200);
  // Storing through this service drops its copy at once; a score stored elsewhere is noticed only
  // later, as the end of the test shows.
  EXPECT_FALSE(fromMemory(world));
  const Response second = Get(world);
  EXPECT_NE(second.body.find("<td class=\"name\">Def</td>"), std::string::npos);
  EXPECT_NE(header(second, "ETag"), tag);
  EXPECT_EQ(Get(world, "127.0.0.1").body, second.body);
  EXPECT_EQ(service_->pageRenders(), 2u);
  EXPECT_EQ(Get(world).body, second.body);

  // A score stored by another instance on the same database shows once the copy is read again
  // (within a second); a minute is the limit here for a loaded machine.
  auto otherStore = Open();
  ASSERT_NE(otherStore, nullptr);
  auto other = MakeService(*otherStore);
  ASSERT_EQ(Submit(BuildScoreRecord("Ghi", 3500, Token(other.get()), "Them"), other.get()).status, 200);
  // Measured on the real clock, since `now_` stands still here and would never reach a limit.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::string page;
  while ((page = Get(world).body).find("<td class=\"name\">Ghi</td>") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(page.find("<td class=\"name\">Ghi</td>"), std::string::npos) << "the other instance's score never showed";
  // However many times the loop asked, the other instance's score cost one render: looking again
  // at an unchanged table does not count.
  EXPECT_EQ(service_->pageRenders(), 3u);
}

TEST_P(StoreTest, RequestsThatAreNotForTheGame) {
  // 404 answers an unknown path, another or no program and a table other than type 0; 400 a
  // request with no action or with two; 405 any method here but GET. The type may be left out.
  struct Case {
    const char* method;
    const char* target;
    int status;
  } cases[] = {
      {"GET", "/cgi/version.pl?version&prg=Other", 404},
      {"GET", "/cgi/version.pl?version", 404},
      {"GET", "/cgi/other.pl?version&prg=Brinwick", 404},
      {"GET", "/cgi/version.pl?prg=Brinwick&show&type=3", 404},
      {"GET", "/cgi/version.pl?prg=Brinwick", 400},
      {"GET", "/cgi/version.pl?version&hs&prg=Brinwick", 400},
      {"POST", "/cgi/version.pl?version&prg=Brinwick", 405},
      {"PUT", "/", 405},
      {"DELETE", "/cgi/version.pl?prg=Brinwick&show&type=0", 405},
      {"GET", "/", 200},
      {"GET", "/cgi/version.pl?prg=Brinwick&show&type=0", 200},
      {"GET", "/cgi/version.pl?prg=Brinwick&show", 200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(service_->Handle({c.method, c.target, "::1"}).status, c.status) << c.method << " " << c.target;
  // Inside an HTML attribute each `&` of the link has to be written `&amp;`.
  EXPECT_NE(Get("/").body.find("href=\"/cgi/version.pl?prg=Brinwick&amp;show&amp;type=0\""), std::string::npos);
}

TEST_P(StoreTest, TokensAreRationedPerClient) {
  // 30 is the default of `MakeService`. With the clock still, all fall in the same second, so the
  // next is refused; another client has a count of its own, and 60 seconds later the first may ask
  // again.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Get("/cgi/version.pl?version&prg=Brinwick", "10.0.0.1").status, 200) << i;
  EXPECT_EQ(Get("/cgi/version.pl?version&prg=Brinwick", "10.0.0.1").status, 429);
  EXPECT_EQ(Get("/cgi/version.pl?version&prg=Brinwick", "10.0.0.2").status, 200);
  now_ += 60;
  EXPECT_EQ(Get("/cgi/version.pl?version&prg=Brinwick", "10.0.0.1").status, 200);
}

TEST_P(StoreTest, ARestartKeepsEntriesAndTokens) {
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 77, Token(), "x")).status, 200);
  // Issued before the restart and used after it, so the token has to live in the database and not
  // in the service's memory.
  const std::string pending = Token();
  // Both objects are dropped and made again on the same `url_`, so whatever was held only in
  // memory is gone.
  service_ = nullptr;
  store_ = nullptr;
  store_ = Open();
  ASSERT_NE(store_, nullptr);
  service_ = MakeService(*store_);
  EXPECT_EQ(store_->EntryCount(), 1);
  EXPECT_EQ(Submit(BuildScoreRecord("Def", 78, pending, "")).status, 200);
  EXPECT_EQ(store_->EntryCount(), 2);
}

TEST_P(StoreTest, AnyInstanceChecksATokenAnotherIssued) {
  auto otherStore = Open();
  ASSERT_NE(otherStore, nullptr);
  auto other = MakeService(*otherStore);
  const std::string token = Token(other.get());
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 1, token, "")).status, 200);
  // The instance that stored this record would answer the same client's repeat with 200. This one
  // answers 403: it sees in the shared database that the token is spent, but does not know of the
  // repeat.
  EXPECT_EQ(Submit(BuildScoreRecord("Abc", 1, token, ""), other.get()).status, 403);
  EXPECT_EQ(otherStore->EntryCount(), 1);
}

TEST_P(StoreTest, OneTokenSentAtOnceFromManyThreadsIsStoredOnce) {
  // Every thread sends this token with a score of its own, so none of the records is a repeat and
  // exactly one may win. Their own tokens must all succeed beside it, which makes 1 + 8 = 9
  // entries.
  const std::string shared = Token();
  std::vector<std::string> own;
  for (int i = 0; i < 8; ++i) {
    std::string client = "c";
    client += std::to_string(i);
    own.push_back(Token(nullptr, client));
  }
  std::atomic<int> sharedAccepted{0}, ownAccepted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      if (Submit(BuildScoreRecord("Abc", i, shared, "")).status == 200) ++sharedAccepted;
      if (Submit(BuildScoreRecord("Own", i, own[i], "")).status == 200) ++ownAccepted;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(sharedAccepted.load(), 1);
  EXPECT_EQ(ownAccepted.load(), 8);
  EXPECT_EQ(store_->EntryCount(), 9);
}

TEST_P(StoreTest, AReplayIsTakenOnceForItsRecordAndOneGameProvesOneEntry) {
  const std::string first = Token(), second = Token(), unused = Token();
  ASSERT_EQ(Submit(BuildScoreRecord("Abc", 1500, first, "a")).status, 200);
  ASSERT_EQ(Submit(BuildScoreRecord("Def", 1700, second, "b")).status, 200);
  // A claim moves the entry to queued once; a token with no entry has nothing to claim.
  const scores::ReplayClaim a = store_->ClaimReplay(first);
  ASSERT_EQ(a.result, scores::ReplayClaim::Claimed);
  EXPECT_EQ(a.score, 1500);
  EXPECT_EQ(store_->ClaimReplay(first).result, scores::ReplayClaim::Taken);
  EXPECT_EQ(store_->ClaimReplay(unused).result, scores::ReplayClaim::NoEntry);
  // An empty token must not match an entry by accident; it is treated like one that stored
  // nothing.
  EXPECT_EQ(store_->ClaimReplay("").result, scores::ReplayClaim::NoEntry);
  // Only a queued entry takes a proof.
  const scores::ReplayClaim b0 = store_->ClaimReplay(second);
  ASSERT_EQ(b0.result, scores::ReplayClaim::Claimed);
  EXPECT_EQ(store_->SetProof(a.id, true, "00000000000000d1", "played"), scores::ProofProven);
  // `ProofNone` here means that nothing was changed: the entry is still proven when it is read
  // below.
  EXPECT_EQ(store_->SetProof(a.id, false, "", "again"), scores::ProofNone);
  // The same game cannot prove a second entry.
  EXPECT_EQ(store_->SetProof(b0.id, true, "00000000000000d1", "played"), scores::ProofFailed);
  // The flag chooses between all entries and the proven ones. A failed proof does not remove an
  // entry from the full list, where "Def" still leads with 1700.
  const auto all = *store_->TopEntries(100, false);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Def");
  EXPECT_EQ(all[0].proof, scores::ProofFailed);
  EXPECT_EQ(all[1].proof, scores::ProofProven);
  const auto proven = *store_->TopEntries(100, true);
  ASSERT_EQ(proven.size(), 1u);
  EXPECT_EQ(proven[0].name, "Abc");
  EXPECT_EQ(proven[0].id, a.id);
  const auto byId = store_->EntryById(a.id);
  ASSERT_TRUE(byId.has_value());
  EXPECT_EQ(byId->score, 1500);
  EXPECT_EQ(byId->proof, scores::ProofProven);
  EXPECT_FALSE(store_->EntryById(a.id + 1000).has_value());
  // Kept over a restart.
  store_.reset();
  store_ = Open();
  ASSERT_NE(store_, nullptr);
  EXPECT_EQ(store_->TopEntries(100, true)->size(), 1u);
  // A failed proof uses up the claim for good: the replay cannot be sent a second time, even after
  // the store was opened anew.
  EXPECT_EQ(store_->ClaimReplay(second).result, scores::ReplayClaim::Taken);
}

// Runs each test once per kind of database. The parameter itself becomes the end of the test's
// name, in place of GoogleTest's running number.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// A database that has stopped answering.
class DeadStore final : public scores::Store {
 public:
  bool AddToken(const std::string&, int64_t) override { return false; }
  // `Failed` is kept apart from a refusal of the token, so the service can tell the game that the
  // fault is not in its request.
  Stored StoreEntry(const std::string&, int64_t, const scores::Entry&) override { return Stored::Failed; }
  // No value, as opposed to an empty list, which would mean a table without scores.
  std::optional<std::vector<scores::Entry>> Top(int) override { return std::nullopt; }
  int64_t EntryCount() override { return 0; }
};

TEST(Service, ADeadDatabaseIsNotReportedAsARefusal) {
  DeadStore dead;
  scores::Service service(dead, {}, [] { return int64_t{1'800'000'000}; });
  EXPECT_EQ(service.Handle({"GET", "/cgi/version.pl?version&prg=Brinwick", "::1"}).status, 503);
  // The token is not one the service issued, but no 403 may come of that: with the database silent
  // nobody can say whether it is good, so the answer has to be 503.
  const std::string inf = EncodeScoreRecord(BuildScoreRecord("Abc", 1, "sometoken", ""));
  EXPECT_EQ(service.Handle({"GET", "/cgi/version.pl?hs&prg=Brinwick&inf=" + inf, "::1"}).status, 503);
  // Nor is a table it cannot read shown as an empty one.
  EXPECT_EQ(service.Handle({"GET", "/cgi/version.pl?prg=Brinwick&show&type=0", "::1"}).status, 503);
}

// Tries an unknown scheme, a missing path, an empty URL, a folder that does not exist, and a
// PostgreSQL host whose `%2F` decodes to a slash and so names a socket folder, also absent. Each
// must give null together with a message.
TEST(OpenStore, RefusesWhatItCannotOpen) {
  std::string error;
  for (const char* url : {"mysql://x", "sqlite:", "", "sqlite:/nonexistent-folder/x/y.db",
                          "postgresql://nobody@/none?host=%2Fnonexistent-folder"}) {
    // Emptied each time so that the message of one URL cannot pass for that of the next.
    error.clear();
    EXPECT_EQ(scores::OpenStore(url, &error), nullptr) << url;
    EXPECT_FALSE(error.empty()) << url;
  }
}

}  // namespace
