/*
 * Carries one video from memory to an upload client by way of a temporary file. uploadVideoData()
 * writes the file and starts the client chosen by the host; each client callback, and a failed
 * write, then goes through finish(), which removes the file, drops the clients and tells the
 * delegate. The port must be owned by a shared_ptr, since it hands out shared_from_this().
 */
#include "Classes/shell/TwitVidUploadPort.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Classes/services/RealTwitVidClient.h"
#include "Classes/services/TwitVidClient.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

TwitVidUploadPort::TwitVidUploadPort(Host host, std::weak_ptr<VideoUploadPortDelegate> delegate)
    : host_(host), delegate_(std::move(delegate)) {}

TwitVidUploadPort::~TwitVidUploadPort() {
  // A port dropped in mid-upload cancels its client before the file that client was given is
  // removed.
  if (renderClient_) renderClient_->cancel();
  if (hostClient_) hostClient_->cancel();
  removeTemporaryFile();
}

void TwitVidUploadPort::uploadVideoData(const platform::foundation::Data& video, const std::string& link,
                                        const std::string& message) {
  // One upload per port: the delegate counts one answer for it.
  if (started_) return;
  started_ = true;
  // The failure is posted to the run loop, so the delegate never hears it from inside this call.
  if (!writeTemporaryFile(video)) return failLater("Video Error", "Can't save the video for its upload");
  auto self = shared_from_this();
  if (host_ == RenderService) {
    auto client = TwitVidClient::create(self, &TwitVidUploadPort::didUpload);
    renderClient_ = client;
    client->uploadVideoData(path_, link);
  } else {
    auto client = RealTwitVidClient::create(std::weak_ptr<MediaClientDelegate>(self), 0);
    hostClient_ = client;
    client->uploadVideo(path_, message);
  }
}

void TwitVidUploadPort::didUpload(TwitVidClient&, const std::optional<std::string>&) {
  finish([](VideoUploadPortDelegate& delegate, VideoUploadPort& port) { delegate.videoDidUpload(port); });
}

void TwitVidUploadPort::TwitVidClientDidFail(TwitVidClient&, const std::string& error, const std::string& detail) {
  finish([&](VideoUploadPortDelegate& delegate, VideoUploadPort& port) { delegate.videoDidFail(port, error, detail); });
}

void TwitVidUploadPort::RealTwitVidClientDidPost(RealTwitVidClient&, const std::string& link) {
  finish([&](VideoUploadPortDelegate& delegate, VideoUploadPort& port) { delegate.videoDidPost(port, link); });
}

void TwitVidUploadPort::RealTwitVidClientDidFail(RealTwitVidClient&, const std::string& error,
                                                 const std::string& detail) {
  finish([&](VideoUploadPortDelegate& delegate, VideoUploadPort& port) { delegate.videoDidFail(port, error, detail); });
}

template <typename Tell>
void TwitVidUploadPort::finish(Tell&& tell) {
  // The first answer wins, and the flag is set before the delegate is called, so a later or nested
  // callback does nothing.
  if (answered_) return;
  answered_ = true;
  // The delegate lets go of this port when it hears the answer.
  auto self = shared_from_this();
  removeTemporaryFile();
  // The client keeps itself alive through its own callback.
  renderClient_.reset();
  hostClient_.reset();
  // If the delegate is gone the answer is dropped, but the file and clients have been cleaned up
  // already.
  if (auto delegate = delegate_.lock()) tell(*delegate, *this);
}

bool TwitVidUploadPort::writeTemporaryFile(const platform::foundation::Data& video) {
  std::string pattern = platform::foundation::Paths::temporaryDirectory() + "/video-upload.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp replaces the X characters in place, so it needs a writable buffer ending in a null
  // byte.
  name.push_back('\0');
  // mkstemp makes the file ours alone (0600) under a name nobody can guess or plant beforehand.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  path_ = name.data();
  std::size_t written = 0;
  // write() may take fewer bytes than asked: if 4096 of 10000 go out, the next pass starts at
  // offset 4096 and asks for 5904. An interrupted call is simply repeated.
  while (written < video.size()) {
    ssize_t n = ::write(fd, video.data() + written, video.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A failed close can report a late write error, so it counts as a failed save even when every
  // byte was accepted.
  bool closed = ::close(fd) == 0;
  if (written == video.size() && closed) return true;
  removeTemporaryFile();
  return false;
}

void TwitVidUploadPort::removeTemporaryFile() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  // An empty path marks that there is no file, which makes a second call harmless, such as the
  // destructor's after finish().
  path_.clear();
}

void TwitVidUploadPort::failLater(const std::string& error, const std::string& detail) {
  auto self = shared_from_this();
  // The captured pointer keeps the port alive until the posted turn has run.
  platform::foundation::RunLoop::main().post([self, error, detail] {
    self->finish([&](VideoUploadPortDelegate& delegate, VideoUploadPort& port) { delegate.videoDidFail(port, error, detail); });
  });
}

}  // namespace veltrin
