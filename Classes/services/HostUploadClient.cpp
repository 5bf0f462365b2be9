/*
 * Ties an upload engine to its client and supplies what the host clients build on: the signing
 * token, a key lookup and a reader for decoded replies.
 */
#include "HostUploadClient.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/ServiceHosts.h"
#include "MediaAppServices.h"

namespace veltrin {

HostUploadClient::HostUploadClient(std::weak_ptr<MediaClientDelegate> target, int imageIndex)
    : delegate_(std::move(target)), imageIndex_(imageIndex) {}

// Runs after construction, from make(), because shared_from_this() needs a shared_ptr that already
// owns the client.
void HostUploadClient::attachEngine() {
  picEngine_ = UploadEngine::twitpicEngineWithDelegate(
      std::static_pointer_cast<UploadEngineDelegate>(shared_from_this()));
  MediaAppServices* shell = MediaAppServices::getDelegate();
  picEngine_->setAccessToken(OAToken::fromHTTPResponseBody(shell ? shell->activeTokenInfo() : std::string()));
}

void HostUploadClient::cancel() {
  if (picEngine_) picEngine_->cancel();
}

std::string HostUploadClient::provider(bool json) {
  return "https://" + ServiceHosts::current().apiSecure + "/1/account/verify_credentials" + (json ? ".json" : ".xml");
}

std::optional<std::string> HostUploadClient::apiKey(const char* name) {
  std::string key = ConsumerKeys::value(name);
  if (key.empty()) return std::nullopt;
  return key;
}

// Descends one dictionary per member, so a path of two names reads reply[first][second]. The type
// is tested before each step, and an empty path reads the reply itself as the string.
std::optional<std::string> HostUploadClient::linkIn(const UploadResult& result, std::initializer_list<const char*> path) {
  if (!result.parsedResponse) return std::nullopt;
  const platform::foundation::Value* value = &*result.parsedResponse;
  for (const char* member : path) {
    if (!value->isDictionary()) return std::nullopt;
    value = &(*value)[member];
  }
  const auto* text = value->asString();
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

}  // namespace veltrin
