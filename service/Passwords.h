#pragma once
// Checks a seeded or signed-up user's password against its salted hash.
#include <string>

#include "Records.h"

namespace veltrin::service {

class Passwords {
 public:
  static bool matches(const UserRecord& user, const std::string& password);
};

}  // namespace veltrin::service
