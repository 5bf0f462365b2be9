/*
 * Builds tokens from form-encoded text or from the settings, and writes them back to the settings.
 * Loading and storing both name their entries through settingsKey, so a token is found again under
 * the provider name and prefix it was stored with; changing the key layout would orphan tokens
 * already saved.
 */
#include "OAToken.h"

#include "OAURLEncoding.h"
#include "platform/foundation/UserDefaults.h"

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

namespace {

std::string settingsKey(std::string_view prefix, std::string_view providerName, std::string_view part) {
  return "OAUTH_" + std::string(prefix) + "_" + std::string(providerName) + "_" + std::string(part);
}

}  // namespace

std::optional<OAToken> OAToken::fromUserDefaults(std::string_view providerName, std::string_view prefix) {
  auto& settings = platform::foundation::UserDefaults::standardUserDefaults();
  auto key = settings.objectForKey(settingsKey(prefix, providerName, "KEY"));
  auto secret = settings.objectForKey(settingsKey(prefix, providerName, "SECRET"));
  // Half a pair is not used: a key without its secret gives nullopt.
  if (!key.asString() || !secret.asString()) return std::nullopt;
  return OAToken(*key.asString(), *secret.asString());
}

int OAToken::storeInUserDefaults(std::string_view providerName, std::string_view prefix) const {
  auto& settings = platform::foundation::UserDefaults::standardUserDefaults();
  // Both texts are set before the one synchronize, so its result covers the pair.
  settings.setObject(key_, settingsKey(prefix, providerName, "KEY"));
  settings.setObject(secret_, settingsKey(prefix, providerName, "SECRET"));
  return settings.synchronize() ? 0 : -1;
}

}  // namespace veltrin
