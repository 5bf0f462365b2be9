// Against Debian's nginx (gzip, chunked, keep-alive, redirects, Basic authentication, TLS) and squid
// (forward proxy and CONNECT tunnels), started by fixtures on free loopback ports.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "RecordingDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/ContentDecoder.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HTTPStream.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/Transport.h"
#include "support/HeldPort.h"
#include "support/LoopbackProcess.h"
#include "support/NginxFixture.h"
#include "support/SquidFixture.h"
#include "support/TestCertificates.h"

namespace platform::net {
namespace {

using testing::RecordingDelegate;
using veltrin::testing::HeldPort;
using veltrin::testing::LoopbackProcess;
using veltrin::testing::NginxFixture;
using veltrin::testing::SquidFixture;
using veltrin::testing::TestCertificates;

// The text depends on nothing outside, so a test can call this again to get what nginx serves. The
// loop stops after the line that brings the size to 100000 or more, so the last line is whole.
std::string textFile() {
  std::string text;
  for (int i = 0; text.size() < 100000; ++i) text += "line " + std::to_string(i) + " of the served text\n";
  return text;
}

// The two servers start once for the whole suite and are shared by the tests, as starting them is
// slow work. The proxy settings, the stored credentials, the extra CA file and the connection pool
// are shared by the process, so they are reset around each test.
class RealServersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto& certs = TestCertificates::shared();
    nginx_ = std::make_unique<NginxFixture>(
        "    location = /old { return 301 /text.txt; }\n"
        "    location = /hop1 { return 302 /hop2; }\n"
        "    location = /hop2 { return 307 /text.txt; }\n"
        "    location = /loop { return 302 /loop; }\n"
        "    location /private/ { auth_basic \"Members\"; auth_basic_user_file @FOLDER@/htpasswd; }\n",
        certs.serverCertFile, certs.serverKeyFile);
    // The {PLAIN} prefix tells nginx that the password follows unhashed. The file name must match
    // the auth_basic_user_file line in the configuration above.
    LoopbackProcess::writeFile(nginx_->folder() + "/htpasswd", "member:{PLAIN}secret\n");
    LoopbackProcess::writeFile(nginx_->root() + "/text.txt", textFile());
    LoopbackProcess::writeFile(nginx_->root() + "/data.bin", std::string(630 * 1024, 'd'));
    std::filesystem::create_directories(nginx_->root() + "/private");
    LoopbackProcess::writeFile(nginx_->root() + "/private/page.txt", "members only");
    // The start results are only kept here. SetUp turns a failed nginx into a failure of each
    // test, while a failed squid matters only to the tests that check squidStarted_.
    nginxStarted_ = nginx_->start(&nginxError_);
    squid_ = std::make_unique<SquidFixture>();
    squidStarted_ = squid_->start(&squidError_);
  }
  static void TearDownTestSuite() {
    // Kept connections are closed before the servers they lead to are stopped.
    ConnectionPool::current().closeAll();
    squid_.reset();
    nginx_.reset();
  }
  void SetUp() override {
    foundation::RunLoop::makeMainThread();
    ProxySettings::shared().clear();
    CredentialStorage::shared().removeAll();
    // Lets TLS loads accept the test server's certificate; a test that needs the opposite clears
    // it for itself.
    Transport::setExtraCAFile(TestCertificates::shared().caFile);
    ASSERT_TRUE(nginxStarted_) << nginxError_;
  }
  void TearDown() override {
    ConnectionPool::current().closeAll();
    ProxySettings::shared().clear();
    Transport::setExtraCAFile("");
  }
  // Starts a load and runs the current loop until it has ended or the delegate's 20 seconds have
  // passed. A timeout is recorded as a failure but the delegate is still returned, so callers may
  // then see only part of the events. The local connection is held until the wait is over.
  std::shared_ptr<RecordingDelegate> load(const URLRequest& request,
                                          std::shared_ptr<RecordingDelegate> delegate = nullptr) {
    if (!delegate) delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::create(request, delegate);
    EXPECT_TRUE(delegate->wait()) << request.url().absoluteString();
    return delegate;
  }
  std::shared_ptr<RecordingDelegate> load(const std::string& url) { return load(*URLRequest::create(url)); }

