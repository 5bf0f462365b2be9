// OAuth 1.0a signing: the published worked examples, parameter reading and the header's form.
#include <gtest/gtest.h>

#include <string>

#include "Classes/api/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/api/OAMutableURLRequest.h"
#include "Classes/api/OAPlaintextSignatureProvider.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UUID.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin {
namespace {

using platform::foundation::Clock;

// Follows a signature through its stages without a server: parameters are decoded, encoded and
// sorted, put into the base string, signed with the two secrets, and written into the
// Authorization header. photosRequest() supplies the consumer, nonce and timestamp of the
// published example, so expected texts can be written out in full; passing std::nullopt as the
// token gives a request without one. signatureBaseString() can be read at any point, but
// signature() and the header are read after prepare(). The remaining tests cover reading and
// writing parameters, parsing token text, the generated nonce and timestamp, and letter case under
// different locales.
OAMutableURLRequest photosRequest(std::string url, std::optional<OAToken> token = OAToken("nnpp935s01sl7vtp", "pfsferu6ol9j7j98")) {
  return OAMutableURLRequest(std::move(url), OAConsumer("dpf43f3p2l4k3l03", "kd24iq12o263ja94"), std::move(token),
                             std::nullopt, nullptr, "kllo9940pd9333jh", "1191242096");
}

// The worked example of OAuth Core 1.0, Appendix A.5.
TEST(OAuthSigningTest, CoreAppendixExampleBaseStringAndSignature) {
  // The query is merged with the oauth_ parameters and sorted as one list, so file comes before
  // them and size after them.
  OAMutableURLRequest request = photosRequest("http://photos.example.net/photos?file=vacation.jpg&size=original");
  EXPECT_EQ(request.signatureBaseString(),
            "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03"
            "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
            "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
  // The provider is called directly with the key spelled out, consumer secret, "&", token secret,
  // so a wrong key and a wrong base string can be told apart.
  EXPECT_EQ(OAHMAC_SHA1SignatureProvider().signClearText(request.signatureBaseString(),
                                                         "kd24iq12o263ja94&pfsferu6ol9j7j98"),
            "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");

  request.prepare();
  EXPECT_EQ(request.signature(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
  // The signature is encoded inside the header, where "+" becomes %2B, "/" becomes %2F and "="
  // becomes %3D. The query parameters file and size are signed but not repeated here, and the
  // lookup uses a lower-case name on purpose.
  EXPECT_EQ(request.valueForHTTPHeaderField("authorization"),
            "OAuth realm=\"\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_token=\"nnpp935s01sl7vtp\", "
            "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", "
            "oauth_timestamp=\"1191242096\", oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\"");
}

// RFC 5849 section 3.4.1.3.2: the example's parameters, encoded, sorted by name and then value.
TEST(OAuthSigningTest, Rfc5849ParameterNormalisation) {
  std::vector<OARequestParameter> decoded = {
      {"b5", "=%3D"},
      {"a3", "a"},
      {"c@", ""},
      {"a2", "r b"},
      {"oauth_consumer_key", "9djdj82h48djs9d2"},
      {"oauth_token", "kkg2d1bg8f75shh5"},
      {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_timestamp", "137131201"},
      {"oauth_nonce", "7d8f3e4a"},
      {"c2", ""},
      {"a3", "2 q"},
  };
  std::vector<std::pair<std::string, std::string>> encoded;
  // Encoding has to come before sorting: "c@" becomes c%40, and "%" sorts before "2", so it
  // precedes c2. Sorted raw, "@" would come after "2" and the two would swap.
  for (const auto& parameter : decoded) encoded.emplace_back(parameter.URLEncodedName(), parameter.URLEncodedValue());
  EXPECT_EQ(OAMutableURLRequest::normalizedParameterString(encoded),
            "a2=r%20b&a3=2%20q&a3=a&b5=%3D%253D&c%40=&c2=&oauth_consumer_key=9djdj82h48djs9d2&oauth_nonce=7d8f3e4a"
            "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131201&oauth_token=kkg2d1bg8f75shh5");
}

// Sorting the joined "name=value" texts would go wrong here: "2" sorts before "=", which would put
// page2=1 ahead of page=1. Names therefore have to be compared on their own first.
TEST(OAuthSigningTest, NamesThatArePrefixesSortBeforeLongerNames) {
  EXPECT_EQ(OAMutableURLRequest::normalizedParameterString({{"page2", "1"}, {"page", "1"}, {"count_x", "1"}, {"count", "5"}}),
            "count=5&count_x=1&page=1&page2=1");
}

TEST(OAuthSigningTest, FormBodyIsSignedAndMultipartBodyIsNot) {
  OAMutableURLRequest form = photosRequest("http://h.example/1/statuses/update.json");
  form.setHTTPMethod("POST");
  // No content type is set, yet the body is read as a form: hello%20world is decoded and encoded
  // twice, giving hello%2520world.
  form.setHTTPBody("status=hello%20world&in_reply_to_status_id=0");
  std::string base = form.signatureBaseString();
  EXPECT_NE(base.find("status%3Dhello%2520world"), std::string::npos) << base;
  EXPECT_NE(base.find("in_reply_to_status_id%3D0"), std::string::npos) << base;

  OAMutableURLRequest multipart = photosRequest("http://h.example/1/account/update_profile_image.json");
  multipart.setHTTPMethod("POST");
  multipart.prepare();
  std::string signedHeader = *multipart.valueForHTTPHeaderField("Authorization");
  // The body arrives after prepare(), and that order is what keeps it out of the signature;
  // setting it must leave the finished header as it was.
  multipart.setHTTPBody("--0194784892923\r\nbinary");
  EXPECT_EQ(*multipart.valueForHTTPHeaderField("Authorization"), signedHeader);
}

TEST(OAuthSigningTest, QueryValuesAreDecodedThenEncodedAgain) {
  OAMutableURLRequest request = photosRequest("http://h.example/search.json?q=a%20b&a=1");
  std::string base = request.signatureBaseString();
  // The search starts at index 4, past the "&" that follows GET, so the cut falls after the
  // address and shows that the query is not part of it.
  EXPECT_EQ(base.substr(0, base.find('&', 4)), "GET&http%3A%2F%2Fh.example%2Fsearch.json");
  EXPECT_NE(base.find("q%3Da%2520b"), std::string::npos);
  EXPECT_LT(base.find("a%3D1"), base.find("oauth_consumer_key"));
}

TEST(OAuthSigningTest, EmptyTokenLeavesOauthTokenOut) {
  OAMutableURLRequest request = photosRequest("http://h.example/x", std::nullopt);
  EXPECT_EQ(request.signatureBaseString().find("oauth_token"), std::string::npos);
  request.prepare();
  EXPECT_EQ(request.valueForHTTPHeaderField("Authorization")->find("oauth_token"), std::string::npos);
  // The key keeps its "&" even when there is no token secret to follow it.
  EXPECT_EQ(request.signature(),
            OAHMAC_SHA1SignatureProvider().signClearText(request.signatureBaseString(), "kd24iq12o263ja94&"));
}

TEST(OAuthSigningTest, PlaintextMethodSignsWithTheKey) {
  OAMutableURLRequest request("http://h.example/x", OAConsumer("ck", "c s"), OAToken("tk", "t&s"), "Photos",
                              std::make_shared<OAPlaintextSignatureProvider>(), "n", "1");
  request.prepare();
  // With this method the signature is the key itself. Each secret is encoded before joining, "c s"
  // to c%20s and "t&s" to t%26s, so the only raw "&" left is the separator.
  EXPECT_EQ(request.signature(), "c%20s&t%26s");
  EXPECT_TRUE(request.valueForHTTPHeaderField("Authorization")->starts_with("OAuth realm=\"Photos\", "));
  EXPECT_NE(request.valueForHTTPHeaderField("Authorization")->find("oauth_signature_method=\"PLAINTEXT\""),
            std::string::npos);
}

TEST(OAuthSigningTest, ParametersAreReadAndWritten) {
  OAMutableURLRequest get = photosRequest("http://h.example/p?a=1&b=x%20y&c=d=e&flag");
  auto read = get.parameters();
  ASSERT_TRUE(read);
  // Pairs keep their order in the query, and flag counts as a parameter although it has no "=".
  ASSERT_EQ(read->size(), 4u);
  EXPECT_EQ((*read)[1].value(), "x y");
  EXPECT_EQ((*read)[2].value(), "d=e");  // split at the first "=" only
  EXPECT_EQ((*read)[3].name(), "flag");

  // An address without a query gives no list at all rather than an empty one.
  EXPECT_FALSE(photosRequest("http://h.example/p").parameters());

  OAMutableURLRequest post = photosRequest("http://h.example/p");
  post.setHTTPMethod("POST");
  // On a POST the pairs go into the body and the headers follow from it: 23 bytes for the first
  // pair, 1 for "&" and 21 for the second, where the space takes three, make 45.
  post.setParameters({{"x_auth_mode", "client_auth"}, {"x_auth_username", "a b"}});
  EXPECT_EQ(post.HTTPBody(), "x_auth_mode=client_auth&x_auth_username=a%20b");
  EXPECT_EQ(post.valueForHTTPHeaderField("Content-Length"), "45");
  EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");

  // On a GET the new pairs replace the whole query, so a, b, c and flag are gone, and the "&"
  // inside the value is escaped to keep it from starting another pair.
  get.setParameters({{"q", "a&b"}});
  EXPECT_EQ(get.url(), "http://h.example/p?q=a%26b");
}

TEST(OAuthSigningTest, TokenTextGivesKeyAndSecret) {
  OAToken token = OAToken::fromHTTPResponseBody("oauth_token=abc&oauth_token_secret=s%2Bt&oauth_verifier=v");
  EXPECT_EQ(token.key(), "abc");
  EXPECT_EQ(token.secret(), "s+t");  // the text is form-encoded
  // Unknown names are passed over, and when oauth_token occurs twice the later value wins.
  OAToken xauth = OAToken::fromHTTPResponseBody("oauth_token=1&user_id=5&oauth_token=2&screen_name=a&oauth_token_secret=x");
  EXPECT_EQ(xauth.key(), "2");
  EXPECT_EQ(xauth.secret(), "x");
  // Missing text and names without a value both read as empty strings.
  EXPECT_EQ(OAToken::fromHTTPResponseBody(std::nullopt).key(), "");
  EXPECT_EQ(OAToken::fromHTTPResponseBody("oauth_token&oauth_token_secret").secret(), "");
}

TEST(OAuthSigningTest, TimestampIsWholeSecondsPast2038AndNonceIsAUuid) {
  // 5000000000 is beyond the signed 32-bit limit of 2147483647, and the fraction .75 must be
  // dropped rather than rounded up. The real clock is back before the timestamp is read, so the
  // time has to be taken when the request is constructed.
  Clock::useVirtualTime(5000000000.75);
  OAMutableURLRequest request("http://h.example/x", OAConsumer("k", "s"));
  Clock::useRealTime();
  EXPECT_EQ(request.timestamp(), "5000000000");
  EXPECT_TRUE(platform::foundation::UUID::parse(request.nonce())) << request.nonce();
  // The hexadecimal letters of the nonce are expected in upper case.
  EXPECT_EQ(request.nonce().find_first_of("abcdef"), std::string::npos) << request.nonce();
  EXPECT_NE(OAMutableURLRequest("http://h.example/x", OAConsumer("k", "s")).nonce(), request.nonce());
}

// Header names and the form's content type compare without regard to ASCII case in every locale (a
// Turkish one keeps "I" and "i" apart in the C library's case functions).
class OAuthSigningInEveryLocale : public ::testing::TestWithParam<std::string> {};

TEST_P(OAuthSigningInEveryLocale, HeaderNamesAndTheFormTypeMatchInAnyLetterCase) {
  testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  OAMutableURLRequest request = photosRequest("http://h.example/1/statuses/update.json");
  request.setValueForHTTPHeaderField("7", "X-Request-Id");
  // Setting a field under another spelling replaces its value, so 8 takes the place of 7 and no
  // second field appears.
  request.setValueForHTTPHeaderField("8", "X-REQUEST-ID");
  EXPECT_EQ(request.allHTTPHeaderFields().size(), 1u) << "the second name is the same field";
  EXPECT_EQ(request.valueForHTTPHeaderField("x-request-id"), "8");

  // The last entry adds a charset parameter, which must not stop the type from counting as a form.
  for (const char* type : {"application/x-www-form-urlencoded", "APPLICATION/X-WWW-FORM-URLENCODED",
                           "Application/X-Www-Form-Urlencoded; charset=utf-8"}) {
    SCOPED_TRACE(type);
    OAMutableURLRequest form = photosRequest("http://h.example/1/statuses/update.json");
    form.setHTTPMethod("POST");
    form.setValueForHTTPHeaderField(type, "CONTENT-TYPE");
    form.setHTTPBody("status=hi");
    // Only a body recognised as a form adds its pairs to the base string, so finding status there
    // proves that both the header name and the type matched.
    EXPECT_NE(form.signatureBaseString().find("status%3Dhi"), std::string::npos) << "the form is signed";
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, OAuthSigningInEveryLocale, ::testing::ValuesIn(testing::ScopedLocale::people()),
                         [](const auto& info) { return testing::ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin
