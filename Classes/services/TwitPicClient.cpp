/*
 * Sends a photo with the API key through the shared picture engine, then reports the reply's link
 * or an error to the media delegate.
 */
#include "TwitPicClient.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {

void TwitPicClient::upload(const platform::graphics::Image& image, const std::string& m) {
  picEngine()->uploadPicture(image, m, OutsideServiceHosts::address(OutsideServiceHosts::TwitPicAPI) + "/2/upload.json",
                             apiKey("TwitPicAPIKey"), provider(true));
}

void TwitPicClient::twitpicDidFinishUpload(const UploadResult& result) {
  // A finished upload without a url in its reply still counts as failed.
  std::optional<std::string> link = linkIn(result, {"url"});
  report([&](MediaClientDelegate& target) {
    if (link) {
      target.twitPicClientDidPost(*this, *link);
    } else {
      target.twitPicClientDidFail(*this, "TwitPic Error", "Sorry");
    }
  });
}

void TwitPicClient::twitpicDidFailUpload(const UploadResult& result) {
  // Only status 401 is told apart, so the user can see that the login was refused.
  const char* detail = result.statusCode() == 401 ? "Auth Error" : "Error";
  report([&](MediaClientDelegate& target) { target.twitPicClientDidFail(*this, "TwitPic Error", detail); });
}

}  // namespace veltrin
