// The xAuth exchange: the form POST and its signature, replies that give a token or "Login Failed",
// failed connections, the token's life in the engine, and the exchange against the stand-in service,
// which checks the signature itself.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "platform/net/URLError.h"
#include "support/LoopbackServer.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/TestCertificates.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Error;
using testing::LoopbackServer;
using testing::TestCertificates;
using testing::VirtualClock;

// The account form as the engine sees it.
struct Form : XAuthTwitterEngineDelegate {
  // Keeps each callback apart with its arguments, so a test can show both that the right one came
  // and that the others did not. The first of a stored pair is the token text, the second the
  // screen name.
  std::vector<std::pair<std::string, std::string>> stored;
  std::vector<std::string> failures;
  std::vector<std::optional<Error>> errors;
  std::optional<std::string> cached;
  std::vector<std::string> askedFor;

  void storeCachedTwitterXAuthAccessTokenString(const std::string& token, const std::string& username) override {
    stored.emplace_back(token, username);
  }
  std::optional<std::string> cachedTwitterXAuthAccessTokenStringForUsername(const std::string& username) override {
    askedFor.push_back(username);
    return cached;
  }
  void twitterXAuthConnectionDidFailWithError(const std::optional<Error>& error) override { errors.push_back(error); }
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failures.push_back(message); }
  // Adds up all three outcomes, so a wait ends whichever callback arrives and a wrong one fails at
  // once rather than by running out of time.
  std::size_t reports() const { return stored.size() + failures.size() + errors.size(); }
};

class XAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::net::Transport::setExtraCAFile(TestCertificates::shared().caFile);
    // The servers are locals of the test bodies and stop before TearDown runs. Closing the pooled
    // connections must therefore be hooked into the stop itself, or the server would wait for idle
    // ones.
    LoopbackServer::setBeforeStop([] { platform::net::ConnectionPool::current().closeAll(); });
  }
  void TearDown() override {
    // The engine goes first, so that no request of its own is still using the connections closed
    // next.
    engine_.reset();
    platform::net::ConnectionPool::current().closeAll();
    LoopbackServer::setBeforeStop(nullptr);
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
  }

  std::shared_ptr<XAuthTwitterEngine> makeEngine(const std::string& key = "consumer-key",
                                                 const std::string& secret = "consumer-secret") {
    // Takes the form_ of this moment. A test that wants a clean form has to replace form_ before
    // it makes the engine.
    auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form_);
    engine->setConsumerKey(key);
    engine->setConsumerSecret(secret);
    return engine;
  }
  void pointAt(const std::string& tlsHost) { setenv("VELTRIN_SERVICE_TLS_HOST", tlsHost.c_str(), 1); }
  bool waitForReport() { return clock_.runUntil([this] { return form_->reports() > 0; }); }
  // Turns the loop a little longer after the first report, so that a second one would be caught.
  void settle() {
    for (int i = 0; i < 20; ++i) platform::foundation::RunLoop::main().runOnce(0.01);
  }

  testing::TempHome home_;
  // Virtual time that starts at the real time: the stand-in service checks OAuth time stamps.
  VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  std::shared_ptr<Form> form_ = std::make_shared<Form>();
  std::shared_ptr<XAuthTwitterEngine> engine_;
};

