// The OAuth fetchers over a loopback server: signed requests, tickets for good and refused replies,
// failed and impossible connections, cancel, and the synchronous fetcher.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/api/OAAsynchronousDataFetcher.h"
#include "Classes/api/OADataFetcher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLError.h"
#include "support/LoopbackServer.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::foundation::Error;
using platform::net::URLError;
using testing::LoopbackServer;
using testing::VirtualClock;

// Records what the two handlers were given. Reports are counted and not just flagged, so a second
// one shows, and status stays empty when the ticket had no response.
struct Outcome {
  int finishes = 0;
  int failures = 0;
  bool didSucceed = false;
  std::optional<int> status;
  std::string body;
  std::optional<Error> error;
  std::shared_ptr<OAMutableURLRequest> request;

  void didFinish(const OAServiceTicket& ticket, const Data& data) {
    ++finishes;
    didSucceed = ticket.didSucceed();
    if (ticket.response()) status = ticket.response()->statusCode();
    body.assign(data.begin(), data.end());
    request = ticket.request();
  }
  void didFail(const OAServiceTicket& ticket, const std::optional<Error>& failure) {
    ++failures;
    didSucceed = ticket.didSucceed();
    if (ticket.response()) status = ticket.response()->statusCode();
    error = failure;
    request = ticket.request();
  }
  int reports() const { return finishes + failures; }
};

// The port is read before the server is destroyed at the end of the function, so the caller gets a
// number on which nothing listens any more.
int closedPort() {
  LoopbackServer gone;
  gone.start();
  return gone.port();
}

class OAFetcherTest : public ::testing::Test {
 protected:
  // Kept-alive connections are closed before a server stops, so it need not wait them out.
  void SetUp() override { LoopbackServer::setBeforeStop([] { platform::net::ConnectionPool::current().closeAll(); }); }
  // The hook is static and would outlast this fixture, so it is removed here.
  void TearDown() override {
    LoopbackServer::setBeforeStop(nullptr);
    platform::net::ConnectionPool::current().closeAll();
  }

  // Despite the name, the request is only given its consumer, token and parameter here; the
  // fetcher signs it later.
  std::shared_ptr<OAMutableURLRequest> signedPost(const std::string& url) {
    auto request = std::make_shared<OAMutableURLRequest>(url, OAConsumer("ckey", "csecret"), OAToken("tkey", "tsecret"));
    request->setHTTPMethod("POST");
    request->setParameters({OARequestParameter("a", "1")});
    return request;
  }
  // The handlers are bound to the Outcome held at this moment. A test that replaces outcome_ has
  // to make a new fetcher afterwards, or the reports go to the old one.
  std::shared_ptr<OAAsynchronousDataFetcher> fetcher(std::shared_ptr<OAMutableURLRequest> request) {
    return OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(std::move(request), outcome_, &Outcome::didFinish,
                                                                     &Outcome::didFail);
  }
  bool waitForReport() { return clock_.runUntil([this] { return outcome_->reports() > 0; }); }
  // Turns the main run loop 20 times, giving a late or repeated report the chance to arrive before
  // the counts are checked.
  void settle() {
    for (int i = 0; i < 20; ++i) platform::foundation::RunLoop::main().runOnce(0.01);
  }

