// Signatures checked against an outside reference, python3-oauthlib: for each request the base string
// must be the one oauthlib builds and the signature must hold, for described requests and for requests
// sent over the wire.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/api/OAMutableURLRequest.h"
#include "Classes/api/OAMutableURLRequestLoading.h"
#include "platform/net/URLConnection.h"
#include "support/OAuthReferenceServer.h"

namespace veltrin {
namespace {

using testing::OAuthReferenceServer;

// Checks request signing against one reference server that the whole suite shares: it is started
// once before the first test and deleted after the last. signedRequest() sets up each request with
// a fixed nonce and timestamp, so a described row gives the same base string on every run. From
// there the first test describes the request to check() and compares texts, the address test looks
// at the base string alone, and the last test sends the request and reads the verdict out of the
// HTTP reply. The secrets given to the reference must be the ones the requests are signed with.
constexpr const char* kConsumerKey = "ck6Jd8Qm2Lp0Xs4Vb7Ny1T";
constexpr const char* kConsumerSecret = "cs-Yf5Id5Er9Ar0Vk5Dw5Vw2Fp5Ad8Zv8Lg0Mc0Pg9E";
// A stored token text as the service sends it: the secret holds an escaped "+" and "/".
constexpr const char* kTokenText = "oauth_token=42-tKn0Ab&oauth_token_secret=a%2Bb%2Fc%3D&user_id=42&screen_name=amy";
// The decoded form of the secret in kTokenText: a%2Bb%2Fc%3D becomes a+b/c=. The reference is
// given this text while requests get theirs by parsing kTokenText, so a parser that left the
// escapes in would sign with a different key and fail.
constexpr const char* kTokenSecret = "a+b/c=";

class OAuthReferenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reference_ = new OAuthReferenceServer();
    // Only a failure is recorded here; SetUp() turns it into a test failure that shows
    // startError_.
    if (!reference_->start(kConsumerSecret, {{"42-tKn0Ab", kTokenSecret}}, &startError_)) started_ = false;
  }
  static void TearDownTestSuite() {
    delete reference_;
    reference_ = nullptr;
  }
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test uses a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(started_) << startError_; }

  // Fills in the request but does not sign it: the caller still calls prepare() once the body and
  // parameters are final. A missing content type or body leaves its setter uncalled, which lets a
  // row carry a form body whose type was never named.
  static OAMutableURLRequest signedRequest(const std::string& method, const std::string& url,
                                           const std::optional<std::string>& contentType,
                                           const std::optional<std::string>& body, bool withToken = true) {
    std::optional<OAToken> token;
    if (withToken) token = OAToken::fromHTTPResponseBody(kTokenText);
    // The absent realm and null provider leave the defaults in force, which OAuthSigningTest shows
    // to be realm="" and HMAC-SHA1.
    OAMutableURLRequest request(url, OAConsumer(kConsumerKey, kConsumerSecret), token, std::nullopt, nullptr,
                                "0F3C1A2B-7D4E-4F60-9A8B-1C2D3E4F5A6B", "1700000000");
    request.setHTTPMethod(method);
    if (contentType) request.setValueForHTTPHeaderField(*contentType, "Content-Type");
    if (body) request.setHTTPBody(*body);
    return request;
  }

  static inline OAuthReferenceServer* reference_ = nullptr;
  static inline bool started_ = true;
  static inline std::string startError_;
};

constexpr const char* kForm = "application/x-www-form-urlencoded";

