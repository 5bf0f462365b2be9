// The web sign-in client: the signed headers and base strings of both exchanges, the nonces, the replies it
// accepts or refuses (from a loopback server), cancelling, and the whole flow against the stand-in service.
#include "Classes/shell/OAuth.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/LoopbackServer.h"
#include "SignInTestSupport.h"
#include "support/TestCertificates.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

// Records which results arrived, in order.
class Recorder : public OAuthTwitterCallbacks {
 public:
  // Each callback appends its own name, so a test that compares the whole list checks both which
  // result came and that it came once.
  void requestTwitterTokenDidSucceed(OAuth&) override { add("requestSucceeded"); }
  void requestTwitterTokenDidFail(OAuth&) override { add("requestFailed"); }
  void authorizeTwitterTokenDidSucceed(OAuth&) override { add("authorizeSucceeded"); }
  void authorizeTwitterTokenDidFail(OAuth&) override { add("authorizeFailed"); }
  // Hands out a copy made under the lock, so a test may look at the results while an exchange
  // still runs on another thread.
  std::vector<std::string> results() {
    std::lock_guard lock(mutex_);
    return results_;
  }

 private:
  void add(std::string result) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(result));
  }
  std::mutex mutex_;
  std::vector<std::string> results_;
};

// One signed request and what it must give. accessToken says whether the client holds a request
// token and its secret, and signingKey has to match: the consumer secret, an ampersand, then the
// token secret. With no token secret the ampersand stays, as in "secret&".
struct HeaderCase {
  const char* label;
  bool accessToken;
  const char* method;
  const char* url;
  // Unencoded values, as oAuthHeader takes them. The base string call wants them encoded already,
  // so the test does that itself.
  OAuth::Parameters params;
  const char* signingKey;
  const char* expectedBase;
  const char* expectedHeaderWithoutSignature;
};

