#include "ShellProgram.h"

#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "Classes/api/AppShellServices.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/MainInterface.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/shell/XAuthSignIn.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/TweetTextScanner.h"
#include "DisplayHandOver.h"
#include "SingleInstance.h"
#include "TableSlipReporter.h"
#include "TimelineText.h"
#include "WindowOutline.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/Transport.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Device.h"

namespace veltrin {

using platform::foundation::Dictionary;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

namespace {

std::atomic<bool> gTerminationRequested{false};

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
// Requests still running when the program ends are cancelled, so none answers a screen that is gone.
struct ClosesConnections {
  ~ClosesConnections() {
    platform::net::URLConnection::cancelAllOnThisThread();
    platform::net::ConnectionPool::current().closeAll();
  }
};

// The application is told it ends, whichever way the run ends, and lets go of its delegate and screens
// while the program's registries still exist (they go before a static application object would).
struct TerminatesApplication {
  bool launched = false;
  ~TerminatesApplication() {
    if (launched) platform::ui::Application::shared().terminate();
    platform::ui::Application::shared().reset();
  }
};

// The bundle's values from Info.plist; a program without one names itself plainly.
Dictionary bundleInfo() {
  std::string path = platform::foundation::Paths::resourcePath("Info.plist");
  if (!path.empty()) {
    auto value = platform::foundation::PropertyList::readFile(path);
    if (value && value->asDictionary()) return *value->asDictionary();
  }
  return Dictionary{{"CFBundleName", "Veltrin HD"}, {"CFBundleDisplayName", "Veltrin HD"},
                    {"CFBundleVersion", "1.0"}, {"CFBundleShortVersionString", "1.0"}};
}

// The URL schemes the bundle declares; the program's own when it declares none.
std::vector<std::string> urlSchemes(const Dictionary& info) {
  std::vector<std::string> schemes;
  if (const Value* types = info.get("CFBundleURLTypes"); types && types->asArray()) {
    for (const Value& type : *types->asArray()) {
      const Value& list = type["CFBundleURLSchemes"];
      if (!list.asArray()) continue;
      for (const Value& scheme : *list.asArray())
        if (scheme.isString()) schemes.push_back(scheme.stringValue());
    }
  }
  if (schemes.empty()) {
    schemes = {"veltrinHD", "veltrin", "veltrincompose", "veltrintweet", "veltrinmention", "veltrindm"};
  }
  return schemes;
}

}  // namespace

ShellProgram::Settings ShellProgram::Settings::fromEnvironment() {
  Settings settings;
  settings.caFile = environment("VELTRIN_SERVICE_CA");
  settings.screenName = environment("VELTRIN_DEMO_SCREEN_NAME");
  settings.password = environment("VELTRIN_DEMO_PASSWORD");
  return settings;
}

void ShellProgram::requestTermination() { gTerminationRequested = true; }

bool ShellProgram::terminationRequested() { return gTerminationRequested; }

int ShellProgram::run(std::ostream& out, std::ostream& err) {
  gTerminationRequested = false;
  // Every file and folder the program and the web engine's processes make (caches, images, drafts,
  // settings) is the person's alone, whatever umask the program was started with.
  ::umask(077);
  // The rows restored at launch need the entity patterns for their text; they compile on another core
  // meanwhile the cache opens and its rows decode.
  std::jthread patterns(&TweetTextScanner::compilePatterns);
  // A window per data home: a second start on a desktop hands its URL to the window that is open.
  SingleInstance instance;
  const bool windowed = !settings_.display.headless && settings_.display.display.screenshotPath.empty() &&
                        (!environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty());
  if (windowed && instance.claim(platform::foundation::Paths::dataHome(), settings_.launchURL) ==
                      SingleInstance::Outcome::HandedOver) {
    out << "Veltrin HD is already open for this data home" << (settings_.launchURL.empty() ? "" : "; handed it the URL")
        << ".\n";
    return 0;
  }
  if (!settings_.caFile.empty()) {
    if (::access(settings_.caFile.c_str(), R_OK) != 0) {
      err << "Cannot read the CA file " << settings_.caFile << "\n";
      return 1;
    }
    platform::net::Transport::setExtraCAFile(settings_.caFile);
  }
  Dictionary info = bundleInfo();
  HTTPRequest::setBundleInfo(info);
  platform::ui::Application& application = platform::ui::Application::shared();
  for (const std::string& scheme : urlSchemes(info)) application.addOpenableScheme(scheme);
  application.setNetworkActivityCounter([] { return platform::net::NetworkActivity::count(); });
  TableSlipReporter tableSlips;

  ClosesConnections closer;
  // A first start with no account signs in on the accounts screen, which needs someone to use it: a
  // window, or a program driving the screens. Only the printed outline needs an account beforehand.
  if (!ensureAccount(err, windowed || settings_.afterLaunch)) return 1;

  platform::ui::LaunchOptions options;
  if (!settings_.launchURL.empty()) {
    options.url = platform::foundation::URL::parse(settings_.launchURL);
    if (!options.url) err << "The launch URL is not a URL; starting without it.\n";
  }
  TerminatesApplication terminator;
  // A window opens lying on its side unless told otherwise: the interface starts that way, as a device
  // started on its side does, instead of being built upright and then turned before its first frame.
  if (!settings_.display.headless && !settings_.display.display.portrait) {
    application.setStatusBarOrientation(3, false, 0);
    platform::ui::Device::current().setOrientation(3);
  }
  installScreenMakers(ShellScreens::current());
  AccountScreens::install(ShellScreens::current());
  auto delegate = MainInterface::load();
  if (!delegate) {
    err << "The main interface could not be loaded.\n";
    return 1;
  }
  offerDisplayPreparation(*delegate, settings_.display);
  application.launch(options);
  terminator.launched = true;
  instance.listen([&application](const std::string& text) {
    auto url = platform::foundation::URL::parse(text);
    if (!url) return;
    if (auto* shell = VeltrinHDAppDelegate::getDelegate()) shell->handleHandedOverURL(application, *url);
    else application.handleURL(*url);
  });

  if (settings_.afterLaunch) return settings_.afterLaunch(out, err);
  if (auto status = handOverToDisplay(application, settings_.display)) return *status;
  // The window as its screenshot drew it: a launch failure's notice is up then, and may be gone later.
  const std::string drawn = settings_.display.headless ? std::string() : WindowOutline::describe(*delegate);
  return printHeadless(out, err, drawn);
}

bool ShellProgram::ensureAccount(std::ostream& err, bool canSignInOnScreen) {
  DBHandlerUpdate handler;
  AccountList accounts = handler.loadAccounts();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  auto signedIn = [&](std::size_t i) { return i < accounts.size() && !accounts[i]->token_info().text().empty(); };
  // The demo account is signed in once; after that the account the person chose last stays the active one.
  bool demoStored = settings_.screenName.empty();
  for (std::size_t i = 0; i < accounts.size() && !demoStored; ++i)
    demoStored = signedIn(i) && accounts[i]->username().text() == settings_.screenName;
  if (demoStored) {
    long long saved = defaults.integerForKey(SettingsKeys::savedAccount);
    if (saved >= 0 && signedIn(static_cast<std::size_t>(saved))) return true;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      bool wanted = settings_.screenName.empty() || accounts[i]->username().text() == settings_.screenName;
      if (wanted && signedIn(i)) {
        defaults.setInteger(static_cast<long long>(i), SettingsKeys::savedAccount);
        defaults.synchronize();
        return true;
      }
    }
  }
  if (canSignInOnScreen && settings_.screenName.empty() && settings_.password.empty()) return true;
  return signIn(err);
}

bool ShellProgram::signIn(std::ostream& err) {
  if (settings_.screenName.empty() || settings_.password.empty()) {
    err << "No account to sign in: set VELTRIN_DEMO_SCREEN_NAME and VELTRIN_DEMO_PASSWORD\n";
    return false;
  }
  XAuthSignIn::Outcome outcome = XAuthSignIn::exchange(settings_.screenName, settings_.password, settings_.timeoutSeconds);
  if (!outcome.succeeded()) {
    report(err, "Could not sign in @" + TimelineText::printable(settings_.screenName), outcome.errorMessage,
           outcome.errorDetail);
    return false;
  }
  // Stored as a sign-in stores an account, with its profile (its counts show on the accounts screen),
  // so the launch finds it.
  DBHandlerUpdate handler;
  Value user = readProfile(outcome.screenName, outcome.tokenText);
  if (!user.asDictionary()) user = Value(Dictionary{{"screen_name", outcome.screenName}});
  handler.saveAccount(user, "", 1);
  handler.updateAccountTokenInfo(outcome.tokenText, outcome.screenName);
  handler.updateOauthStatus(outcome.screenName);
  AccountList accounts = handler.loadAccounts();
  long long index = 0;
  for (std::size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i]->username().text() == outcome.screenName) index = static_cast<long long>(i);
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(index, SettingsKeys::savedAccount);
  defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  // Signed in just now: choosing it on the accounts screen switches to it without a sign-in of its own.
  Dictionary verified = defaults.dictionaryForKey(SettingsKeys::accUnver);
  verified.set(outcome.screenName, 1);
  defaults.setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  if (!defaults.synchronize()) err << "The sign-in could not be kept for the next run (settings not written).\n";
  return true;
}

