#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include "RecordingDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/Transport.h"
#include "platform/net/URLError.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

namespace platform::net {
namespace {

using testing::RecordingDelegate;
using veltrin::testing::LoopbackServer;
using veltrin::testing::TestCertificates;

std::string gzipped(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class URLConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::RunLoop::makeMainThread();
    ProxySettings::shared().clear();
    CookieStorage::shared().removeAll();
    CredentialStorage::shared().removeAll();
    NetworkActivity::reset();
    LoopbackServer::setBeforeStop([] { ConnectionPool::current().closeAll(); });
  }
  void TearDown() override { ConnectionPool::current().closeAll(); }

  std::shared_ptr<RecordingDelegate> load(const URLRequest& request) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::create(request, delegate);
    EXPECT_TRUE(delegate->wait()) << request.url().absoluteString();
    return delegate;
  }
  std::shared_ptr<RecordingDelegate> load(const std::string& url) { return load(*URLRequest::create(url)); }
};

TEST_F(URLConnectionTest, DeliversResponseDataAndOneFinishInOrder) {
  LoopbackServer server;
  std::string big(300000, 'b');
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/octet-stream"); });
  server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 201;
    res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
  });
  server.start();

  auto d = load(server.url("/big"));
  EXPECT_EQ(d->events, (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_TRUE(d->text() == big) << d->body.size();
  EXPECT_EQ(d->response->expectedContentLength(), 300000);
  EXPECT_EQ(d->response->mimeType(), "application/octet-stream");

  auto request = *URLRequest::create(server.url("/echo"));
  request.setHTTPMethod("POST");
  request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
  std::string form = "a=1&b=%20";
  request.setHTTPBody(foundation::Data(form.begin(), form.end()));
  auto posted = load(request);
  EXPECT_EQ(posted->response->statusCode(), 201);
  EXPECT_EQ(posted->text(), "application/x-www-form-urlencoded|a=1&b=%20");
  EXPECT_EQ(NetworkActivity::count(), 0);
}

// A request without a body must still say where its body ends when its method carries one: a server
// otherwise reads to the end of the connection and never answers.
TEST_F(URLConnectionTest, EmptyBodiesAreFramedWhereTheMethodCarriesOne) {
  LoopbackServer server;
  auto echo = [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + " " + (req.has_header("Content-Length") ? req.get_header_value("Content-Length") : "-") +
                        " " + req.body,
                    "text/plain");
  };
  server.server().Post("/m", echo);
  server.server().Put("/m", echo);
  server.server().Patch("/m", echo);
  server.server().Delete("/m", echo);
  server.server().Get("/m", echo);
  server.start();
  struct Case {
    const char* method;
    std::string body;
    const char* received;
  };
  const Case cases[] = {
      {"POST", "", "POST 0 "},   {"PUT", "", "PUT 0 "},     {"PATCH", "", "PATCH 0 "},
      {"GET", "", "GET - "},     {"DELETE", "", "DELETE - "}, {"POST", "a=1", "POST 3 a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + (" " + c.body));
    auto request = *URLRequest::create(server.url("/m"));
    request.setHTTPMethod(c.method);
    if (!c.body.empty()) request.setHTTPBody(foundation::Data(c.body.begin(), c.body.end()));
    auto d = load(request);
    EXPECT_EQ(d->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(d->text(), c.received);
  }
}

TEST_F(URLConnectionTest, ErrorStatusesArriveAsOrdinaryReplies) {
  LoopbackServer server;
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nope", "text/plain");
  });
  server.start();
  auto d = load(server.url("/missing"));
  EXPECT_EQ(d->events, (std::vector<std::string>{"response 404", "data", "finish"}));
  EXPECT_EQ(d->text(), "nope");
}

