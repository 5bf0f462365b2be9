#pragma once
// The timeline screens against the stand-in service, signed in by xAuth as its two demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "TimelineTestSupport.h"
#include "timeline/DemoSession.h"

namespace veltrin::testing {

class ServiceTimelineTest : public ::testing::Test {
 protected:
  // The temporary home gives each test fresh settings.
  void SetUp() override {
    session.start(clock, api);
    shell.username = session.name(0);
  }
  // Posts as the second demo account, which the first follows.
  void postAsFollowed(const std::string& text) {
    int status = 0;
    session.call(1, [&](TwitterClient& client) { client.post(text, 0); }, &status);
    EXPECT_EQ(status, 200);
  }
  void TearDown() override {
    screen.reset();
    shell.db.reset();
    session.stop();
  }
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 30)); }

  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell api;
  RecordingTimelineShell shell;
  DemoSession session;
  std::shared_ptr<TimeLineView> screen;
};

}  // namespace veltrin::testing
