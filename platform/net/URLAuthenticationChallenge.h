#pragma once
// An authentication challenge a URL connection puts to its delegate: where (protection space), how
// often it failed before, the credential it proposes, and the 401/407 reply. The delegate answers through
// the connection (useCredential, continueWithoutCredential, cancelAuthenticationChallenge).
#include <optional>

#include "HTTPURLResponse.h"
#include "URLCredential.h"
#include "URLProtectionSpace.h"
#include "platform/foundation/Error.h"

namespace platform::net {

class URLAuthenticationChallenge {
 public:
  URLAuthenticationChallenge(URLProtectionSpace space, std::optional<URLCredential> proposedCredential,
                             int previousFailureCount, HTTPURLResponse failureResponse, unsigned long long identifier)
      : space_(std::move(space)),
        proposed_(std::move(proposedCredential)),
        previousFailureCount_(previousFailureCount),
        failureResponse_(std::move(failureResponse)),
        identifier_(identifier) {}

  const URLProtectionSpace& protectionSpace() const { return space_; }
  const std::optional<URLCredential>& proposedCredential() const { return proposed_; }
  int previousFailureCount() const { return previousFailureCount_; }
  const HTTPURLResponse& failureResponse() const { return failureResponse_; }
  std::optional<foundation::Error> error() const { return std::nullopt; }
  // Which challenge of its connection this is; a stale answer is ignored.
  unsigned long long identifier() const { return identifier_; }

 private:
  URLProtectionSpace space_;
  std::optional<URLCredential> proposed_;
  int previousFailureCount_;
  HTTPURLResponse failureResponse_;
  unsigned long long identifier_;
};

}  // namespace platform::net