TEST_F(URLConnectionTest, KeepsConnectionsAliveBetweenRequests) {
  LoopbackServer server;
  server.server().Get("/n", [](const httplib::Request&, httplib::Response& res) { res.set_content("n", "text/plain"); });
  server.start();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(load(server.url("/n"))->text(), "n");
  EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(URLConnectionTest, DecodesGzipReplies) {
  LoopbackServer server;
  std::string text(50000, 'z');
  server.server().Get("/gz", [&](const httplib::Request& req, httplib::Response& res) {
    EXPECT_NE(req.get_header_value("Accept-Encoding").find("gzip"), std::string::npos);
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gzipped(text), "application/octet-stream");
  });
  server.server().Get("/broken", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content("this is not gzip at all", "application/octet-stream");
  });
  server.server().Get("/cut", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gzipped(text).substr(0, 8), "application/octet-stream");  // the gzip header alone
  });
  server.server().Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gzipped(std::string(2 * 1024 * 1024, '\0')), "application/octet-stream");
  });
  server.start();
  EXPECT_TRUE(load(server.url("/gz"))->text() == text);
  auto broken = load(server.url("/broken"));
  EXPECT_EQ(broken->events.back(), "fail -1015");
  EXPECT_EQ(load(server.url("/cut"))->events.back(), "fail -1015");
  // The decoded size is capped by the request's limit, however small the compressed reply is.
  auto request = *URLRequest::create(server.url("/bomb"));
  request.setMaximumResponseBytes(1024 * 1024);
  auto bomb = load(request);
  EXPECT_EQ(bomb->events.back(), "fail -1103");
  EXPECT_EQ(bomb->endings, 1);
}

TEST_F(URLConnectionTest, FollowsRedirectsAndDropsCredentialsAcrossOrigins) {
  LoopbackServer other;
  std::string seenAuth = "unset", seenCookie = "unset";
  other.server().Get("/landing", [&](const httplib::Request& req, httplib::Response& res) {
    seenAuth = req.get_header_value("Authorization");
    seenCookie = req.get_header_value("Cookie");
    res.set_content("landed", "text/plain");
  });
  other.start();
  LoopbackServer server;
  std::string sameOriginAuth;
  server.server().Post("/form", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/same");
  });
  server.server().Get("/same", [&](const httplib::Request& req, httplib::Response& res) {
    sameOriginAuth = req.get_header_value("Authorization");
    res.status = 301;
    // "localhost" is another origin than "127.0.0.1".
    res.set_header("Location", other.url("/landing", "localhost"));
  });
  server.start();

  auto request = *URLRequest::create(server.url("/form"));
  request.setHTTPMethod("POST");
  request.setValueForHTTPHeaderField("Bearer secret", "Authorization");
  request.setValueForHTTPHeaderField("sid=1", "Cookie");
  std::string body = "x=1";
  request.setHTTPBody(foundation::Data(body.begin(), body.end()));
  auto d = load(request);
  EXPECT_EQ(d->events, (std::vector<std::string>{"redirect", "redirect", "response 200", "data", "finish"}));
  EXPECT_EQ(d->text(), "landed");
  EXPECT_EQ(d->redirectedTo[0].httpMethod(), "GET");
  EXPECT_TRUE(d->redirectedTo[0].httpBody().empty());
  EXPECT_EQ(sameOriginAuth, "Bearer secret");
  EXPECT_EQ(seenAuth, "");
  EXPECT_EQ(seenCookie, "");
}

TEST_F(URLConnectionTest, RedirectLoopFailsOnceWithTooManyRedirects) {
  LoopbackServer server;
  server.server().Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/b"); });
  server.server().Get("/b", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/a"); });
  server.start();
  auto d = load(server.url("/a"));
  EXPECT_EQ(d->events.back(), "fail -1007");
  EXPECT_EQ(d->endings, 1);
  EXPECT_EQ(d->error->domain, URLError::kDomain);
}

TEST_F(URLConnectionTest, ADelegateMayRefuseARedirectAndGetTheRedirectReply) {
  LoopbackServer server;
  server.server().Get("/r", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/elsewhere");
    res.set_content("moved", "text/plain");
  });
  server.start();
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->onRedirect = [](const URLRequest&, const HTTPURLResponse&) { return std::nullopt; };
  auto connection = URLConnection::create(*URLRequest::create(server.url("/r")), delegate);
  ASSERT_TRUE(delegate->wait());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"redirect", "response 302", "data", "finish"}));
  EXPECT_EQ(delegate->text(), "moved");
}