Value ShellProgram::readProfile(const std::string& screenName, const std::string& tokenText) {
  // Signs the read with the new token: the account is not stored (nor active) yet.
  struct NewAccountSigning : AppShellServices {
    std::string token;
    std::optional<ActiveAccount> activeUser() const override { return ActiveAccount{true, token}; }
    std::string activeUsername() const override { return {}; }
    std::string activePassword() const override { return {}; }
  } signing;
  signing.token = tokenText;
  AppShellServices* before = AppShellServices::getDelegate();
  AppShellServices::setDelegate(&signing);
  auto reply = std::make_shared<TimelineReply>();
  bool done = false;
  auto client = TwitterClient::create(std::weak_ptr<void>(reply), [&done, reply](TwitterClient& c,
                                                                                TwitterClient::Result result) {
    reply->hasError = c.hasError();
    reply->result = std::move(result);
    done = true;
  });
  client->getUser(screenName);
  platform::foundation::RunLoop::main().runUntil([&] { return done || gTerminationRequested; }, settings_.timeoutSeconds);
  if (!done) client->cancel();
  AppShellServices::setDelegate(before);
  if (!done || reply->hasError || !reply->result) return Value();
  return *reply->result;
}

ShellProgram::TimelineReply ShellProgram::fetchHomeTimeline() {
  auto reply = std::make_shared<TimelineReply>();
  bool done = false;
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
  bool answered = platform::foundation::RunLoop::main().runUntil([&] { return done || gTerminationRequested; },
                                                                 settings_.timeoutSeconds);
  if (!answered || !done) {
    client->cancel();
    reply->hasError = true;
    reply->errorMessage = gTerminationRequested ? "Interrupted" : "Connection Failed";
    reply->errorDetail = gTerminationRequested ? "" : "no reply in time";
  }
  return *reply;
}

int ShellProgram::printHeadless(std::ostream& out, std::ostream& err, const std::string& drawn) {
  VeltrinHDAppDelegate* delegate = VeltrinHDAppDelegate::getDelegate();
  if (!delegate) return 1;
  TimelineReply reply = fetchHomeTimeline();
  // A stored token the service no longer knows (its data made again, say): sign in afresh once.
  if (reply.hasError && reply.statusCode == 401 && !settings_.password.empty() && !gTerminationRequested) {
    err << "The stored sign-in was refused; signing in again.\n";
    XAuthSignIn::Outcome outcome =
        XAuthSignIn::exchange(settings_.screenName, settings_.password, settings_.timeoutSeconds);
    if (!outcome.succeeded()) {
      report(err, "Could not sign in @" + TimelineText::printable(settings_.screenName), outcome.errorMessage,
             outcome.errorDetail);
      return 1;
    }
    if (delegate->dbHandler()) delegate->dbHandler()->updateAccountTokenInfo(outcome.tokenText, outcome.screenName);
    reply = fetchHomeTimeline();
  }
  if (gTerminationRequested) return 130;
  if (reply.hasError) {
    if (!drawn.empty()) out << "No display is present: the window as text.\n\n" << drawn;
    out.flush();
    report(err, "Could not load the home timeline", reply.errorMessage, reply.errorDetail);
    return 1;
  }
  const platform::foundation::Array* statuses = reply.result ? reply.result->asArray() : nullptr;
  if (!statuses) {
    report(err, "Could not load the home timeline", "Server error", "the reply is not a list of statuses");
    return 1;
  }
  std::string name = delegate->activeUsername().value_or("");
  out << "No display is present: the window as text, then the home timeline.\n\n"
      << WindowOutline::describe(*delegate) << "\n"
      << "Home timeline of @" << TimelineText::printable(name) << " (" << statuses->size()
      << (statuses->size() == 1 ? " status" : " statuses") << ")\n\n"
      << TimelineText::format(*statuses, platform::foundation::Clock::now());
  out.flush();
  return 0;
}

}  // namespace veltrin
