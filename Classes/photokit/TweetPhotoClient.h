#pragma once
// Uploads one photo to the photo service's upload endpoint as a hand-built multipart body (line feeds
// only; user name, password, API key, then the photo as PNG) through the service connection, and
// reports the stored photo's link, or a titled failure, to its delegate. Success is a 201 reply naming
// the link. The client lets go of itself after its callback.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/api/ServiceConnection.h"
#include "PhotoUploadClientDelegate.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class TweetPhotoClient : public ServiceConnection {
 public:
  static constexpr const char* kMediaPattern =
      "<MediaUrl>(((http(s?))\\:\\/\\/)([-0-9a-zA-Z]+\\.)+[a-zA-Z]{2,6}(\\:[0-9]+)?(\\/[-0-9a-zA-Z_#!:.?+=&%@~*\\';,/$]*)?)</MediaUrl>";
  using Fields = std::vector<std::pair<std::string, std::string>>;

  // initWithTarget::
  static std::shared_ptr<TweetPhotoClient> create(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex);
  TweetPhotoClient(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex);

  // The parts of the text fields, in order, without a closing delimiter.
  static std::string nameValString(const Fields& fields);
  // The whole body for the photo's PNG bytes.
  static platform::foundation::Data body(const Fields& fields, const platform::foundation::Data& png);
  // upload:::: (the message is not sent)
  void upload(const platform::graphics::Image& image, const std::string& userName, const std::string& password,
              const std::string& message);

  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;
  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  // A refused authentication challenge.
  void didCancelAuthenticationChallenge();
  using ServiceConnection::didCancelAuthenticationChallenge;  // the connection's own overload stays callable

  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index) { imageIndex_ = index; }

 private:
  void report(bool success, const std::string& first, const std::string& detail);

  std::weak_ptr<PhotoUploadClientDelegate> uploadDelegate_;
  int imageIndex_ = 0;
};

}  // namespace veltrin
