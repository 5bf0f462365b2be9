#pragma once
// One entry of the session credential store: credentials a server or proxy accepted in this process run,
// with the authentication object they were applied with. Entries are compared by the identity of their
// credentials dictionary.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::net {
class HTTPAuthentication;
}

namespace veltrin {

struct SessionCredentials {
  std::shared_ptr<platform::net::HTTPAuthentication> authentication;
  std::shared_ptr<const platform::foundation::Dictionary> credentials;
  std::optional<platform::foundation::URL> url;  // server entries
  std::string authenticationScheme;
  std::optional<std::string> authenticationRealm;
  std::string host;  // proxy entries
  int port = 0;
};

}  // namespace veltrin