TEST(OAuthTwitterSigningTest, HeadersAndBaseStringsOfBothExchanges) {
  // Both the header and the base string carry the time, so it is pinned here to the 1300000000
  // that the expected texts contain.
  VirtualClock clock(1300000000);
  const std::vector<HeaderCase> cases = {
      {"request token", false, "POST", "https://s.example/oauth/request_token",
       {{"oauth_callback", "veltrinHD://handleoauth"}}, "secret&",
       "POST&https%3A%2F%2Fs.example%2Foauth%2Frequest_token&oauth_callback%3DveltrinHD%253A%252F%252Fhandleoauth"
       "%26oauth_consumer_key%3Dck%26oauth_nonce%3Dn0nce%26oauth_signature_method%3DHMAC-SHA1"
       "%26oauth_timestamp%3D1300000000%26oauth_version%3D1.0",
       "OAuth realm=\"http://a.example:8080/\", oauth_timestamp=\"1300000000\", oauth_nonce=\"n0nce\", "
       "oauth_signature_method=\"HMAC-SHA1\", oauth_consumer_key=\"ck\", oauth_version=\"1.0\", "
       "oauth_callback=\"veltrinHD%3A%2F%2Fhandleoauth\""},
      {"access token", true, "GET", "https://w.example/oauth/access_token",
       {{"oauth_token", "req tok"}, {"oauth_verifier", "v=1"}}, "secret&requestSecret",
       "GET&https%3A%2F%2Fw.example%2Foauth%2Faccess_token&oauth_consumer_key%3Dck%26oauth_nonce%3Dn0nce"
       "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1300000000%26oauth_token%3Dreq%2520tok"
       "%26oauth_verifier%3Dv%253D1%26oauth_version%3D1.0",
       "OAuth realm=\"http://a.example:8080/\", oauth_timestamp=\"1300000000\", oauth_nonce=\"n0nce\", "
       "oauth_signature_method=\"HMAC-SHA1\", oauth_consumer_key=\"ck\", oauth_version=\"1.0\", "
       "oauth_token=\"req%20tok\", oauth_verifier=\"v%3D1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    OAuth client("ck", "secret");
    client.setEndpoints(OAuth::Endpoints{"s.example", "w.example", "a.example:8080"});
    client.setNonceSource([] { return std::string("n0nce"); });
    // Comes before the token is set, since it drops the token a client holds. The request token
    // case then signs with no oauth_token at all.
    client.forget();
    if (c.accessToken) {
      client.setOauth_token("req tok");
      client.setOauth_token_secret("requestSecret");
    }
    // Values are encoded once here and again as part of the base string: "req tok" becomes
    // "req%20tok" and then "req%2520tok", and "v=1" ends as "v%253D1". In the header they are
    // encoded only once.
    OAuth::Parameters encoded;
    for (const auto& [name, value] : c.params) encoded[name] = URLEncodedString(value);
    EXPECT_EQ(client.oauth_signature_base(c.method, c.url, encoded), c.expectedBase);
    // Signed from the expected base string and not from the client's, so a header signed over any
    // other text fails the comparison below. The signature is base64, which can hold +, / and =,
    // so it is percent-encoded inside the header.
    std::string signature = OAHMAC_SHA1SignatureProvider().signClearText(c.expectedBase, c.signingKey);
    EXPECT_EQ(client.oAuthHeader(c.method, c.url, c.params),
              std::string(c.expectedHeaderWithoutSignature) + ", oauth_signature=\"" + URLEncodedString(signature) + "\"");
  }
}

TEST(OAuthTwitterSigningTest, ComponentsFollowTheAuthorizedStateAndDescriptionShowsIt) {
  OAuth client("ck", "secret");
  // A client that has not been told to forget lists oauth_token as its last component. After
  // forget() five are left: timestamp, nonce, signature method, consumer key and version, the same
  // five that open the expected headers above.
  EXPECT_EQ(client.oauth_base_components().back(), "oauth_token");
  client.setOauth_token("t");
  client.forget();
  EXPECT_EQ(client.oauth_base_components().size(), 5u);
  EXPECT_EQ(client.description(), "OAuth context object with consumer key \"ck\", token \"\". Authorized: NO");
  client.setOauth_token("abc");
  client.setOauth_token_authorized(true);
  EXPECT_EQ(client.description(), "OAuth context object with consumer key \"ck\", token \"abc\". Authorized: YES");
  // The digest comes back as 40 lower-case hex digits, the form the next test requires of a nonce.
  EXPECT_EQ(OAuth::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(OAuthTwitterSigningTest, NoncesAreFreshLowerHexFromTheRandomSource) {
  // The clock stands still for the whole loop, so nonces that differ cannot owe it to the time. No
  // nonce source is set either, which leaves the client on its own.
  VirtualClock clock(1300000000);
  OAuth client("ck", "secret");
  client.setEndpoints(OAuth::Endpoints{"s", "w", "a"});
  client.forget();
  std::set<std::string> seen;
  auto lowerHex = [](const std::string& text) {
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  for (int i = 0; i < 10000; ++i) {
    // Building a header makes a new nonce and leaves it in oauth_nonce(), so the header itself can
    // be ignored here.
    client.oAuthHeader("GET", "https://s/x", {});
    ASSERT_TRUE(lowerHex(client.oauth_nonce())) << client.oauth_nonce();
    seen.insert(client.oauth_nonce());
  }
  // The set drops duplicates, so a single repeated nonce would give 9999.
  EXPECT_EQ(seen.size(), 10000u);
  EXPECT_EQ(client.oauth_timestamp(), "1300000000");
}

TEST(OAuthTwitterSigningTest, TimeStampsPast2038StayWhole) {
  // Beyond the signed 32-bit limit of 2147483647: forced into such an integer, this time would
  // wrap to -192522496. Written as a double with default precision it would turn into exponent
  // form, so the text has to be whole digits.
  VirtualClock clock(4102444800.0);  // 2100-01-01
  OAuth client("ck", "secret");
  client.setEndpoints(OAuth::Endpoints{"s", "w", "a"});
  client.oAuthHeader("GET", "https://s/x", {});
  EXPECT_EQ(client.oauth_timestamp(), "4102444800");
}

// An https provider on loopback whose reply each case sets; `hold` keeps the next reply back until released.
class ScriptedProvider : public ::testing::Test {
 protected:
  // The extra CA file is a process-wide setting. It is remembered before it is replaced, so that
  // TearDown can put it back for the tests that follow.
  void SetUp() override {
    const auto& certs = TestCertificates::shared();
    server = std::make_unique<LoopbackServer>(certs.serverCertFile, certs.serverKeyFile);
    // Runs on the server's threads, so everything it shares with the test is under the mutex. The
    // request is counted before the wait, which lets waitForRequests see one that is being held.
    // Status and body are read after the wait, so they are those in force when the reply goes out.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      authorization = req.get_header_value("Authorization");
      ++requests;
      changed.notify_all();
      changed.wait(lock, [this] { return !hold; });
      res.status = status;
      res.set_content(body, "application/x-www-form-urlencoded");
    };
    server->server().Post("/oauth/request_token", handler);
    server->server().Get("/oauth/access_token", handler);
    server->start();
    previousCA = platform::net::Transport::extraCAFile();
    platform::net::Transport::setExtraCAFile(certs.caFile);
  }
  // The order matters. Held handlers are let go first, because they wait without a time limit and
  // use this fixture's members. Pooled connections are closed next, before the server they lead to
  // is destroyed.
  void TearDown() override {
    release();
    platform::net::ConnectionPool::current().closeAll();
    server.reset();
    platform::net::Transport::setExtraCAFile(previousCA);
  }
  void reply(int code, std::string text) {
    std::lock_guard lock(mutex);
    status = code;
    body = std::move(text);
  }
  void holdReplies() {
    std::lock_guard lock(mutex);
    hold = true;
  }
  // One condition variable serves both the handlers waiting for the hold to end and a test waiting
  // for a count, so every waiter is woken and checks its own condition.
  void release() {
    std::lock_guard lock(mutex);
    hold = false;
    changed.notify_all();
  }
  // Gives false after 30 seconds, so a request that never arrives fails the test instead of
  // hanging it.
  bool waitForRequests(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return requests >= count; });
  }
  // Both exchanges go to the loopback server, while the third endpoint is a name that appears only
  // in the header's realm. The port is known once SetUp has started the server. The caller has to
  // keep the recorder alive if it wants to hear results.
  std::unique_ptr<OAuth> makeClient(const std::shared_ptr<Recorder>& recorder) {
    auto client = std::make_unique<OAuth>("ck", "secret");
    std::string host = "127.0.0.1:" + std::to_string(server->port());
    client->setEndpoints(OAuth::Endpoints{host, host, "api.example"});
    client->setDelegate(recorder);
    return client;
  }

  std::unique_ptr<LoopbackServer> server;
  std::string previousCA;
  std::mutex mutex;
  std::condition_variable changed;
  int status = 200;
  std::string body;
  bool hold = false;
  int requests = 0;
  std::string authorization;
};

// Token and secret are what the client must hold afterwards, which is not always what the reply
// carried: a failed request exchange leaves both empty, a failed access exchange leaves the
// earlier pair.
struct ReplyCase {
  const char* label;
  int status;
  std::string body;
  const char* result;
  const char* token;
  const char* secret;
};

TEST_F(ScriptedProvider, RequestTokenRepliesAcceptedOrRefused) {
  const std::vector<ReplyCase> cases = {
      {"three pairs", 200, "oauth_token=rt&oauth_token_secret=rs&oauth_callback_confirmed=true", "requestSucceeded", "rt", "rs"},
      {"empty", 200, "", "requestFailed", "", ""},
      {"html", 200, "<html><body>Welcome</body></html>", "requestFailed", "", ""},
      {"pair without equals skipped", 200, "junk&oauth_token=rt&oauth_token_secret=rs", "requestSucceeded", "rt", "rs"},
      {"value cut at its equals", 200, "oauth_token=a=b&oauth_token_secret=rs", "requestSucceeded", "a", "rs"},
      {"secret missing", 200, "oauth_token=rt", "requestFailed", "", ""},
      {"refused with pairs", 401, "oauth_token=rt&oauth_token_secret=rs", "requestFailed", "", ""},
      {"two megabytes", 200, std::string(2 * 1024 * 1024, 'x'), "requestFailed", "", ""},
  };
  // Replies are split at ampersands and then at equals signs, so "oauth_token=a=b" yields the
  // token "a" and "junk" is passed over. Success needs both token and secret, and a 401 fails even
  // when its body holds both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reply(c.status, c.body);
    auto recorder = std::make_shared<Recorder>();
    auto client = makeClient(recorder);
    // Starts with a token from before, so that the empty token expected after a failure shows that
    // the exchange drops the old one and does not merely leave it unset.
    client->setOauth_token("old");
    client->synchronousRequestTwitterTokenWithCallbackUrl(std::string("veltrinHD://handleoauth"));
    EXPECT_EQ(recorder->results(), std::vector<std::string>{c.result});
    EXPECT_EQ(client->oauth_token(), c.token);
    EXPECT_EQ(client->oauth_token_secret(), c.secret);
    EXPECT_FALSE(client->oauth_token_authorized());
  }
  // (The loopback server hands header values over percent-decoded; the encoding is checked above.)
  EXPECT_EQ(authorization.rfind("OAuth realm=\"http://api.example/\", oauth_timestamp=", 0), 0u) << authorization;
  // Each request overwrites the recorded header, so this is the one sent for the last case.
  EXPECT_NE(authorization.find("oauth_callback=\"veltrinHD://handleoauth\""), std::string::npos) << authorization;
}

