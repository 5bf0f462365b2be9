/*
 * Builds the requests for posting a long text and for reading one back, and hands failures to the
 * target. Both requests turn authentication off before they start, and the post names the user in
 * a form field instead.
 */
#include "TwitLongerClient.h"

#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/OutsideServiceHosts.h"
#include "HostUploadClient.h"
#include "MediaAppServices.h"

namespace veltrin {

std::string TwitLongerClient::urlEncodeValue(const std::string& text) { return percentEncodeAllBut(text, "-_.~"); }

void TwitLongerClient::postToTwitLonger(const std::string& text, std::int64_t, int) {
  setNeedAuth(false);
  MediaAppServices* shell = MediaAppServices::getDelegate();
  // A missing API key or shell is sent as an empty field; the post still goes out.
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

std::string TwitLongerClient::statusTitle(int statusCode) const {
  return "TwitLonger Error: " + std::to_string(statusCode);
}

void TwitLongerClient::fail(const std::string& error, const std::string& detail) {
  // The target is held weakly; once it is gone the failure is dropped.
  if (auto delegate = target().lock()) delegate->TwitLongerClientDidFail(*this, error, detail);
}

}  // namespace veltrin
