#pragma once
// The screens against the real stand-in service: a temporary home with a real cache file, virtual time
// that starts at the real time (the service checks OAuth time stamps), the demo account signed in over
// https with the service's CA trusted, and the recording shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "DetailTestShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

class ServiceScreenTest : public ::testing::Test {
 protected:
  struct SignIn : XAuthTwitterEngineDelegate {
    std::string token;
    std::string failure;
    bool failed = false;
    void storeCachedTwitterXAuthAccessTokenString(const std::string& t, const std::string&) override { token = t; }
    void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) override {
      failed = true;
    }
    void twitterXAuthConnectionDidFailWithErrorString(const std::string& m) override { failure = m; }
  };

  void SetUp() override {
    platform::foundation::Paths::reset();
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    previousCA_ = platform::net::Transport::extraCAFile();
    std::string error;
    ASSERT_TRUE(service_.start(&error)) << error;
    platform::net::Transport::setExtraCAFile(service_.caPath());
    setenv("VELTRIN_SERVICE_HOST", service_.host().c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", service_.tlsHost().c_str(), 1);
    shell_.db = std::make_unique<DBHandlerUpdate>();
    const auto& demo = service_.demoAccounts().at(0);
    auto form = std::make_shared<SignIn>();
    OAConsumer consumer = ConsumerKeys::applicationConsumer();
    auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
    engine->setConsumerKey(consumer.key());
    engine->setConsumerSecret(consumer.secret());
    engine->exchangeAccessTokenForUsername(demo.screenName, demo.password);
    ASSERT_TRUE(clock_.runUntil([&] { return !form->token.empty() || !form->failure.empty() || form->failed; }, 30));
    ASSERT_FALSE(form->token.empty()) << form->failure;
    shell_.api.account = AppShellServices::ActiveAccount{true, form->token};
    shell_.api.username = demo.screenName;
    shell_.username = demo.screenName;
  }
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA_);
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    shell_.db.reset();
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    platform::foundation::Paths::reset();
  }

  TempHome home_;
  VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  DetailTestShell shell_;
  ServiceFixture service_;
  std::string previousCA_;
};

}  // namespace veltrin::testing
