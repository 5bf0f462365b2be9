#pragma once
// Which proxy a URL goes through: the settings come from http_proxy, https_proxy and no_proxy (either
// letter case) or are set by the program. A proxy auto-configuration script can be named, but running
// one is not supported: asking for its proxies reports a clear error.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::net {

class ProxySettings {
 public:
  struct Proxy {
    enum class Type { None, HTTP, HTTPS, AutoConfigurationURL };
    Type type = Type::None;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string autoConfigurationURL;
  };

  static constexpr const char* kErrorDomain = "kCFErrorDomainCFNetwork";
  static constexpr long long kErrorPACUnsupported = 308;

  static ProxySettings& shared();

  // Reads the environment again (http_proxy, https_proxy, no_proxy, auto_proxy).
  void loadFromEnvironment();
  void setHTTPProxy(const std::string& proxyURL);
  void setHTTPSProxy(const std::string& proxyURL);
  void setNoProxy(const std::string& list);
  void setAutoConfigurationURL(const std::string& url);
  void clear();

  // The proxies for a URL, in order; a direct connection is one entry of type None. A configured
  // auto-configuration script gives one entry of type AutoConfigurationURL.
  std::vector<Proxy> proxiesForURL(const foundation::URL& url) const;
  // Running a proxy auto-configuration script is not supported: nullopt and an error.
  static std::optional<std::vector<Proxy>> proxiesForAutoConfigurationScript(const std::string& script,
                                                                            const foundation::URL& url,
                                                                            foundation::Error* error);
  static foundation::Error pacUnsupportedError();
  // Whether `host` is listed in a no_proxy value ("*", names, ".suffix", IP addresses, optional ":port").
  static bool bypasses(std::string_view noProxyList, std::string_view host, int port);

 private:
  ProxySettings();
  static std::optional<Proxy> parseProxy(const std::string& text, Proxy::Type type);

  mutable std::mutex mutex_;
  std::optional<Proxy> httpProxy_;
  std::optional<Proxy> httpsProxy_;
  std::string noProxy_;
  std::string pacURL_;
};

}  // namespace platform::net