// All or nothing: without a screen name the new token and secret are not taken, though the reply
// holds them. A failure keeps the request token "rt" and its secret "rs", unlike the request
// exchange, which empties them.
TEST_F(ScriptedProvider, AccessTokenNeedsTheWholeAccount) {
  const std::vector<ReplyCase> cases = {
      {"full reply", 200, "oauth_token=at&oauth_token_secret=as&user_id=7&screen_name=ann", "authorizeSucceeded", "at", "as"},
      {"no screen name", 200, "oauth_token=at&oauth_token_secret=as&user_id=7", "authorizeFailed", "rt", "rs"},
      {"empty", 200, "", "authorizeFailed", "rt", "rs"},
      {"refused with pairs", 401, "oauth_token=at&oauth_token_secret=as&screen_name=ann", "authorizeFailed", "rt", "rs"},
      {"html", 200, "<html>oauth_token</html>", "authorizeFailed", "rt", "rs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reply(c.status, c.body);
    auto recorder = std::make_shared<Recorder>();
    auto client = makeClient(recorder);
    // Has to come before the two setters, or it would wipe the request token they put in.
    client->forget();
    client->setOauth_token("rt");
    client->setOauth_token_secret("rs");
    client->synchronousAuthorizeTwitterTokenWithVerifier("v");
    EXPECT_EQ(recorder->results(), std::vector<std::string>{c.result});
    EXPECT_EQ(client->oauth_token(), c.token);
    EXPECT_EQ(client->oauth_token_secret(), c.secret);
    bool succeeded = std::string(c.result) == "authorizeSucceeded";
    EXPECT_EQ(client->oauth_token_authorized(), succeeded);
    EXPECT_EQ(client->screen_name(), succeeded ? "ann" : "");
  }
}

// A name the client does not know is logged but does not fail the exchange.
// oauth_callback_confirmed is known and must stay out of the log. With no callback URL given, the
// header says "oob".
TEST_F(ScriptedProvider, UnknownReplyNamesAreLoggedAndIgnored) {
  reply(200, "oauth_token=rt&oauth_token_secret=rs&oauth_callback_confirmed=true&x_extra=9");
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  ::testing::internal::CaptureStderr();
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt);
  std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("Got unknown key from provider response. Key: \"x_extra\", value: \"9\""), std::string::npos);
  EXPECT_EQ(logged.find("oauth_callback_confirmed"), std::string::npos);
  EXPECT_NE(authorization.find("oauth_callback=\"oob\""), std::string::npos);
}

