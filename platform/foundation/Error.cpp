/*
 * Keeps the description inside userInfo rather than in a field, and reads it back from there.
 */
#include "platform/foundation/Error.h"

#include <utility>

namespace platform::foundation {

Error::Error(std::string domainName, long long errorCode, std::string description, Dictionary info)
    : domain(std::move(domainName)), code(errorCode), userInfo(std::move(info)) {
  // An empty description leaves whatever info already held under this key.
  if (!description.empty()) userInfo.set(kLocalizedDescriptionKey, std::move(description));
}

std::string Error::localizedDescription() const {
  if (const Value* description = userInfo.get(kLocalizedDescriptionKey)) {
    // A description that is not text falls through to the generic sentence.
    if (const auto* text = description->asString()) return *text;
  }
  return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

}  // namespace platform::foundation
