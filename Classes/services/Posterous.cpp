/*
 * Uploads a photo or a video through the shared picture engine and turns the engine's answer into
 * the matching delegate call. Each upload method first records the kind in isVid_, and the success
 * and failure paths read it later to choose between the photo and video callbacks. One client
 * should therefore carry one upload at a time.
 */
#include "Posterous.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {
namespace {

std::string posterousUploadAddress() {
  return OutsideServiceHosts::address(OutsideServiceHosts::Posterous) + "/api2/upload.json";
}

}  // namespace

void Posterous::upload(const platform::graphics::Image& image, const std::string& m) {
  isVid_ = false;
  picEngine()->uploadPicture(image, m, posterousUploadAddress(), std::nullopt, provider(true));
}

void Posterous::uploadVideo(const std::string& path, const std::string& m) {
  isVid_ = true;
  picEngine()->uploadVideo(path, m, posterousUploadAddress(), std::nullopt, provider(true));
}

void Posterous::twitpicDidFinishUpload(const UploadResult& result) {
  // A finished upload whose reply has no "url" is reported as a failure, since there is no link to
  // hand on.
  std::optional<std::string> link = linkIn(result, {"url"});
  if (!link) return fail("Error");
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      target.PosterousVideoDidPost(*this, *link);
    } else {
      target.PosterousDidPost(*this, *link);
    }
  });
}

void Posterous::twitpicDidFailUpload(const UploadResult& result) {
  // Only status 401 is told apart, as a login problem; a 500, for example, becomes plain "Error".
  fail(result.statusCode() == 401 ? "Auth Error" : "Error");
}

void Posterous::fail(const char* detail) {
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      target.PosterousVideoDidFail(*this, "Posterous Error", detail);
    } else {
      target.PosterousDidFail(*this, "Posterous Error", detail);
    }
  });
}

}  // namespace veltrin
