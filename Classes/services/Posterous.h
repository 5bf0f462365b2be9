#pragma once
// Puts one photo or one video on the blog service; the link comes back in the reply's "url".
#include "HostUploadClient.h"

namespace veltrin {

class Posterous : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<Posterous> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<Posterous>(std::move(target), ii);
  }

  void upload(const platform::graphics::Image& image, const std::string& m);
  void uploadVideo(const std::string& path, const std::string& m);

  void twitpicDidFinishUpload(const UploadResult& result) override;
  void twitpicDidFailUpload(const UploadResult& result) override;

 private:
  void fail(const char* detail);
};

}  // namespace veltrin
