// Requests run by a queue: at most four at once, one delegate told of each outcome and of the end of
// the batch (once), cancellation of the rest at the first failure, the activity indicator, and summed
// progress counted in requests or, with HEAD requests ahead, in bytes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>

#include "Classes/http/HTTPNetworkQueue.h"
#include "Classes/http/HTTPProgressIndicator.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "AuthenticationTestSupport.h"
#include "RequestTestSupport.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/Application.h"
#include "support/HeldPort.h"
#include "support/LoopbackServer.h"

namespace veltrin {
namespace {

using testing::parseURL;

// A server whose /hold/ replies wait at a gate, counting how many wait at once.
class GatedServer {
 public:
  GatedServer() {
    // Each handler counts itself in, waits at the gate, then counts itself out. The wait gives up
    // the mutex while it blocks, so further handlers can enter and be counted. It also rechecks
    // open on each wake, because arriving handlers signal the same condition variable.
    server.server().Get(R"(/hold/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex);
      ++waiting;
      // The peak is taken before the wait and never lowered, so it still reads 4 after four held
      // handlers have left and waiting is back at 0.
      mostAtOnce = std::max(mostAtOnce, waiting);
      changed.notify_all();
      changed.wait(lock, [this] { return open; });
      --waiting;
      // Connections left open by the requests' threads would hold the server's workers at its stop.
      res.set_header("Connection", "close");
      // The number captured from the path comes back in the body, so /hold/3 yields "reply 3" and
      // a test can match each reply to its request.
      res.set_content("reply " + req.matches[1].str(), "text/plain");
    });
    // The path gives the body's length: /bytes/1000 replies with 1000 bytes. httplib also answers
    // HEAD through its GET handlers, so the same route can tell a size ahead of the download.
    server.server().Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Connection", "close");
      res.set_content(std::string(std::stoul(req.matches[1].str()), 'b'), "application/octet-stream");
    });
    server.start();
  }
  // Runs before any member is destroyed, so handlers still held when a test leaves early on a
  // failed ASSERT can return.
  ~GatedServer() { release(); }
  // The gate is never shut again. A test that calls this first gets a /hold/ route that replies
  // without waiting but still counts its visitors.
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  int waitingNow() {
    std::lock_guard lock(mutex);
    return waiting;
  }
  int most() {
    std::lock_guard lock(mutex);
    return mostAtOnce;
  }

  testing::LoopbackServer server;
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  int mostAtOnce = 0;
  bool open = false;
};

// The queue's delegate: counts what its selectors bring.
struct QueueWatcher : HTTPRequestDelegate {
  int started = 0, finished = 0, failed = 0, batches = 0;
  std::vector<long long> failureCodes;
  // The selectors receive the delegate as its base type and cast it down unchecked, so the queue's
  // delegate must be a QueueWatcher. The counts go to whichever watcher is the delegate, not
  // necessarily to the one attach() was called on.
  void attach(HTTPNetworkQueue& queue) {
    queue.setRequestDidStartSelector([](HTTPRequestDelegate& d, HTTPRequest&) { ++static_cast<QueueWatcher&>(d).started; });
    queue.setRequestDidFinishSelector([](HTTPRequestDelegate& d, HTTPRequest&) { ++static_cast<QueueWatcher&>(d).finished; });
    queue.setRequestDidFailSelector([](HTTPRequestDelegate& d, HTTPRequest& r) {
      auto& self = static_cast<QueueWatcher&>(d);
      ++self.failed;
      // A failure without an error object is stored as 0, so failureCodes keeps one entry per
      // failure, in the order they were told.
      self.failureCodes.push_back(r.error() ? r.error()->code : 0);
    });
    // A count rather than a flag, so that a second end of the same batch would show.
    queue.setQueueDidFinishSelector([](HTTPRequestDelegate& d, HTTPNetworkQueue&) { ++static_cast<QueueWatcher&>(d).batches; });
  }
};

struct RecordingIndicator : HTTPProgressIndicator {
  std::vector<float> values;
  void setProgress(float progress) override { values.push_back(progress); }
};

