/*
 * Checks how reachability flags turn into a network status, how they print in a log line, and how
 * monitors follow the machine's interfaces. The tests without a fixture pass hand-built flag words
 * to static functions. The fixture tests replace the platform's interface source with a vector, so
 * assigning that vector is how a test connects or drops a network. A direct status query sees the
 * change at once, while the notifier test must also move a virtual clock past the poll interval.
 */
#include "Classes/http/Reachability.h"

#include <gtest/gtest.h>

#include "Classes/http/BandwidthThrottle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using Flags = platform::net::Reachability::Flags;
using Interface = platform::net::Reachability::Interface;

Interface loopback() { return Interface{"lo", true, true, 0x7F000001, 0xFF000000, true}; }
Interface ethernet() { return Interface{"eth0", true, false, 0x0A000005, 0xFFFFFF00, false}; }
// The 0xA9FE prefix under a 16-bit mask is the IPv4 link-local range, which the local Wi-Fi
// monitor looks for; the address in ethernet() lies outside it.
Interface linkLocalWiFi() { return Interface{"wlan0", true, false, 0xA9FE0102, 0xFFFF0000, false}; }

class HttpReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this and returns the vector as it stands at each call, so later
    // assignments need no new registration.
    platform::net::Reachability::setInterfaceSource([this] { return interfaces; });
  }
  void TearDown() override {
    // The source is static and its lambda points into this fixture, so it must be replaced before
    // the fixture is destroyed.
    platform::net::Reachability::setInterfaceSource(nullptr);
    // The interval is static too, and a test that shortens it would otherwise affect later ones.
    platform::net::Reachability::setPollInterval(platform::net::Reachability::kDefaultPollInterval);
  }
  std::vector<Interface> interfaces{loopback(), ethernet()};
};

TEST(ReachabilityStatus, NetworkStatusFromFlags) {
  struct Case {
    std::uint32_t flags;
    Reachability::NetworkStatus status;
  };
  // A required connection cancels kReachable unless it can come up on demand or on traffic without
  // intervention. So kReachable | kConnectionRequired is NotReachable, adding kConnectionOnTraffic
  // gives ReachableViaWiFi, and adding kInterventionRequired returns it to NotReachable. kIsWWAN
  // with kReachable wins even when a connection is required.
  const Case cases[] = {
      {0, Reachability::NotReachable},
      {Flags::kIsWWAN, Reachability::NotReachable},  // cellular without reachable
      {Flags::kReachable, Reachability::ReachableViaWiFi},
      {Flags::kReachable | Flags::kIsWWAN, Reachability::ReachableViaWWAN},
      {Flags::kReachable | Flags::kConnectionRequired, Reachability::NotReachable},
      {Flags::kReachable | Flags::kConnectionRequired | Flags::kInterventionRequired, Reachability::NotReachable},
      {Flags::kReachable | Flags::kConnectionRequired | Flags::kConnectionOnDemand, Reachability::ReachableViaWiFi},
      {Flags::kReachable | Flags::kConnectionRequired | Flags::kConnectionOnTraffic, Reachability::ReachableViaWiFi},
      {Flags::kReachable | Flags::kConnectionRequired | Flags::kConnectionOnTraffic | Flags::kInterventionRequired,
       Reachability::NotReachable},
      {Flags::kReachable | Flags::kConnectionRequired | Flags::kIsWWAN, Reachability::ReachableViaWWAN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reachability::networkStatusForFlags(c.flags), c.status) << "flags " << c.flags;
  }
}

TEST(ReachabilityStatus, LocalWiFiNeedsADirectRoute) {
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(Flags::kReachable | Flags::kIsDirect), Reachability::ReachableViaWiFi);
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(Flags::kReachable), Reachability::NotReachable);
  EXPECT_EQ(Reachability::localWiFiStatusForFlags(Flags::kIsDirect), Reachability::NotReachable);
}

