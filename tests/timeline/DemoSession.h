#pragma once
// The stand-in service started for a test, with its first two demo accounts signed in by xAuth; a test
// acts as either of them. The first demo account follows the second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/api/TwitterClient.h"
#include "api/FakeAppShell.h"
#include "support/DemoSignIn.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

class DemoSession {
 public:
  // Starts the service and signs both accounts in; a failure ends the test.
  void start(VirtualClock& clock, FakeAppShell& api) {
    clock_ = &clock;
    api_ = &api;
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    address_.pointAt(service);
    for (std::size_t index : {0u, 1u}) {
      std::string failure;
      tokens_.push_back(demoAccessToken(clock, service.demoAccounts().at(index), &failure));
      ASSERT_FALSE(tokens_.back().empty()) << failure;
    }
    actAs(0);
  }
  void stop() { address_.restore(); }
  void actAs(std::size_t index) {
    api_->account = AppShellServices::ActiveAccount{true, tokens_.at(index)};
    api_->username = name(index);
  }
  std::string name(std::size_t index) const { return service.demoAccounts().at(index).screenName; }
  long long userID(std::size_t index) const { return std::stoll(service.demoAccounts().at(index).userId); }
  // Runs one request as the account and answers its result; the active account comes back to the first.
  template <typename Send>
  TwitterClient::Result call(std::size_t index, Send send, int* status = nullptr) {
    actAs(index);
    bool done = false;
    TwitterClient::Result answer;
    auto holder = std::make_shared<int>();
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result r) {
      if (status) *status = c.hasError() ? c.statusCode() : 200;
      answer = std::move(r);
      done = true;
    });
    send(*client);
    EXPECT_TRUE(clock_->runUntil([&] { return done; }, 30));
    actAs(0);
    return answer;
  }

  ServiceFixture service;

 private:
  VirtualClock* clock_ = nullptr;
  FakeAppShell* api_ = nullptr;
  StandInAddress address_;
  std::vector<std::string> tokens_;
};

}  // namespace veltrin::testing
