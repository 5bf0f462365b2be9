#pragma once
// Checks the OAuth 1.0a signature of an incoming request: consumer, token, time stamp window, nonce
// replay and the HMAC-SHA1 signature over the request as received.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "NonceRegistry.h"
#include "OAuthSignature.h"
#include "Records.h"

namespace veltrin::service {

class Store;

// What the verifier needs of a request, exactly as it arrived.
struct SignedRequest {
  std::string method;
  std::string scheme;       // "http" or "https"
  std::string host;         // the Host header: name[:port]
  std::string rawPath;      // the path as sent, escapes kept
  std::string rawQuery;     // the query as sent, without "?"
  std::string contentType;
  std::string body;
  std::string authorization;
};

struct OAuthCheck {
  bool ok = false;
  int status = 401;
  std::string error;
  std::string consumerKey;
  std::optional<TokenRecord> token;  // the token the request was signed with, if any
  std::map<std::string, std::string> oauthParameters;  // oauth_* items of the header
  ParameterList requestParameters;  // query and form parameters, decoded
};

class OAuthVerifier {
 public:
  static constexpr int64_t kWindowSeconds = 600;

  OAuthVerifier(Store& store, std::map<std::string, std::string> consumers,
                std::function<int64_t()> clock = nullptr);

  // Checks the signature. With requireToken the request must carry a token of the given kind
  // ("access" or "request"); without, a consumer-only signature is enough (a token, when given, is
  // still checked).
  OAuthCheck verify(const SignedRequest& request, bool requireToken, const std::string& tokenKind);

  bool knowsConsumer(const std::string& key) const { return consumers_.count(key) != 0; }

 private:
  Store& store_;
  std::map<std::string, std::string> consumers_;
  std::function<int64_t()> clock_;
  NonceRegistry nonces_;
};

}  // namespace veltrin::service
