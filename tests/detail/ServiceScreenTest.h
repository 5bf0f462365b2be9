#pragma once
// The screens against the real stand-in service: a temporary home with a real cache file, virtual time
// that starts at the real time (the service checks OAuth time stamps), the demo account signed in over
// https with the service's CA trusted, and the recording shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "DetailTestShell.h"
#include "platform/foundation/Paths.h"
#include "support/DemoSignIn.h"
#include "support/ResetDefaults.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

class ServiceScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    std::string error;
    ASSERT_TRUE(service_.start(&error)) << error;
    address_.pointAt(service_);
    shell_.db = std::make_unique<DBHandlerUpdate>();
    const auto& demo = service_.demoAccounts().at(0);
    std::string failure;
    std::string token = demoAccessToken(clock_, demo, &failure);
    ASSERT_FALSE(token.empty()) << failure;
    shell_.api.account = AppShellServices::ActiveAccount{true, token};
    shell_.api.username = demo.screenName;
    shell_.username = demo.screenName;
  }
  void TearDown() override {
    address_.restore();
    shell_.db.reset();
    veltrin::testing::followDataHome();
  }

  TempHome home_;
  VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  DetailTestShell shell_;
  ServiceFixture service_;
  StandInAddress address_;
};

}  // namespace veltrin::testing