class NetworkQueueTest : public ::testing::Test {
 protected:
  // The calling thread becomes the main thread before a test spins the main loop. The activity
  // indicator belongs to the shared application, so it is cleared here and again in TearDown() to
  // keep one test's state out of the next.
  void SetUp() override {
    platform::foundation::RunLoop::makeMainThread();
    platform::ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  }
  void TearDown() override { platform::ui::Application::shared().setNetworkActivityIndicatorVisible(false); }
  static bool runUntil(const std::function<bool()>& done, double seconds = 30) {
    return testing::pollMainLoop(done, seconds);
  }
  // The condition is never true, so the loop runs for the whole 0.05 seconds. That gives a late or
  // repeated callback time to arrive before the counts are compared.
  static void drain() { platform::foundation::RunLoop::main().runUntil([] { return false; }, 0.05); }
  static bool indicatorShows() { return platform::ui::Application::shared().isNetworkActivityIndicatorVisible(); }
};

TEST_F(NetworkQueueTest, SixRequestsNeverMoreThanFourAtOnceAndOneEndOfBatch) {
  GatedServer gated;
  auto queue = HTTPNetworkQueue::queue();
  auto watcher = std::make_shared<QueueWatcher>();
  queue->setDelegate(watcher);
  watcher->attach(*queue);
  std::vector<std::shared_ptr<HTTPRequest>> requests;
  for (int i = 0; i < 6; ++i) {
    // The test keeps its own reference to each request, so that replies can be read after the
    // queue has let go of them.
    requests.push_back(HTTPRequest::requestWithURL(parseURL(gated.server.url("/hold/" + std::to_string(i)))));
    queue->addOperation(requests.back());
  }
  EXPECT_EQ(queue->requestsCount(), 6);
  // A new queue is suspended, so all six requests are in place before the first can start, and the
  // batch cannot end early on a part of them.
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_FALSE(queue->isNetworkActive());
  EXPECT_FALSE(indicatorShows());  // suspended: no activity whatever the count
  for (const auto& r : requests) EXPECT_FALSE(r->showAccurateProgress());

  queue->go();
  EXPECT_TRUE(indicatorShows());
  // With the gate shut no /hold/ request can finish, so four waiting handlers mean four requests
  // under way and two still queued. The client's own view, isExecuting(), must agree.
  ASSERT_TRUE(runUntil([&] { return gated.waitingNow() == 4; }));
  int executing = 0;
  for (const auto& r : requests) executing += r->isExecuting() ? 1 : 0;
  EXPECT_EQ(executing, 4);
  EXPECT_EQ(watcher->finished, 0);

  gated.release();
  // Waiting for the first end of batch and then draining is what lets the next check tell exactly
  // one end from several.
  ASSERT_TRUE(runUntil([&] { return watcher->batches > 0; }));
  drain();
  EXPECT_EQ(watcher->batches, 1);
  EXPECT_EQ(watcher->finished, 6);
  EXPECT_EQ(watcher->started, 6);
  EXPECT_EQ(watcher->failed, 0);
  // The last two requests pass through the same counter after the release, so the peak covers the
  // whole run and not only the moment when four were held.
  EXPECT_EQ(gated.most(), 4);
  EXPECT_EQ(queue->requestsCount(), 0);
  EXPECT_FALSE(indicatorShows());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i]->responseString().value_or(""), "reply " + std::to_string(i));
  }
}

