#pragma once
// Signs an account in with the xAuth exchange (a consumer-signed POST over https with the screen name and
// password) and waits on the main run loop for the outcome. The password is only handed to the exchange;
// neither it nor the token text is ever printed.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/XAuthTwitterEngineDelegate.h"

namespace veltrin {

class XAuthSignIn : public XAuthTwitterEngineDelegate {
 public:
  struct Outcome {
    std::string tokenText;   // the service's reply, kept as the account's token text; empty on failure
    std::string screenName;  // as the reply names it
    std::string errorMessage;
    std::string errorDetail;
    bool succeeded() const { return !tokenText.empty(); }
  };

  // Runs one exchange to its end or until `timeoutSeconds` of real time have passed.
  static Outcome exchange(const std::string& screenName, const std::string& password, double timeoutSeconds);

  void storeCachedTwitterXAuthAccessTokenString(const std::string& tokenString, const std::string& username) override;
  void twitterXAuthConnectionDidFailWithError(const std::optional<platform::foundation::Error>& error) override;
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override;

 private:
  bool finished_ = false;
  Outcome outcome_;
};

}  // namespace veltrin
