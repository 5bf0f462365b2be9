#include "platform/net/HTTPAuthentication.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "platform/net/HTTPMessage.h"

namespace platform::net {
namespace {

std::shared_ptr<HTTPMessage> challenge(int status, const std::string& header, const std::string& value) {
  auto response = HTTPMessage::createResponse(status, "", HTTPMessage::kVersion1_1);
  response->addHeaderField(header, value);
  response->setHeaderComplete(true);
  return response;
}

std::string md5(const std::string& s) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(s.data(), s.size(), out, &n, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string r;
  for (unsigned i = 0; i < n; ++i) {
    r += hex[out[i] >> 4];
    r += hex[out[i] & 15];
  }
  return r;
}

std::string param(const std::string& header, const std::string& name) {
  auto challenges = HTTPAuthentication::parseChallenges(header);
  return challenges.empty() ? std::string() : challenges.front().param(name);
}

TEST(HTTPAuthentication, ChoosesASupportedSchemeOrRefuses) {
  struct Case {
    int status;
    const char* header;
    const char* value;
    const char* scheme;  // nullptr: refused
    const char* realm;
  } cases[] = {
      {401, "WWW-Authenticate", "Basic realm=\"API\"", HTTPAuthentication::kSchemeBasic, "API"},
      {401, "WWW-Authenticate", "Basic realm=\"A\", Digest realm=\"D\", nonce=\"n1\", qop=\"auth,auth-int\"",
       HTTPAuthentication::kSchemeDigest, "D"},
      {407, "Proxy-Authenticate", "Basic realm=\"proxy\"", HTTPAuthentication::kSchemeBasic, "proxy"},
      {401, "WWW-Authenticate", "NTLM", nullptr, ""},
      {401, "WWW-Authenticate", "Negotiate abc==", nullptr, ""},
      {401, "WWW-Authenticate", "Digest realm=\"x\", nonce=\"n\", qop=\"auth-int\"", nullptr, ""},
      {401, "WWW-Authenticate", "Digest realm=\"x\", nonce=\"n\", algorithm=SHA-512-256", nullptr, ""},
      {401, "Proxy-Authenticate", "Basic realm=\"wrong header\"", nullptr, ""},
      {200, "WWW-Authenticate", "Basic realm=\"not a challenge\"", nullptr, ""},
  };
  for (const auto& c : cases) {
    foundation::Error error;
    auto auth = HTTPAuthentication::createFromResponse(*challenge(c.status, c.header, c.value), &error);
    if (!c.scheme) {
      EXPECT_FALSE(auth) << c.value;
      EXPECT_EQ(error.code, HTTPAuthentication::kErrorTypeUnsupported) << c.value;
      continue;
    }
    ASSERT_TRUE(auth) << c.value;
    EXPECT_EQ(auth->method(), c.scheme);
    EXPECT_EQ(auth->realm(), c.realm);
    EXPECT_EQ(auth->isForProxy(), c.status == 407);
    EXPECT_TRUE(auth->requiresUserNameAndPassword());
    EXPECT_FALSE(auth->requiresAccountDomain());
  }
}

TEST(HTTPAuthentication, AppliesBasicAndDigestToTheRequest) {
  auto request = HTTPMessage::createRequest("GET", *foundation::URL::parse("http://h.example/dir/index.html?x=1"));
  auto basic = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=\"r\""));
  ASSERT_TRUE(request->applyCredentials(basic, "Aladdin", "open sesame"));
  EXPECT_EQ(request->headerFieldValue("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

  auto digest = HTTPAuthentication::createFromResponse(*challenge(
      401, "WWW-Authenticate",
      "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
      "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
  ASSERT_TRUE(request->applyCredentials(digest, "Mufasa", "Circle Of Life"));
  std::string header = *request->headerFieldValue("Authorization");
  std::string ha1 = md5("Mufasa:testrealm@host.com:Circle Of Life");
  std::string ha2 = md5("GET:/dir/index.html?x=1");
  std::string expected = md5(ha1 + ":dcd98b7102dd2f0e8b11d0f600bfb0c093:" + param(header, "nc") + ":" +
                             param(header, "cnonce") + ":auth:" + ha2);
  EXPECT_EQ(param(header, "response"), expected);
  EXPECT_EQ(param(header, "uri"), "/dir/index.html?x=1");
  EXPECT_EQ(param(header, "opaque"), "5ccc069c403ebaf9f0171e9517f40e41");
  EXPECT_EQ(param(header, "nc"), "00000001");
  ASSERT_TRUE(request->applyCredentials(digest, "Mufasa", "Circle Of Life"));
  EXPECT_EQ(param(*request->headerFieldValue("Authorization"), "nc"), "00000002");
}

TEST(HTTPAuthentication, ARepeatedChallengeTellsBadUserFromBadPasswordAndStaleNoncesRenew) {
  auto request = HTTPMessage::createRequest("GET", *foundation::URL::parse("http://h.example/"));
  auto first = challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"one\", qop=\"auth\"");
  auto auth = HTTPAuthentication::createFromResponse(*first);
  ASSERT_TRUE(request->applyCredentials(auth, "user", "pw"));
  request->noteResponse(*challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"two\", qop=\"auth\", stale=true"));
  EXPECT_TRUE(auth->isValid());
  ASSERT_TRUE(request->applyCredentials(auth, "user", "pw"));
  EXPECT_EQ(param(*request->headerFieldValue("Authorization"), "nonce"), "two");
  request->noteResponse(*challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"three\", qop=\"auth\""));
  foundation::Error error;
  EXPECT_FALSE(auth->isValid(&error));
  EXPECT_EQ(error.code, HTTPAuthentication::kErrorBadPassword);
  EXPECT_FALSE(request->applyCredentials(auth, "user", "pw"));

  auto basic = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=\"b\""));
  ASSERT_TRUE(request->applyCredentials(basic, "", "pw"));
  request->noteResponse(*challenge(401, "WWW-Authenticate", "Basic realm=\"b\""));
  EXPECT_FALSE(basic->isValid(&error));
  EXPECT_EQ(error.code, HTTPAuthentication::kErrorBadUserName);

  // A success leaves the object valid.
  auto ok = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=\"b\""));
  ASSERT_TRUE(request->applyCredentials(ok, "u", "p"));
  request->noteResponse(*HTTPMessage::createResponse(200, "OK"));
  EXPECT_TRUE(ok->isValid());
}

}  // namespace
}  // namespace platform::net