TEST_F(NetworkQueueTest, FirstFailureCancelsTheRestAndTheBatchEndsOnce) {
  GatedServer gated;
  // Open from the start: a request that did reach the server would be answered at once and would
  // leave its mark in most().
  gated.release();
  testing::HeldPort closed;
  // Both halves of the test use this port for the request that must fail to connect, so the holder
  // stays in scope until the end.
  int closedPort = closed.port();
  auto queue = HTTPNetworkQueue::queue();
  // The others wait for an operation that never runs, so they are still waiting when the first fails.
  auto never = platform::foundation::BlockOperation::create([] {});
  auto watcher = std::make_shared<QueueWatcher>();
  queue->setDelegate(watcher);
  watcher->attach(*queue);
  // The only request without a dependency, so it alone can start when the queue goes.
  queue->addOperation(HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:" + std::to_string(closedPort) + "/")));
  std::vector<std::shared_ptr<HTTPRequest>> waiting;
  for (int i = 0; i < 5; ++i) {
    waiting.push_back(HTTPRequest::requestWithURL(parseURL(gated.server.url("/hold/" + std::to_string(i)))));
    waiting.back()->addDependency(never);
    queue->addOperation(waiting.back());
  }
  queue->go();
  ASSERT_TRUE(runUntil([&] { return watcher->batches > 0; }));
  drain();
  EXPECT_EQ(watcher->batches, 1);
  // Cancelled requests are reported as failures too: 1 refused connection + 5 cancellations = 6.
  EXPECT_EQ(watcher->failed, 6);
  EXPECT_EQ(watcher->finished, 0);
  ASSERT_FALSE(watcher->failureCodes.empty());
  // The cancellations follow from the connection failure, so its code has to be the first one
  // recorded.
  EXPECT_EQ(watcher->failureCodes.front(), HTTPRequestError::ConnectionFailure);
  EXPECT_EQ(std::count(watcher->failureCodes.begin(), watcher->failureCodes.end(), HTTPRequestError::RequestCancelled), 5);
  for (const auto& r : waiting) {
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, HTTPRequestError::RequestCancelled);
  }
  EXPECT_EQ(gated.most(), 0);  // none of them was sent
  EXPECT_EQ(queue->requestsCount(), 0);
  EXPECT_FALSE(indicatorShows());

  // Without cancel-on-failure the others go on.
  auto tolerant = HTTPNetworkQueue::queue();
  auto tolerantWatcher = std::make_shared<QueueWatcher>();
  tolerant->setDelegate(tolerantWatcher);
  tolerantWatcher->attach(*tolerant);
  tolerant->setShouldCancelAllRequestsOnFailure(false);
  // One at a time, so the good request does not overlap the failing one. Its success then shows
  // that it outlived the failure.
  tolerant->setMaxConcurrentOperationCount(1);
  tolerant->addOperation(HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:" + std::to_string(closedPort) + "/")));
  tolerant->addOperation(HTTPRequest::requestWithURL(parseURL(gated.server.url("/hold/9"))));
  tolerant->go();
  ASSERT_TRUE(runUntil([&] { return tolerantWatcher->batches > 0; }));
  drain();
  EXPECT_EQ(tolerantWatcher->batches, 1);
  EXPECT_EQ(tolerantWatcher->failed, 1);
  EXPECT_EQ(tolerantWatcher->finished, 1);
}

TEST_F(NetworkQueueTest, OnlyRequestsCanBeAdded) {
  auto queue = HTTPNetworkQueue::queue();
  auto plain = platform::foundation::BlockOperation::create([] {});
  try {
    queue->addOperation(plain);
    // Reached only if addOperation() returns normally; the expected exception skips it.
    FAIL() << "a plain operation was taken";
  } catch (const HTTPNetworkQueue::InvalidRequest& e) {
    EXPECT_STREQ(HTTPNetworkQueue::InvalidRequest::kName, "AttemptToAddInvalidRequest");
    EXPECT_STREQ(e.what(), "Attempted to add an object that was not an HTTPRequest to an HTTPNetworkQueue");
  }
  // The refusal comes before anything is counted or queued, so both counts are still zero.
  EXPECT_EQ(queue->requestsCount(), 0);
  EXPECT_EQ(queue->operationCount(), 0);
}

TEST_F(NetworkQueueTest, ProgressCountedInRequestsOrInBytes) {
  GatedServer gated;
  gated.release();
  const std::vector<std::size_t> sizes = {1000, 70000, 300000};
  // Both ways of counting run against the same server and sizes, each with a fresh queue so that
  // no totals carry over.
  for (bool accurate : {false, true}) {
    SCOPED_TRACE(accurate ? "bytes" : "requests");
    auto queue = HTTPNetworkQueue::queue();
    auto watcher = std::make_shared<QueueWatcher>();
    auto indicator = std::make_shared<RecordingIndicator>();
    queue->setDelegate(watcher);
    watcher->attach(*queue);
    // Set before the requests are added, because the operation count checked below already
    // includes the HEAD requests before go(): 3 GETs + 3 HEADs = 6. requestsCount() leaves the
    // HEADs out and stays at 3.
    queue->setShowAccurateProgress(accurate);
    queue->setDownloadProgressDelegate(indicator);
    for (std::size_t size : sizes) {
      queue->addOperation(HTTPRequest::requestWithURL(parseURL(gated.server.url("/bytes/" + std::to_string(size)))));
    }
    EXPECT_EQ(queue->requestsCount(), 3);
    // Each GET added before go() gets a HEAD request ahead of it when bytes are counted.
    EXPECT_EQ(queue->operationCount(), accurate ? 6 : 3);
    queue->go();
    ASSERT_TRUE(runUntil([&] { return watcher->batches > 0; }));
    drain();
    EXPECT_EQ(watcher->finished, 3);
    EXPECT_EQ(watcher->started, 3);  // HEAD requests report nothing of their own
    // In bytes the total is 1000 + 70000 + 300000 = 371000; otherwise each request counts as one
    // unit, giving 3.
    std::uint64_t expected = accurate ? 1000 + 70000 + 300000 : 3;
    EXPECT_EQ(queue->totalBytesToDownload(), expected);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), expected);
    ASSERT_FALSE(indicator->values.empty());
    EXPECT_FLOAT_EQ(indicator->values.back(), 1.0f);
    for (float value : indicator->values) EXPECT_LE(value, 1.0f);

    // Nothing is left to cancel by now; the call is made for its other effect, setting all four
    // byte totals back to zero.
    queue->cancelAllOperations();
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 0u);
    EXPECT_EQ(queue->totalBytesToUpload(), 0u);
    EXPECT_EQ(queue->bytesUploadedSoFar(), 0u);
  }
}

