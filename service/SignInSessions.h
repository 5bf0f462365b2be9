#pragma once
// Browser sessions of the authorisation page: a random cookie value stands for a signed-in user, so
// a second sign-in can skip the password unless force_login asks for it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace veltrin::service {

class SignInSessions {
 public:
  static constexpr const char* kCookieName = "veltrin_session";
  static constexpr int64_t kLifetimeSeconds = 3600;

  std::string open(int64_t userId, int64_t now);
  std::optional<int64_t> userOf(const std::string& cookieHeader, int64_t now);

 private:
  struct Session {
    int64_t userId;
    int64_t expires;
  };
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
};

}  // namespace veltrin::service
