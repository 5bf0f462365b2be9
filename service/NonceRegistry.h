#pragma once
// Remembers the nonces seen inside the time-stamp window so that a replayed request is refused.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace veltrin::service {

class NonceRegistry {
 public:
  explicit NonceRegistry(int64_t windowSeconds) : window_(windowSeconds) {}
  // false when the same consumer, token and nonce were already used; otherwise remembers them.
  bool remember(const std::string& consumerKey, const std::string& token, const std::string& nonce,
                int64_t timestamp, int64_t now);
  size_t size() const;

 private:
  int64_t window_;
  mutable std::mutex mutex_;
  std::map<std::string, int64_t> seen_;  // key -> time stamp of the request
  int64_t lastPrune_ = 0;
};

}  // namespace veltrin::service
