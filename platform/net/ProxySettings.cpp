/*
 * Decides which proxy a URL should use, from settings read from the environment at first use and
 * replaceable through setters. Proxy texts are parsed before the mutex is taken, and the lock
 * covers only the exchange of the stored values. proxiesForURL() then weighs them in order:
 * configuration script, proxy by scheme, bypass list.
 */
#include "ProxySettings.h"

#include <cstdlib>

#include "AsciiText.h"

namespace platform::net {

namespace {

// The lower-case name wins; a variable that is set but empty counts as unset.
std::string environment(const char* lower, const char* upper) {
  if (const char* v = std::getenv(lower); v && *v) return v;
  if (const char* v = std::getenv(upper); v && *v) return v;
  return {};
}

}  // namespace

ProxySettings& ProxySettings::shared() {
  static ProxySettings settings;
  return settings;
}

ProxySettings::ProxySettings() { loadFromEnvironment(); }

std::optional<ProxySettings::Proxy> ProxySettings::parseProxy(const std::string& text, Proxy::Type type) {
  if (text.empty()) return std::nullopt;
  // A bare "myproxy:3128" is read as an http URL, since the parser needs a scheme.
  std::string withScheme = text.find("://") == std::string::npos ? "http://" + text : text;
  auto url = foundation::URL::parse(withScheme);
  if (!url || url->host().empty()) return std::nullopt;
  std::string scheme = ascii::lowercase(url->scheme());
  // Other schemes yield no proxy, just like text that cannot be parsed; the setters then clear the
  // stored one.
  if (scheme != "http" && scheme != "https") return std::nullopt;
  Proxy proxy;
  proxy.type = type;
  proxy.host = url->host();
  proxy.port = url->port() > 0 ? url->port() : (scheme == "https" ? 443 : 80);
  proxy.user = url->user();
  proxy.password = url->password();
  return proxy;
}

// Replaces all four settings, so values given through the setters are lost when this is called
// again.
void ProxySettings::loadFromEnvironment() {
  auto http = parseProxy(environment("http_proxy", "HTTP_PROXY"), Proxy::Type::HTTP);
  auto https = parseProxy(environment("https_proxy", "HTTPS_PROXY"), Proxy::Type::HTTPS);
  std::string noProxy = environment("no_proxy", "NO_PROXY");
  std::string pac = environment("auto_proxy", "AUTO_PROXY");
  std::lock_guard lock(mutex_);
  httpProxy_ = http;
  httpsProxy_ = https;
  noProxy_ = noProxy;
  pacURL_ = pac;
}

void ProxySettings::setHTTPProxy(const std::string& proxyURL) {
  auto proxy = parseProxy(proxyURL, Proxy::Type::HTTP);
  std::lock_guard lock(mutex_);
  httpProxy_ = proxy;
}

void ProxySettings::setHTTPSProxy(const std::string& proxyURL) {
  auto proxy = parseProxy(proxyURL, Proxy::Type::HTTPS);
  std::lock_guard lock(mutex_);
  httpsProxy_ = proxy;
}

void ProxySettings::setNoProxy(const std::string& list) {
  std::lock_guard lock(mutex_);
  noProxy_ = list;
}

void ProxySettings::setAutoConfigurationURL(const std::string& url) {
  std::lock_guard lock(mutex_);
  pacURL_ = url;
}

void ProxySettings::clear() {
  std::lock_guard lock(mutex_);
  httpProxy_.reset();
  httpsProxy_.reset();
  noProxy_.clear();
  pacURL_.clear();
}

// The first matching entry decides. An entry covers the host itself and its subdomains, and with a
// port it applies to that port alone: "site.test:8080" does not match port 80.
bool ProxySettings::bypasses(std::string_view list, std::string_view host, int port) {
  std::string h = ascii::lowercase(host);
  for (auto entry : ascii::split(list, ',')) {
    if (entry.empty()) continue;
    if (entry == "*") return true;
    std::string pattern = ascii::lowercase(entry);
    int entryPort = 0;
    auto colon = pattern.rfind(':');
    // Only a single colon followed by digits is taken as a port, so a bare IPv6 address such as
    // "::1" stays whole.
    if (colon != std::string::npos && pattern.find(':') == colon && colon + 1 < pattern.size() &&
        pattern.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
      entryPort = std::atoi(pattern.c_str() + colon + 1);
      pattern.resize(colon);
    }
    if (entryPort && entryPort != port) continue;
    if (!pattern.empty() && pattern.front() == '[' && pattern.back() == ']') pattern = pattern.substr(1, pattern.size() - 2);
    // Turns "*.site.test" into ".site.test", which the next branch handles.
    if (!pattern.empty() && pattern.front() == '*') pattern.erase(0, 1);
    if (!pattern.empty() && pattern.front() == '.') {
      if (h.size() > pattern.size() && h.ends_with(pattern)) return true;
      // A leading dot also covers the bare domain: ".site.test" matches "site.test".
      if (h == pattern.substr(1)) return true;
    } else if (h == pattern || (h.size() > pattern.size() && h.ends_with(pattern) && h[h.size() - pattern.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

std::vector<ProxySettings::Proxy> ProxySettings::proxiesForURL(const foundation::URL& url) const {
  std::lock_guard lock(mutex_);
  // A script URL takes precedence over both proxies and the bypass list.
  if (!pacURL_.empty()) {
    Proxy pac;
    pac.type = Proxy::Type::AutoConfigurationURL;
    pac.autoConfigurationURL = pacURL_;
    return {pac};
  }
  std::string scheme = ascii::lowercase(url.scheme());
  // Every scheme other than https uses the HTTP proxy.
  const std::optional<Proxy>& proxy = scheme == "https" ? httpsProxy_ : httpProxy_;
  if (proxy && !bypasses(noProxy_, url.host(), url.effectivePort())) return {*proxy};
  // The list is never empty; with no proxy to use, it holds one default-built entry.
  return {Proxy{}};
}

foundation::Error ProxySettings::pacUnsupportedError() {
  return foundation::Error(kErrorDomain, kErrorPACUnsupported,
                           "Proxy auto-configuration scripts are not supported; set http_proxy and https_proxy instead.");
}

// Fails for every script and URL; the caller may pass a null error pointer.
std::optional<std::vector<ProxySettings::Proxy>> ProxySettings::proxiesForAutoConfigurationScript(
    const std::string&, const foundation::URL&, foundation::Error* error) {
  if (error) *error = pacUnsupportedError();
  return std::nullopt;
}

}  // namespace platform::net
