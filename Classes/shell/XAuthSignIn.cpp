/*
 * Turns the engine's callback-driven token exchange into one blocking call. exchange() makes a
 * form that serves as the engine's delegate, starts the request and runs the main loop; one of the
 * callbacks fills outcome_ and sets finished_, which ends the wait.
 */
#include "Classes/shell/XAuthSignIn.h"

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

XAuthSignIn::Outcome XAuthSignIn::exchange(const std::string& screenName, const std::string& password,
                                               double timeoutSeconds) {
  auto form = std::make_shared<XAuthSignIn>();
  OAConsumer consumer = ConsumerKeys::applicationConsumer();
  // Checked before an engine is made, so a missing key or secret fails at once instead of waiting
  // for the timeout.
  if (consumer.key().empty() || consumer.secret().empty()) {
    form->outcome_.errorMessage = "Login Failed";
    form->outcome_.errorDetail = "no consumer key pair is configured (keys.plist)";
    return form->outcome_;
  }
  auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
  engine->setConsumerKey(consumer.key());
  engine->setConsumerSecret(consumer.secret());
  engine->exchangeAccessTokenForUsername(screenName, password);
  // The loop has to run here because the callbacks set finished_ during the wait. On a timeout the
  // exchange is cancelled, and tokenText is still empty, so succeeded() gives false.
  if (!platform::foundation::RunLoop::main().runUntil([&] { return form->finished_; }, timeoutSeconds)) {
    engine->cancelAccessTokenExchange();
    form->outcome_.errorMessage = "Connection Failed";
    form->outcome_.errorDetail = "the sign-in did not finish in time";
  }
  return form->outcome_;
}

void XAuthSignIn::storeCachedTwitterXAuthAccessTokenString(const std::string& tokenString,
                                                             const std::string& username) {
  // Clearing a token also arrives here, with the empty text; only a real token ends the exchange.
  if (tokenString.empty()) return;
  outcome_.tokenText = tokenString;
  outcome_.screenName = username;
  // An ending that left this unset would keep the caller waiting until the timeout.
  finished_ = true;
}

void XAuthSignIn::twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>& error) {
  outcome_.errorMessage = "Connection Failed";
  outcome_.errorDetail = error ? error->localizedDescription() : "the connection could not be made";
  finished_ = true;
}

void XAuthSignIn::twitterXAuthConnectionDidFailWithErrorString(const std::string& message) {
  outcome_.errorMessage = message;
  outcome_.errorDetail = "the service refused the screen name or password";
  finished_ = true;
}

}  // namespace veltrin