// The server takes the request but never answers within the half second, so only the client's own
// time-out can end the call. The held handler is let go in TearDown.
TEST_F(ScriptedProvider, SilencePastTheTimeOutFails) {
  holdReplies();
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  client->setTimeOutSeconds(0.5);
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt);
  EXPECT_EQ(recorder->results(), std::vector<std::string>{"requestFailed"});
  EXPECT_EQ(client->oauth_token(), "");
}

TEST_F(ScriptedProvider, ACancelledExchangeTellsNobody) {
  holdReplies();
  reply(200, "oauth_token=rt&oauth_token_secret=rs");
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  // The handle through which another thread can stop this one call. The client itself has no part
  // in the cancelling.
  OAuthExchange exchange;
  std::thread running([&] { client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt, exchange); });
  // Makes sure the cancel lands while the reply is awaited. Without it the cancel could come
  // before the exchange starts, which is the case of the next test.
  ASSERT_TRUE(waitForRequests(1));
  exchange.cancel();
  running.join();  // ends at once, though the server still holds the reply
  // Only after the join: released earlier, the reply could complete the exchange and hide a cancel
  // that did nothing.
  release();
  EXPECT_TRUE(recorder->results().empty());
}

// A cancel that comes before the exchange has started stands: nothing is asked and nothing changes.
TEST_F(ScriptedProvider, ACancelBeforeTheExchangeStartsStands) {
  reply(200, "oauth_token=rt&oauth_token_secret=rs&screen_name=ann");
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  client->setOauth_token("old");
  client->setOauth_token_authorized(true);
  for (bool access : {false, true}) {
    SCOPED_TRACE(access ? "access token" : "request token");
    OAuthExchange exchange;
    exchange.cancel();
    if (access) {
      client->synchronousAuthorizeTwitterTokenWithVerifier("v", exchange);
    } else {
      client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt, exchange);
    }
    // A request exchange that runs and fails empties the token, so "old" still being here shows
    // that the cancel is looked at before any state is cleared. The authorised mark has to survive
    // for the same reason.
    EXPECT_EQ(client->oauth_token(), "old");
    EXPECT_TRUE(client->oauth_token_authorized());
  }
  EXPECT_TRUE(recorder->results().empty());
  std::lock_guard lock(mutex);
  EXPECT_EQ(requests, 0);
}

