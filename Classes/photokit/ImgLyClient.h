#pragma once
// Uploads one photo to the image host as a form (user name, password, message, source key and the photo
// as JPEG) and reports the stored photo's link, or a titled failure, to its delegate. The client keeps
// itself alive while the upload runs and lets go of itself after its one callback; cancel() ends the
// upload with no callback.
#include <memory>
#include <optional>
#include <string>

#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequestDelegate.h"
#include "PhotoUploadClientDelegate.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class ImgLyClient : public HTTPRequestDelegate, public std::enable_shared_from_this<ImgLyClient> {
 public:
  // Begins every failure title and detail of its own.
  static constexpr const char* kDisplayName = "img.ly";
  static constexpr const char* kSourceKey = "zkklhhs";
  static constexpr size_t kMessageLimit = 40;
  static constexpr const char* kMediaPattern =
      "<mediaurl>(((http(s?))\\:\\/\\/)([-0-9a-zA-Z]+\\.)+[a-zA-Z]{2,6}(\\:[0-9]+)?(\\/[-0-9a-zA-Z_#!:.?+=&%@~*\\';,/$]*)?)</mediaurl>";
  static constexpr const char* kErrorPattern = "<err +code=\"([0-9]+)\" +msg=\"([A-Za-z0-9\\. ]+)\" */>";

  // initWithTarget::
  static std::shared_ptr<ImgLyClient> create(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex);
  ImgLyClient(std::weak_ptr<PhotoUploadClientDelegate> delegate, int imageIndex);
  ~ImgLyClient() override;

  // upload::::
  void upload(const platform::graphics::Image& image, const std::string& userName, const std::string& password,
              const std::string& message);
  void requestFinished(HTTPRequest& request) override;
  void requestFailed(HTTPRequest& request) override;
  void cancel();

  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index) { imageIndex_ = index; }
  const std::shared_ptr<HTTPFormDataRequest>& pRequest() const { return pRequest_; }

  // The message as sent: over 40 characters, its first 40 and "...".
  static std::string shortenedMessage(const std::string& message);

 private:
  void fail(const std::string& title, const std::string& detail);
  void finish();
  void setIndicator(bool on);

  int imageIndex_ = 0;
  std::weak_ptr<PhotoUploadClientDelegate> delegate_;
  std::shared_ptr<HTTPFormDataRequest> pRequest_;
  std::shared_ptr<ImgLyClient> self_;  // held while the upload runs
  bool indicatorOn_ = false;
};

}  // namespace veltrin
