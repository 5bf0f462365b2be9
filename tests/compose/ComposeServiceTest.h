#pragma once
// The set-up of the composer tests that talk to the stand-in service: the compose shell signed in as
// the first demo account.
#include "FakeComposeApp.h"
#include "services/ServicesTestSupport.h"

namespace veltrin::testing {

class ComposeServiceTest : public StandInSuite {
 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    if (HasFatalFailure()) return;
    compose.tokenInfo = signIn(0);
    compose.username = demo(0).screenName;
  }

  FakeComposeApp compose;
};

}  // namespace veltrin::testing
