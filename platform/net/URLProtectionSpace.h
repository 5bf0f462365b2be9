#pragma once
// Where credentials apply: a server (host, port, protocol, realm) or a proxy (host, port, proxy type, realm).
#include <string>

namespace platform::net {

class URLProtectionSpace {
 public:
  static constexpr const char* kMethodDefault = "NSURLAuthenticationMethodDefault";
  static constexpr const char* kMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
  static constexpr const char* kMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
  static constexpr const char* kProxyTypeHTTP = "HTTP";
  static constexpr const char* kProxyTypeHTTPS = "HTTPS";

  URLProtectionSpace() = default;
  // A server space; `protocol` is the URL scheme ("http", "https").
  URLProtectionSpace(std::string host, int port, std::string protocol, std::string realm,
                     std::string authenticationMethod = kMethodDefault);
  // A proxy space.
  static URLProtectionSpace proxy(std::string host, int port, std::string proxyType, std::string realm,
                                  std::string authenticationMethod = kMethodDefault);

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  const std::string& protocol() const { return protocol_; }
  const std::string& realm() const { return realm_; }
  const std::string& authenticationMethod() const { return method_; }
  bool isProxy() const { return isProxy_; }
  const std::string& proxyType() const { return proxyType_; }
  bool receivesCredentialSecurely() const { return protocol_ == "https" || proxyType_ == kProxyTypeHTTPS; }

  // Same host (any case), port, protocol or proxy type and realm; the authentication method is not compared,
  // since stored credentials serve Basic and Digest alike.
  bool operator==(const URLProtectionSpace& other) const;

 private:
  std::string host_;
  int port_ = 0;
  std::string protocol_;
  std::string realm_;
  std::string method_ = kMethodDefault;
  bool isProxy_ = false;
  std::string proxyType_;
};

}  // namespace platform::net
