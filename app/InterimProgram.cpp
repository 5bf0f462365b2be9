/*
 * Prints the demo account's home timeline once and turns the outcome into an exit status. Control
 * runs from run() to activateAccount(), which installs a token in the shell, and then to
 * fetchHomeTimeline(), which drives the main run loop until the client answers or time runs out.
 * The shell must hold an account before the fetch. A refused token sends control back through both
 * steps one more time.
 */
#include "InterimProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "InterimShell.h"
#include "Classes/shell/XAuthSignIn.h"
#include "TimelineText.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"

namespace veltrin {

using platform::foundation::UserDefaults;

namespace {

// An unset variable reads as empty, the same as one set to nothing; building a std::string from
// the null that getenv returns would be undefined.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void report(std::ostream& err, const std::string& what, const std::string& message, const std::string& detail) {
  err << what << ": " << message;
  if (!detail.empty()) err << ": " << detail;
  err << "\n";
}

// Open connections go before the program's objects do.
struct ClosesConnections {
  ~ClosesConnections() { platform::net::ConnectionPool::current().closeAll(); }
};

}  // namespace

// Fills only the three texts; count and timeoutSeconds keep their defaults of 20 and 90.
InterimProgram::Settings InterimProgram::Settings::fromEnvironment() {
  Settings settings;
  settings.caFile = environment("VELTRIN_SERVICE_CA");
  settings.screenName = environment("VELTRIN_DEMO_SCREEN_NAME");
  settings.password = environment("VELTRIN_DEMO_PASSWORD");
  return settings;
}

int InterimProgram::run(std::ostream& out, std::ostream& err) {
  if (!settings_.caFile.empty()) {
    if (::access(settings_.caFile.c_str(), R_OK) != 0) {
      err << "Cannot read the CA file " << settings_.caFile << "\n";
      return 1;
    }
    platform::net::Transport::setExtraCAFile(settings_.caFile);
  }
  // Declared before the shell, so it is destroyed after it, and its closing runs on every return
  // below this point.
  ClosesConnections closer;
  InterimShell shell;
  if (!activateAccount(shell, true, err)) return 1;

  TimelineReply reply = fetchHomeTimeline();
  // A stored token the service no longer knows (its data made again, say): sign in afresh once.
  if (reply.hasError && reply.statusCode == 401 && !settings_.password.empty()) {
    err << "The stored sign-in was refused; signing in again.\n";
    // Passing false skips the stored token, which would otherwise be chosen again and refused
    // again. If the second fetch also answers 401, the error branch below ends the run.
    if (!activateAccount(shell, false, err)) return 1;
    reply = fetchHomeTimeline();
  }
  if (reply.hasError) {
    report(err, "Could not load the home timeline", reply.errorMessage, reply.errorDetail);
    return 1;
  }
  // Points into the value that reply holds, so reply must stay unchanged while statuses is in use.
  const platform::foundation::Array* statuses = reply.result ? reply.result->asArray() : nullptr;
  if (!statuses) {
    report(err, "Could not load the home timeline", "Server error", "the reply is not a list of statuses");
    return 1;
  }
  out << "Home timeline of @" << TimelineText::printable(activeScreenName_) << " (" << statuses->size()
      << (statuses->size() == 1 ? " status" : " statuses") << ")\n\n"
      << TimelineText::format(*statuses, platform::foundation::Clock::now());
  out.flush();
  return 0;
}

bool InterimProgram::activateAccount(InterimShell& shell, bool allowStoredToken, std::ostream& err) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (allowStoredToken) {
    std::string stored = defaults.stringForKey(kTokenInfoKey);
    std::string storedName = XAuthTwitterEngine::extractUsernameFromHTTPBody(stored).value_or("");
    // The token text itself names its account, and the match is exact: a stored "ann" serves when
    // the setting is "ann" or empty, while "bob" or "Ann" leads to a fresh sign-in.
    if (!stored.empty() && !storedName.empty() &&
        (settings_.screenName.empty() || storedName == settings_.screenName)) {
      activeScreenName_ = storedName;
      shell.setActiveAccount(storedName, stored);
      return true;
    }
  }
  if (settings_.screenName.empty() || settings_.password.empty()) {
    err << "No account to sign in: set VELTRIN_DEMO_SCREEN_NAME and VELTRIN_DEMO_PASSWORD\n";
    return false;
  }
  XAuthSignIn::Outcome outcome =
      XAuthSignIn::exchange(settings_.screenName, settings_.password, settings_.timeoutSeconds);
  if (!outcome.succeeded()) {
    report(err, "Could not sign in @" + TimelineText::printable(settings_.screenName), outcome.errorMessage,
           outcome.errorDetail);
    return false;
  }
  defaults.setObject(outcome.tokenText, kTokenInfoKey);
  // A failed write costs only the next run its stored token; this run goes on with the one in
  // memory.
  if (!defaults.synchronize()) err << "The sign-in could not be kept for the next run (settings not written).\n";
  activeScreenName_ = outcome.screenName;
  shell.setActiveAccount(outcome.screenName, outcome.tokenText);
  return true;
}

InterimProgram::TimelineReply InterimProgram::fetchHomeTimeline() {
  auto reply = std::make_shared<TimelineReply>();
  bool done = false;
  // The handler writes to done, a local captured by reference, so it must not run once this
  // function has returned.
  auto client = TwitterClient::create(std::weak_ptr<void>(reply), [&done, reply](TwitterClient& c,
                                                                                TwitterClient::Result result) {
    reply->hasError = c.hasError();
    reply->statusCode = c.statusCode();
    reply->errorMessage = c.errorMessage();
    reply->errorDetail = c.errorDetail();
    reply->result = std::move(result);
    done = true;
  });
  client->getTimeline(0, {{"count", settings_.count}});
  if (!platform::foundation::RunLoop::main().runUntil([&] { return done; }, settings_.timeoutSeconds)) {
    client->cancel();
    // Set after cancel(), so these values stand whatever the handler left in reply. The status
    // code is not touched: while it is still 0, run() reports the timeout instead of signing in
    // again.
    reply->hasError = true;
    reply->errorMessage = "Connection Failed";
    reply->errorDetail = "no reply in time";
  }
  return *reply;
}

}  // namespace veltrin
