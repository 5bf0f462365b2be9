// The request engine against python3-httpbin: cookies set by replies and sent back only where they
// belong, bodies kept or dropped by redirects as httpbin echoes them, status codes that finish normally,
// and zlib replies read by the engine's helper.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequest.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/CookieStorage.h"
#include "support/HttpbinFixture.h"

namespace veltrin {
namespace {

using testing::parseURL;
using testing::RecordingDelegate;

// Holds one httpbin server for the whole suite, because the pointer is static and filled in before
// the first test. Cookies and kept connections outlive a single request, so TearDown empties them
// after each test; without that, a cookie set by one test would be sent by the next. A failed
// start is stored in startError and reported by SetUp for every test that runs.
class HttpbinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    httpbin = new testing::HttpbinFixture();
    std::string error;
    if (!httpbin->start(&error)) startError = error;
  }
  static void TearDownTestSuite() {
    delete httpbin;
    httpbin = nullptr;
  }
  // A fatal failure here makes GoogleTest skip the test body, so no test asks a server that did
  // not start for a URL. TearDown still runs.
  void SetUp() override { ASSERT_TRUE(startError.empty()) << startError; }
  void TearDown() override {
    // Connections, stored cookies and the engine's session list are separate state, so each is
    // reset on its own.
    platform::net::ConnectionPool::current().closeAll();
    platform::net::CookieStorage::shared().removeAll();
    HTTPRequest::setSessionCookies(std::nullopt);
  }
  // The host can be chosen so that the same server process is reached under a second name, which
  // counts as another host for cookies. An error is recorded with EXPECT and the request is
  // returned all the same, so the caller's own checks still run.
  std::shared_ptr<HTTPRequest> get(const std::string& path, const std::string& host = "127.0.0.1") {
    auto r = HTTPRequest::requestWithURL(parseURL(httpbin->url(path, host)));
    r->startSynchronous();
    EXPECT_FALSE(r->error()) << path;
    return r;
  }
  static nlohmann::json json(const HTTPRequest& r) {
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing. A reply without text is parsed as "null".
    return nlohmann::json::parse(r.responseString().value_or("null"), nullptr, false);
  }
  static testing::HttpbinFixture* httpbin;
  static std::string startError;
};

testing::HttpbinFixture* HttpbinTest::httpbin = nullptr;
std::string HttpbinTest::startError;

TEST_F(HttpbinTest, CookiesAreSentBackOnlyWhereTheyBelong) {
  auto set = get("/cookies/set?flavour=oat");
  // The reply set the cookie and redirected to /cookies, which already echoes it.
  EXPECT_EQ(json(*set)["cookies"]["flavour"].get<std::string>(), "oat");
  // The session list is the engine's own record of cookies from replies, checked here apart from
  // what the server echoes.
  ASSERT_EQ(HTTPRequest::sessionCookies().size(), 1u);
  EXPECT_EQ(HTTPRequest::sessionCookies()[0].name, "flavour");

  // A new request to the same host gets the cookie from storage. The server's echo shows what
  // arrived, and requestHeader shows the header the engine built for it.
  auto sameHost = get("/cookies");
  EXPECT_EQ(json(*sameHost)["cookies"]["flavour"].get<std::string>(), "oat");
  EXPECT_EQ(sameHost->requestHeader("Cookie").value_or(""), "flavour=oat");

  // localhost reaches the same server, but the cookie was set for 127.0.0.1. The missing Cookie
  // header shows that the engine held it back, not that the server ignored it.
  auto otherHost = get("/cookies", "localhost");
  EXPECT_EQ(json(*otherHost)["cookies"].size(), 0u);
  EXPECT_FALSE(otherHost->requestHeader("Cookie"));

  auto notKept = HTTPRequest::requestWithURL(parseURL(httpbin->url("/cookies")));
  // The host matches and the cookie is still stored, so only this switch explains why the server
  // sees none.
  notKept->setUseCookiePersistence(false);
  notKept->startSynchronous();
  EXPECT_EQ(json(*notKept)["cookies"].size(), 0u);

  // Clearing the session takes the cookie out of the shared store too.
  HTTPRequest::clearSession();
  auto afterClear = get("/cookies");
  EXPECT_EQ(json(*afterClear)["cookies"].size(), 0u);
}

TEST_F(HttpbinTest, ResponseCookiesListWhatTheReplySet) {
  auto r = HTTPRequest::requestWithURL(parseURL(httpbin->url("/cookies/set?a=1&b=2")));
  // httpbin sets the cookies on the 302 itself. Stopping there keeps that reply as the final one,
  // so responseCookies can be read from it.
  r->setShouldRedirect(false);
  r->startSynchronous();
  EXPECT_EQ(r->responseStatusCode(), 302);
  auto cookies = r->responseCookies();
  ASSERT_EQ(cookies.size(), 2u);
  // Joining the names checks both names and their order in one comparison: "a" then "b" gives
  // "ab".
  EXPECT_EQ(cookies[0].name + cookies[1].name, "ab");
  // The cookies were stored although the redirect was not followed, and both go out in one header,
  // separated by "; ".
  auto next = get("/cookies");
  EXPECT_EQ(next->requestHeader("Cookie").value_or(""), "a=1; b=2");
}