TEST_F(XAuthTest, TheExchangePostsTheCredentialsInOrderAndAdoptsTheToken) {
  LoopbackServer server(TestCertificates::shared().serverCertFile, TestCertificates::shared().serverKeyFile);
  std::string body, authorization, contentType;
  server.server().Post("/oauth/access_token", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    authorization = req.get_header_value("Authorization");
    contentType = req.get_header_value("Content-Type");
    // The underscore is sent as "%5F" on purpose: it shows whether the name is decoded on its way
    // to the form.
    res.set_content("oauth_token=12-abc&oauth_token_secret=s3cr3t&user_id=12&screen_name=jo%5Fe",
                    "application/x-www-form-urlencoded");
  });
  server.start();
  pointAt("127.0.0.1:" + std::to_string(server.port()));

  engine_ = makeEngine();
  engine_->exchangeAccessTokenForUsername("jo e", "p&ss=w");
  // Both hold as soon as the call returns, before any reply: the exchange is under way and the
  // consumer has been made.
  EXPECT_TRUE(engine_->fetcher());
  EXPECT_TRUE(engine_->OAuthSetup());
  ASSERT_TRUE(waitForReport());
  settle();

  // The values are encoded one by one, so the "&" and "=" in the password cannot be mistaken for
  // separators between the form's fields.
  EXPECT_EQ(body, "x_auth_mode=client_auth&x_auth_username=jo%20e&x_auth_password=p%26ss%3Dw");
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  // The signature method follows the consumer key directly, which leaves no room for a token
  // between them.
  EXPECT_EQ(authorization.rfind("OAuth realm=\"\", oauth_consumer_key=\"consumer-key\", oauth_signature_method=", 0), 0u)
      << authorization;
  EXPECT_EQ(authorization.find("oauth_token="), std::string::npos);  // consumer-signed only

  // The whole reply becomes the token text; the screen name is handed on as written.
  ASSERT_EQ(form_->stored.size(), 1u);
  EXPECT_EQ(form_->stored[0].first, "oauth_token=12-abc&oauth_token_secret=s3cr3t&user_id=12&screen_name=jo%5Fe");
  EXPECT_EQ(form_->stored[0].second, "jo%5Fe");
  EXPECT_TRUE(form_->failures.empty());
  ASSERT_TRUE(engine_->accessToken());
  EXPECT_EQ(engine_->accessToken()->key(), "12-abc");
  EXPECT_EQ(engine_->accessToken()->secret(), "s3cr3t");
  EXPECT_EQ(engine_->username(), "jo%5Fe");
  // The password is needed only for the exchange and is dropped once a token has come.
  EXPECT_FALSE(engine_->password());
  EXPECT_FALSE(engine_->fetcher());
  EXPECT_TRUE(engine_->isAuthorized());
}

TEST_F(XAuthTest, RefusedAndUnusableRepliesAreLoginFailed) {
  LoopbackServer server(TestCertificates::shared().serverCertFile, TestCertificates::shared().serverKeyFile);
  // The handler runs on a server thread while the test thread sets up the next reply, so both take
  // this lock.
  std::mutex mutex;
  int status = 200;
  std::string reply;
  server.server().Post("/oauth/access_token", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    res.status = status;
    res.set_content(reply, "text/plain");
  });
  server.start();
  pointAt("127.0.0.1:" + std::to_string(server.port()));

  // The 500 row carries a complete token text, so the status must be judged before the body. The
  // later rows answer 200 and lack something else: a token, a name, or readable text.
  struct Case {
    const char* name;
    int status;
    std::string reply;
  } cases[] = {
      {"refused", 401, "Invalid user name or password."},
      {"server error", 500, "oauth_token=a&oauth_token_secret=b&screen_name=c"},
      {"empty", 200, ""},
      {"not a token", 200, "<html>hello</html>"},
      {"no screen name", 200, "oauth_token=a&oauth_token_secret=b&user_id=5"},
      {"empty screen name", 200, "oauth_token=a&oauth_token_secret=b&screen_name="},
      {"not UTF-8", 200, "oauth_token=a&oauth_token_secret=b&screen_name=\xff\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(mutex);
      status = c.status;
      reply = c.reply;
    }
    // A fresh form and then a fresh engine for each row, so that one failure in the list means one
    // report for this row.
    form_ = std::make_shared<Form>();
    engine_ = makeEngine();
    engine_->exchangeAccessTokenForUsername("jo", "wrong");
    ASSERT_TRUE(waitForReport());
    settle();
    // Comparing the whole list also rules out a second report for the same reply.
    EXPECT_EQ(form_->failures, (std::vector<std::string>{"Login Failed"}));
    EXPECT_TRUE(form_->stored.empty());
    EXPECT_TRUE(form_->errors.empty());
    EXPECT_FALSE(engine_->accessToken());
    EXPECT_FALSE(engine_->fetcher());
  }
}

