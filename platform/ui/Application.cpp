/*
 * Moves the program through its lifecycle states and passes what happens to the delegate, the
 * notification observers and the windows. Launching and returning to the foreground both pass
 * through Inactive and end in becomeActive, while entering the background resigns the active state
 * first. The delegate is copied into a local shared pointer around its calls, so it outlives a
 * callback that replaces it. A request to end the program can be held in pendingEnd_ until the
 * delegate replies.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/net/AsciiText.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
std::set<std::string> defaultSchemes() { return {"http", "https", "mailto", "tel", "sms", "maps", "itms", "itms-apps"}; }
}  // namespace

Application::Application() : openableSchemes_(defaultSchemes()) {}

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::reset() {
  // The assignment replaces every member, so the networking layer's counter is set aside and put
  // back. The URL opener and checker are dropped, and a held end is discarded without running.
  auto keepCounter = std::move(networkActivityCounter_);
  *this = Application();
  networkActivityCounter_ = std::move(keepCounter);
}

void Application::post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name, this); }

void Application::launch(const LaunchOptions& options) {
  state_ = State::Inactive;
  auto keep = delegate_;
  // Without a delegate the launch counts as accepted, but a launch URL is then handed to nobody.
  bool accepted = keep ? keep->didFinishLaunching(*this, options) : true;
  post(kDidFinishLaunchingNotification);
  if (accepted && options.url && keep) keep->handleOpenURL(*this, *options.url);
  becomeActive();
}

void Application::didShowFirstFrame() {
  for (Window* window : Window::allWindows()) window->setAwaitsFirstFrame(false);
}

void Application::becomeActive() {
  if (state_ == State::Active) return;
  state_ = State::Active;
  ++activations_;
  if (auto keep = delegate_) keep->didBecomeActive(*this);
  post(kDidBecomeActiveNotification);
}

void Application::resignActive() {
  if (state_ != State::Active) return;
  state_ = State::Inactive;
  if (auto keep = delegate_) keep->willResignActive(*this);
  post(kWillResignActiveNotification);
}

void Application::enterBackground() {
  if (state_ == State::Background || state_ == State::NotRunning) return;
  // Does nothing when the state is already Inactive, so the delegate hears will-resign-active only
  // once on the way to the background.
  resignActive();
  state_ = State::Background;
  if (auto keep = delegate_) keep->didEnterBackground(*this);
  post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != State::Background) return;
  // The delegate sees Inactive during will-enter-foreground, and becomeActive then has a state it
  // can leave.
  state_ = State::Inactive;
  if (auto keep = delegate_) keep->willEnterForeground(*this);
  post(kWillEnterForegroundNotification);
  becomeActive();
}

void Application::terminate() {
  if (state_ == State::NotRunning) return;
  // The work under way on the program's threads (URL connections, map tiles, requests) is broken off first,
  // so those threads wind down while the delegate settles its own affairs; the exit then waits for them.
  foundation::ProgramEnd::breakOffAll();
  if (auto keep = delegate_) keep->willTerminate(*this);
  post(kWillTerminateNotification);
  state_ = State::NotRunning;
}

void Application::requestTermination(std::function<void()> end) {
  if (pendingEnd_ || !end) return;
  auto keep = delegate_;
  // With Later, the end is stored only after shouldTerminate has returned, so the delegate's reply
  // has to come after that. Cancel drops the end without calling it.
  TerminateReply reply = keep ? keep->shouldTerminate(*this) : TerminateReply::Now;
  if (reply == TerminateReply::Now) end();
  else if (reply == TerminateReply::Later) pendingEnd_ = std::move(end);
}

void Application::replyToTerminationRequest(bool end) {
  // Taken out before it runs, so nothing is pending during the call; a false reply clears the
  // request too, and a later one asks the delegate again.
  auto pending = std::move(pendingEnd_);
  pendingEnd_ = nullptr;
  if (end && pending) pending();
}

void Application::receiveMemoryWarning() {
  if (auto keep = delegate_) keep->didReceiveMemoryWarning(*this);
  post(kDidReceiveMemoryWarningNotification);
}

bool Application::handleURL(const foundation::URL& url) {
  auto keep = delegate_;
  return keep ? keep->handleOpenURL(*this, url) : false;
}

bool Application::openURL(const foundation::URL& url) {
  // Recorded before the opener is asked, so a refused URL is listed as well.
  openedURLs_.push_back(url.absoluteString());
  if (urlOpener_) return urlOpener_(url);
  return canOpenURL(url);
}

bool Application::canOpenURL(const foundation::URL& url) const {
  if (urlChecker_) return urlChecker_(url);
  return openableSchemes_.count(net::ascii::schemeOf(url.absoluteString())) > 0;
}

void Application::setStatusBarStyle(int style, bool) { statusBarStyle_ = style; }

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

void Application::setStatusBarOrientation(int orientation, bool animated, double duration) {
  if (orientation == statusBarOrientation_) return;
  // Turning from 1 to 3 animated over 0.4 tells the delegate 3 and 0.4 first, then 1 as the old
  // orientation; unanimated, the duration it hears is 0.
  if (auto keep = delegate_) keep->willChangeStatusBarOrientation(*this, orientation, animated ? duration : 0);
  int old = statusBarOrientation_;
  statusBarOrientation_ = orientation;
  if (auto keep = delegate_) keep->didChangeStatusBarOrientation(*this, old);
  post(kDidChangeStatusBarOrientationNotification);
}

bool Application::isNetworkActivityIndicatorVisible() const {
  // Switching the indicator off does not hide it while the counter is still above zero.
  return networkIndicatorSwitch_ || (networkActivityCounter_ && networkActivityCounter_() > 0);
}

Window* Application::keyWindow() const { return Window::keyWindow(); }

std::vector<Window*> Application::windows() const { return Window::allWindows(); }

void Application::deliverRotation(int orientation) {
  for (Window* window : Window::allWindows()) window->deliverRotation(orientation);
}

}  // namespace platform::ui