TEST_F(OAuthReferenceTest, BaseStringsAndSignaturesAgreeWithTheReference) {
  struct Case {
    const char* what;
    const char* method;
    std::string url;
    std::optional<std::string> contentType;
    std::optional<std::string> body;
    // Each parameter is encoded on its own and the joined list is encoded again, so the value "a
    // b" goes to a%20b and then a%2520b, while the "=" after the name shows as %3D.
    std::vector<std::string> signedPairs;  // as they stand, encoded once more, in the base string
    bool signsBody = true;                 // false: the body is set after signing (multipart uploads)
  };
  // A row with no pairs rests on the comparison with the reference alone. In c=d=e the name ends
  // at the first "=", so the value d=e becomes d%3De and then d%253De. The byte %FF is not UTF-8
  // and is replaced by U+FFFD, bytes EF BF BD, before encoding.
  const Case cases[] = {
      {"query", "GET", "http://api.example/1/statuses/home_timeline.json?count=20&page=2", {}, {},
       {"count%3D20", "page%3D2"}},
      {"a plus in the query is a space", "GET", "http://api.example/s?q=a+b", {}, {}, {"q%3Da%2520b"}},
      {"a value holding =", "GET", "http://api.example/s?c=d=e&f=", {}, {}, {"c%3Dd%253De", "f%3D%26"}},
      {"query and form body", "POST", "http://api.example/s?a=1", kForm, "b=2", {"a%3D1", "b%3D2"}},
      {"tampering point: a reply id in the query of an update", "POST",
       "http://api.example/1/statuses/update.json?in_reply_to_status_id=99", kForm, "status=hi+there%21",
       {"in_reply_to_status_id%3D99", "status%3Dhi%2520there%2521"}},
      {"plus in a form body", "POST", "http://api.example/1/statuses/update.json", kForm, "status=1+1%2B1",
       {"status%3D1%25201%252B1"}},
      {"a form body with no content type named", "POST", "http://api.example/p", {}, "x=%7E%20y", {"x%3D~%2520y"}},
      {"DELETE with a query", "DELETE", "http://api.example/1/lists/7.json?owner=amy", {}, {}, {"owner%3Damy"}},
      {"scheme and host lower-case, default port dropped", "GET", "HTTP://API.Example:80/Path?A=B", {}, {},
       {"A%3DB"}},
      {"https default port and a fragment", "GET", "https://api.example:443/p#part", {}, {}, {}},
      {"another port stays", "GET", "https://api.example:8443/p", {}, {}, {}},
      {"an empty path is /", "GET", "http://api.example?x=1", {}, {}, {"x%3D1"}},
      {"an escape that is not UTF-8", "GET", "http://api.example/s?q=%FF&r=%C3%A9", {}, {},
       {"q%3D%25EF%25BF%25BD", "r%3D%25C3%25A9"}},
      {"broken UTF-8 sequences", "GET", "http://api.example/s?q=a%E2%82&r=%ED%A0%80&s=%F0%9F%98%80%C0%AF", {}, {}, {}},
      {"a multipart body is not signed, its query is", "POST",
       "http://api.example/1/account/update_profile_image.json?skip_status=1",
       "multipart/form-data; boundary=0194784892923", "--0194784892923\r\nContent-Disposition: form-data\r\n",
       {"skip_status%3D1"}, false},
      {"xAuth: the exchange's form, with a password full of delimiters", "POST",
       "https://api.example/oauth/access_token", {}, {}, {"x_auth_password%3Dp%2540ss%2520w%252Brd%2526%253D"}},
      {"Echo: the credentials check the outside host verifies", "GET",
       "https://api.example/1/account/verify_credentials.json", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The label decides how the request is built: a row starting with "xAuth" has no token and
    // gets its form from setParameters(), so relabelling it changes what is tested.
    bool xAuth = std::string(c.what).starts_with("xAuth");
    OAMutableURLRequest request = signedRequest(c.method, c.url, c.contentType, c.signsBody ? c.body : std::nullopt,
                                                !xAuth);
    if (xAuth) {
      // On a POST this writes the encoded pairs as the form body, so it has to come before
      // prepare() or the signature would not cover them.
      request.setParameters({{"x_auth_mode", "client_auth"}, {"x_auth_username", "amy"},
                             {"x_auth_password", "p@ss w+rd&="}});
    }
    request.prepare();
    std::string ours = request.signatureBaseString();
    for (const auto& pair : c.signedPairs) EXPECT_NE(ours.find(pair), std::string::npos) << pair << " in " << ours;
    // Read back from the request rather than from the row, because the xAuth form exists only
    // there.
    std::string formBody = c.signsBody ? request.HTTPBody().value_or("") : std::string();
    // A row that names another type gives the reference no body; a row that names none keeps it,
    // since an untyped body is signed as a form.
    if (c.contentType && !c.contentType->starts_with(kForm)) formBody.clear();
    auto verdict = reference_->check(c.method, c.url, formBody, *request.valueForHTTPHeaderField("Authorization"),
                                     kConsumerSecret, xAuth ? "" : kTokenSecret);
    ASSERT_TRUE(verdict.answered) << verdict.error;
    EXPECT_EQ(ours, verdict.baseString);
    EXPECT_TRUE(verdict.valid);
  }
}

TEST_F(OAuthReferenceTest, BaseStringAddressIsNormalised) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP://API.Example:80/a/B?q=1#x", "http%3A%2F%2Fapi.example%2Fa%2FB"},
      {"https://user:pw@Api.Example:443", "https%3A%2F%2Fapi.example%2F"},
      {"https://api.example:8443/p%20q", "https%3A%2F%2Fapi.example%3A8443%2Fp%2520q"},
      {"http://[::1]:80/p", "http%3A%2F%2F%5B%3A%3A1%5D%2Fp"},
  };
  for (const auto& [url, expected] : cases) {
    OAMutableURLRequest request = signedRequest("GET", url, {}, {});
    std::string base = request.signatureBaseString();
    // The base string joins method, address and parameters with "&", and each encoded part holds
    // no raw "&". "GET&" takes 4 characters, so the address runs from index 4 up to the next "&".
    EXPECT_EQ(base.substr(4, base.find('&', 4) - 4), expected) << url;
  }
}

TEST_F(OAuthReferenceTest, SentRequestsAreAcceptedByTheReference) {
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {"GET with a query", "GET", "/1/search.json?q=caf%C3%A9+au+lait&rpp=5", {}},
      {"form POST", "POST", "/1/statuses/update.json", "status=Hello%2C+world%21+1%2B1%3D2"},
      {"form POST with a query", "POST", "/1/statuses/update.json?in_reply_to_status_id=12", "status=re"},
      {"DELETE", "DELETE", "/1/lists/destroy.json?list_id=3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The form type is named only when there is a body, so the GET and DELETE rows go out without
    // a content type.
    OAMutableURLRequest request =
        signedRequest(c.method, reference_->url(c.path), c.body ? std::optional<std::string>(kForm) : std::nullopt, c.body);
    request.prepare();
    // Converted after prepare(), so that the Authorization header is already among the fields that
    // are sent.
    auto loading = URLRequestForLoading(request);
    ASSERT_TRUE(loading);
    std::optional<platform::net::HTTPURLResponse> response;
    std::optional<platform::foundation::Error> error;
    auto data = platform::net::URLConnection::sendSynchronousRequest(*loading, &response, &error);
    ASSERT_TRUE(data && response) << (error ? error->localizedDescription() : std::string("no reply"));
    auto verdict = OAuthReferenceServer::verdictOf(response->statusCode(), std::string(data->begin(), data->end()));
    ASSERT_TRUE(verdict.answered) << verdict.error;
    // The two base strings are printed side by side because a rejected signature alone does not
    // show which parameter differs.
    EXPECT_TRUE(verdict.valid) << verdict.baseString << "\nours: " << request.signatureBaseString();
  }
}

}  // namespace
}  // namespace veltrin