TEST_F(XAuthTest, AFailedConnectionReachesTheErrorCallback) {
  // The port of a server that has already stopped, so that nothing should be listening when the
  // engine connects.
  int closedPort;
  {
    LoopbackServer gone;
    gone.start();
    closedPort = gone.port();
  }
  pointAt("127.0.0.1:" + std::to_string(closedPort));
  engine_ = makeEngine();
  engine_->exchangeAccessTokenForUsername("jo", "pw");
  ASSERT_TRUE(waitForReport());
  settle();
  ASSERT_EQ(form_->errors.size(), 1u);
  ASSERT_TRUE(form_->errors[0]);
  // A broken connection comes with its network error, whereas a reply that was received but
  // refused only gives the "Login Failed" text.
  EXPECT_EQ(form_->errors[0]->domain, platform::net::URLError::kDomain);
  EXPECT_TRUE(form_->failures.empty());
  EXPECT_FALSE(engine_->fetcher());

  // Cancelled, nothing more arrives.
  form_ = std::make_shared<Form>();
  engine_ = makeEngine();
  engine_->exchangeAccessTokenForUsername("jo", "pw");
  // The port is still closed, so without the cancel this exchange would end in the error callback
  // like the one before.
  engine_->cancelAccessTokenExchange();
  settle();
  EXPECT_EQ(form_->reports(), 0u);
}

TEST_F(XAuthTest, TheTokenInTheEngine) {
  engine_ = makeEngine();
  // No token and nothing stored: not authorized, and an empty token is left.
  EXPECT_FALSE(engine_->isAuthorized());
  // Asking for authorization leaves a token object behind even when none was found. An empty key
  // is therefore what marks "no token", not a missing object.
  ASSERT_TRUE(engine_->accessToken());
  EXPECT_TRUE(engine_->accessToken()->key().empty());
  EXPECT_EQ(form_->askedFor, (std::vector<std::string>{""}));

  // A stored token text is adopted with its screen name.
  form_->cached = "oauth_token=k&oauth_token_secret=s&screen_name=ann";
  // The engine asks the form again because the token it holds is empty; an earlier "no" is not
  // remembered.
  EXPECT_TRUE(engine_->isAuthorized());
  EXPECT_EQ(engine_->accessToken()->key(), "k");
  EXPECT_EQ(engine_->username(), "ann");

  // Clearing tells the form to forget it and makes the consumer again on next use.
  engine_->consumer();
  EXPECT_TRUE(engine_->OAuthSetup());
  engine_->clearAccessToken();
  // Forgetting is an ordinary store call with an empty text under the old name. A form must take
  // that as a removal.
  EXPECT_EQ(form_->stored, (std::vector<std::pair<std::string, std::string>>{{"", "ann"}}));
  EXPECT_FALSE(engine_->accessToken());
  EXPECT_FALSE(engine_->OAuthSetup());

  // Adopting a text without a screen name sets the token but stores nothing.
  engine_->setAccessTokenFromTokenString("oauth_token=x&oauth_token_secret=y");
  EXPECT_EQ(engine_->accessToken()->secret(), "y");
  // The single entry is the one left by clearing above.
  EXPECT_EQ(form_->stored.size(), 1u);

  // The value is returned still encoded, and the key must match in full, so "screen_names" finds
  // nothing. In the fourth row "screen_name=x=y" splits into three parts and is passed over, which
  // leaves the later "z".
  struct Case {
    std::optional<std::string> body;
    std::optional<std::string> name;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"screen_name=a%20b", "a%20b"},
      {"oauth_token=t&screen_name=x=y&screen_name=z", "z"},  // a pair must split into exactly two parts
      {"screen_name", std::nullopt},
      {"user_id=5&screen_names=q", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XAuthTwitterEngine::extractUsernameFromHTTPBody(c.body), c.name) << c.body.value_or("(none)");
  }
  // Reserved characters are all escaped, the slash included, so a value can stand inside a form
  // body without changing its structure.
  EXPECT_EQ(XAuthTwitterEngine::urlEncodeValue("a b!*'();:@&=+$,/?%#[]"),
            "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
}

