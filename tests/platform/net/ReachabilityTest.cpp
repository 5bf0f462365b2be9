/*
 * Checks the reachability flags worked out from a list of network interfaces that the tests
 * supply, so the machine's own interfaces play no part. The fixture installs a source that returns
 * its interfaces vector, and a test assigns a new vector to take a link down or bring it up. One
 * test asks for the flags directly; the other lets a monitor poll on the main run loop while a
 * virtual clock moves time. The source and the poll interval are static settings, so the fixture
 * puts both back after each test.
 */
#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/VirtualClock.h"

namespace platform::net {
namespace {

using Interface = Reachability::Interface;

Interface loopback() { return Interface{"lo", true, true, 0x7F000001, 0xFF000000, true}; }
Interface ethernet(bool up) { return Interface{"eth0", up, false, 0x0A000005, 0xFFFFFF00, false}; }

// The text must be a dotted IPv4 address. inet_pton stores it in network byte order; the port
// stays zero.
sockaddr_in address(const char* text) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, text, &a.sin_addr);
  return a;
}

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads the member at call time, so a later assignment to interfaces shows in the
    // next answer. It holds this, so TearDown has to drop it before the fixture goes.
    Reachability::setInterfaceSource([this] { return interfaces; });
  }
  void TearDown() override {
    Reachability::setInterfaceSource(nullptr);
    Reachability::setPollInterval(Reachability::kDefaultPollInterval);
  }
  std::vector<Interface> interfaces{loopback(), ethernet(true)};
};

TEST_F(ReachabilityTest, FlagsFollowTheInterfaces) {
  auto internet = Reachability::createWithAddress(address("0.0.0.0"));
  auto host = Reachability::createWithName("api.example.com");
  auto local = Reachability::createWithName("localhost");
  auto neighbour = Reachability::createWithAddress(address("10.0.0.9"));
  auto linkLocal = Reachability::createWithAddress(address("169.254.0.0"));
  ASSERT_TRUE(internet && host && local && neighbour && linkLocal);
  EXPECT_FALSE(Reachability::createWithName(""));

  EXPECT_EQ(*internet->flags(), Reachability::kReachable);
  EXPECT_EQ(*host->flags(), Reachability::kReachable);
  EXPECT_EQ(*local->flags(), Reachability::kReachable | Reachability::kIsLocalAddress | Reachability::kIsDirect);
  EXPECT_EQ(*neighbour->flags(), Reachability::kReachable | Reachability::kIsDirect);
  EXPECT_EQ(*linkLocal->flags(), 0u);  // no link-local address here
  EXPECT_EQ(*internet->flags() & Reachability::kIsWWAN, 0u);

  interfaces = {loopback(), ethernet(false)};
  EXPECT_EQ(*internet->flags(), 0u);
  EXPECT_EQ(*host->flags(), 0u);
  EXPECT_NE(*local->flags(), 0u);  // loopback stays
}

TEST_F(ReachabilityTest, TellsChangesOnTheRunLoop) {
  veltrin::testing::VirtualClock clock;
  Reachability::setPollInterval(5);
  auto monitor = Reachability::createWithName("api.example.com");
  std::vector<std::uint32_t> changes;
  monitor->setCallback([&](Reachability&, std::uint32_t flags) { changes.push_back(flags); });
  ASSERT_TRUE(monitor->scheduleWithRunLoop(foundation::RunLoop::main()));
  // With an interval of 5, advancing by 6 takes in a poll that finds nothing new, so no callback
  // is due.
  clock.advance(6);
  EXPECT_TRUE(changes.empty());
  interfaces = {loopback()};
  // Each later step of 5 takes in one more poll: the first sees the link gone (0), the second sees
  // it back.
  clock.advance(5);
  interfaces = {loopback(), ethernet(true)};
  clock.advance(5);
  EXPECT_EQ(changes, (std::vector<std::uint32_t>{0u, Reachability::kReachable}));
  monitor->unscheduleFromRunLoop(foundation::RunLoop::main());
  interfaces = {loopback()};
  // Long enough for two polls, so a monitor still scheduled would have added a third change.
  clock.advance(10);
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace platform::net