// Two exchanges on the one client the sheets share: cancelling the first reaches it alone, and the second
// still gets its reply and reports it.
TEST_F(ScriptedProvider, CancellingOneExchangeLeavesTheNextOnTheSameClientAlone) {
  holdReplies();
  reply(200, "oauth_token=rt&oauth_token_secret=rs");
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  OAuthExchange first, second;
  std::thread earlier([&] { client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt, first); });
  // The second exchange starts only when the server holds the first, so a count of two means that
  // both are waiting when the first is cancelled.
  ASSERT_TRUE(waitForRequests(1));
  std::thread later([&] { client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt, second); });
  ASSERT_TRUE(waitForRequests(2));
  first.cancel();
  earlier.join();
  EXPECT_TRUE(recorder->results().empty());
  EXPECT_FALSE(second.isCancelled());
  release();
  later.join();
  // A single entry covers both exchanges: the second reported its success, and the first added
  // nothing even after the replies were released.
  EXPECT_EQ(recorder->results(), std::vector<std::string>{"requestSucceeded"});
  EXPECT_EQ(client->oauth_token(), "rt");
}

// A host that sends its reply a byte at a time, never silent for the time-out, is still cut off once the
// exchange has run for its whole time: the client hangs up while the host is still sending.
TEST_F(ScriptedProvider, AReplyTrickledAByteAtATimeEndsAtTheWholeTimeLimit) {
  // A byte goes out about every 200 ms, far inside the 5 seconds of allowed silence, so only the 2
  // second limit on the whole exchange can cut it off. The 60 seconds bound the trickle itself if
  // the client never hangs up.
  constexpr double kSilence = 5, kWhole = 2, kTrickleFor = 60;
  std::mutex trickleMutex;
  std::condition_variable trickle;
  bool stop = false, hungUp = false;
  server->server().Post("/trickle/oauth/request_token", [&](const httplib::Request&, httplib::Response& res) {
    // Copied into the provider below, which the server calls after this handler has returned, when
    // a reference to it would dangle.
    const auto began = std::chrono::steady_clock::now();
    // A type the server would not compress: compressed, the bytes would wait in its buffer.
    res.set_chunked_content_provider("application/octet-stream", [&, began](std::size_t, httplib::DataSink& sink) {
      std::unique_lock lock(trickleMutex);
      // With stop unset the wait runs out after 200 ms and gives false, which sets the pace of one
      // byte per call. Once stop is set, or the 60 seconds are over, the reply is ended properly
      // and hungUp stays false.
      if (trickle.wait_for(lock, std::chrono::milliseconds(200), [&] { return stop; }) ||
          std::chrono::steady_clock::now() - began > std::chrono::duration<double>(kTrickleFor)) {
        sink.done();
        return true;
      }
      // The lock is not held during the write, which may block on the socket, so the test can
      // still read hungUp or set stop.
      lock.unlock();
      // A write that fails means that the connection is gone. This is the only place that records
      // the client as having hung up.
      if (sink.write("x", 1)) return true;
      lock.lock();
      hungUp = true;
      trickle.notify_all();
      return false;
    });
  });
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  // The path is part of the host text, so the request goes to /trickle/oauth/request_token and
  // reaches the handler above instead of the fixture's scripted one.
  std::string host = "127.0.0.1:" + std::to_string(server->port()) + "/trickle";
  client->setEndpoints(OAuth::Endpoints{host, host, "api.example"});
  client->setTimeOutSeconds(kSilence);
  client->setWholeTimeOutSeconds(kWhole);
  const auto start = std::chrono::steady_clock::now();
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(recorder->results(), std::vector<std::string>{"requestFailed"});
  // The lower bound rules out a failure for some other reason, such as a refused connection, which
  // would come well before the 2 seconds.
  EXPECT_GE(took, kWhole);
  // The loop turns meanwhile (a little at a time: the host's thread does not wake it), as the request may
  // close its connection on the loop's next turn.
  bool sawHangUp = false;
  // Bounded at 30 seconds, so a hang-up that never comes fails the expectation below instead of
  // looping for ever.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !sawHangUp && std::chrono::steady_clock::now() < until;) {
    platform::foundation::RunLoop::main().runOnce(0.05);
    std::lock_guard lock(trickleMutex);
    sawHangUp = hungUp;
  }
  EXPECT_TRUE(sawHangUp) << "the exchange ended only with the trickle, after " << took << " s";
  std::lock_guard lock(trickleMutex);
  // Ends the provider if it is still sending, without waiting for the 60 seconds to pass.
  stop = true;
  trickle.notify_all();
}

