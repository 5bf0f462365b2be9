#pragma once
// What the endpoint groups share: the data, the renderer, the signature checks and the settings.
#include <cstdint>
#include <string>

#include "KeyFile.h"

namespace veltrin::service {

class Store;
class JsonRenderer;
class OAuthVerifier;

struct ServiceContext {
  Store& store;
  JsonRenderer& renderer;
  OAuthVerifier& verifier;
  const KeyFile& keys;
  std::string dataFolder;
  uint64_t seed = 0;
  std::string address;     // "127.0.0.1:port" of the http side
  std::string tlsAddress;  // the same of the https side
  int64_t requestTokenLifetime = 15 * 60;
};

}  // namespace veltrin::service
