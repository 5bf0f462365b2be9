#include "URLConnectionDelegate.h"

#include "URLConnection.h"

namespace platform::net {

std::optional<URLRequest> URLConnectionDelegate::willSendRequest(URLConnection&, const URLRequest& request,
                                                                 const HTTPURLResponse&) {
  return request;
}

void URLConnectionDelegate::didReceiveAuthenticationChallenge(URLConnection& connection,
                                                              const URLAuthenticationChallenge& challenge) {
  if (challenge.proposedCredential() && challenge.previousFailureCount() == 0) {
    connection.useCredential(*challenge.proposedCredential(), challenge);
  } else {
    connection.continueWithoutCredential(challenge);
  }
}

}  // namespace platform::net
