#pragma once
// The timeline screens against the stand-in service, signed in by xAuth as its two demo accounts.
#include <gtest/gtest.h>

#include <ctime>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "Classes/api/XAuthTwitterEngineDelegate.h"
#include "TimelineTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/ServiceFixture.h"

namespace veltrin::testing {

struct SignInForm : XAuthTwitterEngineDelegate {
  std::string tokenText, failure;
  bool failed = false;
  void storeCachedTwitterXAuthAccessTokenString(const std::string& token, const std::string&) override { tokenText = token; }
  void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) override { failed = true; }
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failure = message; }
  bool reported() const { return !tokenText.empty() || !failure.empty() || failed; }
};

class ServiceTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::foundation::Paths::reset();
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    previousCA = platform::net::Transport::extraCAFile();
    platform::net::Transport::setExtraCAFile(service.caPath());
    setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    for (int index : {0, 1}) {
      const auto& demo = service.demoAccounts().at(static_cast<std::size_t>(index));
      auto form = std::make_shared<SignInForm>();
      OAConsumer consumer = ConsumerKeys::applicationConsumer();
      auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
      engine->setConsumerKey(consumer.key());
      engine->setConsumerSecret(consumer.secret());
      engine->exchangeAccessTokenForUsername(demo.screenName, demo.password);
      ASSERT_TRUE(clock.runUntil([&] { return form->reported(); }, 30));
      ASSERT_FALSE(form->tokenText.empty()) << form->failure;
      tokens.push_back(form->tokenText);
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
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA);
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    platform::foundation::Paths::reset();
  }
  void settle() { ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, 30)); }

  TempHome home;
  VirtualClock clock{static_cast<double>(std::time(nullptr))};
  FakeAppShell api;
  RecordingTimelineShell shell;
  ServiceFixture service;
  std::string previousCA;
  std::vector<std::string> tokens;
  std::shared_ptr<TimeLineView> screen;
};

}  // namespace veltrin::testing
