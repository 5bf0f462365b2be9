#pragma once
// The timeline screens against the stand-in service, signed in by xAuth as its two demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "TimelineTestSupport.h"
#include "support/DemoSignIn.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"

namespace veltrin::testing {

class ServiceTimelineTest : public ::testing::Test {
 protected:
  // The temporary home gives each test fresh settings.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    address.pointAt(service);
    for (std::size_t index : {0u, 1u}) {
      std::string failure;
      tokens.push_back(demoAccessToken(clock, service.demoAccounts().at(index), &failure));
      ASSERT_FALSE(tokens.back().empty()) << failure;
    }
    actAs(0);
  }
  void actAs(int index) {
    const auto& demo = service.demoAccounts().at(static_cast<std::size_t>(index));
    api.account = AppShellServices::ActiveAccount{true, tokens.at(static_cast<std::size_t>(index))};
    api.username = demo.screenName;
    shell.username = service.demoAccounts().at(0).screenName;
  }
  // Posts as the second demo account, which the first follows; answers the new status's ID.
  void postAsFollowed(const std::string& text) {
    actAs(1);
    bool done = false;
    auto holder = std::make_shared<int>();
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result) {
      EXPECT_FALSE(c.hasError()) << c.errorDetail();
      done = true;
    });
    client->post(text, 0);
    ASSERT_TRUE(clock.runUntil([&] { return done; }, 30));
    actAs(0);
  }
  void TearDown() override {
    screen.reset();
    shell.db.reset();
    address.restore();
  }
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 30)); }

  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell api;
  RecordingTimelineShell shell;
  ServiceFixture service;
  StandInAddress address;
  std::vector<std::string> tokens;
  std::shared_ptr<TimeLineView> screen;
};

}  // namespace veltrin::testing
