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
};

}  // namespace veltrin::service
