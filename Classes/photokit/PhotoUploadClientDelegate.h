#pragma once
// What the creator of the two photo upload clients (the composer) hears back: one success or one failure
// per upload, with the client, so it can tell which photo (the client's imageIndex) the answer is for.
#include <string>

namespace veltrin {

class ImgLyClient;
class TweetPhotoClient;

class PhotoUploadClientDelegate {
 public:
  virtual ~PhotoUploadClientDelegate() = default;

  // The link under which the host stores the photo.
  virtual void ImgLyClientDidPost(ImgLyClient& client, const std::string& mediaId) = 0;
  virtual void ImgLyClientDidFail(ImgLyClient& client, const std::string& error, const std::string& detail) = 0;
  virtual void TweetPhotoClientDidPost(TweetPhotoClient& client, const std::string& mediaId) = 0;
  virtual void TweetPhotoClientDidFail(TweetPhotoClient& client, const std::string& error, const std::string& detail) = 0;
};

}  // namespace veltrin