TEST_F(URLConnectionTest, ChallengesGoToTheDelegate) {
  LoopbackServer server;
  server.server().Get("/private", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == "Basic dXNlcjpwYXNz") {  // user:pass
      res.set_content("welcome", "text/plain");
      return;
    }
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"Veltrin\"");
    res.set_content("denied", "text/plain");
  });
  server.start();

  // Continuing without a credential hands the 401 over as a reply.
  auto plain = load(server.url("/private"));
  EXPECT_EQ(plain->events, (std::vector<std::string>{"challenge 0", "response 401", "data", "finish"}));
  EXPECT_EQ(plain->text(), "denied");

  // A wrong credential brings the challenge back with one failure counted; then the right one.
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->onChallenge = [](URLConnection& c, const URLAuthenticationChallenge& ch) {
    EXPECT_EQ(ch.protectionSpace().realm(), "Veltrin");
    EXPECT_EQ(ch.protectionSpace().authenticationMethod(), URLProtectionSpace::kMethodHTTPBasic);
    if (ch.previousFailureCount() == 0) {
      c.useCredential(URLCredential("user", "wrong", URLCredential::Persistence::None), ch);
    } else {
      c.useCredential(URLCredential("user", "pass", URLCredential::Persistence::ForSession), ch);
    }
  };
  auto connection = URLConnection::create(*URLRequest::create(server.url("/private")), delegate);
  ASSERT_TRUE(delegate->wait());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge 0", "challenge 1", "response 200", "data", "finish"}));
  EXPECT_EQ(delegate->text(), "welcome");

  // The session credential is proposed next time, and the default delegate uses it.
  struct Quiet : URLConnectionDelegate {
    int status = 0;
    bool done = false;
    void didReceiveResponse(URLConnection&, const HTTPURLResponse& r) override { status = r.statusCode(); }
    void didFinishLoading(URLConnection&) override { done = true; }
    void didFailWithError(URLConnection&, const foundation::Error&) override { done = true; }
  };
  auto quiet = std::make_shared<Quiet>();
  auto again = URLConnection::create(*URLRequest::create(server.url("/private")), quiet);
  foundation::RunLoop::current().runUntil([&] { return quiet->done; }, 20);
  EXPECT_EQ(quiet->status, 200);

  // Cancelling the challenge fails with the platform's cancelled-authentication error.
  auto cancelling = std::make_shared<RecordingDelegate>();
  cancelling->onChallenge = [](URLConnection& c, const URLAuthenticationChallenge& ch) {
    c.cancelAuthenticationChallenge(ch);
  };
  CredentialStorage::shared().removeAll();
  auto cancelled = URLConnection::create(*URLRequest::create(server.url("/private")), cancelling);
  ASSERT_TRUE(cancelling->wait());
  EXPECT_EQ(cancelling->events, (std::vector<std::string>{"challenge 0", "fail -1012"}));
}

TEST_F(URLConnectionTest, DigestChallengesAreAnsweredAndStaleNoncesRenewed) {
  LoopbackServer server;
  int nonce = 0;
  std::vector<std::string> seen;
  server.server().Get("/digest", [&](const httplib::Request& req, httplib::Response& res) {
    std::string auth = req.get_header_value("Authorization");
    seen.push_back(auth);
    auto challenges = HTTPAuthentication::parseChallenges(auth);
    std::string current = "n" + std::to_string(nonce);
    if (!challenges.empty() && challenges[0].param("nonce") == current && nonce >= 2) {
      res.set_content("digest ok", "text/plain");
      return;
    }
    bool stale = !challenges.empty();
    ++nonce;
    res.status = 401;
    res.set_header("WWW-Authenticate", "Digest realm=\"d\", qop=\"auth\", nonce=\"n" + std::to_string(nonce) + "\"" +
                                           (stale ? ", stale=true" : ""));
  });
  server.start();
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->onChallenge = [](URLConnection& c, const URLAuthenticationChallenge& ch) {
    EXPECT_EQ(ch.protectionSpace().authenticationMethod(), URLProtectionSpace::kMethodHTTPDigest);
    c.useCredential(URLCredential("u", "p", URLCredential::Persistence::None), ch);
  };
  auto connection = URLConnection::create(*URLRequest::create(server.url("/digest")), delegate);
  ASSERT_TRUE(delegate->wait());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge 0", "response 200", "data", "finish"}));
  EXPECT_EQ(delegate->text(), "digest ok");
  EXPECT_EQ(seen.size(), 3u);  // the stale nonce was renewed without asking again
}

