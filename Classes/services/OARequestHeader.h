#pragma once
// The OAuth Echo value: a complete OAuth 1.0a Authorization value signed for a GET of the service's
// credential-verification address, which an outside host replays to learn who uploads.
#include <optional>
#include <string>

#include "Classes/api/OAConsumer.h"
#include "Classes/api/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/api/OAToken.h"

namespace veltrin {

class OARequestHeader {
 public:
  OARequestHeader(std::string provider, std::optional<std::string> method, OAConsumer consumer, OAToken token,
                  std::string realm);

  // A fresh value (new timestamp, nonce and signature) on each call.
  std::string generateRequestHeaders();

  const std::string& provider() const { return provider_; }
  const std::optional<std::string>& method() const { return method_; }
  const std::string& realm() const { return realm_; }
  const std::string& signature() const { return signature_; }
  const std::string& nonce() const { return nonce_; }
  const std::string& timestamp() const { return timestamp_; }

 private:
  void _generateTimestamp();
  void _generateNonce();
  std::string _signatureBaseString() const;

  OAConsumer consumer_;
  OAToken token_;
  std::string provider_;
  std::optional<std::string> method_;
  std::string realm_;
  std::string signature_;
  OAHMAC_SHA1SignatureProvider signatureProvider_;
  std::string nonce_;
  std::string timestamp_;
};

}  // namespace veltrin
