#pragma once
// A key with its secret, as OAuth pairs them for consumers and tokens.
#include <string>
#include <utility>

namespace veltrin {

class OAKeyPair {
 public:
  OAKeyPair() = default;
  OAKeyPair(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

  const std::string& key() const { return key_; }
  void setKey(std::string key) { key_ = std::move(key); }
  const std::string& secret() const { return secret_; }
  void setSecret(std::string secret) { secret_ = std::move(secret); }

 protected:
  std::string key_;
  std::string secret_;
};

}  // namespace veltrin
