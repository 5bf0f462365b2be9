// Signature checks: the RFC 5849 examples pass, tampered, replayed, stale and malformed ones are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSigner.h"
#include "service/OAuthSignature.h"
#include "service/OAuthVerifier.h"
#include "service/Store.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::service {
namespace {

// The parameters go in decoded and out of order, so the expected text checks escaping, sorting and
// joining together.
TEST(OAuthSignatureTest, BuildsTheBaseStringOfTheRfcExample) {
  // RFC 5849 section 3.4.1.1: query, form body and header parameters with escapes, "+" and an empty value.
  ParameterList params = {{"b5", "=%3D"}, {"a3", "a"}, {"c@", ""}, {"a2", "r b"}, {"c2", ""}, {"a3", "2 q"},
                          {"oauth_consumer_key", "9dagj38o78pch4q4"}, {"oauth_token", "kkg2d1bg8f75shh5"},
                          {"oauth_signature_method", "HMAC-SHA1"}, {"oauth_timestamp", "137131201"},
                          {"oauth_nonce", "7d8f3e4a"}};
  // Sorting works on escaped names, then on escaped values: c@ becomes c%40 and comes before c2,
  // because "%" is below "2" in ASCII while "@" is above it, and a3 with "2 q" comes before a3
  // with "a". The value =%3D is escaped once to %3D%253D, and again with the whole parameter
  // string to %253D%25253D.
  EXPECT_EQ(OAuthSignature::baseString("POST", "http://example.com/request", params),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26"
            "c2%3D%26oauth_consumer_key%3D9dagj38o78pch4q4%26oauth_nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1"
            "%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

TEST(OAuthSignatureTest, ParsesHeadersAndRefusesMalformedOnes) {
  auto ok = OAuthSignature::parseHeader("OAuth realm=\"Photos\", oauth_consumer_key=\"a%20b\",oauth_nonce=\"x\"");
  ASSERT_TRUE(ok);
  // The realm counts as one of the three items although it takes no part in a signature, so the
  // consumer key is at index 1.
  ASSERT_EQ(ok->size(), 3u);
  // Values are returned with their percent escapes already undone.
  EXPECT_EQ((*ok)[1].second, "a b");
  // In order: another scheme, a quote that never closes, a value without quotes, an empty name, a
  // scheme that merely starts with OAuth, a missing comma between items, and an empty header.
  for (const char* bad : {"Basic abc", "OAuth oauth_nonce=\"x", "OAuth oauth_nonce=x", "OAuth =\"x\"", "OAuthx a=\"b\"",
                          "OAuth a=\"b\" c=\"d\"", ""}) {
    EXPECT_FALSE(OAuthSignature::parseHeader(bad)) << bad;
  }
}

// Gives each test a fresh store with one access token, a verifier that knows one consumer, and a
// clock the test can set through now_.
class OAuthVerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's database.
    folder_ = std::filesystem::temp_directory_path() / ("veltrin-oauth-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::string error;
    ASSERT_TRUE(store_.open((folder_ / "s.db").string(), &error)) << error;
    // The token, its secret and its consumer key are the ones photosRequest() is signed with; 7 is
    // the user id the verifier has to report for it.
    store_.insertToken({"nnpp935s01sl7vtp", "pfkkdhi9sl3r4s00", "dpx95u4j0o4d8s18", "access", 7, "", "", 0});
    // The clock callback reads now_ at each call, so a test can move the time after the verifier
    // is built.
    verifier_ = std::make_unique<OAuthVerifier>(store_, std::map<std::string, std::string>{{"dpx95u4j0o4d8s18", "kd94hf93k423kf44"}},
                                                [this] { return now_; });
  }
  void TearDown() override {
    // The database is closed before the folder that holds it is deleted.
    store_.close();
    std::filesystem::remove_all(folder_);
  }

  // The RFC 5849 section 1.2 request.
  SignedRequest photosRequest(const std::string& signature = "MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D") {
    SignedRequest r;
    r.method = "GET";
    r.scheme = "http";
    r.host = "photos.example.net";
    r.rawPath = "/photos";
    r.rawQuery = "file=vacation.jpg&size=original";
    // Header values are percent-encoded, so the signature is passed in that form: %2F stands for a
    // slash and %3D for the equals sign that ends the Base64 text. The tests below find and
    // replace pieces of this text, so a change here must be carried over to them.
    r.authorization = "OAuth realm=\"Photos\", oauth_consumer_key=\"dpx95u4j0o4d8s18\", oauth_token=\"nnpp935s01sl7vtp\", "
                      "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"137131202\", oauth_nonce=\"chapoH\", "
                      "oauth_signature=\"" + signature + "\"";
    return r;
  }

  std::filesystem::path folder_;
  Store store_;
  // Declared after store_, so it is destroyed first and can't outlive the store it was built on.
  std::unique_ptr<OAuthVerifier> verifier_;
  // Equal to the time stamp in photosRequest(), so that request is fresh until a test moves the
  // clock.
  int64_t now_ = 137131202;
};

TEST_F(OAuthVerifierTest, AcceptsTheRfcExampleOnceAndRefusesItsReplay) {
  OAuthCheck first = verifier_->verify(photosRequest(), true, "access");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.token->userId, 7);
  // The request is the same to the last byte, so its signature and time stamp are still good and
  // the spent nonce is the only ground for refusal.
  OAuthCheck replay = verifier_->verify(photosRequest(), true, "access");
  EXPECT_FALSE(replay.ok);
  EXPECT_EQ(replay.status, 401);
  EXPECT_EQ(replay.error, "Nonce has already been used.");
}

// Each case spoils one thing in an otherwise valid request and expects the message for exactly
// that fault. All of them carry the nonce chapoH, so a request refused for its signature must not
// make the next one fail as a replay.
TEST_F(OAuthVerifierTest, RefusesTamperedStaleAndUnknownRequests) {
  struct Case {
    const char* name;
    std::function<void(SignedRequest&)> change;
    const char* error;
  };
  // The replace() calls search for text that photosRequest() writes. If it were no longer there,
  // find() would return npos and replace() would throw std::out_of_range instead of testing
  // anything.
  const std::vector<Case> cases = {
      {"query changed", [](SignedRequest& r) { r.rawQuery = "file=vacation.jpg&size=large"; }, "Incorrect signature"},
      {"path changed", [](SignedRequest& r) { r.rawPath = "/photos2"; }, "Incorrect signature"},
      {"method changed", [](SignedRequest& r) { r.method = "POST"; }, "Incorrect signature"},
      {"host changed", [](SignedRequest& r) { r.host = "photos.example.net:8080"; }, "Incorrect signature"},
      {"signature changed", [](SignedRequest& r) { r.authorization.replace(r.authorization.find("MdpQ"), 4, "MdpR"); }, "Incorrect signature"},
      {"unknown token", [](SignedRequest& r) { r.authorization.replace(r.authorization.find("nnch"), 4, "xxxx"); }, "Invalid / expired Token"},
      {"unknown consumer", [](SignedRequest& r) { r.authorization.replace(r.authorization.find("dpf4"), 4, "zzzz"); }, "Invalid consumer key."},
      {"other method", [](SignedRequest& r) { r.authorization.replace(r.authorization.find("HMAC-SHA1"), 9, "PLAINTEXT"); }, "Unsupported signature method."},
      {"no header", [](SignedRequest& r) { r.authorization.clear(); }, "Could not authenticate you."},
      {"broken header", [](SignedRequest& r) { r.authorization = "OAuth oauth_consumer_key=\"dpx95u4j0o4d8s18"; }, "Invalid OAuth Authorization header."},
      {"duplicated item", [](SignedRequest& r) { r.authorization += ", oauth_nonce=\"again\""; }, "Duplicated OAuth parameter oauth_nonce."},
      {"bad timestamp", [](SignedRequest& r) { r.authorization.replace(r.authorization.find("137131202"), 9, "13713120x"); }, "Invalid timestamp."},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that one change doesn't carry over into the next.
    SignedRequest r = photosRequest();
    c.change(r);
    OAuthCheck check = verifier_->verify(r, true, "access");
    EXPECT_FALSE(check.ok) << c.name;
    EXPECT_EQ(check.status, 401) << c.name;
    EXPECT_EQ(check.error, c.error) << c.name;
  }
  // Outside the window on either side.
  for (int64_t now : {137131202 + OAuthVerifier::kWindowSeconds + 1, 137131202 - OAuthVerifier::kWindowSeconds - 1}) {
    // The request keeps its time stamp and the clock moves, to one second past the window in each
    // direction.
    now_ = now;
    EXPECT_EQ(verifier_->verify(photosRequest(), true, "access").error, "Timestamp out of bounds.");
  }
}

// The signer works from decoded parameters and a normalized address, while the verifier gets the
// raw request. The two signatures agree only if the verifier decodes and normalizes as the RFC
// asks.
TEST_F(OAuthVerifierTest, AcceptsOnlyTheRfcBaseString) {
  testing::TestSigner signer{"dpx95u4j0o4d8s18", "kd94hf93k423kf44", "nnpp935s01sl7vtp", "pfkkdhi9sl3r4s00"};
  const std::string form = "application/x-www-form-urlencoded";
  struct Case {
    const char* name;
    std::string method, host, path, query, contentType, body;
    // The address the client signed, which may differ in form from the host and path sent:
    // Example.NET:80 is signed as example.net.
    std::string signedURL;
    ParameterList signedParameters;  // decoded, as the signer saw them
    bool accepted;
  };
  // The refused cases sign a plausible misreading of the request. For q=a+b the verifier must read
  // "a b"; a client that signed "a+b" has %2B where the verifier has %20, so the signatures
  // differ. For c=d=e only the first equals sign separates name from value. The lone byte %FF is
  // no valid UTF-8 and has to be read as U+FFFD, the bytes EF BF BD.
  const std::vector<Case> cases = {
      {"form body with escapes", "POST", "127.0.0.1:8080", "/1/statuses/update.json", "", form,
       "status=caf%C3%A9%20%26%20%F0%9F%8E%89&page2=1&page=1", "http://127.0.0.1:8080/1/statuses/update.json",
       {{"status", "café & 🎉"}, {"page2", "1"}, {"page", "1"}}, true},
      {"query and form body of a POST", "POST", "127.0.0.1:8080", "/s", "a=1", form, "b=2",
       "http://127.0.0.1:8080/s", {{"a", "1"}, {"b", "2"}}, true},
      {"a query added to a POST signed over its body", "POST", "127.0.0.1:8080", "/1/statuses/update.json",
       "in_reply_to_status_id=5", form, "status=hi", "http://127.0.0.1:8080/1/statuses/update.json",
       {{"status", "hi"}}, false},
      {"a plus is a space", "GET", "127.0.0.1:8080", "/s", "q=a+b", "", "", "http://127.0.0.1:8080/s",
       {{"q", "a b"}}, true},
      {"a plus signed literally", "GET", "127.0.0.1:8080", "/s", "q=a+b", "", "", "http://127.0.0.1:8080/s",
       {{"q", "a+b"}}, false},
      {"a plus in a form body signed literally", "POST", "127.0.0.1:8080", "/s", "", form, "q=a+b",
       "http://127.0.0.1:8080/s", {{"q", "a+b"}}, false},
      {"a value holding =", "GET", "127.0.0.1:8080", "/s", "c=d=e", "", "", "http://127.0.0.1:8080/s",
       {{"c", "d=e"}}, true},
      {"a value cut at its second =", "GET", "127.0.0.1:8080", "/s", "c=d=e", "", "", "http://127.0.0.1:8080/s",
       {{"c", "d"}}, false},
      {"default port in the Host header", "GET", "Example.NET:80", "/p", "", "", "", "http://example.net/p", {}, true},
      {"an escape that is not UTF-8", "GET", "127.0.0.1:8080", "/s", "q=%FF", "", "", "http://127.0.0.1:8080/s",
       {{"q", "\xEF\xBF\xBD"}}, true},
      {"a multipart body is not signed", "POST", "127.0.0.1:8080", "/up", "x=1", "multipart/form-data; boundary=b",
       "--b\r\n", "http://127.0.0.1:8080/up", {{"x", "1"}}, true},
  };
  // Gives each request a nonce of its own, so that no case is refused as a replay of an earlier
  // one.
  int nonce = 0;
  for (const auto& c : cases) {
    SignedRequest r;
    r.method = c.method;
    r.scheme = "http";
    r.host = c.host;
    r.rawPath = c.path;
    r.rawQuery = c.query;
    // The content type decides whether the body counts: b=2 in a form body is part of the
    // signature, while a multipart body is left out and only the query x=1 is signed.
    r.contentType = c.contentType;
    r.body = c.body;
    r.authorization = signer.header(c.method, c.signedURL, c.signedParameters, "n" + std::to_string(++nonce), now_);
    OAuthCheck check = verifier_->verify(r, true, "access");
    // The verifier's message is printed on a mismatch, which tells a wrong signature from a
    // request refused earlier for another reason.
    EXPECT_EQ(check.ok, c.accepted) << c.name << ": " << check.error;
    if (!c.accepted) {
      EXPECT_EQ(check.status, 401) << c.name;
    }
  }

  // Pairs sorted by their whole "name=value" text (page2=1 before page=1) make another base string.
  std::string joined = "oauth_consumer_key=dpx95u4j0o4d8s18&oauth_nonce=whole&oauth_signature_method=HMAC-SHA1"
                       "&oauth_timestamp=" + std::to_string(now_) + "&oauth_token=nnpp935s01sl7vtp&oauth_version=1.0"
                       "&page2=1&page=1";
  // The base string is the method, the escaped address and the escaped parameter string. Comparing
  // whole pairs puts page2=1 first, since "2" (0x32) is below "=" (0x3D); comparing names puts
  // page first, since it is a prefix of page2.
  std::string base = "GET&" + testing::TestSigner::encode("http://127.0.0.1:8080/x") + "&" + testing::TestSigner::encode(joined);
  // The HMAC key is the consumer secret and the token secret joined by an ampersand.
  std::string signature = testing::TestSigner::hmacBase64("kd94hf93k423kf44&pfkkdhi9sl3r4s00", base);
  SignedRequest g;
  g.method = "GET";
  g.scheme = "http";
  g.host = "127.0.0.1:8080";
  g.rawPath = "/x";
  g.rawQuery = "page2=1&page=1";
  // The nonce, time stamp and version must be the ones written into the joined string above, or
  // the signature would fail for a reason other than the sorting. The signature is escaped because
  // Base64 can contain plus, slash and equals signs.
  g.authorization = "OAuth oauth_consumer_key=\"dpx95u4j0o4d8s18\", oauth_token=\"nnpp935s01sl7vtp\", "
                    "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"" + testing::TestSigner::encode(signature) +
                    "\", oauth_timestamp=\"" + std::to_string(now_) + "\", oauth_nonce=\"whole\", oauth_version=\"1.0\"";
  // This exact message shows that the request passed the other checks and was refused for its base
  // string alone.
  EXPECT_EQ(verifier_->verify(g, true, "access").error, "Incorrect signature");
}

// Host names and the form's content type read in any ASCII case, whatever locale the service runs in (a
// Turkish one keeps "I" and "i" apart in the C library's case functions).
class OAuthVerifierInEveryLocale : public OAuthVerifierTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(OAuthVerifierInEveryLocale, HostAndFormTypeInAnyLetterCase) {
  // Stays in scope to the end of the test, so both signing and verifying run under this locale.
  veltrin::testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  testing::TestSigner signer{"dpx95u4j0o4d8s18", "kd94hf93k423kf44", "nnpp935s01sl7vtp", "pfkkdhi9sl3r4s00"};
  struct Case {
    const char* host;
    const char* contentType;
  };
  // The last case adds a default port and a charset parameter, which must not hide the host or the
  // form type.
  const Case cases[] = {{"api.example.net", "application/x-www-form-urlencoded"},
                        {"API.EXAMPLE.NET", "APPLICATION/X-WWW-FORM-URLENCODED"},
                        {"Api.Example.Net:80", "Application/X-Www-Form-Urlencoded; charset=UTF-8"}};
  int nonce = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.contentType);
    SignedRequest r;
    r.method = "POST";
    r.scheme = "http";
    r.host = c.host;
    r.rawPath = "/1/statuses/update.json";
    r.contentType = c.contentType;
    r.body = "status=Istanbul";
    r.authorization = signer.header("POST", "http://api.example.net/1/statuses/update.json", {{"status", "Istanbul"}},
                                    GetParam() + std::to_string(++nonce), now_);
    OAuthCheck check = verifier_->verify(r, true, "access");
    EXPECT_TRUE(check.ok) << check.error;
  }
}

// Runs the test once for each locale name that people() returns. Test names are derived through
// testName() because GoogleTest takes only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Locales, OAuthVerifierInEveryLocale,
                         ::testing::ValuesIn(veltrin::testing::ScopedLocale::people()),
                         [](const auto& info) { return veltrin::testing::ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin::service
