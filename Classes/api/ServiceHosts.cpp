/*
 * Resolves the service's host names from the environment, the user's settings and built-in
 * defaults, afresh at each call to current(), and builds user page addresses on the secure web
 * host.
 */
#include "ServiceHosts.h"

#include <cstdlib>

#include "platform/foundation/UserDefaults.h"

namespace veltrin {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string setting(const char* key, const std::string& fallback) {
  std::string value = platform::foundation::UserDefaults::standardUserDefaults().stringForKey(key);
  return value.empty() ? fallback : value;
}

}  // namespace

ServiceHosts ServiceHosts::current() {
  ServiceHosts hosts;
  hosts.api = environment("VELTRIN_SERVICE_HOST");
  if (hosts.api.empty()) hosts.api = setting(kAPIHostKey, kDefaultAPIHost);
  hosts.apiSecure = environment("VELTRIN_SERVICE_TLS_HOST");
  if (hosts.apiSecure.empty()) hosts.apiSecure = setting(kAPISecureHostKey, kDefaultAPISecureHost);
  hosts.search = setting(kSearchHostKey, hosts.api);
  hosts.web = setting(kWebHostKey, hosts.api);
  hosts.webSecure = setting(kWebSecureHostKey, hosts.apiSecure);
  hosts.geocoding = setting(kGeocodingHostKey, hosts.api);
  return hosts;
}

std::string ServiceHosts::userPage(std::string_view screenName) const {
  return "https://" + webSecure + "/" + std::string(screenName);
}

}  // namespace veltrin