// The test drops its reference to the recorder before the exchange. With nobody to tell, the
// exchange must still run to its end and store the token.
TEST_F(ScriptedProvider, AGoneDelegateHearsNothing) {
  reply(200, "oauth_token=rt&oauth_token_secret=rs");
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  recorder.reset();
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::nullopt);
  EXPECT_EQ(client->oauth_token(), "rt");
}

// The whole flow against the stand-in service: request token, the authorisation form posted as a user would,
// the verifier from the redirect, the access token.
class OAuthServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(standIn.start(&error)) << error;
  }
  // Both exchanges go to the service's TLS host. Its plain host serves only as the realm in the
  // signed header.
  std::unique_ptr<OAuth> makeClient(const std::shared_ptr<Recorder>& recorder) {
    OAConsumer consumer = ConsumerKeys::applicationConsumer();
    auto client = std::make_unique<OAuth>(consumer.key(), consumer.secret());
    client->setEndpoints(OAuth::Endpoints{service.tlsHost(), service.tlsHost(), service.host()});
    client->setDelegate(recorder);
    return client;
  }
  std::string authorize(const std::string& token, const std::string& name, const std::string& password) {
    return standIn.authorize(token, name, password);
  }
  VirtualClock realTime{static_cast<double>(std::time(nullptr))};
  StandInService standIn;
  // Refers into standIn and so has to be declared after it.
  ServiceFixture& service = standIn.service;
};

