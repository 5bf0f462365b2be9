#pragma once
// Puts one photo or one video on yfrog, which answers in XML with a media id: a photo reports the id
// itself, a video the link to its page.
#include "HostUploadClient.h"

namespace veltrin {

class YFrogClient : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<YFrogClient> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<YFrogClient>(std::move(target), ii);
  }

  void upload(const platform::graphics::Image& image, const std::string& m);
  void uploadVideo(const std::string& path, const std::string& m);

  void yFrogDidFinishUpload(UploadEngine& engine, const std::string& mediaId) override;
  void YFrogClientDidFail(UploadEngine& engine, const std::string& error, const std::string& detail) override;
  // A failed request or a missing video file.
  void twitpicDidFailUpload(const UploadResult& result) override;

 private:
  void fail();
};

}  // namespace veltrin
