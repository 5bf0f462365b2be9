/*
 * Sends a video through the shared picture engine and turns the engine's answer into one call on
 * the media delegate, either the link or a fixed error text.
 */
#include "RealTwitVidClient.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {

void RealTwitVidClient::uploadVideo(const std::string& path, const std::string& m) {
  isVid_ = true;
  picEngine()->uploadVideo(path, m, OutsideServiceHosts::address(OutsideServiceHosts::TwitVid) + "/api/upload",
                           std::nullopt, provider(true));
}

void RealTwitVidClient::twitpicDidFinishUpload(const UploadResult& result) {
  // Looks for media_url inside rsp; an upload that finished without that link is reported as a
  // failure.
  std::optional<std::string> link = linkIn(result, {"rsp", "media_url"});
  report([&](MediaClientDelegate& target) {
    if (link) {
      target.RealTwitVidClientDidPost(*this, *link);
    } else {
      target.RealTwitVidClientDidFail(*this, "TwitVid Error", "Sorry");
    }
  });
}

void RealTwitVidClient::twitpicDidFailUpload(const UploadResult&) {
  report([&](MediaClientDelegate& target) { target.RealTwitVidClientDidFail(*this, "TwitVid Error", "Sorry"); });
}

}  // namespace veltrin
