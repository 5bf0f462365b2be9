#pragma once
// Finds the user a request names, by screen_name, user_id or id (a number or a screen name).
#include <optional>
#include <string>

#include "Records.h"

namespace veltrin::service {

class ApiCall;
class Store;

class UserLookup {
 public:
  static std::optional<UserRecord> byText(Store& store, const std::string& idOrName);
  // From the call's parameters; nothing when none is given or the user is unknown.
  static std::optional<UserRecord> fromParameters(Store& store, const ApiCall& call);
  static bool namesUser(const ApiCall& call);
};

}  // namespace veltrin::service
