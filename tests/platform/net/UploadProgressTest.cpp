// Large request bodies report their progress to the process-wide aggregate, and every entry ends
// with its load: finished, failed or cancelled.
#include "platform/net/UploadProgress.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <optional>

#include "RecordingDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/URLConnection.h"
#include "support/LoopbackServer.h"

namespace platform::net {
namespace {

using testing::RecordingDelegate;
using veltrin::testing::LoopbackServer;

class UploadProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::RunLoop::makeMainThread();
    NetworkActivity::reset();
    UploadProgress::reset();
    LoopbackServer::setBeforeStop([] { ConnectionPool::current().closeAll(); });
    observer_ = UploadProgress::addObserver([this](const UploadProgress::Totals& totals) { seen_.push_back(totals); });
  }
  void TearDown() override {
    UploadProgress::removeObserver(observer_);
    ConnectionPool::current().closeAll();
    foundation::RunLoop::current().discardPendingWork();
  }

  // Runs the loop until every report posted so far has reached the observer (posts run in order).
  void drainReports() {
    bool drained = false;
    foundation::RunLoop::main().post([&] { drained = true; });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return drained; }, 20));
  }

  // A server that answers a POST to /sink with the size of the body it received.
  static void startSink(LoopbackServer& server) {
    server.server().Post("/sink", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.body.size()), "text/plain");
    });
    server.start();
  }

  static URLRequest post(const std::string& url, std::size_t bytes) {
    auto request = *URLRequest::create(url);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("application/octet-stream", "Content-Type");
    request.setHTTPBody(foundation::Data(bytes, 'p'));
    return request;
  }

  int observer_ = 0;
  std::vector<UploadProgress::Totals> seen_;
};

TEST_F(UploadProgressTest, ALargePostReportsRisingProgressAndEndsAtItsTotal) {
  LoopbackServer server;
  startSink(server);
  const std::uint64_t total = 1024 * 1024;
  auto delegate = std::make_shared<RecordingDelegate>();
  auto connection = URLConnection::create(post(server.url("/sink"), total), delegate);
  // The entry exists as soon as the body starts out, before any byte is written.
  EXPECT_EQ(UploadProgress::totals(), (UploadProgress::Totals{1, 0, total}));
  ASSERT_TRUE(delegate->wait());
  EXPECT_EQ(delegate->text(), std::to_string(total));
  EXPECT_FALSE(UploadProgress::isActive());
  drainReports();

  ASSERT_GE(seen_.size(), 3u);
  EXPECT_EQ(seen_.front(), (UploadProgress::Totals{1, 0, total}));
  EXPECT_EQ(seen_.back(), (UploadProgress::Totals{}));
  const auto& last = seen_[seen_.size() - 2];
  EXPECT_EQ(last, (UploadProgress::Totals{1, total, total}));
  EXPECT_DOUBLE_EQ(last.fraction(), 1.0);
  for (std::size_t i = 1; i + 1 < seen_.size(); ++i) {
    EXPECT_EQ(seen_[i].uploads, 1) << i;
    EXPECT_EQ(seen_[i].total, total) << i;
    EXPECT_GT(seen_[i].sent, seen_[i - 1].sent) << i;
  }
}

TEST_F(UploadProgressTest, BodiesUpToTheThresholdReportNothing) {
  LoopbackServer server;
  startSink(server);
  for (std::size_t bytes : {std::size_t(1000), std::size_t(UploadProgress::kReportAbove)}) {
    SCOPED_TRACE(bytes);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::create(post(server.url("/sink"), bytes), delegate);
    EXPECT_FALSE(UploadProgress::isActive());
    ASSERT_TRUE(delegate->wait());
    EXPECT_EQ(delegate->text(), std::to_string(bytes));
    drainReports();
    EXPECT_TRUE(seen_.empty());
  }
}

TEST_F(UploadProgressTest, ACancelledOrFailedUploadEndsItsEntry) {
  LoopbackServer server;
  startSink(server);
  const std::uint64_t total = 1024 * 1024;

  struct Canceller : RecordingDelegate {
    bool cancelled = false;
    void didSendBodyData(URLConnection& c, long long, long long, long long) override {
      if (cancelled) return;
      cancelled = true;
      c.cancel();
    }
  };
  auto canceller = std::make_shared<Canceller>();
  auto connection = URLConnection::create(post(server.url("/sink"), total), canceller);
  ASSERT_TRUE(foundation::RunLoop::current().runUntil([&] { return canceller->cancelled; }, 20));
  EXPECT_FALSE(UploadProgress::isActive());
  drainReports();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back(), (UploadProgress::Totals{}));
  EXPECT_EQ(canceller->endings, 0);

  // Refused before a byte goes out: the entry ends with the failure.
  seen_.clear();
  LoopbackServer closed;
  closed.start();
  std::string refusedURL = closed.url("/sink");
  closed.stop();
  auto refused = std::make_shared<RecordingDelegate>();
  auto failing = URLConnection::create(post(refusedURL, total), refused);
  ASSERT_TRUE(refused->wait());
  ASSERT_TRUE(refused->error.has_value());
  EXPECT_FALSE(UploadProgress::isActive());
  drainReports();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back(), (UploadProgress::Totals{}));
}

TEST_F(UploadProgressTest, ConcurrentUploadsAddUpAndEndingTwiceChangesNothing) {
  int a = UploadProgress::begin(400000);
  int b = UploadProgress::begin(600000);
  EXPECT_EQ(UploadProgress::begin(UploadProgress::kReportAbove), 0);
  UploadProgress::update(a, 400000);
  UploadProgress::update(b, 100000);
  UploadProgress::update(b, 50000);     // never goes back
  UploadProgress::update(a, 9000000);   // capped at its total
  EXPECT_EQ(UploadProgress::totals(), (UploadProgress::Totals{2, 500000, 1000000}));
  EXPECT_DOUBLE_EQ(UploadProgress::totals().fraction(), 0.5);
  UploadProgress::end(a);
  UploadProgress::end(a);
  UploadProgress::end(0);
  UploadProgress::update(a, 1);
  EXPECT_EQ(UploadProgress::totals(), (UploadProgress::Totals{1, 100000, 600000}));
  UploadProgress::end(b);
  drainReports();
  std::vector<UploadProgress::Totals> expected = {
      {1, 0, 400000},      {2, 0, 1000000},      {2, 400000, 1000000}, {2, 500000, 1000000},
      {1, 100000, 600000}, {},
  };
  EXPECT_EQ(seen_, expected);
}

// A body sent on another thread is still reported on the main loop.
TEST_F(UploadProgressTest, ObserversHearOnTheMainLoopFromASynchronousSend) {
  LoopbackServer server;
  startSink(server);
  std::vector<bool> onMain;
  int probe = UploadProgress::addObserver([&](const UploadProgress::Totals&) { onMain.push_back(foundation::RunLoop::isMainThread()); });
  std::optional<HTTPURLResponse> response;
  std::optional<foundation::Error> error;
  auto body = URLConnection::sendSynchronousRequest(post(server.url("/sink"), 512 * 1024), &response, &error);
  ASSERT_TRUE(body) << (error ? error->localizedDescription() : "");
  drainReports();
  UploadProgress::removeObserver(probe);
  ASSERT_FALSE(onMain.empty());
  EXPECT_EQ(std::count(onMain.begin(), onMain.end(), false), 0);
  EXPECT_EQ(seen_.back(), (UploadProgress::Totals{}));
}

}  // namespace
}  // namespace platform::net
