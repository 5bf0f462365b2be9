#pragma once
// Puts one photo on Twitgoo, which answers in its own XML dialect with a media id.
#include "HostUploadClient.h"

namespace veltrin {

class TwitGoo : public HostUploadClient {
 public:
  using HostUploadClient::HostUploadClient;
  static std::shared_ptr<TwitGoo> create(std::weak_ptr<MediaClientDelegate> target, int ii) {
    return make<TwitGoo>(std::move(target), ii);
  }

  void upload(const platform::graphics::Image& image, const std::string& m);

  void yFrogDidFinishUpload(UploadEngine& engine, const std::string& mediaId) override;
  void YFrogClientDidFail(UploadEngine& engine, const std::string& error, const std::string& detail) override;
  // A failed request.
  void twitpicDidFailUpload(const UploadResult& result) override;

 private:
  void fail();
};

}  // namespace veltrin