TEST_F(NetworkQueueTest, CredentialQuestionsGoToTheQueuesDelegate) {
  struct Answering : HTTPRequestDelegate {
    bool respondsToAuthenticationNeeded() const override { return true; }
    void authenticationNeededForRequest(HTTPRequest&) override { ++asked; }
    int asked = 0;
  };
  auto queue = HTTPNetworkQueue::queue();
  // The queue's answer depends on its current delegate: false with none, false with one that keeps
  // the base class's answer, true once the delegate says so.
  EXPECT_FALSE(queue->respondsToAuthenticationNeeded());
  auto silent = std::make_shared<HTTPRequestDelegate>();
  queue->setDelegate(silent);
  EXPECT_FALSE(queue->respondsToAuthenticationNeeded());
  auto answering = std::make_shared<Answering>();
  queue->setDelegate(answering);
  EXPECT_TRUE(queue->respondsToAuthenticationNeeded());
  // Server and proxy credentials are separate questions. Answering overrides only the first, so
  // the second stays false.
  EXPECT_FALSE(queue->respondsToProxyAuthenticationNeeded());
  auto r = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1/"));
  // Called directly on the queue, so no connection is made; the request serves only as the
  // argument passed on to the delegate.
  queue->authenticationNeededForRequest(*r);
  EXPECT_EQ(answering->asked, 1);

  // The copy refers to the same delegate object but starts as a new queue does: suspended, empty
  // and with the standard limit.
  auto copy = queue->copy();
  EXPECT_EQ(copy->delegate(), answering);
  EXPECT_TRUE(copy->isSuspended());
  EXPECT_EQ(copy->requestsCount(), 0);
  EXPECT_EQ(copy->maxConcurrentOperationCount(), HTTPNetworkQueue::kMaxConcurrentRequests);
}

}  // namespace
}  // namespace veltrin
