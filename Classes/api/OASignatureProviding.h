#pragma once
// A signature method of OAuth 1.0a.
#include <string>
#include <string_view>

namespace veltrin {

class OASignatureProviding {
 public:
  virtual ~OASignatureProviding() = default;
  // The oauth_signature_method text.
  virtual std::string name() const = 0;
  virtual std::string signClearText(std::string_view text, std::string_view secret) const = 0;
};

}  // namespace veltrin
