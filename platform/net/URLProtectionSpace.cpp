/*
 * Builds the keys under which credentials apply and decides when two of them match. A server space
 * leaves the proxy type empty and a proxy space leaves the protocol empty, so one comparison over
 * the same fields serves both kinds.
 */
#include "URLProtectionSpace.h"

#include "AsciiText.h"

namespace platform::net {

URLProtectionSpace::URLProtectionSpace(std::string host, int port, std::string protocol, std::string realm,
                                       std::string authenticationMethod)
    : host_(std::move(host)),
      port_(port),
      protocol_(ascii::lowercase(protocol)),
      realm_(std::move(realm)),
      method_(std::move(authenticationMethod)) {}

URLProtectionSpace URLProtectionSpace::proxy(std::string host, int port, std::string proxyType, std::string realm,
                                             std::string authenticationMethod) {
  URLProtectionSpace space(std::move(host), port, "", std::move(realm), std::move(authenticationMethod));
  space.isProxy_ = true;
  space.proxyType_ = std::move(proxyType);
  return space;
}

// The constructor lowercased the protocol, so "HTTPS" and "https" match here; the realm and proxy
// type must agree in case too.
bool URLProtectionSpace::operator==(const URLProtectionSpace& other) const {
  return ascii::equalsIgnoringCase(host_, other.host_) && port_ == other.port_ && protocol_ == other.protocol_ &&
         realm_ == other.realm_ && isProxy_ == other.isProxy_ && proxyType_ == other.proxyType_;
}

}  // namespace platform::net
