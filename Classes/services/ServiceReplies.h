#pragma once
// Reply rules the connection-based clients share.
#include <string>
#include <utility>

#include "platform/foundation/Error.h"

namespace veltrin {

struct ServiceReplies {
  // 200, 201 and 202: the service took the request.
  static bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode <= 202; }
  // Title and detail of a failed connection: a refused authentication (also an account that cannot
  // sign) reads "Authentication Failed", anything else "Connection Failed" with the error's text.
  static std::pair<std::string, std::string> connectionFailure(const platform::foundation::Error& error);
};

}  // namespace veltrin
