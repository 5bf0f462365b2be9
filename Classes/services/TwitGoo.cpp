/*
 * Sends a photo through the shared picture engine and passes the outcome to the media delegate.
 * Success carries the media id on unchanged.
 */
#include "TwitGoo.h"

#include "Classes/api/OutsideServiceHosts.h"

namespace veltrin {

void TwitGoo::upload(const platform::graphics::Image& image, const std::string& m) {
  picEngine()->uploadPicture(image, m, OutsideServiceHosts::address(OutsideServiceHosts::Twitgoo) + "/api/upload",
                             std::nullopt, provider(true));
}

void TwitGoo::yFrogDidFinishUpload(UploadEngine&, const std::string& mediaId) {
  report([&](MediaClientDelegate& target) { target.TwitGooClientDidPost(*this, mediaId); });
}

// Service refusals and failed requests end in the same call; the engine's own error texts are
// dropped.
void TwitGoo::YFrogClientDidFail(UploadEngine&, const std::string&, const std::string&) { fail(); }

void TwitGoo::twitpicDidFailUpload(const UploadResult&) { fail(); }

void TwitGoo::fail() {
  report([&](MediaClientDelegate& target) { target.TwitGooClientDidFail(*this, "Error", "Error"); });
}

}  // namespace veltrin
