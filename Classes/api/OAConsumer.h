#pragma once
// The application's consumer key pair, as registered with the service.
#include <string>
#include <utility>

#include "OAKeyPair.h"

namespace veltrin {

class OAConsumer : public OAKeyPair {
 public:
  OAConsumer(std::string key, std::string secret) : OAKeyPair(std::move(key), std::move(secret)) {}
};

}  // namespace veltrin
