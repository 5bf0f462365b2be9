/*
 * Hands a photo or a video to the upload engine and turns the engine's answer into a call on the
 * delegate. Both upload methods note the kind in isVid_, and the success and failure callbacks
 * read it to choose between the delegate's photo and video methods.
 */
#include "YFrogClient.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {
namespace {

std::string yfrogUploadAddress() {
  return OutsideServiceHosts::address(OutsideServiceHosts::YFrog) + "/api/xauth_upload";
}

}  // namespace

void YFrogClient::upload(const platform::graphics::Image& image, const std::string& m) {
  isVid_ = false;
  picEngine()->uploadPicture(image, m, yfrogUploadAddress(), apiKey("YFrogDeveloperKey"), provider(false));
}

void YFrogClient::uploadVideo(const std::string& path, const std::string& m) {
  // Set before the engine is asked, so that an answer finds the right kind.
  isVid_ = true;
  picEngine()->uploadVideo(path, m, yfrogUploadAddress(), apiKey("YFrogDeveloperKey"), provider(false));
}

void YFrogClient::yFrogDidFinishUpload(UploadEngine&, const std::string& mediaId) {
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      // A media id of abc is reported as the yfrog address followed by /abc.
      target.YFrogVideoClientDidPost(*this, OutsideServiceHosts::address(OutsideServiceHosts::YFrog) + "/" + mediaId);
    } else {
      target.YFrogClientDidPost(*this, mediaId);
    }
  });
}

void YFrogClient::YFrogClientDidFail(UploadEngine&, const std::string&, const std::string&) { fail(); }

void YFrogClient::twitpicDidFailUpload(const UploadResult&) { fail(); }

// Both failure callbacks end here; the engine's own error text is dropped for a fixed one.
void YFrogClient::fail() {
  report([&](MediaClientDelegate& target) {
    if (isVid_) {
      target.YFrogVideoClientDidFail(*this, "YFROG Error", "Error");
    } else {
      target.YFrogClientDidFail(*this, "YFROG Error", "Error");
    }
  });
}

}  // namespace veltrin
