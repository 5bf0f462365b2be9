// The request engine against in-process servers for what real servers rarely send: silence, bodies
// without a length, every form of keep-alive answer, lengths past 4 GiB; redirects that cross to another
// origin; and the rule that every request ends with exactly one report.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <mutex>
#include <thread>

#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "RequestTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/CookieStorage.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedSocketServer.h"
#include "support/TestCertificates.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using Step = testing::ScriptedSocketServer::Step;
using testing::parseURL;
using testing::RecordingDelegate;
using testing::ScriptedSocketServer;

// Waits for a condition that another thread changes: the main loop alone may have nothing to wake it.
bool waitFor(testing::VirtualClock& clock, const std::function<bool()>& done, double seconds = 10) {
  // Runs the loop in slices of 0.01 s and checks the condition after each, so the default of 10 s
  // allows about 1000 slices. A change made by a server or worker thread is noticed within one
  // slice even if no event reaches the loop.
  for (double waited = 0; waited < seconds; waited += 0.01) {
    if (clock.runUntil(done, 0.01)) return true;
  }
  // One last look covers a change made just as the final slice ended, and a waiting time of zero.
  return done();
}

// Sets up and clears what requests leave behind outside themselves: pooled connections, stored
// cookies and the engine's kept connections. The tests create their servers as locals, so those
// are gone before TearDown runs.
class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A LoopbackServer in a test body stops before TearDown could close anything, so the pool is
    // emptied from this hook, while the server is still there.
    testing::LoopbackServer::setBeforeStop([] { platform::net::ConnectionPool::current().closeAll(); });
  }
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    platform::net::CookieStorage::shared().removeAll();
    HTTPRequest::expirePersistentConnections();
  }
};

