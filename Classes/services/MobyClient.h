#pragma once
// Puts one photo or one video on Mobypicture; the link comes back in the reply's "media"."mediaurl".
// Its video uploads carry no Echo credentials.
#include "HostUploadClient.h"

namespace veltrin {

class MobyClient : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<MobyClient> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<MobyClient>(std::move(target), ii);
  }

  void upload(const platform::graphics::Image& image, const std::string& m);
  void uploadVideo(const std::string& path, const std::string& m);

  void twitpicDidFinishUpload(const UploadResult& result) override;
  void twitpicDidFailUpload(const UploadResult& result) override;

 private:
  void fail();
};

}  // namespace veltrin
