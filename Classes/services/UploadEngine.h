#pragma once
// The one upload engine behind the photo and video host clients: a multipart form POST of one image or
// one video file to a host, authorised with OAuth Echo (the service's credential-verification address
// and an Authorization value signed for it), and the host's JSON or XML reply read and reported to the
// delegate. Every upload ends in exactly one report, one run-loop turn later at the earliest; cancel()
// and destruction stop the upload with none.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/OAToken.h"
#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequestDelegate.h"
#include "UploadEngineDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class UploadEngine : public HTTPRequestDelegate, public std::enable_shared_from_this<UploadEngine> {
 public:
  static constexpr double kPhotoQuality = 0.8;

  // The delegate is not retained.
  static std::shared_ptr<UploadEngine> twitpicEngineWithDelegate(std::weak_ptr<UploadEngineDelegate> delegate);
  explicit UploadEngine(std::weak_ptr<UploadEngineDelegate> delegate);
  ~UploadEngine() override;
  UploadEngine(const UploadEngine&) = delete;
  UploadEngine& operator=(const UploadEngine&) = delete;

  // Starts a photo upload and returns at once. Message and key are sent only when given.
  void uploadPicture(const platform::graphics::Image& image, const std::optional<std::string>& message,
                     const std::string& service, const std::optional<std::string>& key, const std::string& provider);
  // Starts a video upload and returns at once; the file is streamed from disk.
  void uploadVideo(const std::string& path, const std::optional<std::string>& message, const std::string& service,
                   const std::optional<std::string>& key, const std::string& provider);
  // Stops the running upload; nothing is reported for it.
  void cancel();

  void setAccessToken(const OAToken& token) { accessToken_ = token; }
  const OAToken& accessToken() const { return accessToken_; }
  bool wantsJSON() const { return wantsJSON_; }
  int service() const { return service_; }
  // The running request, for callers that watch it; none between uploads.
  const std::shared_ptr<HTTPFormDataRequest>& request() const { return request_; }

  void requestFinished(HTTPRequest& request) override;
  void requestFailed(HTTPRequest& request) override;

 private:
  // The Echo value for the provider, signed with the application's consumer pair and the token.
  std::string echoValue(const std::string& provider) const;
  std::shared_ptr<HTTPFormDataRequest> makeRequest(const std::string& service);
  void start(std::shared_ptr<HTTPFormDataRequest> request);
  // A failure that never reached the network, reported one turn later.
  void failLater(std::optional<std::string> errorDescription);
  void readJSONReply(const std::shared_ptr<HTTPFormDataRequest>& request);
  void readXMLReply(const std::optional<std::string>& text);
  std::shared_ptr<HTTPFormDataRequest> takeRequest(HTTPRequest& request);

  std::weak_ptr<UploadEngineDelegate> delegate_;
  OAToken accessToken_;
  bool wantsJSON_ = false;
  int service_ = 0;
  std::shared_ptr<HTTPFormDataRequest> request_;
  platform::foundation::RunLoop::TaskId pendingFailure_ = 0;
};

}  // namespace veltrin
