// Upload and download progress of one request, told to its indicators and its queue on the status
// timer's ticks of the virtual clock, and the upload progress taken back when a request is sent again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Classes/http/HTTPNetworkQueue.h"
#include "Classes/http/HTTPProgressIndicator.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "Classes/http/HTTPRequestQueueHooks.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedSocketServer.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using testing::parseURL;
using testing::RecordingDelegate;

struct RecordingIndicator : HTTPProgressIndicator {
  std::vector<float> values;
  void setProgress(float progress) override { values.push_back(progress); }
};

// Stands in for a queue. Each call is kept as its own entry, so a test can check both the sum of
// the pieces and how many there were.
struct RecordingHooks : HTTPRequestQueueHooks {
  std::vector<std::uint64_t> uploaded, takenBack, downloadSizes, downloaded;
  void incrementUploadProgressBy(std::uint64_t bytes) override { uploaded.push_back(bytes); }
  void decrementUploadProgressBy(std::uint64_t bytes) override { takenBack.push_back(bytes); }
  void incrementDownloadSizeBy(std::uint64_t bytes) override { downloadSizes.push_back(bytes); }
  void incrementDownloadProgressBy(std::uint64_t bytes) override { downloaded.push_back(bytes); }
};

// The limit is counted in slices of 0.01, not measured: 20 seconds allow about 2000 turns of the
// loop. The condition gets one last look after the final slice.
bool waitFor(testing::VirtualClock& clock, const std::function<bool()>& done, double seconds = 20) {
  for (double waited = 0; waited < seconds; waited += 0.01) {
    if (clock.runUntil(done, 0.01)) return true;
  }
  return done();
}

bool nonDecreasing(const std::vector<float>& values) {
  // Equal neighbours are accepted, so a tick that brings nothing new is fine. An empty list passes
  // too, which is why the tests first check that there are values.
  return std::is_sorted(values.begin(), values.end());
}

TEST(Progress, DownloadReachesItsIndicatorAndQueueStepByStep) {
  constexpr std::size_t kTotal = 300000;
  std::mutex mutex;
  std::condition_variable more;
  std::size_t allowed = 0;
  // Declared after the mutex, the condition variable and the limit, so it is destroyed before
  // them; its handler uses all three by reference.
  testing::LoopbackServer server;
  server.server().Get("/parts", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Connection", "close");
    // The full length is given up front, so the response header carries it and the client can work
    // out fractions before the body is complete.
    res.set_content_provider(kTotal, "application/octet-stream",
                             [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::unique_lock lock(mutex);
                               more.wait(lock, [&] { return allowed > offset; });
                               // Sends no more than the test has allowed. With allowed at 200000
                               // and offset at 100000, at most 100000 bytes go out. The wait above
                               // guarantees that at least one byte may be sent.
                               std::string bytes(std::min(length, allowed - offset), 'p');
                               // Given up before the write, so a slow socket cannot block the test
                               // when it raises the limit.
                               lock.unlock();
                               return sink.write(bytes.data(), bytes.size());
                             });
  });
  server.start();
  testing::VirtualClock clock;
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/parts")));
  auto indicator = std::make_shared<RecordingIndicator>();
  auto hooks = std::make_shared<RecordingHooks>();
  auto delegate = std::make_shared<RecordingDelegate>();
  r->setDownloadProgressDelegate(indicator);
  r->setQueue(hooks);
  r->setDelegate(delegate);
  r->startAsynchronous();
  for (std::size_t step : {100000u, 200000u}) {
    {
      std::lock_guard lock(mutex);
      allowed = step;
    }
    more.notify_all();
    // The bytes must have arrived before the clock moves, or the tick would report a smaller
    // fraction. The server stops exactly at the step, so the values are 100000/300000, about
    // 0.333, and then about 0.667.
    ASSERT_TRUE(waitFor(clock, [&] { return r->totalBytesRead() >= step; }));
    clock.advance(HTTPRequest::kStatusTimerInterval);  // a status tick reports what has come
    ASSERT_FALSE(indicator->values.empty());
    EXPECT_FLOAT_EQ(indicator->values.back(), float(step) / float(kTotal));
  }
  {
    std::lock_guard lock(mutex);
    allowed = kTotal;
  }
  more.notify_all();
  ASSERT_TRUE(waitFor(clock, [&] { return delegate->outcomes() > 0; }));
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_FLOAT_EQ(indicator->values.back(), 1.0f);
  EXPECT_FLOAT_EQ(indicator->values.front(), 0.0f);  // reset when the request starts
  EXPECT_TRUE(nonDecreasing(indicator->values));
  // The queue heard the size once the header came, and every byte exactly once.
  EXPECT_NE(std::find(hooks->downloadSizes.begin(), hooks->downloadSizes.end(), kTotal), hooks->downloadSizes.end());
  // The size of each piece depends on how the data arrived, so only the sum is fixed: 300000 means
  // that no byte was missed or told twice.
  std::uint64_t sum = 0;
  for (auto bytes : hooks->downloaded) sum += bytes;
  EXPECT_EQ(sum, kTotal);
  // Done while the server still exists, so that this test leaves no open connection in the current
  // pool.
  platform::net::ConnectionPool::current().closeAll();
}

