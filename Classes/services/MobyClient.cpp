/*
 * Sends photos and videos to one upload address through the shared picture engine, then translates
 * the engine's common callbacks into the target's separate photo and video callbacks. isVid_ is
 * the only record of which kind was sent, so it is set before the upload starts and must stay
 * unchanged until the reply has been reported.
 */
#include "MobyClient.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {
namespace {

std::string mobyUploadAddress() {
  return OutsideServiceHosts::address(OutsideServiceHosts::MobypictureAPI) + "/2.0/upload.json";
}

}  // namespace

void MobyClient::upload(const platform::graphics::Image& image, const std::string& m) {
  isVid_ = false;
  picEngine()->uploadPicture(image, m, mobyUploadAddress(), apiKey("MobypictureAPIKey"), provider(true));
}

void MobyClient::uploadVideo(const std::string& path, const std::string& m) {
  isVid_ = true;
  picEngine()->uploadVideo(path, m, mobyUploadAddress(), apiKey("MobypictureAPIKey"), provider(true));
}

void MobyClient::twitpicDidFinishUpload(const UploadResult& result) {
  std::optional<std::string> link = linkIn(result, {"media", "mediaurl"});
  // A completed upload still counts as failed when its reply contains no link.
  if (!link) return fail();
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      target.mobyClientVideoDidPost(*this, *link);
    } else {
      target.mobyClientDidPost(*this, *link);
    }
  });
}

void MobyClient::twitpicDidFailUpload(const UploadResult&) { fail(); }

void MobyClient::fail() {
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      target.mobyClientVideoDidFail(*this, "Mobypicture Error", "Sorry");
    } else {
      target.mobyClientDidFail(*this, "Mobypicture Error", "Sorry");
    }
  });
}

}  // namespace veltrin
