#include "TwitLongerClient.h"

#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "HostUploadClient.h"
#include "MediaAppServices.h"
#include "ServiceReplies.h"

namespace veltrin {

TwitLongerClient::TwitLongerClient(std::weak_ptr<MediaClientDelegate> target, Action action)
    : ServiceConnection(target), target_(std::move(target)), action_(std::move(action)) {}

std::string TwitLongerClient::urlEncodeValue(const std::string& text) { return percentEncodeAllBut(text, "-_.~"); }

void TwitLongerClient::postToTwitLonger(const std::string& text, std::int64_t, int) {
  setNeedAuth(false);
  MediaAppServices* shell = MediaAppServices::getDelegate();
  const MultipartFields fields = {
      {"application", "landscape"},
      {"api_key", HostUploadClient::apiKey("TwitLongerAPIKey").value_or("")},
      {"username", shell ? shell->activeUsername() : std::string()},
      {"message", urlEncodeValue(text)},
  };
  const std::string body = nameValString(fields);
  postIMAGE(OutsideServiceHosts::address(OutsideServiceHosts::TwitLonger) + "/api_post",
            platform::foundation::Data(body.begin(), body.end()));
}

void TwitLongerClient::getFullText(const std::string& messageId) {
  setNeedAuth(false);
  get(OutsideServiceHosts::address(OutsideServiceHosts::TwitLonger) + "/api_read/" + messageId, true);
}

void TwitLongerClient::callBackWith(const std::string&, std::int64_t) {}

void TwitLongerClient::fail(const std::string& error, const std::string& detail) {
  if (auto target = target_.lock()) target->TwitLongerClientDidFail(*this, error, detail);
}

void TwitLongerClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  if (ServiceReplies::isSuccess(statusCode())) {
    if (action_ && !target_.expired()) action_(*this, text);
  } else {
    fail("TwitLonger Error: " + std::to_string(statusCode()), "TwitLonger Error");
  }
}

void TwitLongerClient::ServiceConnectionDidFailWithError(const platform::foundation::Error& error) {
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  auto [title, detail] = ServiceReplies::connectionFailure(error);
  fail(title, detail);
}

}  // namespace veltrin