TEST_F(XAuthTest, SignedEngineRequestsNeedAToken) {
  LoopbackServer server;
  std::string authorization;
  server.server().Get("/help/test.xml", [&](const httplib::Request& req, httplib::Response& res) {
    authorization = req.get_header_value("Authorization");
    res.set_content("<ok>true</ok>", "application/xml");
  });
  server.start();
  engine_ = makeEngine();
  // Turning off the secure connection and changing the domain send the engine's ordinary requests
  // to the plain loopback server. The exchange itself goes by the TLS host variable instead.
  engine_->setUsesSecureConnection(false);
  engine_->setAPIDomain("127.0.0.1:" + std::to_string(server.port()));
  // Without a token no request identifier is returned, so a caller has to check for one before
  // waiting on a connection.
  EXPECT_FALSE(engine_->testService());  // no token

  engine_->setAccessTokenFromTokenString("oauth_token=tok&oauth_token_secret=sec&screen_name=ann");
  auto id = engine_->testService();
  ASSERT_TRUE(id);
  // Waits for the connection count to fall to zero, since Form has no callback for ordinary
  // requests.
  ASSERT_TRUE(clock_.runUntil([&] { return engine_->numberOfConnections() == 0; }));
  // Here the token comes right after the consumer key, unlike in the exchange, which is signed by
  // the consumer alone.
  EXPECT_EQ(authorization.rfind("OAuth realm=\"\", oauth_consumer_key=\"consumer-key\", oauth_token=\"tok\"", 0), 0u)
      << authorization;
}

TEST_F(XAuthTest, TheStandInServiceVerifiesTheSignedExchange) {
  testing::ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  ASSERT_FALSE(service.demoAccounts().empty());
  // The service brings its own certificate authority, so the one from SetUp is replaced for this
  // test and put back at the end.
  platform::net::Transport::setExtraCAFile(service.caPath());
  pointAt(service.tlsHost());
  const auto& account = service.demoAccounts()[0];
  // The made-up key and secret from makeEngine would not do here, as the service checks the
  // signature against a consumer it knows.
  OAConsumer application = ConsumerKeys::applicationConsumer();

  engine_ = makeEngine(application.key(), application.secret());
  engine_->exchangeAccessTokenForUsername(account.screenName, account.password);
  ASSERT_TRUE(waitForReport());
  // On failure the message the form received is printed, which tells a refused login from a store
  // that never came.
  ASSERT_EQ(form_->stored.size(), 1u) << (form_->failures.empty() ? "" : form_->failures[0]);
  EXPECT_EQ(form_->stored[0].second, account.screenName);
  EXPECT_NE(form_->stored[0].first.find("oauth_token_secret="), std::string::npos);
  EXPECT_TRUE(engine_->isAuthorized());

  // A wrong password, and a consumer secret the service does not know (a bad signature).
  for (auto [secret, password] : {std::pair{application.secret(), account.password + "x"},
                                  std::pair{application.secret() + "x", account.password}}) {
    form_ = std::make_shared<Form>();
    engine_ = makeEngine(application.key(), secret);
    engine_->exchangeAccessTokenForUsername(account.screenName, password);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(form_->failures, (std::vector<std::string>{"Login Failed"}));
    EXPECT_FALSE(engine_->accessToken());
  }
  // The engine is a member and would outlive the service, which is a local of this test. It and
  // its connections are let go while the service is still there.
  engine_.reset();
  platform::net::ConnectionPool::current().closeAll();
  platform::net::Transport::setExtraCAFile(TestCertificates::shared().caFile);
}

}  // namespace
}  // namespace veltrin
