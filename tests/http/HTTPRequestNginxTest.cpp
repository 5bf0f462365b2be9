// The request engine against Debian's nginx: the three ways of running, redirects, gzip replies,
// connection reuse seen in nginx's own log, and TLS with a self-signed certificate.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "RequestTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ConnectionPool.h"
#include "support/EngineNginxFixture.h"
#include "support/ServerProcess.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using testing::EngineNginxFixture;
using testing::parseURL;
using testing::RecordingDelegate;
using testing::runRequest;
using testing::RunMode;

// Starts a separate nginx for each test, since the server is an ordinary member of the fixture.
// Access log counts therefore cover only the requests of the test at hand, which lets tests wait
// for an exact number of entries and compare connection numbers by index. Tests build requests for
// paths on this server through request().
class NginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(nginx.start(&error)) << error;
  }
  void TearDown() override {
    // Kept connections outlast the requests that opened them, so they are closed while the server
    // they lead to is still running.
    platform::net::ConnectionPool::current().closeAll();
    nginx.stop();
  }
  std::shared_ptr<HTTPRequest> request(const std::string& path) {
    return HTTPRequest::requestWithURL(parseURL(nginx.url(path)));
  }
  EngineNginxFixture nginx;
};

TEST_F(NginxTest, GetPostAndPutInEveryRunMode) {
  // The body's length appears in the echo: "name=value" has 10 bytes and gives "POST 10 \n". A GET
  // without a body leaves that place empty, hence the two spaces in "GET  \n".
  struct Case {
    const char* method;
    std::string body;
    std::string expectedEcho;
  };
  const std::vector<Case> cases = {
      {"GET", "", "GET  \n"},
      {"POST", "name=value", "POST 10 \n"},
      {"PUT", "replacement body", "PUT 16 \n"},
  };
  // Each mode has to give the same result for each case, down to the number of reports and the
  // thread they arrive on.
  for (RunMode mode : {RunMode::Synchronous, RunMode::Asynchronous, RunMode::Operation}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(testing::runModeName(mode)) + " " + c.method);
      auto r = request("/echo");
      r->setRequestMethod(c.method);
      // No empty body is appended for the GET case, so it goes out without body data.
      if (!c.body.empty()) r->appendPostData(c.body);
      auto delegate = std::make_shared<RecordingDelegate>();
      ASSERT_TRUE(runRequest(r, mode, delegate));
      EXPECT_EQ(delegate->finished, 1);
      EXPECT_EQ(delegate->failed, 0);
      // Reports reach the delegate on the main thread in each of the three modes.
      EXPECT_TRUE(delegate->mainThread);
      EXPECT_FALSE(r->error());
      EXPECT_EQ(r->responseStatusCode(), 200);
      EXPECT_EQ(r->requestMethod(), c.method);
      EXPECT_EQ(r->responseString().value_or("(none)"), c.expectedEcho);
      EXPECT_EQ(r->responseStatusMessage(), "HTTP/1.1 200 OK");
    }
  }
  // Three modes times three cases make nine requests. The log is awaited because nginx writes it
  // in its own process, independently of when the client has its reply.
  auto log = nginx.awaitAccessLog(9);
  ASSERT_EQ(log.size(), 9u);
  // The cases run in order within a mode, so entries 0 to 2 are the GET, POST and PUT of the
  // synchronous round. The server's log thus confirms the method that was really sent.
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[2].method, "PUT");
}

TEST_F(NginxTest, GetWithABodyBecomesAPost) {
  auto r = request("/echo");
  // No method is set here. The body alone turns the request into a POST, and the echo counts its 3
  // bytes.
  r->appendPostData(std::string_view("abc"));
  r->startSynchronous();
  EXPECT_EQ(r->requestMethod(), "POST");
  EXPECT_EQ(r->responseString().value_or(""), "POST 3 \n");
}

TEST_F(NginxTest, FiveRedirectsAreFollowedAndTheSixthFails) {
  // Each hop leads to the next lower number, so /hop/5 takes five redirects to reach /hop/0, the
  // most the engine follows.
  auto five = request("/hop/5");
  five->startSynchronous();
  EXPECT_FALSE(five->error());
  EXPECT_EQ(five->responseString().value_or(""), "landed\n");
  EXPECT_EQ(five->redirectCount(), 5);
  // url() moves along with each redirect, while originalURL() keeps the address the request was
  // made with.
  EXPECT_EQ(five->url()->absoluteString(), nginx.url("/hop/0"));
  EXPECT_EQ(five->originalURL()->absoluteString(), nginx.url("/hop/5"));

  auto six = request("/hop/6");
  auto delegate = std::make_shared<RecordingDelegate>();
  ASSERT_TRUE(runRequest(six, RunMode::Asynchronous, delegate));
  ASSERT_TRUE(six->error());
  EXPECT_EQ(six->error()->domain, "HTTPRequestErrorDomain");
  EXPECT_EQ(six->error()->code, HTTPRequestError::TooMuchRedirection);
  EXPECT_EQ(six->error()->localizedDescription(), "The request failed because it redirected too many times");
  // The refused redirect is counted too, so the count ends at 6, one above the limit.
  EXPECT_EQ(six->redirectCount(), 6);
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_EQ(delegate->finished, 0);
}

