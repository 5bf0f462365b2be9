// A download under a bandwidth maximum: the request pauses its stream once the second's budget is spent
// and goes on when the virtual clock reaches the wake-up time.
#include <gtest/gtest.h>
#include <httplib.h>

#include "Classes/http/BandwidthThrottle.h"
#include "Classes/http/HTTPRequest.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "support/LoopbackServer.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

TEST(ThrottledRequest, DownloadPausesUntilTheWakeUpTime) {
  constexpr std::size_t kSize = 40000;
  constexpr std::uint64_t kMaximum = 10000;
  testing::LoopbackServer server;
  server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Connection", "close");
    res.set_content(std::string(kSize, 'z'), "application/octet-stream");
  });
  server.start();
  testing::VirtualClock clock;
  auto& throttle = BandwidthThrottle::shared();
  throttle.reset();
  throttle.setMaxBandwidthPerSecond(kMaximum);

  auto r = HTTPRequest::requestWithURL(testing::parseURL(server.url("/big")));
  auto delegate = std::make_shared<testing::RecordingDelegate>();
  r->setDelegate(delegate);
  r->startAsynchronous();
  auto waitFor = [&](const std::function<bool()>& done) {
    for (double waited = 0; waited < 20; waited += 0.01) {
      if (clock.runUntil(done, 0.01)) return true;
    }
    return done();
  };
  int pauses = 0;
  std::vector<std::uint64_t> readAtPause;
  while (delegate->outcomes() == 0 && pauses < 20) {
    ASSERT_TRUE(waitFor([&] { return delegate->outcomes() > 0 || !r->readStreamIsScheduled(); }));
    if (delegate->outcomes() > 0) break;
    ++pauses;
    readAtPause.push_back(r->totalBytesRead());
    // Paused: nothing more is read while the clock stands still.
    clock.runUntil([] { return false; }, 0.05);
    EXPECT_EQ(r->totalBytesRead(), readAtPause.back());
    clock.advance(1.0);
  }
  ASSERT_TRUE(waitFor([&] { return delegate->outcomes() > 0; }));
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_EQ(r->responseData().value_or(platform::foundation::Data()).size(), kSize);
  // Forty thousand bytes at ten thousand a second: several pauses, each after about a second's worth.
  EXPECT_GE(pauses, 3);
  for (std::size_t i = 1; i < readAtPause.size(); ++i) {
    EXPECT_LE(readAtPause[i] - readAtPause[i - 1], 2 * kMaximum) << "pause " << i;
  }
  throttle.reset();
  platform::net::ConnectionPool::current().closeAll();
}

}  // namespace
}  // namespace veltrin
