#pragma once
// A request for URL loading: URL, method, header fields, body bytes, time-outs and cache policy.
// No cache is kept, so the cache policy is recorded only.
#include <cstdint>
#include <optional>
#include <string>

#include "HTTPHeaders.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::net {

class URLRequest {
 public:
  enum class CachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
    ReloadRevalidatingCacheData = 5,
  };

  static constexpr double kDefaultTimeoutInterval = 60.0;
  static constexpr std::uint64_t kDefaultMaximumResponseBytes = 256ull * 1024 * 1024;

  explicit URLRequest(foundation::URL url, CachePolicy policy = CachePolicy::UseProtocolCachePolicy,
                      double timeoutInterval = kDefaultTimeoutInterval);
  // nullopt when the text is not a URL.
  static std::optional<URLRequest> create(std::string_view urlText);

  const foundation::URL& url() const { return url_; }
  void setURL(foundation::URL url) { url_ = std::move(url); }
  const std::string& httpMethod() const { return method_; }
  void setHTTPMethod(std::string method) { method_ = std::move(method); }
  const HTTPHeaders& allHTTPHeaderFields() const { return headers_; }
  HTTPHeaders& mutableHeaders() { return headers_; }
  std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const { return headers_.get(name); }
  void setValueForHTTPHeaderField(std::string_view value, std::string_view name);
  void addValueForHTTPHeaderField(std::string_view value, std::string_view name);
  const foundation::Data& httpBody() const { return body_; }
  void setHTTPBody(foundation::Data body) { body_ = std::move(body); }
  // Seconds without progress (connecting, sending or receiving) after which the load fails with -1001.
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }
  // Seconds allowed for the whole load; 0 means no limit.
  double overallTimeoutInterval() const { return overallTimeout_; }
  void setOverallTimeoutInterval(double seconds) { overallTimeout_ = seconds; }
  CachePolicy cachePolicy() const { return cachePolicy_; }
  void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
  bool httpShouldHandleCookies() const { return handleCookies_; }
  void setHTTPShouldHandleCookies(bool handle) { handleCookies_ = handle; }
  // The largest reply body (after decoding) accepted; a larger one fails with -1103.
  std::uint64_t maximumResponseBytes() const { return maxResponseBytes_; }
  void setMaximumResponseBytes(std::uint64_t bytes) { maxResponseBytes_ = bytes; }
  foundation::URL mainDocumentURL() const { return mainDocumentURL_.value_or(url_); }
  void setMainDocumentURL(foundation::URL url) { mainDocumentURL_ = std::move(url); }

 private:
  foundation::URL url_;
  std::string method_ = "GET";
  HTTPHeaders headers_;
  foundation::Data body_;
  double timeout_;
  double overallTimeout_ = 0;
  CachePolicy cachePolicy_;
  bool handleCookies_ = true;
  std::uint64_t maxResponseBytes_ = kDefaultMaximumResponseBytes;
  std::optional<foundation::URL> mainDocumentURL_;
};

}  // namespace platform::net
