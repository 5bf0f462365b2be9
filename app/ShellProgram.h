#pragma once
// The program: trusts the service's CA, gives the HTTP engine the bundle's values, makes sure an account
// is stored (signing the demo account in when one is configured; on a display a first start without one
// opens the accounts screen and its sign-in sheet instead), loads the main interface and launches
// the application with the URL it was given. The launched application goes to the display; with no
// display present the program prints the window's outline and the home timeline's rows, and ends.
#include <functional>
#include <iosfwd>
#include <string>

#include "DisplayHandOver.h"

#include "Classes/api/TwitterClient.h"

namespace veltrin {

class ShellProgram {
 public:
  struct Settings {
    std::string caFile;      // a CA to trust besides the system's (the stand-in service's own)
    std::string screenName;  // the account to sign in when none is stored
    std::string password;
    std::string launchURL;   // a URL of the program's schemes, as given on the command line
    int count = 20;
    double timeoutSeconds = 90;
    // How the window is shown; the program's entry turns the display on, tests keep it off.
    DisplayOptions display{.headless = true};
    // Runs once the application has launched, in place of the display or the printed outline; its
    // result is the exit status (programs that drive the screens themselves, as the end-to-end tests do).
    std::function<int(std::ostream& out, std::ostream& err)> afterLaunch;
    // VELTRIN_SERVICE_CA, VELTRIN_DEMO_SCREEN_NAME, VELTRIN_DEMO_PASSWORD.
    static Settings fromEnvironment();
  };

  explicit ShellProgram(Settings settings) : settings_(std::move(settings)) {}

  // The exit status: 0 when the window was shown (or printed); otherwise the error texts went to `err`.
  // Neither stream ever carries the password or the token text.
  int run(std::ostream& out, std::ostream& err);

  // Asks a running program to end (the signal handlers): the application is told it terminates.
  static void requestTermination();
  // Whether a quit was asked for (programs that drive the screens themselves end their run then).
  static bool terminationRequested();

 private:
  struct TimelineReply {
    bool hasError = false;
    int statusCode = 0;
    std::string errorMessage;
    std::string errorDetail;
    TwitterClient::Result result;
  };
  // The stored account to make active, signing in when none is stored; with none configured either, the
  // launch goes on without one when the accounts screen can be used (`canSignInOnScreen`).
  bool ensureAccount(std::ostream& err, bool canSignInOnScreen);
  bool signIn(std::ostream& err);
  // The service's profile of a newly signed-in account, read with its token; null when it cannot be read.
  platform::foundation::Value readProfile(const std::string& screenName, const std::string& tokenText);
  TimelineReply fetchHomeTimeline();
  // `drawn` is the window as text when its screenshot was drawn (no display could open), printed even when
  // the home timeline fails: the launch's failure notice is in it.
  int printHeadless(std::ostream& out, std::ostream& err, const std::string& drawn);

  Settings settings_;
};

}  // namespace veltrin
