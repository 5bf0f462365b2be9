#pragma once
// What the program does until the application shell exists: signs the demo account in (or takes the
// token text stored by an earlier run), fetches the home timeline through the service client and prints
// it. The shell will replace this body; the steps are kept apart so its pieces can move over.
#include <iosfwd>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"

namespace veltrin {

class InterimShell;

class InterimProgram {
 public:
  // Where the token text of the signed-in account is kept between runs (the settings file is 0600).
  static constexpr const char* kTokenInfoKey = "interimTokenInfo";

  struct Settings {
    std::string caFile;      // a CA to trust besides the system's (the stand-in service's own)
    std::string screenName;  // the account to sign in; with a stored token of another account, it wins
    std::string password;
    int count = 20;
    double timeoutSeconds = 90;
    // VELTRIN_SERVICE_CA, VELTRIN_DEMO_SCREEN_NAME, VELTRIN_DEMO_PASSWORD.
    static Settings fromEnvironment();
  };

  explicit InterimProgram(Settings settings) : settings_(std::move(settings)) {}

  // The program's exit status: 0 when the timeline was printed to `out`; otherwise the error texts went
  // to `err`. Neither ever carries the password or the token text.
  int run(std::ostream& out, std::ostream& err);

 private:
  struct TimelineReply {
    bool hasError = false;
    int statusCode = 0;
    std::string errorMessage;
    std::string errorDetail;
    TwitterClient::Result result;
  };

  // Makes the account of a stored token text, or of a fresh sign-in, the active one.
  bool activateAccount(InterimShell& shell, bool allowStoredToken, std::ostream& err);
  TimelineReply fetchHomeTimeline();

  Settings settings_;
  std::string activeScreenName_;
};

}  // namespace veltrin
