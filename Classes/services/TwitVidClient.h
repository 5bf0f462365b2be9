#pragma once
// The render service's two-step video upload. Step 1 (startVideoUpload) announces the upload with the
// account's name and returns XML whose "uploadInfo" element carries the video's link and the address to
// send it to; step 2 (uploadVideoData, on a second client) PUTs the file there. A success performs the
// action with the client and the reply text; anything else reaches the target's TwitVidClientDidFail.
#include <string>

#include "ActionServiceClient.h"
#include "MultipartText.h"

namespace veltrin {

class TwitVidClient : public ActionServiceClient<TwitVidClient> {
 public:
  using ActionServiceClient::ActionServiceClient;

  void startVideoUpload();
  // A missing or unreadable file reports "Can't find Video".
  void uploadVideoData(const std::string& path, const std::string& toLink);
  static std::string nameValString(const MultipartFields& fields) { return multipartText(fields); }

  std::string statusTitle(int statusCode) const override { return "Yfrog Error: " + std::to_string(statusCode); }
  std::string statusDetail() const override { return "Yfrog Error"; }
  void fail(const std::string& error, const std::string& detail) override;

 private:
  void failLater(const std::string& error, const std::string& detail);
};

}  // namespace veltrin
