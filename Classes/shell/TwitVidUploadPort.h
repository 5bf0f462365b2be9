#pragma once
// Puts one video through a video host client for the shell: the render service's second step (PUT to the
// link it handed out) or the TwitVid upload with a message. Both clients read the video from a file, so the
// bytes go to a private temporary file that lives only as long as the upload.
#include <memory>
#include <optional>
#include <string>

#include "Classes/services/MediaClientDelegate.h"
#include "Classes/shell/VideoUploadPort.h"

namespace veltrin {

class HostUploadClient;
class ServiceConnection;

class TwitVidUploadPort : public VideoUploadPort,
                          public MediaClientDelegate,
                          public std::enable_shared_from_this<TwitVidUploadPort> {
 public:
  enum Host { RenderService, TwitVid };

  TwitVidUploadPort(Host host, std::weak_ptr<VideoUploadPortDelegate> delegate);
  ~TwitVidUploadPort() override;
  TwitVidUploadPort(const TwitVidUploadPort&) = delete;
  TwitVidUploadPort& operator=(const TwitVidUploadPort&) = delete;

  // The link is the render service's upload address; TwitVid takes the message instead.
  void uploadVideoData(const platform::foundation::Data& video, const std::string& link,
                       const std::string& message) override;

  // The temporary file of the upload in flight; empty when none.
  const std::string& temporaryPath() const { return path_; }

  void TwitVidClientDidFail(TwitVidClient& client, const std::string& error, const std::string& detail) override;
  void RealTwitVidClientDidPost(RealTwitVidClient& client, const std::string& link) override;
  void RealTwitVidClientDidFail(RealTwitVidClient& client, const std::string& error, const std::string& detail) override;

 private:
  void didUpload(TwitVidClient& client, const std::optional<std::string>& text);
  bool writeTemporaryFile(const platform::foundation::Data& video);
  void removeTemporaryFile();
  void failLater(const std::string& error, const std::string& detail);
  // Ends the upload and tells the delegate once.
  template <typename Tell>
  void finish(Tell&& tell);

  Host host_;
  std::weak_ptr<VideoUploadPortDelegate> delegate_;
  std::string path_;
  std::shared_ptr<ServiceConnection> renderClient_;
  std::shared_ptr<HostUploadClient> hostClient_;
  bool started_ = false;
  bool answered_ = false;
};

}  // namespace veltrin
