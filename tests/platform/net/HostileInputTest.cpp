// Hostile challenge fields: each reply gives a usable authentication object or a clean refusal, and
// what is adopted is read in full from the field (the sanitized run checks nothing dangles).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"

namespace platform::net {
namespace {

using namespace std::string_literals;

// One challenge field and what must come of it. A null scheme means the field is refused, and then
// domains is not looked at.
struct HostileChallenge {
  const char* name;
  // A std::string and not a char pointer, since the ControlBytes value holds a NUL byte in its
  // realm; its literal carries the s suffix so the length counts past that byte.
  std::string value;
  const char* scheme;  // nullptr: refused
  std::vector<std::string> domains;
};

// gtest finds this by argument-dependent lookup and prints the name in place of raw bytes, which
// for OnlySeparators would be 10000 commas.
void PrintTo(const HostileChallenge& challenge, std::ostream* out) { *out << challenge.name; }

class HostileChallengeTest : public ::testing::TestWithParam<HostileChallenge> {};

TEST_P(HostileChallengeTest, AdoptsWhatTheFieldSaysOrRefuses) {
  const HostileChallenge& challenge = GetParam();
  auto reply = HTTPMessage::createResponse(401, "Unauthorized");
  reply->addHeaderField("WWW-Authenticate", challenge.value);
  reply->setHeaderComplete(true);
  foundation::Error error;
  auto auth = HTTPAuthentication::createFromResponse(*reply, &error);
  // Refusal needs both a null object and the unsupported code. The return matters, as the checks
  // below need an object. DigestWithoutNonce is no refusal: the Digest offer is passed over and
  // the Basic one after it is taken.
  if (!challenge.scheme) {
    EXPECT_EQ(auth, nullptr);
    EXPECT_EQ(error.code, HTTPAuthentication::kErrorTypeUnsupported);
    return;
  }
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->method(), challenge.scheme);
  // Compares the whole list in order, so a domain of spaces only must give an empty list and not
  // one with empty entries.
  EXPECT_EQ(auth->domains(), challenge.domains);
  auto value = auth->authorizationValue("GET", *foundation::URL::parse("http://h.test/p"), "user", "pass");
  ASSERT_TRUE(value);
  // rfind with position 0 can match only at the start, so this checks that the value begins with
  // the scheme name.
  EXPECT_EQ(value->rfind(challenge.scheme, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HostileChallengeTest,
    ::testing::Values(
        // The domain list was split out of a temporary copy that was gone before it was read.
        HostileChallenge{"DigestDomainList",
                         "Digest realm=\"r\", nonce=\"n\", domain=\"/first/protected/space /second/space "
                         "http://other.example.test/third\"",
                         "Digest",
                         {"/first/protected/space", "/second/space", "http://other.example.test/third"}},
        HostileChallenge{"DomainOfSpacesOnly", "Digest nonce=n, domain=\"    \"", "Digest", {}},
        HostileChallenge{"UnterminatedQuote", "Digest nonce=\"abc, realm=\"x", "Digest", {}},
        HostileChallenge{"BackslashAtTheEnd", "Basic realm=\"x\\", "Basic", {}},
        HostileChallenge{"OnlyIntegrityProtection", "Digest nonce=n, qop=\"auth-int\"", nullptr, {}},
        HostileChallenge{"DigestWithoutNonce", "Digest realm=r, Basic", "Basic", {}},
        HostileChallenge{"UnknownAlgorithm", "Digest nonce=n, algorithm=SHA-512-256", nullptr, {}},
        HostileChallenge{"OnlySeparators", std::string(10000, ','), nullptr, {}},
        HostileChallenge{"ControlBytes", "Digest nonce=\"\x01\x7f\xff\", realm=\0x"s, "Digest", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::net
