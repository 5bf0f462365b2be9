#include "OAToken.h"

#include "OAURLEncoding.h"

namespace veltrin {

OAToken OAToken::fromHTTPResponseBody(std::optional<std::string_view> body) {
  OAToken token;
  if (!body) return token;
  // The text is form-encoded: a secret "a%2Bb" is "a+b".
  for (auto& [name, value] : formDecodedPairs(*body)) {
    if (name == "oauth_token") {
      token.key_ = std::move(value);
    } else if (name == "oauth_token_secret") {
      token.secret_ = std::move(value);
    }
  }
  return token;
}

}  // namespace veltrin
