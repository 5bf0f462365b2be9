#pragma once
// Fetches profile pictures one after another on a thread of its own, whose run loop keeps the connections
// the replies leave open: a reply's next picture from the same host reuses one instead of connecting anew.
// The thread starts with the first fetch and ends, its connections closed, when the fetcher goes away.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"

namespace platform::foundation {
class RunLoop;
}

namespace veltrin {

class PictureFetcher {
 public:
  PictureFetcher() = default;
  ~PictureFetcher();
  PictureFetcher(const PictureFetcher&) = delete;
  PictureFetcher& operator=(const PictureFetcher&) = delete;

  // Waits for the whole reply: its body (empty when it had none), or nothing when no reply came.
  std::optional<platform::foundation::Data> fetch(const platform::net::URLRequest& request);

 private:
  void start();

  std::thread thread_;
  platform::foundation::RunLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace veltrin
