// The HTTP client service against a scripted server on loopback: answers, failures and limits.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "online/loopback_server.h"
#include "platform/curl_library.h"
#include "platform/http.h"

namespace {

using online_test::LoopbackServer;
using online_test::Reply;
using online_test::Request;
using plat::HttpError;

// Short limits keep the stalls short; the program's own limits are checked by the submission suite.
constexpr plat::HttpLimits kQuick{500, 1500, 64 * 1024};
// For answers that must arrive: limits no loaded machine comes near, so that only a stall can
// meet them.
constexpr plat::HttpLimits kPatient{60000, 120000, 64 * 1024};

// Each row pairs one scripted reply with the result the client must give. A non-2xx answer is an
// error that still keeps its status and body, so the 500 row expects Status, 500 and the 4 bytes
// of "oops". The two rows over the cap differ in whether the size is announced by Content-Length
// or only shows as the bytes arrive.
TEST(Http, OutcomeOfEachKindOfAnswer) {
  struct Case {
    const char* what;
    Reply reply;
    HttpError error;
    // 0 means no answer was received, and the status is then not compared.
    long status;
    // Not compared for TooLarge rows, where only the cap on the body is checked.
    size_t bodySize;
  } cases[] = {
      {"ok", Reply::Ok("a|b|c|d|e|f"), HttpError::None, 200, 11},
      {"no content", Reply::Status(204), HttpError::None, 204, 0},
      {"server error", Reply::Status(500, "oops"), HttpError::Status, 500, 4},
      {"unavailable", Reply::Status(503), HttpError::Status, 503, 0},
      {"not found", Reply::Status(404), HttpError::Status, 404, 0},
      {"redirect", Reply::Redirect("/elsewhere"), HttpError::Status, 302, 0},
      {"closed at once", Reply::Closed(), HttpError::NoConnection, 0, 0},
      {"stall", Reply::Stalled(), HttpError::Timeout, 0, 0},
      {"exactly the cap", Reply::Ok(std::string(64 * 1024, 'x')), HttpError::None, 200, 64 * 1024},
      {"over the cap, with length", Reply::Ok(std::string(64 * 1024 + 1, 'x')), HttpError::TooLarge, 200, 0},
      {"over the cap, to the close", Reply{Reply::Answer, 200, std::string(200 * 1024, 'x'), {}, false},
       HttpError::TooLarge, 200, 0},
  };
  for (const Case& c : cases) {
    // A new server for each case keeps the request count below to this case alone. The handler
    // refers to c, which outlives the server within the iteration.
    LoopbackServer server([&](const Request&) { return c.reply; });
    const bool stalls = c.reply.kind == Reply::Stall;
    // Only the stall gets the quick limits, since it has to wait for one to run out. With them, a
    // slow machine could turn an expected answer into a Timeout.
    auto http = plat::CreateCurlHttp(stalls ? kQuick : kPatient, true);
    const auto start = std::chrono::steady_clock::now();
    const plat::HttpResult r = http->Get(server.base() + "/cgi/version.pl?version&prg=Brinwick");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.error, c.error) << c.what << ": " << r.message;
    EXPECT_EQ(r.ok(), c.error == HttpError::None) << c.what;
    if (c.status != 0) {
      EXPECT_EQ(r.status, c.status) << c.what;
    }
    if (c.error != HttpError::TooLarge) {
      EXPECT_EQ(r.body.size(), c.bodySize) << c.what;
    }
    // Both limit sets have the same 64 KiB cap, so this bound fits whichever client ran. A
    // TooLarge result may hold part of the body, but never more than the cap.
    EXPECT_LE(r.body.size(), kQuick.maxBody) << c.what;
    if (!r.ok()) {
      EXPECT_FALSE(r.message.empty()) << c.what;
    }
    // A redirect is not followed: the server sees one request in every case.
    EXPECT_EQ(server.requests().size(), 1u) << c.what;
    // A stall ends at the whole-request limit of 1.5 s, long before this one.
    if (stalls) {
      EXPECT_LT(took, std::chrono::seconds(60)) << c.what;
    }
  }
}

TEST(Http, SendsAPlainGetWithTheAcceptHeader) {
  LoopbackServer server([](const Request&) { return Reply::Ok("fine"); });
  auto http = plat::CreateCurlHttp(kPatient, true);
  // Stops the test on failure, as there may then be no request to look at.
  ASSERT_TRUE(http->Get(server.base() + "/cgi/version.pl?hs&prg=Brinwick&inf=0123abc").ok());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/cgi/version.pl?hs&prg=Brinwick&inf=0123abc");
  // The leading CRLF ties the match to the start of a header line, so a longer header name that
  // ends in "Accept" does not count.
  EXPECT_NE(requests[0].head.find("\r\nAccept: text/html, */*"), std::string::npos) << requests[0].head;
}

// Passing false lifts the loopback-only restriction. The other tests that expect an answer pass
// true, so this one shows that the unrestricted client handles plain HTTP as well.
TEST(Http, TheRealClientReachesLoopbackToo) {
  LoopbackServer server([](const Request&) { return Reply::Ok("x"); });
  auto http = plat::CreateCurlHttp(kPatient, false);
  const plat::HttpResult r = http->Get(server.base() + "/");
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.body, "x");
}

