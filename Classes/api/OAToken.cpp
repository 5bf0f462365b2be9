#include "OAToken.h"

namespace veltrin {

OAToken OAToken::fromHTTPResponseBody(std::optional<std::string_view> body) {
  OAToken token;
  if (!body) return token;
  std::string_view rest = *body;
  while (true) {
    std::size_t ampersand = rest.find('&');
    std::string_view piece = rest.substr(0, ampersand);
    std::size_t equals = piece.find('=');
    // A piece without "=" names no value and is skipped.
    if (equals != std::string_view::npos) {
      std::string_view name = piece.substr(0, equals);
      std::string_view value = piece.substr(equals + 1);
      value = value.substr(0, value.find('='));
      if (name == "oauth_token") {
        token.key_ = std::string(value);
      } else if (name == "oauth_token_secret") {
        token.secret_ = std::string(value);
      }
    }
    if (ampersand == std::string_view::npos) break;
    rest.remove_prefix(ampersand + 1);
  }
  return token;
}

}  // namespace veltrin
