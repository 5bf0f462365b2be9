/*
 * Looks keys up in two property lists, the one in the data home before the bundle's. Both are read
 * again on each call and nothing is kept between calls.
 */
#include "ConsumerKeys.h"

#include <optional>

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace veltrin {
namespace {

using platform::foundation::Paths;
using platform::foundation::PropertyList;
using platform::foundation::Value;

// The member of the first file that has it as a non-empty string.
std::string lookUp(const std::optional<Value>& user, const std::optional<Value>& bundle, const char* key) {
  // Precedence holds per key, not per file: a user file with only the secret still leaves the
  // consumer key to the bundle. An empty string or a member that is not a string counts as absent.
  for (const std::optional<Value>* file : {&user, &bundle}) {
    if (*file) {
      if (const auto* text = (**file)[key].asString(); text && !text->empty()) return *text;
    }
  }
  return {};
}

std::optional<Value> readIfPresent(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return PropertyList::readFile(path);
}

}  // namespace

OAConsumer ConsumerKeys::applicationConsumer() {
  std::optional<Value> user = readIfPresent(Paths::dataHome() + "/" + kFileName);
  std::optional<Value> bundle = readIfPresent(Paths::resourcePath(kFileName));
  return OAConsumer(lookUp(user, bundle, kConsumerKey), lookUp(user, bundle, kConsumerSecret));
}

std::string ConsumerKeys::value(const char* key) {
  std::optional<Value> user = readIfPresent(Paths::dataHome() + "/" + kFileName);
  std::optional<Value> bundle = readIfPresent(Paths::resourcePath(kFileName));
  return lookUp(user, bundle, key);
}

}  // namespace veltrin