TEST_F(NginxTest, RedirectsChangeTheMethodAsTheirStatusSays) {
  struct Case {
    const char* path;
    bool rfc2616;
    std::string echo;
  };
  // A POST with the 4-byte "body" ends as "POST 4 \n" where method and body are kept. A 307 keeps
  // them and a 303 drops them whatever the flag says; for 301 and 302 the flag decides, and by
  // default they become a GET.
  const std::vector<Case> cases = {
      {"/r301", false, "GET  \n"},  {"/r302", false, "GET  \n"},       {"/r303", false, "GET  \n"},
      {"/r307", false, "POST 4 \n"}, {"/r302", true, "POST 4 \n"},      {"/r303", true, "GET  \n"},
      {"/r301", true, "POST 4 \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.rfc2616 ? " keeping the method" : ""));
    auto r = request(c.path);
    r->setRequestMethod("POST");
    r->appendPostData(std::string_view("body"));
    r->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
    r->startSynchronous();
    EXPECT_FALSE(r->error());
    EXPECT_EQ(r->responseString().value_or(""), c.echo);
    // The final address is checked as well, because a matching echo alone would not show that
    // url() was updated.
    EXPECT_EQ(r->url()->absoluteString(), nginx.url("/echo"));
  }
}

TEST_F(NginxTest, WithoutRedirectsTheRedirectReplyFinishes) {
  auto r = request("/r302");
  // With redirects off, a 302 is an ordinary final reply: no error, and its Location header stays
  // readable for the caller.
  r->setShouldRedirect(false);
  r->startSynchronous();
  EXPECT_FALSE(r->error());
  EXPECT_EQ(r->responseStatusCode(), 302);
  EXPECT_EQ(r->responseHeader("Location").value_or(""), nginx.url("/echo"));
}

TEST_F(NginxTest, GzipRepliesAreKeptCompressedAndInflatedOnRead) {
  std::string text;
  // Numbered lines compress well without being all the same, so a wrong order or a missing piece
  // would show in the comparison.
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " of a compressible text\n";
  {
    // The inner block closes the stream, which flushes the file to disk before nginx is asked for
    // it.
    std::ofstream file(nginx.wwwFolder() + "/big.txt", std::ios::binary);
    file << text;
  }
  auto r = request("/static/big.txt");
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  EXPECT_TRUE(r->isResponseCompressed());
  // The engine asks for gzip by itself; the test sets no such header.
  EXPECT_EQ(r->requestHeader("Accept-Encoding").value_or(""), "gzip");
  auto raw = r->rawResponseData();
  ASSERT_TRUE(raw);
  // For 300,000 bytes of text the raw data has to stay under 75,000, which shows that
  // rawResponseData is still compressed. responseData then returns the full text from the same
  // reply.
  EXPECT_LT(raw->size(), text.size() / 4);
  EXPECT_EQ(testing::text(r->responseData()), text);

  auto plain = request("/static/big.txt");
  // Without the offer of gzip, nginx sends the file as it is, so the announced length and the raw
  // bytes both match the text.
  plain->setAllowCompressedResponse(false);
  plain->startSynchronous();
  EXPECT_FALSE(plain->isResponseCompressed());
  EXPECT_EQ(plain->contentLength(), text.size());
  EXPECT_EQ(testing::text(plain->rawResponseData()), text);
}

TEST_F(NginxTest, AGzipDownloadIsStoredInflatedAtItsDestination) {
  std::string text(200000, 'z');
  {
    std::ofstream file(nginx.wwwFolder() + "/zeds.txt", std::ios::binary);
    file << text;
  }
  std::string destination = nginx.wwwFolder() + "/downloaded.txt";
  {
    // A file already at the destination must be replaced as a whole, with nothing of the old text
    // left over.
    std::ofstream stale(destination);
    stale << "an older file";
  }
  auto r = request("/static/zeds.txt");
  r->setDownloadDestinationPath(destination);
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  // The body went to the file, so none is held in memory. The temporary path is empty once the
  // download has reached its destination.
  EXPECT_FALSE(r->responseData());
  EXPECT_EQ(testing::ServerProcess::readFile(destination), text);
  EXPECT_TRUE(r->temporaryFileDownloadPath().empty());
}

TEST_F(NginxTest, KeptAliveConnectionsAreReusedUntilTheyExpire) {
  // The virtual clock lets the 60 s lifetime pass at once, without a real wait.
  testing::VirtualClock clock;
  auto first = request("/hello");
  first->startSynchronous();
  auto second = request("/hello");
  second->startSynchronous();
  ASSERT_FALSE(first->error());
  ASSERT_FALSE(second->error());
  // nginx sends no Keep-Alive header: an HTTP/1.1 connection stays reusable for 60 s.
  EXPECT_TRUE(second->connectionCanBeReused());
  EXPECT_EQ(second->closeStreamTime(), 60);
  // The engine's own connection id shows the reuse from the client's side; the log below shows it
  // from the server's.
  EXPECT_EQ(first->connectionInfo()->id, second->connectionInfo()->id);

  // 61 s is just past the 60 s allowed, so the third request has to open a new connection although
  // nothing closed the old one explicitly.
  clock.advance(61);
  auto third = request("/hello");
  third->startSynchronous();
  ASSERT_FALSE(third->error());
  EXPECT_NE(third->connectionInfo()->id, second->connectionInfo()->id);

  auto log = nginx.awaitAccessLog(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].connection, log[1].connection);
  // nginx counts requests per connection, so a 2 means that the second request travelled on the
  // first one's connection.
  EXPECT_EQ(log[1].connectionRequests, 2);
  EXPECT_NE(log[2].connection, log[1].connection);
}

