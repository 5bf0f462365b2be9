/*
 * Plain value type pairing a login with its lifetime; it stores nothing beyond its own fields.
 */
#pragma once
// A user name and password with how long they are kept.
#include <string>

namespace platform::net {

class URLCredential {
 public:
  enum class Persistence { None, ForSession, Permanent };

  URLCredential() = default;
  URLCredential(std::string user, std::string password, Persistence persistence)
      : user_(std::move(user)), password_(std::move(password)), persistence_(persistence) {}

  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // An empty password counts as none, so a deliberately blank one looks the same as a missing one.
  bool hasPassword() const { return !password_.empty(); }
  Persistence persistence() const { return persistence_; }
  // Persistence takes part too: equal logins kept None and ForSession differ.
  bool operator==(const URLCredential&) const = default;

 private:
  std::string user_;
  std::string password_;
  Persistence persistence_ = Persistence::None;
};

}  // namespace platform::net
