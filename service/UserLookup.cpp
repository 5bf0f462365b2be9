/*
 * Turns the user a request names into a stored record, where the first parameter present decides
 * alone, even if it matches nobody.
 */
#include "UserLookup.h"

#include "ApiCall.h"
#include "Store.h"

namespace veltrin::service {

std::optional<UserRecord> UserLookup::byText(Store& store, const std::string& idOrName) {
  int64_t id = 0;
  if (ApiCall::parseSigned(idOrName, &id)) {
    // A number without a matching id falls through to the name lookup, since a screen name may
    // consist of digits.
    if (auto user = store.userById(id)) return user;
  }
  // Longer texts are refused without asking the store.
  if (idOrName.empty() || idOrName.size() > 40) return std::nullopt;
  return store.userByScreenName(idOrName);
}

std::optional<UserRecord> UserLookup::fromParameters(Store& store, const ApiCall& call) {
  if (call.has("screen_name")) return store.userByScreenName(call.param("screen_name"));
  if (call.has("user_id")) {
    int64_t id = 0;
    if (!ApiCall::parseSigned(call.param("user_id"), &id)) return std::nullopt;
    return store.userById(id);
  }
  if (call.has("id")) return byText(store, call.param("id"));
  return std::nullopt;
}

bool UserLookup::namesUser(const ApiCall& call) {
  return call.has("screen_name") || call.has("user_id") || call.has("id");
}

}  // namespace veltrin::service
