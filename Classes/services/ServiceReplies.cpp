/*
 * Turns a connection error into the title and detail shown to the user.
 */
#include "ServiceReplies.h"

#include "platform/net/URLError.h"

namespace veltrin {

std::pair<std::string, std::string> ServiceReplies::connectionFailure(const platform::foundation::Error& error) {
  // Both domain and code must match, since codes are only unique within their domain.
  if (error.domain == platform::net::URLError::kDomain && error.code == platform::net::URLError::UserCancelledAuthentication) {
    return {"Authentication Failed", "Wrong username and password combination."};
  }
  return {"Connection Failed", error.localizedDescription()};
}

}  // namespace veltrin
