#include "NonceRegistry.h"

namespace veltrin::service {

bool NonceRegistry::remember(const std::string& consumerKey, const std::string& token, const std::string& nonce,
                             int64_t timestamp, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (now - lastPrune_ > 60) {
    // A nonce older than the window can no longer be replayed: its time stamp would be refused.
    for (auto it = seen_.begin(); it != seen_.end();) {
      it = it->second < now - window_ - 1 ? seen_.erase(it) : std::next(it);
    }
    lastPrune_ = now;
  }
  std::string key = consumerKey + '\n' + token + '\n' + nonce;
  return seen_.emplace(key, timestamp).second;
}

size_t NonceRegistry::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_.size();
}

}  // namespace veltrin::service
