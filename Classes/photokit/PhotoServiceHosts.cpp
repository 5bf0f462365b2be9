/*
 * Works out the upload and service addresses from the user defaults, falling back to paths on the
 * configured API host, and looks up the API key in up to two property lists. Nothing is cached
 * here, so each call reads the settings or files again.
 */
#include "PhotoServiceHosts.h"

#include <optional>

#include "Classes/api/ServiceHosts.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {
namespace {

using platform::foundation::Paths;
using platform::foundation::PropertyList;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

// An empty stored value counts as unset and gives the fallback.
std::string setting(const char* key, const std::string& fallback) {
  std::string value = UserDefaults::standardUserDefaults().stringForKey(key);
  return value.empty() ? fallback : value;
}

// An empty path, an unreadable file and a value that is not a string all give an empty result,
// which lets apiKey() move on to its next source.
std::string keyFrom(const std::string& path, const char* key) {
  if (path.empty()) return {};
  std::optional<Value> file = PropertyList::readFile(path);
  if (!file) return {};
  const auto* text = (*file)[key].asString();
  return text ? text->str() : std::string();
}

}  // namespace

PhotoServiceHosts PhotoServiceHosts::current() {
  std::string origin = "http://" + ServiceHosts::current().api;
  PhotoServiceHosts hosts;
  hosts.photoServiceBase = setting(kPhotoServiceBaseKey, origin + kDefaultPhotoServicePath);
  hosts.imgLyUpload = setting(kImgLyUploadKey, origin + kDefaultImgLyUploadPath);
  hosts.tweetPhotoUpload = setting(kTweetPhotoUploadKey, origin + kDefaultTweetPhotoUploadPath);
  return hosts;
}

std::string PhotoServiceHosts::apiKey() {
  std::string own = keyFrom(Paths::dataHome() + "/keys.plist", kAPIKeyName);
  return own.empty() ? keyFrom(Paths::resourcePath("keys.plist"), kAPIKeyName) : own;
}

}  // namespace veltrin