// Completes a reply by adding the length, the blank line and the body. The head must therefore end
// in "\r\n" and hold neither a blank line nor a length of its own. With the default body the
// addition is "Content-Length: 2\r\n\r\nok".
std::string reply(const std::string& head, const std::string& body = "ok") {
  return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(ScriptedTest, KeepAliveAnswersDecideWhetherAndHowLongAConnectionIsKept) {
  struct Case {
    std::string head;
    bool reusable;
    double seconds;
  };
  // HTTP/1.1 keeps a connection unless told to close it, and HTTP/1.0 only when Keep-Alive is
  // announced, in either spelling. Without a Keep-Alive header the time is 60 s; with the time-out
  // first it is the server's figure, such as 15, and with max first it is 0. Too few remaining
  // requests, 5 here against 100, rule out reuse. Each case without reuse reports 2 s.
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\n", true, 60},
      {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=100\r\n", true, 15},
      {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=5\r\n", false, 2},
      {"HTTP/1.1 200 OK\r\nKeep-Alive: max=100, timeout=15\r\n", true, 0},
      {"HTTP/1.1 200 OK\r\nConnection: close\r\n", false, 2},
      {"HTTP/1.0 200 OK\r\n", false, 2},
      {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\n", true, 60},
      {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nKeep-Alive: timeout=7, max=50\r\n", true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    // The server holds the connection open after its reply, so the result depends only on the
    // headers and not on a close seen by the client.
    ScriptedSocketServer server({Step::readRequest(), Step::send(reply(c.head)), Step::hold()});
    auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
    r->startSynchronous();
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    EXPECT_EQ(r->connectionCanBeReused(), c.reusable);
    EXPECT_EQ(r->closeStreamTime(), c.seconds);
    // The server of this round is destroyed at the end of the block, so the client lets go of its
    // connection first.
    platform::net::ConnectionPool::current().closeAll();
  }
}

TEST_F(ScriptedTest, AKeptConnectionCarriesTheNextRequestUntilItsTimeOut) {
  testing::VirtualClock clock;
  const std::string answer = reply("HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=100\r\n");
  // The script allows for several requests in a row on one connection, which is what makes reuse
  // possible at all.
  ScriptedSocketServer server({Step::readRequest(), Step::send(answer), Step::readRequest(), Step::send(answer),
                               Step::readRequest(), Step::send(answer), Step::hold()});
  auto first = HTTPRequest::requestWithURL(parseURL(server.url("/a")));
  first->startSynchronous();
  // Holding the stream here lets its status be read later, after the second request has taken over
  // the connection.
  auto firstStream = first->connectionInfo()->stream;
  auto second = HTTPRequest::requestWithURL(parseURL(server.url("/b")));
  second->startSynchronous();
  // Reuse is checked from both ends: the server accepted one connection, and the engine gave both
  // requests the same connection id.
  EXPECT_EQ(server.connectionsAccepted(), 1);
  EXPECT_EQ(first->connectionInfo()->id, second->connectionInfo()->id);
  // The first stream was closed once the second was open.
  EXPECT_EQ(firstStream->status(), platform::net::HTTPStream::Status::Closed);

  // The replies allow 15 s, so at 16 s the connection counts as expired and the third request
  // opens the second one.
  clock.advance(16);
  auto third = HTTPRequest::requestWithURL(parseURL(server.url("/c")));
  third->startSynchronous();
  EXPECT_FALSE(third->error());
  EXPECT_EQ(server.connectionsAccepted(), 2);
  EXPECT_NE(third->connectionInfo()->id, second->connectionInfo()->id);
}

TEST_F(ScriptedTest, ABodyWithoutLengthIsReadToTheEndOfTheConnection) {
  std::string body(100000, 'q');
  // With neither a length nor chunks, only the close tells the client where the body ends. The
  // closing step is therefore part of the reply.
  ScriptedSocketServer server(
      {Step::readRequest(), Step::send("HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body),
       Step::close()});
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  // Zero here means that no length was announced; the body itself has 100,000 bytes.
  EXPECT_EQ(r->contentLength(), 0u);
  EXPECT_EQ(r->responseString().value_or(""), body);
  EXPECT_EQ(r->responseEncoding(), HTTPRequest::kUTF8StringEncoding);
}

TEST_F(ScriptedTest, CharsetsOfTheContentType) {
  struct Case {
    std::string contentType;
    unsigned encoding;
  };
  // A missing or unknown charset falls back to Latin 1. The last case has another parameter after
  // the charset, which must not be taken as part of its name.
  const std::vector<Case> cases = {
      {"text/html; charset=utf-8", HTTPRequest::kUTF8StringEncoding},
      {"text/html", HTTPRequest::kISOLatin1StringEncoding},
      {"text/html; charset=x-unheard-of", HTTPRequest::kISOLatin1StringEncoding},
      {"text/plain; charset=us-ascii; format=flowed", HTTPRequest::kASCIIStringEncoding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    ScriptedSocketServer server(
        {Step::readRequest(), Step::send(reply("HTTP/1.1 200 OK\r\nContent-Type: " + c.contentType + "\r\n", "caf\xe9")),
         Step::hold()});
    auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
    r->startSynchronous();
    EXPECT_EQ(r->responseEncoding(), c.encoding);
    platform::net::ConnectionPool::current().closeAll();
  }
  // Latin 1 bytes read as Latin 1 become UTF-8 text; invalid UTF-8 gives no text.
  ScriptedSocketServer latin({Step::readRequest(), Step::send(reply("HTTP/1.1 200 OK\r\n", "caf\xe9")), Step::hold()});
  auto r = HTTPRequest::requestWithURL(parseURL(latin.url("/")));
  r->startSynchronous();
  // The Latin 1 byte e9 becomes the two UTF-8 bytes c3 a9. The reply names no charset, so this
  // goes through the fallback.
  EXPECT_EQ(r->responseString().value_or(""), "caf\xc3\xa9");
}

TEST_F(ScriptedTest, ContentLengthIsReadAsSixtyFourBits) {
  ScriptedSocketServer server(
      {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n"), Step::hold()});
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/huge")));
  // A reply to HEAD has no body, so the request can finish although 5,000,000,000 bytes are
  // announced and none are sent. Cut to 32 bits, the length would read as 705,032,704.
  r->setRequestMethod("HEAD");
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  EXPECT_EQ(r->contentLength(), 5000000000ull);
}

TEST_F(ScriptedTest, ASilentServerTimesOutAfterTheRetriesAllowed) {
  // Zero covers a request that fails at its first time-out; two covers one that is sent three
  // times before it fails.
  for (int retries : {0, 2}) {
    SCOPED_TRACE(retries);
    testing::VirtualClock clock;
    ScriptedSocketServer server({Step::readRequest(), Step::hold()});
    auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
    r->setNumberOfTimesToRetryOnTimeout(retries);
    auto delegate = std::make_shared<RecordingDelegate>();
    r->setDelegate(delegate);
    r->startAsynchronous();
    // Each round waits until the server has read this attempt's request, since silence is measured
    // from the last activity. The clock then moves to exactly 120 s after that moment, which must
    // not be enough, and 0.5 s further, which must be. With two retries this runs for attempts 1,
    // 2 and 3.
    for (int attempt = 1; attempt <= retries + 1; ++attempt) {
      ASSERT_TRUE(waitFor(clock, [&] { return static_cast<int>(server.requests().size()) == attempt; }));
      // Exactly the time-out of silence since the attempt began is not yet too much.
      clock.advance(*r->lastActivityTime() + 120 - clock.now());
      // The condition is never true, so this just gives the loop 0.05 s in which a time-out that
      // came too early would be reported.
      clock.runUntil([] { return false; }, 0.05);
      EXPECT_EQ(delegate->outcomes(), 0) << "no time-out after just 120 s of silence";
      clock.advance(0.5);
    }
    // After the last attempt no retry is left, so the time-out now becomes the final report.
    clock.runUntil([&] { return delegate->outcomes() > 0; });
    // Each attempt opens its own connection: two retries make three. The delegate hears of the
    // failure once, not once per attempt.
    EXPECT_EQ(server.connectionsAccepted(), retries + 1);
    EXPECT_EQ(r->retryCount(), retries);
    EXPECT_EQ(delegate->failed, 1);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, HTTPRequestError::RequestTimedOut);
    EXPECT_EQ(r->error()->localizedDescription(), "The request timed out");
  }
}

TEST_F(ScriptedTest, ASynchronousRequestOnAWorkerThreadTimesOutWhenTheClockMoves) {
  testing::VirtualClock clock;
  ScriptedSocketServer server({Step::readRequest(), Step::hold()});
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
  // Written by the worker and read by the main thread, hence atomic.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    r->startSynchronous();
    returned = true;
  });
  // The clock may move only after the request has reached the server; otherwise the silence to be
  // measured would not have begun.
  ASSERT_TRUE(waitFor(clock, [&] { return server.requests().size() == 1; }));
  EXPECT_FALSE(returned);
  // The worker is blocked inside startSynchronous, so the clock is moved from this thread. 121 s
  // is just past the limit of 120.
  clock.advance(121);
  waitFor(clock, [&] { return returned.load(); });
  // Joining first makes the worker's writes to the request visible here before its error is read.
  worker.join();
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::RequestTimedOut);
}

TEST_F(ScriptedTest, AnUploadGetsHalfAsMuchTimeAgainBeforeItTimesOut) {
  testing::VirtualClock clock;
  // The server accepts the connection but never reads, and the small body fits into the socket's
  // buffer. The client thus has nothing more to send and hears nothing back.
  ScriptedSocketServer server({Step::hold()});
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
  r->appendPostData(std::string_view("a small body that sits in a buffer"));
  auto delegate = std::make_shared<RecordingDelegate>();
  r->setDelegate(delegate);
  r->startAsynchronous();
  ASSERT_TRUE(waitFor(clock, [&] { return server.connectionsAccepted() == 1; }));
  // 150 s is past the ordinary limit of 120 s but short of the 180 s that a request with a body is
  // given.
  clock.advance(150);
  clock.runUntil([] { return false; }, 0.05);
  EXPECT_EQ(delegate->outcomes(), 0);
  // Together with the first step this makes 181 s, just beyond 120 times 1.5.
  clock.advance(31);
  clock.runUntil([&] { return delegate->outcomes() > 0; });
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::RequestTimedOut);
}

// Records what reaches the second server of a redirect.
struct LandingServer {
  explicit LandingServer(testing::LoopbackServer& server) {
    // A redirect may arrive as a GET or as a POST, depending on its status and the request's
    // setting, so the landing page answers both. Only the POST handler records a body.
    server.server().Get("/landing", [this](const httplib::Request& req, httplib::Response& res) {
      // The handlers run on the server's threads while the test reads these fields on its own, so
      // both sides take the lock.
      std::lock_guard lock(mutex);
      authorization = req.has_header("Authorization") ? req.get_header_value("Authorization") : "(none)";
      cookie = req.has_header("Cookie") ? req.get_header_value("Cookie") : "(none)";
      res.set_content("landed", "text/plain");
    });
    server.server().Post("/landing", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      authorization = req.has_header("Authorization") ? req.get_header_value("Authorization") : "(none)";
      cookie = req.has_header("Cookie") ? req.get_header_value("Cookie") : "(none)";
      body = req.body;
      res.set_content("landed", "text/plain");
    });
  }
  std::mutex mutex;
  // "(not reached)" stands until a request arrives, and "(none)" means that one arrived without
  // the header. An expected "(none)" therefore also proves that the landing page was visited.
  std::string authorization = "(not reached)";
  std::string cookie = "(not reached)";
  std::string body;
};

TEST_F(ScriptedTest, ARedirectToAnotherOriginCarriesNoCredentialsOrCookies) {
  testing::LoopbackServer origin;
  testing::LoopbackServer elsewhere;
  LandingServer landing(elsewhere);
  LandingServer sameOrigin(origin);
  for (int status : {301, 302, 303, 307}) {
    origin.server().Post("/to-elsewhere-" + std::to_string(status),
                         [status, &elsewhere](const httplib::Request&, httplib::Response& res) {
                           res.status = status;
                           // The target differs from the origin in host name as well as port:
                           // localhost instead of 127.0.0.1.
                           res.set_header("Location", elsewhere.url("/landing", "localhost"));
                         });
  }
  origin.server().Post("/to-same-origin", [](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    // A relative Location is resolved against the current address, so this redirect stays within
    // the origin.
    res.set_header("Location", "/landing");
  });
  origin.start();
  elsewhere.start();
  platform::net::HTTPCookie cookie;
  cookie.name = "session";
  cookie.value = "origin-only";
  // The cookie is stored for the origin's host alone, so it has no business on localhost.
  cookie.domain = "127.0.0.1";
  platform::net::CookieStorage::shared().setCookie(cookie);

  for (int status : {301, 302, 303, 307}) {
    for (bool rfc2616 : {false, true}) {
      SCOPED_TRACE(std::to_string(status) + (rfc2616 ? " keeping the method" : ""));
      auto r = HTTPRequest::requestWithURL(parseURL(origin.url("/to-elsewhere-" + std::to_string(status))));
      r->setRequestMethod("POST");
      r->appendPostData(std::string_view("payload"));
      // The credentials come from two sources, a header added by hand and a user name with
      // password. Neither may reach the other origin.
      r->addRequestHeader("Authorization", "Bearer origin-secret");
      r->setUsername("user");
      r->setPassword("secret");
      r->setShouldUseRFC2616RedirectBehaviour(rfc2616);
      r->startSynchronous();
      ASSERT_FALSE(r->error()) << r->error()->localizedDescription() << " "
                               << platform::foundation::Value(r->error()->userInfo).description();
      EXPECT_EQ(r->responseString().value_or(""), "landed");
      // The lock is released at the end of each round, so the handlers can take it when the next
      // request lands.
      std::lock_guard lock(landing.mutex);
      EXPECT_EQ(landing.authorization, "(none)");
      EXPECT_EQ(landing.cookie, "(none)");
      // A 307 keeps the method always, a 303 never, and 301 and 302 only with the RFC 2616
      // setting. A 302 with the setting gives true and stays a POST; a 303 with it gives false and
      // becomes a GET.
      bool keptMethod = status == 307 || (rfc2616 && status != 303);
      EXPECT_EQ(r->requestMethod(), keptMethod ? "POST" : "GET");
      // A landing by GET leaves the recorded body alone, so it may still hold the payload of an
      // earlier round. It means something only if the method was kept.
      if (keptMethod) {
        EXPECT_EQ(landing.body, "payload");
      }
      // Without this reset, the "(none)" of one round would satisfy the next even if its redirect
      // never arrived.
      landing.authorization = landing.cookie = "(not reached)";
    }
  }

  // Within one origin a kept header stays, and the cookie is worked out again for the new address.
  auto r = HTTPRequest::requestWithURL(parseURL(origin.url("/to-same-origin")));
  r->setRequestMethod("POST");
  r->appendPostData(std::string_view("payload"));
  r->addRequestHeader("Authorization", "Bearer origin-secret");
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  std::lock_guard lock(sameOrigin.mutex);
  EXPECT_EQ(sameOrigin.authorization, "Bearer origin-secret");
  // The cookie was never set on the request by the test; the engine took it from the store because
  // the host matches.
  EXPECT_EQ(sameOrigin.cookie, "session=origin-only");
  EXPECT_EQ(sameOrigin.body, "payload");
}

TEST_F(ScriptedTest, ARedirectFromHttpsToHttpOfTheSameHostCarriesNoCredentials) {
  const auto& certificates = testing::TestCertificates::shared();
  // Both servers are on the same host, so the change of scheme and port alone has to be enough to
  // hold the credentials back.
  testing::LoopbackServer secure(certificates.serverCertFile, certificates.serverKeyFile);
  testing::LoopbackServer plain;
  LandingServer landing(plain);
  secure.server().Get("/down", [&plain](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", plain.url("/landing"));
  });
  secure.start();
  plain.start();
  auto r = HTTPRequest::requestWithURL(parseURL(secure.url("/down")));
  // The server uses a test certificate, so validation is turned off to let the request get as far
  // as the redirect.
  r->setValidatesSecureCertificate(false);
  r->setUsername("user");
  r->setPassword("secret");
  r->startSynchronous();
  ASSERT_FALSE(r->error()) << r->error()->localizedDescription() << " " << platform::foundation::Value(r->error()->userInfo).description();
  std::lock_guard lock(landing.mutex);
  EXPECT_EQ(landing.authorization, "(none)");
}

TEST_F(ScriptedTest, EveryRequestEndsWithExactlyOneReport) {
  testing::VirtualClock clock;
  ScriptedSocketServer ok({Step::readRequest(), Step::send(reply("HTTP/1.1 200 OK\r\n")), Step::hold()});
  ScriptedSocketServer missing({Step::readRequest(), Step::send(reply("HTTP/1.1 404 Not Found\r\n")), Step::hold()});
  // Ten bytes are announced but three are sent before the close, so the reply counts as a failure
  // and not as a short success.
  ScriptedSocketServer cut({Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                            Step::close()});
  ScriptedSocketServer garbage({Step::readRequest(), Step::send("not http at all\r\n\r\n"), Step::close()});
  // The server asks for Basic credentials and the request has none, so it must end with an error
  // instead of waiting for an answer to the challenge.
  ScriptedSocketServer unauthorized(
      {Step::readRequest(), Step::send(reply("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n")),
       Step::hold()});
  // The temporary server is destroyed at the end of this statement. Its port number is kept, but
  // nothing listens there any more, so connecting is refused.
  int refusedPort = testing::ScriptedSocketServer({}).port();
  struct Case {
    std::string name;
    std::optional<std::string> url;
    bool cancelFirst;
    int finished;
    long long errorCode;  // 0: none
  };
  // Any HTTP answer counts as finished, apart from the 401 that nothing can answer. Broken
  // transfers and a refused connection share one error code, and an address that is missing or not
  // HTTP fails before any connection is made.
  const std::vector<Case> cases = {
      {"200", ok.url("/"), false, 1, 0},
      {"404", missing.url("/"), false, 1, 0},
      {"cut short", cut.url("/"), false, 0, HTTPRequestError::ConnectionFailure},
      {"not http", garbage.url("/"), false, 0, HTTPRequestError::ConnectionFailure},
      {"401 without credentials", unauthorized.url("/"), false, 0, HTTPRequestError::Authentication},
      {"refused", "http://127.0.0.1:" + std::to_string(refusedPort) + "/", false, 0, HTTPRequestError::ConnectionFailure},
      {"no URL", std::nullopt, false, 0, HTTPRequestError::UnableToCreateRequest},
      {"not http URL", "ftp://127.0.0.1/file", false, 0, HTTPRequestError::UnableToCreateRequest},
      {"cancelled before start", ok.url("/"), true, 0, HTTPRequestError::RequestCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = HTTPRequest::requestWithURL(c.url ? platform::foundation::URL::parse(*c.url) : std::nullopt);
    auto delegate = std::make_shared<RecordingDelegate>();
    r->setDelegate(delegate);
    // A cancel before the start is not lost: starting the request afterwards still gives its
    // single report, a cancellation.
    if (c.cancelFirst) r->cancel();
    r->startAsynchronous();
    clock.runUntil([&] { return delegate->outcomes() > 0; });
    // Nothing more arrives later, a second cancel included.
    r->cancel();
    // 300 s is beyond both the ordinary time-out of 120 s and the 180 s for uploads, so a timer
    // left running by mistake would show up as a second report.
    clock.advance(300);
    clock.runUntil([] { return false; }, 0.05);
    // outcomes() is compared with 1 and not merely with more than 0, so a finish followed by a
    // failure would be caught.
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_EQ(delegate->finished, c.finished);
    if (c.errorCode) {
      ASSERT_TRUE(r->error());
      EXPECT_EQ(r->error()->code, c.errorCode);
    } else {
      EXPECT_FALSE(r->error());
    }
    // The final state has to be the same however the request ended, including those that never
    // opened a connection.
    EXPECT_TRUE(r->isFinished());
    EXPECT_FALSE(r->isExecuting());
    platform::net::ConnectionPool::current().closeAll();
  }
}

TEST_F(ScriptedTest, ReadsFollowTheAnnouncedLength) {
  // How much one read takes also depends on how much the socket holds when the run loop looks, so a case
  // shows its buffer by one read beyond the next smaller buffer, never by filling its own.
  struct Case {
    std::size_t size;
    bool announced;
    std::size_t largestRead;
    std::size_t beyond;
  };
  // An announced length selects a larger buffer: medium for 100,000 bytes, large for 300,000. The
  // same 100,000 bytes without a length are read with the default buffer, where the lower bound of
  // 0 only asks that something was read.
  const std::vector<Case> cases = {
      {100000, true, HTTPRequest::kMediumReadBufferSize, HTTPRequest::kDefaultReadBufferSize},
      {300000, true, HTTPRequest::kLargeReadBufferSize, HTTPRequest::kMediumReadBufferSize},
      {100000, false, HTTPRequest::kDefaultReadBufferSize, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.announced ? " announced" : " unannounced"));
    std::string body(c.size, 'r');
    // The unannounced case uses HTTP/1.0 and no length, so its body ends with the close in the
    // script.
    std::string head = c.announced ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.size) + "\r\n\r\n"
                                   : std::string("HTTP/1.0 200 OK\r\n\r\n");
    ScriptedSocketServer server({Step::readRequest(), Step::send(head + body), Step::close()});
    auto r = HTTPRequest::requestWithURL(parseURL(server.url("/")));
    // The largest step between two looks at the running total stands for the largest single read.
    // Totals of 0, 1000, 1000 and 3000 would give steps of 1000, 0 and 2000, so the largest would
    // be 2000.
    std::size_t largest = 0;
    std::uint64_t previous = 0;
    // The bytes each read took show in totalBytesRead as the events go by.
    r->setDidStartSelector(nullptr);
    r->startAsynchronous();
    auto& loop = platform::foundation::RunLoop::main();
    loop.runUntil(
        [&] {
          // The condition doubles as a probe: the loop evaluates it as it goes. The total is
          // sampled before isFinished is returned, so the step made by the last read is counted
          // too.
          std::uint64_t now = r->totalBytesRead();
          largest = std::max<std::size_t>(largest, now - previous);
          previous = now;
          return r->isFinished();
        },
        20);
    // Comparing the whole body makes sure that no buffer size loses or repeats bytes where one
    // read ends and the next begins.
    EXPECT_EQ(testing::text(r->responseData()), body);
    EXPECT_LE(largest, c.largestRead);
    EXPECT_GT(largest, c.beyond);
  }
}

}  // namespace
}  // namespace veltrin