  static std::unique_ptr<NginxFixture> nginx_;
  static std::unique_ptr<SquidFixture> squid_;
  static bool nginxStarted_, squidStarted_;
  static std::string nginxError_, squidError_;
};

std::unique_ptr<NginxFixture> RealServersTest::nginx_;
std::unique_ptr<SquidFixture> RealServersTest::squid_;
bool RealServersTest::nginxStarted_ = false;
bool RealServersTest::squidStarted_ = false;
std::string RealServersTest::nginxError_;
std::string RealServersTest::squidError_;

// Reads a stream to its end on the current run loop.
std::string readStream(const std::shared_ptr<HTTPStream>& stream, bool* failed = nullptr) {
  std::string body;
  bool done = false, error = false;
  // The callback refers to locals of this call, so it is meant to run only while runUntil below is
  // at work.
  stream->setClient(HTTPStream::kEventHasBytesAvailable | HTTPStream::kEventErrorOccurred | HTTPStream::kEventEndEncountered,
                    [&](HTTPStream& s, HTTPStream::Event e) {
                      if (e == HTTPStream::kEventHasBytesAvailable) {
                        std::uint8_t buf[65536];
                        // One read for each event, of at most 65536 bytes; a longer body arrives
                        // over several events. A result of zero or less adds nothing, since the
                        // end and errors come as events of their own.
                        long long n = s.read(buf, sizeof buf);
                        if (n > 0) body.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
                      } else {
                        error = e == HTTPStream::kEventErrorOccurred;
                        done = true;
                      }
                    });
  // The client and the run loop are in place before open, so the first events have somewhere to
  // go.
  stream->scheduleWithRunLoop(foundation::RunLoop::current());
  stream->open();
  foundation::RunLoop::current().runUntil([&] { return done; }, 30);
  // Running out of the 30 seconds counts as a failure too. A caller that passes no pointer gets
  // whatever bytes arrived and can't tell a short body from a whole one.
  if (failed) *failed = error || !done;
  return body;
}

TEST_F(RealServersTest, GzipAndChunkedRepliesAreDecoded) {
  auto d = load(nginx_->url("/text.txt"));
  EXPECT_EQ(d->events, (std::vector<std::string>{"response 200", "data", "finish"}));
  // The header still says gzip although the body handed to the delegate is already decoded, so it
  // must not be taken as a reason to inflate again.
  EXPECT_EQ(d->response->headers().get("Content-Encoding"), "gzip");
  // Compared inside EXPECT_TRUE so that a mismatch prints the body size and not two texts of
  // 100000 bytes.
  EXPECT_TRUE(d->text() == textFile()) << d->body.size();

  // A stream hands the chunked gzip body over as it came; inflating it gives the file.
  auto message = HTTPMessage::createRequest("GET", *foundation::URL::parse(nginx_->url("/text.txt")));
  // nginx compresses only for a client that asks for it, and this request is built by hand.
  message->setHeaderFieldValue("Accept-Encoding", "gzip");
  auto stream = HTTPStream::createForHTTPRequest(message);
  std::string raw = readStream(stream);
  EXPECT_EQ(stream->responseHeader()->headerFieldValue("Transfer-Encoding"), "chunked");
  auto decoder = ContentDecoder::forEncoding("gzip", 1 << 24);
  foundation::Data inflated;
  ASSERT_EQ(decoder->decode(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), inflated),
            ContentDecoder::Result::Ok);
  EXPECT_TRUE(decoder->finish());
  EXPECT_TRUE(std::string(inflated.begin(), inflated.end()) == textFile());
}