TEST_F(URLConnectionTest, CredentialsInTheURLAnswerTheFirstChallenge) {
  LoopbackServer server;
  server.server().Get("/private", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == "Basic dXNlcjpwYXNz") return res.set_content("ok", "text/plain");
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"r\"");
  });
  server.start();
  auto d = load("http://user:pass@127.0.0.1:" + std::to_string(server.port()) + "/private");
  EXPECT_EQ(d->events, (std::vector<std::string>{"response 200", "data", "finish"}));
}

TEST_F(URLConnectionTest, SendsAndStoresCookies) {
  LoopbackServer server;
  server.server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "session=abc; Path=/");
    res.set_content("set", "text/plain");
  });
  std::string seen;
  server.server().Get("/get", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req.get_header_value("Cookie");
    res.set_content("got", "text/plain");
  });
  server.start();
  load(server.url("/set"));
  load(server.url("/get"));
  EXPECT_EQ(seen, "session=abc");
  auto request = *URLRequest::create(server.url("/get"));
  request.setHTTPShouldHandleCookies(false);
  load(request);
  EXPECT_EQ(seen, "");
}

TEST_F(URLConnectionTest, CancelSilencesTheConnectionAtAnyPoint) {
  LoopbackServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(2 * 1024 * 1024, 's'), "text/plain");
  });
  server.server().Get("/after", [](const httplib::Request&, httplib::Response& res) { res.set_content("after", "text/plain"); });
  server.start();
  // Cancelled at once, after the response, and in the middle of the data.
  for (int when : {0, 1, 2}) {
    struct Canceller : RecordingDelegate {
      int when = 0;
      bool cancelled = false;
      void cancel(URLConnection& c) {
        cancelled = true;
        c.cancel();
      }
      void didReceiveResponse(URLConnection& c, const HTTPURLResponse& r) override {
        RecordingDelegate::didReceiveResponse(c, r);
        if (when == 1) cancel(c);
      }
      void didReceiveData(URLConnection& c, const foundation::Data& d) override {
        RecordingDelegate::didReceiveData(c, d);
        if (when == 2) cancel(c);
      }
    };
    auto canceller = std::make_shared<Canceller>();
    canceller->when = when;
    auto connection = URLConnection::create(*URLRequest::create(server.url("/slow")), canceller);
    if (when == 0) canceller->cancel(*connection);
    ASSERT_TRUE(foundation::RunLoop::current().runUntil([&] { return canceller->cancelled; }, 20)) << when;
    // A later load from start to end: whatever the cancelled one still had on its way has come by then.
    auto after = load(server.url("/after"));
    EXPECT_EQ(after->text(), "after") << when;
    EXPECT_EQ(canceller->endings, 0) << when;
    EXPECT_EQ(NetworkActivity::count(), 0) << when;
  }
}

// A program that ends with requests in flight cancels them all: none reports anything afterwards.
TEST_F(URLConnectionTest, CancellingAllOnTheThreadSilencesEveryLoadInFlight) {
  LoopbackServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(2 * 1024 * 1024, 's'), "text/plain");
  });
  server.server().Get("/after", [](const httplib::Request&, httplib::Response& res) { res.set_content("after", "text/plain"); });
  server.start();
  std::vector<std::shared_ptr<RecordingDelegate>> delegates;
  for (int i = 0; i < 3; ++i) {
    delegates.push_back(std::make_shared<RecordingDelegate>());
    URLConnection::create(*URLRequest::create(server.url("/slow")), delegates.back());
  }
  EXPECT_EQ(NetworkActivity::count(), 3);
  URLConnection::cancelAllOnThisThread();
  EXPECT_EQ(NetworkActivity::count(), 0);
  // A later load from start to end: whatever the cancelled ones still had on their way has come by then.
  EXPECT_EQ(load(server.url("/after"))->text(), "after");
  for (const auto& delegate : delegates) EXPECT_EQ(delegate->endings, 0);
}

