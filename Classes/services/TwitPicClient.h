#pragma once
// Puts one photo on TwitPic; the link comes back in the reply's "url".
#include "HostUploadClient.h"

namespace veltrin {

class TwitPicClient : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<TwitPicClient> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<TwitPicClient>(std::move(target), ii);
  }

  void upload(const platform::graphics::Image& image, const std::string& m);

  void twitpicDidFinishUpload(const UploadResult& result) override;
  void twitpicDidFailUpload(const UploadResult& result) override;
};

}  // namespace veltrin
