#pragma once
// The shell's view of a video host client: it uploads one video to its link, with a message, and answers
// once.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin {

class VideoUploadPort;

class VideoUploadPortDelegate {
 public:
  virtual ~VideoUploadPortDelegate() = default;
  virtual void videoDidUpload(VideoUploadPort& client) = 0;
  virtual void videoDidPost(VideoUploadPort& client, const std::string& mediaId) = 0;
  virtual void videoDidFail(VideoUploadPort& client, const std::string& error, const std::string& detail) = 0;
};

class VideoUploadPort {
 public:
  virtual ~VideoUploadPort() = default;
  virtual void uploadVideoData(const platform::foundation::Data& video, const std::string& link,
                               const std::string& message) = 0;
};

}  // namespace veltrin
