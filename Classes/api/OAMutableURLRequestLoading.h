#pragma once
// A signed request handed to URL loading: the same address, method, header fields (the Authorization
// header included once prepared), body, time-out, cache policy and cookie handling.
#include <optional>

#include "OAMutableURLRequest.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

// nullopt when the address is not a URL.
std::optional<platform::net::URLRequest> URLRequestForLoading(const OAMutableURLRequest& request);

}  // namespace veltrin
