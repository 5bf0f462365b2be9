#pragma once
// An OAuth token (access or request token). An empty key stands for no token: signing then leaves
// oauth_token out.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "OAKeyPair.h"

namespace veltrin {

class OAToken : public OAKeyPair {
 public:
  OAToken() = default;
  OAToken(std::string key, std::string secret) : OAKeyPair(std::move(key), std::move(secret)) {}
  // Reads an account's stored token text ("oauth_token=…&oauth_token_secret=…&…", form-encoded as the
  // service sends it): the decoded values of the oauth_token and oauth_token_secret pairs; later pairs
  // win; other pairs are ignored. Missing pairs leave key or secret empty.
  static OAToken fromHTTPResponseBody(std::optional<std::string_view> body);
  // A token kept in the settings under "OAUTH_<prefix>_<provider>_KEY" and "..._SECRET"; nothing when
  // either is missing or is not text.
  static std::optional<OAToken> fromUserDefaults(std::string_view providerName, std::string_view prefix);
  // Writes both texts under those keys and saves the settings at once; 0 once written, -1 when the
  // settings file could not be saved.
  int storeInUserDefaults(std::string_view providerName, std::string_view prefix) const;
};

}  // namespace veltrin
