#pragma once
// Puts one video on TwitVid, with the Echo credentials as form fields; the link comes back in the
// reply's "rsp"."media_url".
#include "HostUploadClient.h"

namespace veltrin {

class RealTwitVidClient : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<RealTwitVidClient> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<RealTwitVidClient>(std::move(target), ii);
  }

  void uploadVideo(const std::string& path, const std::string& m);

  void twitpicDidFinishUpload(const UploadResult& result) override;
  void twitpicDidFailUpload(const UploadResult& result) override;
};

}  // namespace veltrin
