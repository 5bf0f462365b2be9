/*
 * Points the networking code at a started service and gathers one access token per demo account,
 * so that requests can be sent as either. start must run first: it keeps the clock and the app
 * shell, changes process-wide settings and fills tokens_ in account order. actAs then copies a
 * token and its screen name into the shell, and call wraps one request in that switch, running the
 * virtual clock until the answer arrives. stop takes the process-wide settings back.
 */
#pragma once
// The stand-in service started for a test, with its first two demo accounts signed in by xAuth; a test
// acts as either of them. The first demo account follows the second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/TwitterClient.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "Classes/api/XAuthTwitterEngineDelegate.h"
#include "api/FakeAppShell.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/ServiceFixture.h"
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
    // Read before the override so that stop can put it back. The service has to be running by now,
    // since its CA path and hosts are asked for next.
    previousCA_ = platform::net::Transport::extraCAFile();
    platform::net::Transport::setExtraCAFile(service.caPath());
    setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    for (std::size_t index : {0u, 1u}) {
      const auto& demo = service.demoAccounts().at(index);
      auto form = std::make_shared<Form>();
      OAConsumer consumer = ConsumerKeys::applicationConsumer();
      auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
      engine->setConsumerKey(consumer.key());
      engine->setConsumerSecret(consumer.secret());
      engine->exchangeAccessTokenForUsername(demo.screenName, demo.password);
      // A token, a message or a bare error each end the wait, so a refusal fails on the next line
      // instead of using up the time allowed.
      ASSERT_TRUE(clock.runUntil([&] { return form->reported(); }, 30));
      ASSERT_FALSE(form->tokenText.empty()) << form->failure;
      // Pushed in loop order, so tokens_ and demoAccounts share their index; actAs(2) would throw
      // from at().
      tokens_.push_back(form->tokenText);
    }
    actAs(0);
  }
  void stop() {
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA_);
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
  }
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
      // The client's own code is read only when it reports an error; an answer without one counts
      // as 200.
      if (status) *status = c.hasError() ? c.statusCode() : 200;
      answer = std::move(r);
      done = true;
    });
    send(*client);
    // EXPECT, because ASSERT needs a function returning void; if the wait runs out, a default-made
    // Result is returned.
    EXPECT_TRUE(clock_->runUntil([&] { return done; }, 30));
    actAs(0);
    return answer;
  }

  ServiceFixture service;

 private:
  struct Form : XAuthTwitterEngineDelegate {
    std::string tokenText, failure;
    bool failed = false;
    void storeCachedTwitterXAuthAccessTokenString(const std::string& token, const std::string&) override {
      tokenText = token;
    }
    void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) override {
      failed = true;
    }
    void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failure = message; }
    bool reported() const { return !tokenText.empty() || !failure.empty() || failed; }
  };

  // Neither object is owned; both must outlive the calls made through this session.
  VirtualClock* clock_ = nullptr;
  FakeAppShell* api_ = nullptr;
  std::string previousCA_;
  std::vector<std::string> tokens_;
};

}  // namespace veltrin::testing