TEST(Progress, UploadProgressIsTakenBackWhenTheRequestIsSentAgain) {
  testing::VirtualClock clock;
  using Step = testing::ScriptedSocketServer::Step;
  // The server reads the request and then stays silent, so the upload completes but no reply ever
  // comes, on the first sending and on the second.
  testing::ScriptedSocketServer server({Step::readRequest(), Step::hold()});
  const std::string body(10000, 'u');
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/upload")));
  r->appendPostData(std::string_view(body));
  // One retry means two sendings in all; the second time-out is final.
  r->setNumberOfTimesToRetryOnTimeout(1);
  auto indicator = std::make_shared<RecordingIndicator>();
  auto hooks = std::make_shared<RecordingHooks>();
  auto delegate = std::make_shared<RecordingDelegate>();
  r->setUploadProgressDelegate(indicator);
  r->setQueue(hooks);
  r->setDelegate(delegate);
  r->startAsynchronous();
  // Once the server has the whole request the body has been sent, so the following ticks can
  // report it in full.
  ASSERT_TRUE(waitFor(clock, [&] { return server.requests().size() == 1; }));
  clock.advance(HTTPRequest::kStatusTimerInterval);
  clock.advance(HTTPRequest::kStatusTimerInterval);
  ASSERT_FALSE(indicator->values.empty());
  EXPECT_FLOAT_EQ(indicator->values.back(), 1.0f);
  // Checked before the time-out, because the retry makes the indicator fall back to zero.
  EXPECT_TRUE(nonDecreasing(indicator->values));
  std::uint64_t counted = 0;
  for (auto bytes : hooks->uploaded) counted += bytes;
  // The sum is 10000, the length of the body alone; header bytes are not counted as upload
  // progress.
  EXPECT_EQ(counted, body.size());
  EXPECT_EQ(r->lastBytesSent(), body.size());

  // Silence until the upload's time-out: the request goes again and takes back what it had counted.
  clock.advance(1.5 * r->timeOutSeconds() + 1);
  ASSERT_TRUE(waitFor(clock, [&] { return server.requests().size() == 2; }));
  // A single entry of 10000: everything counted so far is taken back once, in one piece, so the
  // queue does not count the body twice.
  EXPECT_EQ(hooks->takenBack, (std::vector<std::uint64_t>{body.size()}));
  EXPECT_FLOAT_EQ(indicator->values.back(), 0.0f);

  // The second silence finds no retry left, so the request ends with a time-out error instead of a
  // third sending.
  clock.advance(1.5 * r->timeOutSeconds() + 1);
  ASSERT_TRUE(waitFor(clock, [&] { return delegate->outcomes() > 0; }));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::RequestTimedOut);
}

TEST(Progress, QueueSubtractsWhatIsTakenBack) {
  auto queue = HTTPNetworkQueue::queue();
  auto indicator = std::make_shared<RecordingIndicator>();
  queue->setUploadProgressDelegate(indicator);
  // The hooks are called directly, with no request in the queue. The size comes first so that
  // progress has a total to be measured against: 4000 of 10000 is 0.4.
  queue->incrementUploadSizeBy(10000);
  queue->incrementUploadProgressBy(4000);
  queue->decrementUploadProgressBy(4000);
  EXPECT_EQ(queue->bytesUploadedSoFar(), 0u);
  queue->incrementUploadProgressBy(10000);
  EXPECT_EQ(queue->bytesUploadedSoFar(), 10000u);
  // Only 10000 is counted, and the counter is unsigned, so a plain subtraction of 25000 would wrap
  // round to a huge number. The queue stops at zero instead.
  queue->decrementUploadProgressBy(25000);  // never below nothing
  EXPECT_EQ(queue->bytesUploadedSoFar(), 0u);
  // Gives the main loop a moment to deliver pending indicator updates, so that they are included
  // in the range check.
  platform::foundation::RunLoop::main().runUntil([] { return false; }, 0.01);
  for (float value : indicator->values) {
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
  }
}

}  // namespace
}  // namespace veltrin
