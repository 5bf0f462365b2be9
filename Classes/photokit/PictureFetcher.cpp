/*
 * Turns asynchronous connection callbacks into a blocking fetch. The caller posts a request to the
 * worker's run loop and sleeps on the condition variable; the callbacks gather the reply in a
 * PictureLoad and wake the caller. One mutex guards both the publishing of the loop pointer and
 * the end of a load.
 */
#include "PictureFetcher.h"

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLConnection.h"

namespace veltrin {

namespace {

using platform::foundation::Data;
using platform::foundation::RunLoop;

// One fetch as the worker's run loop sees it; the caller waits until `done`.
struct PictureLoad : platform::net::URLConnectionDelegate {
  // Borrowed from the fetcher, which must outlive the load.
  std::mutex* mutex = nullptr;
  std::condition_variable* changed = nullptr;
  std::shared_ptr<platform::net::URLConnection> connection;
  Data body;
  bool responded = false;
  bool failed = false;
  bool done = false;

  void didReceiveResponse(platform::net::URLConnection&, const platform::net::HTTPURLResponse&) override {
    responded = true;
    // A further response starts the body afresh, so bytes that came with an earlier one are not
    // mixed in.
    body.clear();
  }
  void didReceiveData(platform::net::URLConnection&, const Data& data) override {
    body.insert(body.end(), data.begin(), data.end());
  }
  void didFinishLoading(platform::net::URLConnection&) override { finish(); }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    failed = true;
    finish();
  }
  void finish() {
    // The connection is calling us: it goes once this event has been handled.
    RunLoop::current().releaseLater(std::move(connection));
    // Setting the flag under the waiter's mutex prevents a lost wake-up and makes the body written
    // before it visible to the caller.
    std::lock_guard lock(*mutex);
    done = true;
    changed->notify_all();
  }
};

}  // namespace

// Returns once the worker has published its run loop, because fetch() posts to it straight away.
void PictureFetcher::start() {
  thread_ = std::thread([this] {
    RunLoop& loop = RunLoop::current();
    {
      std::lock_guard lock(mutex_);
      loop_ = &loop;
    }
    changed_.notify_all();
    loop.run();
    // Runs on the worker after the loop stops; the passes that follow handle events still queued,
    // until none is left.
    platform::net::ConnectionPool::current().closeAll();
    while (loop.runOnce(0)) {
    }
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return loop_ != nullptr; });
}

// Without a first fetch there is no thread to stop. Joining here keeps the mutex and condition
// variable alive until the worker is finished with them.
PictureFetcher::~PictureFetcher() {
  if (!thread_.joinable()) return;
  loop_->stop();
  thread_.join();
}

// Call from one thread at a time, since the start check takes no lock, and never from the worker
// itself, which would wait for its own loop.
std::optional<Data> PictureFetcher::fetch(const platform::net::URLRequest& request) {
  if (!thread_.joinable()) start();
  auto load = std::make_shared<PictureLoad>();
  load->mutex = &mutex_;
  load->changed = &changed_;
  // The connection is created on the worker so that its events belong to that loop.
  loop_->post([load, request] { load->connection = platform::net::URLConnection::create(request, load); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return load->done; });
  if (!load->responded || load->failed) return std::nullopt;
  return std::move(load->body);
}

}  // namespace veltrin
