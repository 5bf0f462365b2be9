#pragma once
// A request signed with OAuth 1.0a: it holds the parts of an HTTP request (address, method, headers,
// body, time-out, cache policy, cookie handling), the consumer and token, and computes the signature
// base string, the signature and the Authorization header. Nonce and time stamp are fixed when the
// request is made; prepare() may run again after a change and signs the new state with them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OAConsumer.h"
#include "OARequestParameter.h"
#include "OASignatureProviding.h"
#include "OAToken.h"

namespace veltrin {

class OAMutableURLRequest {
 public:
  enum class CachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData, ReloadIgnoringLocalAndRemoteCacheData };
  using HeaderFields = std::vector<std::pair<std::string, std::string>>;

  // No token gives an empty token, no realm the empty realm, no provider HMAC-SHA1. Time stamp: now in
  // whole seconds (64-bit); nonce: a new UUID text.
  OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token = std::nullopt,
                      std::optional<std::string> realm = std::nullopt,
                      std::shared_ptr<const OASignatureProviding> signatureProvider = nullptr);
  // The same with a given nonce and time stamp.
  OAMutableURLRequest(std::string url, OAConsumer consumer, std::optional<OAToken> token,
                      std::optional<std::string> realm, std::shared_ptr<const OASignatureProviding> signatureProvider,
                      std::string nonce, std::string timestamp);

  // --- The HTTP request ---
  const std::string& url() const { return url_; }
  void setURL(std::string url) { url_ = std::move(url); }
  const std::string& HTTPMethod() const { return method_; }
  void setHTTPMethod(std::string method) { method_ = std::move(method); }
  // Header names compare without regard to case; setting replaces the value in place.
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  void setValueForHTTPHeaderField(std::string_view value, std::string_view field);
  const HeaderFields& allHTTPHeaderFields() const { return headers_; }
  const std::optional<std::string>& HTTPBody() const { return body_; }
  void setHTTPBody(std::optional<std::string> body) { body_ = std::move(body); }
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  CachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
  bool HTTPShouldHandleCookies() const { return shouldHandleCookies_; }
  void setHTTPShouldHandleCookies(bool handle) { shouldHandleCookies_ = handle; }

  // --- Signing ---
  // Signs the request as it is now and sets the Authorization header.
  void prepare();
  std::string signatureBaseString() const;
  // The query's pairs, then those of a form body (methods other than GET and DELETE), decoded as forms
  // are; nullopt when there are none.
  std::optional<std::vector<OARequestParameter>> parameters() const;
  // Writes the pairs into the query (GET, DELETE) or as a form body.
  void setParameters(const std::vector<OARequestParameter>& parameters);
  // Encoded pairs sorted by name, then value (byte order), joined as "name=value&…".
  static std::string normalizedParameterString(std::vector<std::pair<std::string, std::string>> encodedPairs);

  const OAConsumer& consumer() const { return consumer_; }
  const OAToken& token() const { return token_; }
  const std::string& realm() const { return realm_; }
  const std::string& signature() const { return signature_; }
  const std::string& nonce() const { return nonce_; }
  const std::string& timestamp() const { return timestamp_; }

 private:
  bool bodyIsForm() const;
  static std::string generateTimestamp();
  static std::string generateNonce();

  std::string url_;
  std::string method_ = "GET";
  HeaderFields headers_;
  std::optional<std::string> body_;
  double timeoutInterval_ = 60;
  CachePolicy cachePolicy_ = CachePolicy::ReloadIgnoringLocalCacheData;
  bool shouldHandleCookies_ = true;

  OAConsumer consumer_;
  OAToken token_;
  std::string realm_;
  std::string signature_;
  std::shared_ptr<const OASignatureProviding> signatureProvider_;
  std::string nonce_;
  std::string timestamp_;
};

}  // namespace veltrin
