#pragma once
// The blog service's older video upload, with the blog account's own name and password (no Echo):
// one multipart POST of the file with the tweet text, whose XML reply carries the video's address.
// The client lives until its answer, then lets itself go; cancel() stops it with no callback.
#include <memory>
#include <string>

#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequestDelegate.h"
#include "MediaClientDelegate.h"
#include "MultipartText.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

class PosterousVideo : public HTTPRequestDelegate, public std::enable_shared_from_this<PosterousVideo> {
 public:
  static constexpr int kMessageLength = 40;

  PosterousVideo(std::weak_ptr<MediaClientDelegate> target, int imageIndex);
  static std::shared_ptr<PosterousVideo> create(std::weak_ptr<MediaClientDelegate> target, int imageIndex) {
    return std::make_shared<PosterousVideo>(std::move(target), imageIndex);
  }
  ~PosterousVideo() override;

  static std::string nameValString(const MultipartFields& fields) { return multipartText(fields); }
  // The "message" field: the text cut to its first 40 characters and "..." when longer.
  static std::string shortMessage(const std::string& text);
  // A missing or unreadable file reports "Can't find Video".
  void uploadVideo(const std::string& path, const std::string& username, const std::string& password,
                   const std::string& text);
  void cancel();

  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index) { imageIndex_ = index; }
  const std::shared_ptr<HTTPFormDataRequest>& pRequest() const { return pRequest_; }

  void requestFinished(HTTPRequest& request) override;
  void requestFailed(HTTPRequest& request) override;

 private:
  void post(const std::string& link);
  void fail(const std::string& error, const std::string& detail);
  // Ends the upload: the client lets itself go after this run-loop turn.
  void finish();

  int imageIndex_;
  std::weak_ptr<MediaClientDelegate> delegate_;
  std::shared_ptr<HTTPFormDataRequest> pRequest_;
  std::shared_ptr<PosterousVideo> inFlight_;
  platform::foundation::RunLoop::TaskId pendingFailure_ = 0;
};

}  // namespace veltrin