TEST_F(URLConnectionTest, ReportsTransportFailuresWithURLErrorCodes) {
  // A port with nothing listening, and a host name that cannot resolve.
  int closedPort;
  {
    LoopbackServer probe;
    probe.start();
    closedPort = probe.port();
  }
  auto refused = load("http://127.0.0.1:" + std::to_string(closedPort) + "/");
  EXPECT_EQ(refused->events, (std::vector<std::string>{"fail -1004"}));
  EXPECT_EQ(refused->error->localizedDescription(), "Could not connect to the server.");
  auto unknown = load("http://no-such-host.invalid/");
  EXPECT_EQ(unknown->events, (std::vector<std::string>{"fail -1003"}));
  auto unsupported = load("ftp://example.com/file");
  EXPECT_EQ(unsupported->events, (std::vector<std::string>{"fail -1002"}));
}

TEST_F(URLConnectionTest, ProxyAutoConfigurationIsReportedAsUnsupported) {
  ProxySettings::shared().setAutoConfigurationURL("http://127.0.0.1:1/proxy.pac");
  auto d = load("http://127.0.0.1:1/");
  ProxySettings::shared().clear();
  ASSERT_TRUE(d->error);
  EXPECT_EQ(d->error->code, ProxySettings::kErrorPACUnsupported);
  EXPECT_NE(d->error->localizedDescription().find("not supported"), std::string::npos);
}

TEST_F(URLConnectionTest, SynchronousSendReturnsStatusHeadersBodyOrError) {
  LoopbackServer server;
  server.server().Get("/sync", [](const httplib::Request&, httplib::Response& res) {
    res.status = 403;
    res.set_header("X-Reason", "rate");
    res.set_content("{\"error\":\"x\"}", "application/json");
  });
  server.start();
  std::optional<HTTPURLResponse> response;
  std::optional<foundation::Error> error;
  auto body = URLConnection::sendSynchronousRequest(*URLRequest::create(server.url("/sync")), &response, &error);
  ASSERT_TRUE(body);
  EXPECT_FALSE(error);
  EXPECT_EQ(response->statusCode(), 403);
  EXPECT_EQ(response->headers().get("X-Reason"), "rate");
  EXPECT_EQ(std::string(body->begin(), body->end()), "{\"error\":\"x\"}");

  auto none = URLConnection::sendSynchronousRequest(*URLRequest::create("http://no-such-host.invalid/"), &response, &error);
  EXPECT_FALSE(none);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, URLError::CannotFindHost);
}

TEST_F(URLConnectionTest, TLSTrustsTheConfiguredCAAndRefusesOthersUnlessTold) {
  const auto& certs = TestCertificates::shared();
  LoopbackServer good(certs.serverCertFile, certs.serverKeyFile);
  good.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  good.start();
  LoopbackServer self(certs.selfSignedCertFile, certs.selfSignedKeyFile);
  self.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("self", "text/plain"); });
  self.start();
  LoopbackServer other(certs.otherHostCertFile, certs.otherHostKeyFile);
  other.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("other", "text/plain"); });
  other.start();
  LoopbackServer expired(certs.expiredCertFile, certs.expiredKeyFile);
  expired.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("old", "text/plain"); });
  expired.start();

  Transport::setExtraCAFile("");
  EXPECT_EQ(load(good.url("/", "localhost"))->events.back(), "fail -1203");  // our CA is not trusted yet
  Transport::setExtraCAFile(certs.caFile);
  EXPECT_EQ(load(good.url("/", "localhost"))->text(), "secure");
  EXPECT_EQ(load(good.url("/"))->text(), "secure");  // the IP address is in the certificate too
  EXPECT_EQ(load(self.url("/", "localhost"))->events.back(), "fail -1202");
  EXPECT_EQ(load(other.url("/", "localhost"))->events.back(), "fail -1202");
  EXPECT_EQ(load(expired.url("/", "localhost"))->events.back(), "fail -1201");
  Transport::setExtraCAFile("");
}

}  // namespace
}  // namespace platform::net
