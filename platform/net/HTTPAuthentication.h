#pragma once
// The answer to a 401 or 407 challenge: Basic or Digest (RFC 7617, RFC 7616 with MD5 or SHA-256, qop "auth"
// or none). Other schemes are refused. A repeated challenge after credentials were sent makes the object
// invalid with a bad-user-name or bad-password error; a Digest "stale" challenge only renews the nonce.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::net {

class HTTPMessage;

class HTTPAuthentication {
 public:
  static constexpr const char* kSchemeBasic = "Basic";
  static constexpr const char* kSchemeDigest = "Digest";
  static constexpr const char* kSchemeNTLM = "NTLM";
  static constexpr const char* kSchemeNegotiate = "Negotiate";
  // Keys of a credentials dictionary.
  static constexpr const char* kUsername = "Username";
  static constexpr const char* kPassword = "Password";
  static constexpr const char* kAccountDomain = "AccountDomain";
  // The HTTP stream error domain and its authentication codes.
  static constexpr const char* kErrorDomain = "kCFStreamErrorDomainHTTP";
  static constexpr long long kErrorTypeUnsupported = -1000;
  static constexpr long long kErrorBadUserName = -1001;
  static constexpr long long kErrorBadPassword = -1002;

  // From a 401 (WWW-Authenticate) or 407 (Proxy-Authenticate) response; Digest is preferred over Basic.
  // Nullptr (with kErrorTypeUnsupported) when the reply is no challenge or offers no supported scheme.
  static std::shared_ptr<HTTPAuthentication> createFromResponse(const HTTPMessage& response,
                                                                foundation::Error* error = nullptr);
  static foundation::Error makeError(long long code);

  const std::string& method() const { return scheme_; }
  const std::string& realm() const { return realm_; }
  std::vector<std::string> domains() const { return domains_; }
  bool isForProxy() const { return forProxy_; }
  bool requiresAccountDomain() const { return false; }
  bool requiresUserNameAndPassword() const { return true; }
  bool requiresOrderedRequests() const { return scheme_ == kSchemeDigest; }
  // False once sent credentials were refused; `error` then tells a bad user name from a bad password.
  bool isValid(foundation::Error* error = nullptr) const;

  // The Authorization (or Proxy-Authorization) value for a request; nullopt when the object is invalid.
  std::optional<std::string> authorizationValue(const std::string& method, const foundation::URL& url,
                                                const std::string& user, const std::string& password,
                                                foundation::Error* error = nullptr);
  // A reply came for a request this object had answered with `user`.
  void noteResponse(const HTTPMessage& response, const std::string& user);

  struct Challenge {
    std::string scheme;
    std::vector<std::pair<std::string, std::string>> params;
    std::string param(std::string_view name) const;
  };
  // Splits a WWW-Authenticate value into its challenges.
  static std::vector<Challenge> parseChallenges(std::string_view headerValue);

 private:
  bool adopt(const Challenge& challenge);

  std::string scheme_;
  std::string realm_;
  std::vector<std::string> domains_;
  bool forProxy_ = false;
  bool valid_ = true;
  long long invalidCode_ = 0;
  // Digest state.
  std::string nonce_;
  std::string opaque_;
  std::string algorithm_ = "MD5";
  bool sessionAlgorithm_ = false;
  bool qopAuth_ = false;
  unsigned nonceCount_ = 0;
};

}  // namespace platform::net