// Connections that served requests whose line holds `marker`, once `expected` such lines are logged
// (nginx writes a line after its reply has gone out).
int connectionsServing(const std::string& log, const std::string& marker) {
  // A set, because a connection that served many requests must count once. The text before a
  // line's first space is taken as its connection, so lines starting "7 ", "7 " and "9 " give 2.
  std::set<std::string> ids;
  std::stringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(marker) != std::string::npos) ids.insert(line.substr(0, line.find(' ')));
  }
  return static_cast<int>(ids.size());
}

TEST_F(RealServersTest, KeptAliveConnectionsCarryManyRequests) {
  // The query has no effect on the file served; it marks these requests in the log apart from
  // those of other tests.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(load(nginx_->url("/data.bin?keep=1"))->body.size(), 630u * 1024);
  // A HEAD reply has no body, and the connection goes on.
  auto head = *URLRequest::create(nginx_->url("/data.bin?keep=1"));
  head.setHTTPMethod("HEAD");
  auto h = load(head);
  EXPECT_EQ(h->events, (std::vector<std::string>{"response 200", "finish"}));
  // The length still tells the size a GET would bring, 645120 bytes, though no data event came.
  EXPECT_EQ(h->response->expectedContentLength(), 630 * 1024);
  EXPECT_EQ(load(nginx_->url("/data.bin?keep=1"))->body.size(), 630u * 1024);
  // Ten GETs, the HEAD and the last GET make 12 lines. Counting sooner could miss a request that
  // went over a second connection.
  std::string log = nginx_->awaitAccessLog("?keep=1", 12);
  EXPECT_EQ(connectionsServing(log, "?keep=1"), 1) << log;
}

TEST_F(RealServersTest, RedirectsAreFollowedAndLoopsStopped) {
  auto moved = load(nginx_->url("/old"));
  // The 301 reply shows up only as a redirect, not as a response of its own.
  EXPECT_EQ(moved->events, (std::vector<std::string>{"redirect", "response 200", "data", "finish"}));
  auto chain = load(nginx_->url("/hop1"));
  // /hop1 leads to /hop2 by a 302 and that to /text.txt by a 307, so the delegate is asked twice.
  EXPECT_EQ(chain->redirectedTo.size(), 2u);
  EXPECT_TRUE(chain->text() == textFile());
  auto loop = load(nginx_->url("/loop"));
  // -1007 is the code for too many redirects. Only the last event is checked, so the number of
  // hops allowed before giving up is left open.
  EXPECT_EQ(loop->events.back(), "fail -1007");
  EXPECT_EQ(loop->endings, 1);
}

TEST_F(RealServersTest, BasicChallengesAreAnsweredOrHandedOver) {
  auto member = std::make_shared<RecordingDelegate>();
  member->onChallenge = [](URLConnection& c, const URLAuthenticationChallenge& ch) {
    EXPECT_EQ(ch.protectionSpace().realm(), "Members");
    // The failure count picks the password: at 0 the wrong one is sent, which brings a second
    // challenge with count 1, and that gets the right one. Persistence None keeps the credential
    // out of storage, so the plain load below starts with nothing to offer.
    c.useCredential(URLCredential("member", ch.previousFailureCount() == 0 ? "wrong" : "secret",
                                  URLCredential::Persistence::None),
                    ch);
  };
  auto d = load(*URLRequest::create(nginx_->url("/private/page.txt")), member);
  EXPECT_EQ(d->events, (std::vector<std::string>{"challenge 0", "challenge 1", "response 200", "data", "finish"}));
  EXPECT_EQ(d->text(), "members only");
  auto plain = load(nginx_->url("/private/page.txt"));
  // Without onChallenge the delegate continues without a credential, and the 401 page then arrives
  // as an ordinary reply that finishes rather than fails.
  EXPECT_EQ(plain->events, (std::vector<std::string>{"challenge 0", "response 401", "data", "finish"}));
}