TEST_F(NginxTest, WithoutPersistentConnectionsEveryRequestHasItsOwn) {
  for (int i = 0; i < 3; ++i) {
    auto r = request("/hello");
    // The replies from /hello would allow reuse, as the test above shows, so the request's own
    // setting is what keeps the connections apart.
    r->setShouldAttemptPersistentConnection(false);
    r->startSynchronous();
    EXPECT_FALSE(r->error());
  }
  // A set keeps each connection number once, so three entries mean that no two requests shared
  // one.
  std::set<long long> connections;
  for (const auto& entry : nginx.awaitAccessLog(3)) connections.insert(entry.connection);
  EXPECT_EQ(connections.size(), 3u);
}

TEST_F(NginxTest, AServerThatClosesIdleConnectionsIsReachedAgainOnANewOne) {
  auto first = request("/noreuse");
  first->startSynchronous();
  auto second = request("/noreuse");
  second->startSynchronous();
  EXPECT_FALSE(first->error());
  EXPECT_FALSE(second->error());
  // The second reply marks its connection as not reusable, and the log shows a different
  // connection for each request. The change of connection must not surface as an error in either.
  EXPECT_FALSE(second->connectionCanBeReused());
  auto log = nginx.awaitAccessLog(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].connection, log[1].connection);
}

TEST_F(NginxTest, ASelfSignedCertificateFailsUnlessValidationIsOff) {
  auto checked = HTTPRequest::requestWithURL(parseURL(nginx.tlsURL("/hello")));
  checked->startSynchronous();
  ASSERT_TRUE(checked->error());
  EXPECT_EQ(checked->error()->code, HTTPRequestError::ConnectionFailure);
  EXPECT_EQ(checked->error()->localizedDescription(),
            "A connection failure occurred: SSL problem (possibily a bad/expired/self-signed certificate)");
  // The pointer fetched next comes from this object's userInfo, so the error is kept in a named
  // local for as long as the pointer is used.
  auto failure = *checked->error();
  const auto* underlying = failure.userInfo.get(platform::foundation::kUnderlyingErrorKey);
  ASSERT_TRUE(underlying);
  // The engine's error carries a general code and message, and the cause reported by the TLS layer
  // stays available beneath it.
  EXPECT_EQ((*underlying)["domain"].stringValue(), "NSOSStatusErrorDomain");

  auto trusting = HTTPRequest::requestWithURL(parseURL(nginx.tlsURL("/hello")));
  // The same address now succeeds, so it was the certificate check, not the server, that failed
  // the first request.
  trusting->setValidatesSecureCertificate(false);
  trusting->startSynchronous();
  EXPECT_FALSE(trusting->error());
  EXPECT_EQ(trusting->responseString().value_or(""), EngineNginxFixture::kHelloBody);
}

TEST_F(NginxTest, CancellingAnAsynchronousRequestReportsOnce) {
  auto r = request("/slow/big.bin");
  {
    std::ofstream file(nginx.wwwFolder() + "/big.bin", std::ios::binary);
    // 4 MiB from the /slow/ path gives the test time to cancel while the body is still coming in.
    file << std::string(4 * 1024 * 1024, 'b');
  }
  auto delegate = std::make_shared<RecordingDelegate>();
  r->setDelegate(delegate);
  r->startAsynchronous();
  auto& loop = platform::foundation::RunLoop::main();
  // Waiting for the first body bytes makes sure that the cancel hits a transfer under way, not one
  // that has yet to start.
  loop.runUntil([&] { return r->totalBytesRead() > 0; }, 20);
  r->cancel();
  // A second cancel must not add a second report.
  r->cancel();
  ASSERT_TRUE(loop.runUntil([&] { return delegate->failed + delegate->finished > 0; }, 20));
  loop.runUntil([] { return false; }, 0.2);  // a second report would come now
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_EQ(delegate->finished, 0);
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::RequestCancelled);
  EXPECT_EQ(r->error()->localizedDescription(), "The request was cancelled");
  // The part of the body that had arrived is not handed out after a cancel.
  EXPECT_FALSE(r->responseData());
}

}  // namespace
}  // namespace veltrin