  VirtualClock clock_;
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

TEST_F(OAFetcherTest, RepliesReachTheFinishHandlerWithTheirTicket) {
  LoopbackServer server;
  // Only the /ok handler writes these, so they still hold its request after the /refused case has
  // run.
  std::string authorization, body;
  server.server().Post("/ok", [&](const httplib::Request& req, httplib::Response& res) {
    authorization = req.get_header_value("Authorization");
    body = req.body;
    res.set_content("oauth_token=a&oauth_token_secret=b", "text/plain");
  });
  server.server().Post("/refused", [](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content("Invalid user name or password.", "text/plain");
  });
  server.start();

  struct Case {
    const char* path;
    int status;
    bool succeeded;
    const char* body;
  } cases[] = {{"/ok", 200, true, "oauth_token=a&oauth_token_secret=b"},
               {"/refused", 401, false, "Invalid user name or password."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    outcome_ = std::make_shared<Outcome>();
    auto request = signedPost(server.url(c.path));
    auto running = fetcher(request);
    running->start();
    // start() must return before any report is made, so a caller can finish its own setup first.
    EXPECT_EQ(outcome_->reports(), 0);
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(outcome_->finishes, 1);
    EXPECT_EQ(outcome_->failures, 0);
    EXPECT_EQ(outcome_->status, c.status);
    // A 401 is still a complete exchange. It goes to the finish handler with its body, and only
    // didSucceed() tells it from a good reply.
    EXPECT_EQ(outcome_->didSucceed, c.succeeded);
    EXPECT_EQ(outcome_->body, c.body);
    // The pointers are compared: the ticket carries the very request that was passed in.
    EXPECT_EQ(outcome_->request, request);
  }
  // The fetcher signed the request before sending it.
  EXPECT_EQ(authorization.rfind("OAuth realm=\"\", oauth_consumer_key=\"ckey\", oauth_token=\"tkey\"", 0), 0u)
      << authorization;
  // The check above matches the start of the header exactly, while the signature is only required
  // to be present.
  EXPECT_NE(authorization.find("oauth_signature=\""), std::string::npos);
  EXPECT_EQ(body, "a=1");
}

TEST_F(OAFetcherTest, FailuresReachTheFailureHandler) {
  // Nobody listens: the connection's error, no response.
  auto refused = fetcher(signedPost("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
  refused->start();
  ASSERT_TRUE(waitForReport());
  EXPECT_EQ(outcome_->failures, 1);
  EXPECT_FALSE(outcome_->didSucceed);
  ASSERT_TRUE(outcome_->error);
  EXPECT_EQ(outcome_->error->domain, URLError::kDomain);
  EXPECT_FALSE(outcome_->status);

  // No connection can be made: no error, and not before start() has returned.
  for (const char* url : {"ftp://127.0.0.1/x", "not a url at all"}) {
    SCOPED_TRACE(url);
    outcome_ = std::make_shared<Outcome>();
    auto impossible = fetcher(signedPost(url));
    impossible->start();
    // The failure is already certain here, yet it has to wait for the run loop like a real one.
    EXPECT_EQ(outcome_->reports(), 0);
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(outcome_->failures, 1);
    // The missing error tells a connection that could not be made from one that was tried and
    // failed, as above.
    EXPECT_FALSE(outcome_->error);
  }
}

TEST_F(OAFetcherTest, NothingIsReportedAfterCancelOrToADelegateThatIsGone) {
  LoopbackServer server;
  int requests = 0;
  server.server().Post("/x", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("done", "text/plain");
  });
  server.start();
  // Cancel is tried on a real connection and on an impossible one, whose failure report is already
  // due when cancel() is called.
  auto cancelled = fetcher(signedPost(server.url("/x")));
  cancelled->start();
  cancelled->cancel();
  auto impossible = fetcher(signedPost("ftp://127.0.0.1/x"));
  impossible->start();
  impossible->cancel();
  settle();
  EXPECT_EQ(outcome_->reports(), 0);

  // The delegate is not kept alive by the fetcher.
  auto orphan = fetcher(signedPost(server.url("/x")));
  // After the reset no strong reference is left in the test, so expired() shows that the fetcher
  // holds none either.
  std::weak_ptr<Outcome> watched = outcome_;
  outcome_.reset();
  EXPECT_TRUE(watched.expired());
  orphan->start();
  // Waits until the 4 bytes of "done" have arrived, so the reply really is handled with no
  // delegate left. The size is needed as well as the count, because the cancelled request may have
  // reached the server too. The test passes by getting through this.
  ASSERT_TRUE(clock_.runUntil([&] { return requests > 0 && orphan->responseData().size() == 4; }));
  settle();
}

TEST_F(OAFetcherTest, TheSynchronousFetcherWaitsForTheWholeExchange) {
  LoopbackServer server;
  server.server().Post("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nothing here", "text/plain");
  });
  server.start();
  OADataFetcher fetcher;
  // Binds both handlers to the current outcome_, so it is called again once outcome_ has been
  // replaced.
  auto handlers = [this] {
    return std::pair{performOnDelegate(outcome_, &Outcome::didFinish), performOnDelegate(outcome_, &Outcome::didFail)};
  };
  auto [finish, fail] = handlers();
  // No run loop wait follows: the report must have been made by the time this call returns.
  fetcher.fetchDataWithRequest(signedPost(server.url("/gone")), finish, fail);
  EXPECT_EQ(outcome_->finishes, 1);
  EXPECT_EQ(outcome_->status, 404);
  EXPECT_FALSE(outcome_->didSucceed);
  EXPECT_EQ(outcome_->body, "nothing here");

  outcome_ = std::make_shared<Outcome>();
  auto [finish2, fail2] = handlers();
  fetcher.fetchDataWithRequest(signedPost("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"), finish2, fail2);
  EXPECT_EQ(outcome_->failures, 1);
  ASSERT_TRUE(outcome_->error);
  EXPECT_EQ(outcome_->error->domain, URLError::kDomain);
  // The fetcher is used a second time here, and its own error must match the one its handler
  // received.
  EXPECT_EQ(fetcher.error(), outcome_->error);
}

}  // namespace
}  // namespace veltrin