TEST(Http, LibcurlIsLoadedOnceAndFound) {
  const plat::CurlLibrary& first = plat::CurlLibrary::Default();
  EXPECT_TRUE(first.ok()) << first.error();
  // Equal addresses show that a second call returns the same object and does not load the library
  // again.
  EXPECT_EQ(&plat::CurlLibrary::Default(), &first);
  EXPECT_NE(first.easy_init, nullptr);
  EXPECT_NE(first.easy_setopt, nullptr);
}

// The reason for a failed load must travel from the library object into the message of each Get
// and Post made on it.
TEST(Http, ALibcurlThatCannotBeLoadedFailsEveryRequestAndSaysWhy) {
  // A full path makes the loader open this very file instead of searching its library directories
  // for the name.
  const std::string notALibrary = (std::filesystem::current_path() / "libcurl-empty.so.4").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loop tries to load the file.
  std::ofstream(notALibrary) << "not a library";
  struct Case {
    std::string soname;
    std::string message;  // a part of the error
  } cases[] = {
      {"libcurl-not-installed.so.4", "cannot load libcurl-not-installed.so.4"},
      {notALibrary, "cannot load " + notALibrary},
      // A library, but not libcurl.
      {"libm.so.6", "libm.so.6 has no curl_global_init"},
  };
  LoopbackServer server([](const Request&) { return Reply::Ok("fine"); });
  for (const Case& c : cases) {
    const plat::CurlLibrary library(c.soname.c_str());
    EXPECT_FALSE(library.ok()) << c.soname;
    EXPECT_NE(library.error().find(c.message), std::string::npos) << library.error();
    // Holds for libm too, which does load: one missing symbol leaves the object without usable
    // functions.
    EXPECT_EQ(library.easy_perform, nullptr) << c.soname;
    auto http = plat::CreateCurlHttpOn(library, kQuick, true);
    // The address is valid and a server is listening there, so the error can come only from the
    // library. The empty request list after the loop confirms that nothing was sent.
    const plat::HttpResult get = http->Get(server.base() + "/");
    EXPECT_EQ(get.error, HttpError::NoConnection) << c.soname;
    EXPECT_NE(get.message.find(c.message), std::string::npos) << get.message;
    const plat::HttpResult post = http->Post(server.base() + "/", "a=1", "application/x-www-form-urlencoded");
    EXPECT_EQ(post.error, HttpError::NoConnection) << c.soname;
    EXPECT_NE(post.message.find(c.message), std::string::npos) << post.message;
  }
  EXPECT_TRUE(server.requests().empty());
  // The process's own client is untouched by them.
  auto real = plat::CreateCurlHttp(kPatient, true);
  const plat::HttpResult r = real->Get(server.base() + "/");
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.body, "fine");
}

// A port that was free a moment ago: nothing listens there.
int ClosedPort() {
  int port = 0;
  {
    // The probe listens on a port picked by the system. Its destructor closes the listener at the
    // end of the block, before the number is returned.
    LoopbackServer probe([](const Request&) { return Reply::Ok(""); });
    port = probe.port();
  }
  return port;
}

// BadAddress means the URL itself was refused, while NoConnection means a connection was tried and
// failed. The https rows name a loopback address, so it is their scheme that is rejected, even by
// the loopback-only client.
TEST(Http, AddressesItMayNotOrCannotReach) {
  auto loopback = plat::CreateCurlHttp(kQuick, true);
  auto real = plat::CreateCurlHttp(kQuick, false);
  struct Case {
    // Not owned: the two clients above live until the test ends.
    plat::Http* http;
    std::string url;
    HttpError error;
  } cases[] = {
      {loopback.get(), "https://127.0.0.1:1/", HttpError::BadAddress},
      {real.get(), "https://127.0.0.1:1/", HttpError::BadAddress},
      {real.get(), "ftp://127.0.0.1/x", HttpError::BadAddress},
      {real.get(), "file:///etc/passwd", HttpError::BadAddress},
      {real.get(), "", HttpError::BadAddress},
      // The loopback-only twin refuses before any packet leaves.
      {loopback.get(), "http://192.0.2.1:9/", HttpError::BadAddress},
      {loopback.get(), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", HttpError::NoConnection},
      {real.get(), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", HttpError::NoConnection},
  };
  for (const Case& c : cases) {
    const plat::HttpResult r = c.http->Get(c.url);
    EXPECT_EQ(r.error, c.error) << c.url << ": " << r.message;
    EXPECT_FALSE(r.ok()) << c.url;
  }
}

TEST(Http, TheConnectLimitEndsAConnectionThatNeverStands) {
  // A listener with a full accept queue that never accepts: the handshake of one more client
  // goes unanswered.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks one. getsockname writes it back into this struct, which
  // then serves both the fillers and the URL.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Even with a backlog of 0, Linux lets a connection into the queue, so the queue has to be
  // filled before the client tries.
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int f = socket(AF_INET, SOCK_STREAM, 0);
    // Without this, a filler that meets the full queue would block the test in connect.
    fcntl(f, F_SETFL, O_NONBLOCK);
    (void)!connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  // The whole-request limit is far off; only the connect limit can end this one early.
  auto http = plat::CreateCurlHttp({300, 180000, 64 * 1024}, true);
  const auto start = std::chrono::steady_clock::now();
  const plat::HttpResult r = http->Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error, HttpError::Timeout) << r.message;
  // 90 s lies between the connect limit of 300 ms and the request limit of 180 s, so a Timeout
  // within it must come from the connect limit.
  EXPECT_LT(took, std::chrono::seconds(90));
  // The fillers stay open until the request is over, because they are what keeps the queue full.
  for (int f : fillers) close(f);
  close(listener);
}

}  // namespace
