#pragma once
// A demo account of the stand-in service signed in by xAuth, as the tests of the screens against the
// service begin. Header only: it needs the API client, which the support library does not link.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "Classes/api/XAuthTwitterEngineDelegate.h"
#include "support/ServiceFixture.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

// The account's access token text, or "" with `failure` saying why.
inline std::string demoAccessToken(VirtualClock& clock, const ServiceFixture::DemoAccount& demo,
                                   std::string* failure = nullptr) {
  struct Form : XAuthTwitterEngineDelegate {
    std::string token, failure;
    bool failed = false;
    void storeCachedTwitterXAuthAccessTokenString(const std::string& t, const std::string&) override { token = t; }
    void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>&) override {
      failed = true;
    }
    void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failure = message; }
    bool reported() const { return !token.empty() || !failure.empty() || failed; }
  };
  auto form = std::make_shared<Form>();
  OAConsumer consumer = ConsumerKeys::applicationConsumer();
  auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
  engine->setConsumerKey(consumer.key());
  engine->setConsumerSecret(consumer.secret());
  engine->exchangeAccessTokenForUsername(demo.screenName, demo.password);
  std::string why;
  if (!clock.runUntil([&] { return form->reported(); }, 30)) {
    why = "the exchange did not end";
  } else if (form->token.empty()) {
    why = form->failure.empty() ? "the exchange's connection failed" : form->failure;
  }
  if (failure) *failure = why;
  return why.empty() ? form->token : std::string();
}

}  // namespace veltrin::testing
