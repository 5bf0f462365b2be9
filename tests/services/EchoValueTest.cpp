// The OAuth Echo value: its items and their order, its nonce, a signature whose base string leaves the
// realm out (recomputed here and by python3-oauthlib).
#include <gtest/gtest.h>

#include <set>

#include "Classes/api/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/services/OARequestHeader.h"
#include "ServicesTestSupport.h"

namespace veltrin {
namespace {

using testing::commandOutput;
using testing::shellQuote;

// The address being signed. Its port is not the default one for https, so it belongs in the base
// string and must not be dropped.
const char* kProvider = "https://127.0.0.1:8443/1/account/verify_credentials.json";

// The secrets and the token contain spaces, an ampersand and other reserved characters, so each
// place that must escape them, or must leave them alone, shows in the result.
OARequestHeader header() {
  return OARequestHeader(kProvider, std::string("GET"), OAConsumer("ck22lettersanddigits00", "consumer secret/+="),
                         OAToken("14-token key", "token&secret"), "http://127.0.0.1:8080/");
}

// The items of a value, in order, as name and (still escaped) value.
std::vector<std::pair<std::string, std::string>> items(const std::string& value) {
  std::vector<std::pair<std::string, std::string>> out;
  EXPECT_EQ(value.rfind("OAuth ", 0), 0u) << value;
  // name="value" items joined by ", " after the scheme.
  std::size_t at = value.find(' ');
  // Each turn starts just after a closing quote, skips the comma and space, then cuts the name
  // before the equals sign and the value between the quotes. After the last item no start is found
  // and the loop ends; a malformed item also ends it, leaving a short list for the caller's checks
  // to catch.
  while (at != std::string::npos && at < value.size()) {
    std::size_t start = value.find_first_not_of(", ", at);
    std::size_t equals = value.find("=\"", start);
    std::size_t close = equals == std::string::npos ? std::string::npos : value.find('"', equals + 2);
    if (start == std::string::npos || close == std::string::npos) break;
    out.emplace_back(value.substr(start, equals - start), value.substr(equals + 2, close - equals - 2));
    at = close + 1;
  }
  return out;
}

TEST(EchoValueTest, EightItemsInOrderWithTheRealmFirstAndASignatureWithoutIt) {
  // The fraction shows that the timestamp is cut, not rounded: 1767225600.75 must give 1767225600,
  // where rounding would give 1767225601.
  testing::VirtualClock clock(1767225600.75);
  OARequestHeader echo = header();
  const std::string value = echo.generateRequestHeaders();
  auto parts = items(value);
  std::vector<std::string> names;
  for (const auto& [name, text] : parts) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"realm", "oauth_consumer_key", "oauth_token", "oauth_signature_method",
                                              "oauth_timestamp", "oauth_nonce", "oauth_version", "oauth_signature"}));
  EXPECT_EQ(parts[0].second, "http%3A%2F%2F127.0.0.1%3A8080%2F");
  EXPECT_EQ(parts[2].second, "14-token%20key");
  EXPECT_EQ(parts[3].second, "HMAC-SHA1");
  EXPECT_EQ(parts[4].second, "1767225600");
  EXPECT_EQ(parts[5].second.size(), 40u);
  EXPECT_EQ(parts[5].second.find_first_not_of("0123456789abcdef"), std::string::npos) << parts[5].second;
  EXPECT_EQ(parts[6].second, "1.0");
  // The signature method returns the plain value, while the header carries it percent-encoded.
  EXPECT_EQ(encodedURLParameterString(echo.signature()), parts[7].second);

  // The base string has the six oauth pairs sorted, and no realm.
  const std::string pairs = "oauth_consumer_key=ck22lettersanddigits00&oauth_nonce=" + echo.nonce() +
                            "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1767225600&oauth_token=14-token%20key"
                            "&oauth_version=1.0";
  const std::string base = "GET&" + encodedURLParameterString(kProvider) + "&" + encodedURLString(pairs);
  // The key is the two secrets joined by an ampersand as they stand, unescaped, even though the
  // token secret contains an ampersand of its own.
  EXPECT_EQ(echo.signature(), OAHMAC_SHA1SignatureProvider().signClearText(base, "consumer secret/+=&token&secret"));
}

TEST(EchoValueTest, NoncesDifferWithinOneSecondAndTimestampsPast2038) {
  // This time is past 2147483647, the largest signed 32-bit value, so a timestamp kept in 32 bits
  // would come out wrong.
  testing::VirtualClock clock(4102444800.0);  // 2100-01-01
  std::set<std::string> nonces;
  for (int i = 0; i < 50; ++i) {
    OARequestHeader echo = header();  // a fresh header each time, as each client makes one
    echo.generateRequestHeaders();
    EXPECT_EQ(echo.timestamp(), "4102444800");
    nonces.insert(echo.nonce());
  }
  // The set drops repeats, so 50 entries mean that no nonce occurred twice under the one shared
  // timestamp.
  EXPECT_EQ(nonces.size(), 50u);
}

TEST(EchoValueTest, OAuthlibComputesTheSameSignatureFromTheHeader) {
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  // A missing library fails the test instead of skipping it. Error output is merged in so that the
  // failure message shows what Python said.
  ASSERT_EQ(commandOutput(python + " -c 'import oauthlib; print(1)' 2>&1"), "1\n")
      << "python3-oauthlib is missing (scripts/install-deps installs it)";
  testing::VirtualClock clock(1767225600);
  // Secrets of letters and digits, as the service issues them: oauthlib escapes the key's halves.
  OARequestHeader echo(kProvider, std::string("GET"), OAConsumer("ck22lettersanddigits00", "Consumer43Secret"),
                       OAToken("14-token key", "TokenSecret9"), "http://127.0.0.1:8080/");
  const std::string value = echo.generateRequestHeaders();
  // The script rebuilds the base string from the finished header, leaving out the signature, and
  // signs it with the same secrets. The library drops the realm itself, so agreement also confirms
  // that the realm must not be signed.
  const std::string script =
      "import sys\n"
      "from oauthlib.oauth1.rfc5849 import signature as s\n"
      "params = s.collect_parameters(headers={'Authorization': sys.argv[1]}, exclude_oauth_signature=True)\n"
      "base = s.signature_base_string('GET', s.base_string_uri(sys.argv[2]), s.normalize_parameters(params))\n"
      "print(s.sign_hmac_sha1(base, sys.argv[3], sys.argv[4]))\n";
  std::string out = commandOutput(python + " -c " + shellQuote(script) + " " + shellQuote(value) + " " +
                                  shellQuote(kProvider) + " Consumer43Secret TokenSecret9 2>&1");
  // The library returns the signature without percent-encoding, so it is compared with the plain
  // value and not with the header's item.
  EXPECT_EQ(out, echo.signature() + "\n");
}

}  // namespace
}  // namespace veltrin