TEST_F(RealServersTest, TLSWithTheServiceCA) {
  auto byName = load(nginx_->tlsURL("/text.txt"));
  EXPECT_TRUE(byName->text() == textFile());
  // The same certificate has to hold for the host's name and for its address.
  auto byAddress = load(nginx_->tlsURL("/text.txt", "127.0.0.1"));
  EXPECT_TRUE(byAddress->text() == textFile());
  Transport::setExtraCAFile("");
  // The same URL loaded a moment ago, so this also shows that a connection accepted under the old
  // CA setting is not used again. -1203 is the code for a certificate with an unknown root.
  EXPECT_EQ(load(nginx_->tlsURL("/text.txt"))->events.back(), "fail -1203");
  auto stream = HTTPStream::createForHTTPRequest(
      HTTPMessage::createRequest("GET", *foundation::URL::parse(nginx_->tlsURL("/private/page.txt"))));
  // The extra CA is still unset here, so the stream can get through only with the chain check off.
  // The 401 below proves that a real HTTP reply came back over TLS.
  stream->setValidatesCertificateChain(false);
  readStream(stream);
  EXPECT_EQ(stream->responseHeader()->responseStatusCode(), 401);
}

TEST_F(RealServersTest, SquidForwardsPlainRequestsAndTunnelsTLS) {
  ASSERT_TRUE(squidStarted_) << squidError_;
  ProxySettings::shared().setHTTPProxy(squid_->proxyURL());
  ProxySettings::shared().setHTTPSProxy(squid_->proxyURL());
  auto plain = load(nginx_->url("/text.txt"));
  EXPECT_TRUE(plain->text() == textFile());
  auto secure = load(nginx_->tlsURL("/private/page.txt"));
  // The challenge is nginx's own, passed through the tunnel; squid asks for no login here.
  EXPECT_EQ(secure->events, (std::vector<std::string>{"challenge 0", "response 401", "data", "finish"}));

  // Streams take the proxy as a property.
  auto stream = HTTPStream::createForHTTPRequest(
      HTTPMessage::createRequest("GET", *foundation::URL::parse(nginx_->tlsURL("/data.bin"))));
  stream->setHTTPProxy("127.0.0.1", squid_->port());
  // Starts as true so that the check below passes only if readStream has cleared it.
  bool failed = true;
  EXPECT_EQ(readStream(stream, &failed).size(), 630u * 1024);
  EXPECT_FALSE(failed);

  // Squid logs a tunnel when it closes.
  ConnectionPool::current().closeAll();
  std::string tunnel = "CONNECT localhost:" + std::to_string(nginx_->tlsPort());
  // Two tunnels are due, one from the secure load and one from the stream.
  std::string log = squid_->awaitAccessLog(tunnel, 2);
  // A forward proxy is sent the full URL in the request line, so the plain load is logged by URL,
  // while a tunnel shows only host and port.
  EXPECT_NE(log.find(nginx_->url("/text.txt")), std::string::npos) << log;
  EXPECT_NE(log.find(tunnel), std::string::npos) << log;
}

TEST_F(RealServersTest, AProxyThatRefusesTheTunnelIsAnOrdinaryReply) {
  ASSERT_TRUE(squidStarted_) << squidError_;
  // Squid answers a CONNECT to a closed port with an error page, handed over like any reply.
  ProxySettings::shared().setHTTPSProxy(squid_->proxyURL());
  HeldPort closed;
  auto d = load("https://127.0.0.1:" + std::to_string(closed.port()) + "/");
  // Has to stop the test on failure, as the next line reads the response; the last event tells how
  // the load ended instead.
  ASSERT_TRUE(d->response) << d->events.back();
  // Any 5xx will do, since which gateway error squid picks is not the point here.
  EXPECT_GE(d->response->statusCode(), 500);
  EXPECT_EQ(d->events.back(), "finish");
}

}  // namespace
}  // namespace platform::net
