#pragma once
// What the xAuth engine tells the account form. Every operation is optional.
#include <optional>
#include <string>

#include "ZTTwitterEngineDelegate.h"
#include "platform/foundation/Error.h"

namespace veltrin {

class XAuthTwitterEngineDelegate : public ZTTwitterEngineDelegate {
 public:
  // The exchange succeeded: the reply text (the account's token text) and the screen name in it; the
  // empty text when the token is cleared.
  virtual void storeCachedTwitterXAuthAccessTokenString(const std::string& /*tokenString*/,
                                                        const std::string& /*username*/) {}
  // A stored token text for the user name, asked by isAuthorized; nullopt when there is none.
  virtual std::optional<std::string> cachedTwitterXAuthAccessTokenStringForUsername(const std::string& /*username*/) {
    return std::nullopt;
  }
  // The connection failed (nullopt when none could be made).
  virtual void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>& /*error*/) {}
  // The service refused, or answered with something that is not a usable token: "Login Failed".
  virtual void twitterXAuthConnectionDidFailWithErrorString(const std::string& /*message*/) {}
};

}  // namespace veltrin