TEST_F(OAuthServiceTest, SignsInTheDemoAccountThroughTheWebFlow) {
  const auto& demo = service.demoAccounts().at(0);
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::string("veltrinHD://handleoauth"));
  ASSERT_EQ(recorder->results(), std::vector<std::string>{"requestSucceeded"});
  std::string requestToken = client->oauth_token();

  // Stands in for the user at the authorisation form. The result is the redirect address when the
  // form is accepted, and the status as text, such as "401", when it is refused.
  std::string location = authorize(requestToken, demo.screenName, demo.password);
  ASSERT_EQ(location.rfind("veltrinHD://handleoauth?", 0), 0u) << location;
  // queryValue gives the text as it stands in the address, so the token is encoded before the two
  // are compared.
  EXPECT_EQ(queryValue(location, "oauth_token"), URLEncodedString(requestToken));
  std::string verifier = queryValue(location, "oauth_verifier");
  ASSERT_FALSE(verifier.empty());

  // Uses the same client without touching its state: the request token and secret from the first
  // exchange are needed to sign this one.
  client->synchronousAuthorizeTwitterTokenWithVerifier(verifier);
  EXPECT_EQ(recorder->results().back(), "authorizeSucceeded");
  EXPECT_TRUE(client->oauth_token_authorized());
  EXPECT_EQ(client->screen_name(), demo.screenName);
  EXPECT_EQ(client->user_id(), demo.userId);
  // Success replaces the request token with the access token, which is why the replay below has to
  // put the request token back first.
  EXPECT_NE(client->oauth_token(), requestToken);

  // The request token is spent: the same verifier again is refused and changes nothing.
  std::string accessToken = client->oauth_token();
  client->forget();
  client->setOauth_token(requestToken);
  client->synchronousAuthorizeTwitterTokenWithVerifier(verifier);
  EXPECT_EQ(recorder->results().back(), "authorizeFailed");
  EXPECT_EQ(client->oauth_token(), requestToken);
}

TEST_F(OAuthServiceTest, AWrongVerifierOrPasswordGetsNoAccessToken) {
  const auto& demo = service.demoAccounts().at(0);
  auto recorder = std::make_shared<Recorder>();
  auto client = makeClient(recorder);
  client->synchronousRequestTwitterTokenWithCallbackUrl(std::string("veltrinHD://handleoauth"));
  ASSERT_EQ(recorder->results(), std::vector<std::string>{"requestSucceeded"});
  // With the password refused, the request token is never authorised and no verifier is issued, so
  // the made-up one that follows has nothing to match.
  EXPECT_EQ(authorize(client->oauth_token(), demo.screenName, demo.password + "x"), "401");
  client->synchronousAuthorizeTwitterTokenWithVerifier("not-the-verifier");
  EXPECT_EQ(recorder->results().back(), "authorizeFailed");
  // The first exchange did succeed, so this shows that holding a request token alone does not
  // count as being signed in.
  EXPECT_FALSE(client->oauth_token_authorized());
  EXPECT_TRUE(client->screen_name().empty());
}

}  // namespace
}  // namespace veltrin::testing
