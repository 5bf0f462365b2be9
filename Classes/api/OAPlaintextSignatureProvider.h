#pragma once
#include "OASignatureProviding.h"

namespace veltrin {

// The PLAINTEXT method: the signature is the key text itself.
class OAPlaintextSignatureProvider : public OASignatureProviding {
 public:
  std::string name() const override { return "PLAINTEXT"; }
  std::string signClearText(std::string_view, std::string_view secret) const override { return std::string(secret); }
};

}  // namespace veltrin