TEST(ReachabilityStatus, FlagLogLine) {
  EXPECT_EQ(Reachability::flagStatusLine(0, "networkStatusForFlags"),
            "Reachability Flag Status: -- ------- networkStatusForFlags");
  // Every flag has its own column and prints a dash when unset, so kReachable | kIsDirect below
  // fills only the second and the last.
  std::uint32_t all = Flags::kIsWWAN | Flags::kReachable | Flags::kTransientConnection | Flags::kConnectionRequired |
                      Flags::kConnectionOnTraffic | Flags::kInterventionRequired | Flags::kConnectionOnDemand |
                      Flags::kIsLocalAddress | Flags::kIsDirect;
  EXPECT_EQ(Reachability::flagStatusLine(all, "localWiFiStatusForFlags"),
            "Reachability Flag Status: WR tcCiDld localWiFiStatusForFlags");
  EXPECT_EQ(Reachability::flagStatusLine(Flags::kReachable | Flags::kIsDirect, "x"),
            "Reachability Flag Status: -R ------d x");
}

TEST_F(HttpReachabilityTest, MonitorsReadTheInterfaces) {
  auto internet = Reachability::reachabilityForInternetConnection();
  auto wifi = Reachability::reachabilityForLocalWiFi();
  auto host = Reachability::reachabilityWithHostName("api.example.com");
  ASSERT_TRUE(internet && wifi && host);
  EXPECT_FALSE(Reachability::reachabilityWithHostName(""));
  // The structure has the IPv4 layout, so the family field alone makes the factory refuse it with
  // a null result.
  sockaddr_in v6{};
  v6.sin_family = AF_INET6;
  EXPECT_FALSE(Reachability::reachabilityWithAddress(v6));
  EXPECT_FALSE(internet->localWiFiRef());
  EXPECT_TRUE(wifi->localWiFiRef());

  // Wired ethernet also counts as ReachableViaWiFi, the status for a reachable route that is not
  // cellular.
  EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::ReachableViaWiFi);
  EXPECT_EQ(host->currentReachabilityStatus(), Reachability::ReachableViaWiFi);
  EXPECT_EQ(wifi->currentReachabilityStatus(), Reachability::NotReachable);  // no link-local address
  EXPECT_FALSE(internet->connectionRequired());

  // The monitors made earlier are queried again without a notifier running, which shows that
  // status is computed per call.
  interfaces = {loopback(), linkLocalWiFi()};
  EXPECT_EQ(wifi->currentReachabilityStatus(), Reachability::ReachableViaWiFi);

  interfaces = {loopback()};
  EXPECT_EQ(internet->currentReachabilityStatus(), Reachability::NotReachable);
  EXPECT_EQ(host->currentReachabilityStatus(), Reachability::NotReachable);
  // Nothing here is cellular, so the engine never learns it is on a cellular network.
  EXPECT_FALSE(BandwidthThrottle::isNetworkReachableViaWWAN());
}

TEST_F(HttpReachabilityTest, NotifierPostsChangesWithTheMonitor) {
  testing::VirtualClock clock;
  platform::net::Reachability::setPollInterval(2);
  auto monitor = Reachability::reachabilityForInternetConnection();
  ASSERT_TRUE(monitor);
  std::vector<Reachability::NetworkStatus> seen;
  auto& center = platform::foundation::NotificationCenter::defaultCenter();
  // Passing the monitor as the object limits the observer to its notifications, and the cast in
  // the callback relies on that.
  auto token = center.addObserver(Reachability::kNetworkReachabilityChangedNotification, monitor.get(),
                                  [&](const platform::foundation::Notification& note) {
                                    auto* sender = static_cast<const Reachability*>(note.object);
                                    seen.push_back(sender->currentReachabilityStatus());
                                  });
  ASSERT_TRUE(monitor->startNotifer());
  clock.advance(3);
  EXPECT_TRUE(seen.empty());  // nothing changed
  // The clock must advance between the two assignments: made back to back, they would leave the
  // starting interfaces in place and no change to find.
  interfaces = {loopback()};
  clock.advance(2);
  interfaces = {loopback(), ethernet()};
  clock.advance(2);
  EXPECT_EQ(seen, (std::vector<Reachability::NetworkStatus>{Reachability::NotReachable, Reachability::ReachableViaWiFi}));

  monitor->stopNotifer();
  interfaces = {loopback()};
  // Four seconds cover two poll intervals with changed interfaces, so a count still at 2 shows
  // that polling stopped.
  clock.advance(4);
  EXPECT_EQ(seen.size(), 2u);
  // The callback refers to the local vector, while the default center outlives this test.
  center.removeObserver(token);
}

}  // namespace
}  // namespace veltrin
