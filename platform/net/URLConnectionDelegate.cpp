/*
 * Fallback behaviour for delegates that leave these methods alone, passing each event back to the
 * connection or on to a simpler callback.
 */
#include "URLConnectionDelegate.h"

#include "URLConnection.h"

namespace platform::net {

std::optional<URLRequest> URLConnectionDelegate::willSendRequest(URLConnection&, const URLRequest& request,
                                                                 const HTTPURLResponse&) {
  return request;
}

void URLConnectionDelegate::didReceiveAuthenticationChallenge(URLConnection& connection,
                                                              const URLAuthenticationChallenge& challenge) {
  // Once a failure has been counted the same proposal is not sent again, which would otherwise
  // repeat a rejected login.
  if (challenge.proposedCredential() && challenge.previousFailureCount() == 0) {
    connection.useCredential(*challenge.proposedCredential(), challenge);
  } else {
    connection.continueWithoutCredential(challenge);
  }
}

void URLConnectionDelegate::didReceiveBytes(URLConnection& connection, const std::uint8_t* bytes, std::size_t length) {
  didReceiveData(connection, foundation::Data(bytes, bytes + length));
}

}  // namespace platform::net
