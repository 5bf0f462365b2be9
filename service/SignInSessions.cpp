/*
 * Hands out random session ids on sign-in and maps a Cookie header back to the user. Both methods
 * lock the same map, and the caller supplies the time. A session counts up to and including its
 * expiry second.
 */
#include "SignInSessions.h"

#include "Crypto.h"

namespace veltrin::service {

std::string SignInSessions::open(int64_t userId, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only this sweep removes sessions, so expired ones stay in the map until the next sign-in;
  // userOf therefore checks the expiry itself.
  for (auto it = sessions_.begin(); it != sessions_.end();) it = it->second.expires < now ? sessions_.erase(it) : std::next(it);
  std::string id = Crypto::randomToken(32);
  sessions_[id] = {userId, now + kLifetimeSeconds};
  return id;
}

std::optional<int64_t> SignInSessions::userOf(const std::string& cookieHeader, int64_t now) {
  std::string prefix = std::string(kCookieName) + "=";
  size_t pos = 0;
  while (pos < cookieHeader.size()) {
    size_t end = cookieHeader.find(';', pos);
    if (end == std::string::npos) end = cookieHeader.size();
    std::string item = cookieHeader.substr(pos, end - pos);
    size_t first = item.find_first_not_of(' ');
    // The prefix includes the equals sign, so a cookie whose name merely starts with kCookieName
    // does not match. After an unknown or expired value the scan goes on to later cookies.
    if (first != std::string::npos && item.compare(first, prefix.size(), prefix) == 0) {
      std::string value = item.substr(first + prefix.size());
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = sessions_.find(value);
      if (it != sessions_.end() && it->second.expires >= now) return it->second.userId;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace veltrin::service