TEST_F(HttpbinTest, A307KeepsTheBodyAndA303DropsIt) {
  // The method and data are what /anything should echo after the redirect, not what is sent: each
  // case sends a POST with "keep me".
  struct Case {
    int status;
    std::string method;
    std::string data;
  };
  // A 307 repeats the request unchanged, so the echo is POST with "keep me". A 303 and, with the
  // default settings, a 302 turn it into a GET whose echoed data is empty.
  for (const auto& c : std::vector<Case>{{307, "POST", "keep me"}, {303, "GET", ""}, {302, "GET", ""}}) {
    SCOPED_TRACE(c.status);
    auto r = HTTPRequest::requestWithURL(
        parseURL(httpbin->url("/redirect-to?url=/anything&status_code=" + std::to_string(c.status))));
    r->setRequestMethod("POST");
    r->appendPostData(std::string_view("keep me"));
    r->startSynchronous();
    ASSERT_FALSE(r->error());
    auto echo = json(*r);
    EXPECT_EQ(echo["method"].get<std::string>(), c.method);
    EXPECT_EQ(echo["data"].get<std::string>(), c.data);
  }
}

TEST_F(HttpbinTest, StatusCodesFinishNormally) {
  // An HTTP error status is still a complete answer: a 404 gives one finished report, status 404
  // and no error. The 204 covers a reply without a body. A 401 is not in the list, since without
  // credentials it ends in an authentication error.
  for (int status : {200, 204, 400, 404, 418, 500, 503}) {
    SCOPED_TRACE(status);
    auto r = HTTPRequest::requestWithURL(parseURL(httpbin->url("/status/" + std::to_string(status))));
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(testing::runRequest(r, testing::RunMode::Asynchronous, delegate));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(r->responseStatusCode(), status);
    EXPECT_FALSE(r->error());
  }
}

TEST_F(HttpbinTest, DeflateAndGzipRepliesOfAnotherServerInflate) {
  auto deflated = get("/deflate");
  EXPECT_EQ(deflated->responseHeader("Content-Encoding").value_or(""), "deflate");
  // The deflate body is taken raw and passed to the helper by hand, while the gzip reply below is
  // read through responseString, which inflates it on the way.
  auto inflated = HTTPRequest::uncompressZippedData(*deflated->rawResponseData());
  ASSERT_TRUE(inflated);
  EXPECT_TRUE(nlohmann::json::parse(std::string(inflated->begin(), inflated->end()))["deflated"].get<bool>());

  auto gzipped = get("/gzip");
  EXPECT_TRUE(gzipped->isResponseCompressed());
  EXPECT_TRUE(json(*gzipped)["gzipped"].get<bool>());
}

TEST_F(HttpbinTest, FormsAreParsedByTheServerAsSent) {
  auto urlEncoded = HTTPFormDataRequest::requestWithURL(parseURL(httpbin->url("/post")));
  // The value comes first and the field name second. Sent unescaped, the "&" would end the field
  // and the "=" would start a value, so the server would see two fields.
  urlEncoded->setPostValue("a & b = c", "text");
  // An unescaped "+" would be decoded as a space in a URL-encoded form, and the two UTF-8 bytes of
  // the umlaut have to come back unchanged.
  urlEncoded->setPostValue("sch\xc3\xb6n+gut", "umlaut");
  urlEncoded->startSynchronous();
  auto echo = json(*urlEncoded);
  EXPECT_EQ(echo["form"]["text"].get<std::string>(), "a & b = c");
  EXPECT_EQ(echo["form"]["umlaut"].get<std::string>(), "sch\xc3\xb6n+gut");

  auto multipart = HTTPFormDataRequest::requestWithURL(parseURL(httpbin->url("/post")));
  multipart->setPostValue("hello", "message");
  // This part has a file name and a content type, so httpbin lists it under "files" and not under
  // "form".
  multipart->setData(platform::foundation::Data{'J', 'P', 'G'}, std::string("photo.jpg"), std::string("image/jpeg"),
                     "media");
  multipart->startSynchronous();
  echo = json(*multipart);
  EXPECT_EQ(echo["form"]["message"].get<std::string>(), "hello");
  EXPECT_EQ(echo["files"]["media"].get<std::string>(), "JPG");
  // The test never chooses a format, so the request has settled on multipart by itself.
  EXPECT_EQ(multipart->postFormat(), HTTPFormDataRequest::MultipartFormDataPostFormat);
}

}  // namespace
}  // namespace veltrin
