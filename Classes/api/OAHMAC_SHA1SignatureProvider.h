#pragma once
#include "OASignatureProviding.h"

namespace veltrin {

// HMAC-SHA1 of the text under the secret, as 28 Base64 characters.
class OAHMAC_SHA1SignatureProvider : public OASignatureProviding {
 public:
  std::string name() const override { return "HMAC-SHA1"; }
  std::string signClearText(std::string_view text, std::string_view secret) const override;
};

}  // namespace veltrin
