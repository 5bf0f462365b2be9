#pragma once
// The one application object: its delegate and lifecycle, the URLs it hands to other programs (recorded;
// nothing else runs here), the status bar and the network-activity indicator, memory warnings and the
// rotation of the device. Each lifecycle step calls the delegate first and then posts its notification
// on the default center, where view controllers and other observers hear it.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/ApplicationDelegate.h"

namespace platform::ui {

class Window;

class Application {
 public:
  enum class State { NotRunning, Active, Inactive, Background };

  static constexpr const char* kDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
  static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* kWillResignActiveNotification = "ApplicationWillResignActiveNotification";
  static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
  static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
  static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminateNotification";
  static constexpr const char* kDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
  static constexpr const char* kDidChangeStatusBarOrientationNotification =
      "ApplicationDidChangeStatusBarOrientationNotification";

  static Application& shared();

  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  ApplicationDelegate* delegate() const { return delegate_.get(); }
  std::shared_ptr<ApplicationDelegate> delegatePtr() const { return delegate_; }

  // --- Lifecycle. launch() runs did-finish-launching, then the launch URL (when accepted), then
  // did-become-active.
  void launch(const LaunchOptions& options = {});
  void resignActive();       // will-resign-active (e.g. a call or the lock)
  void becomeActive();       // did-become-active after a resign or a return to the foreground
  void enterBackground();    // will-resign-active when still active, then did-enter-background
  void enterForeground();    // will-enter-foreground, then did-become-active
  void terminate();          // breaks off the work under way on the program's threads, then will-terminate
  // A person asks the program to end (the desktop's close): the delegate may hold the end while it asks
  // about unsaved work. `end` runs once the end is allowed (at once when nothing holds it), never when the
  // delegate keeps the program running; a request while one is held changes nothing.
  void requestTermination(std::function<void()> end);
  // The delegate's reply to a request it held: true ends the program, false keeps it running.
  void replyToTerminationRequest(bool end);
  bool isTerminationPending() const { return static_cast<bool>(pendingEnd_); }
  void receiveMemoryWarning();
  // Another program (or the system) opens a URL of ours while we run.
  bool handleURL(const foundation::URL& url);
  State state() const { return state_; }

  // --- Other programs. openURL records every URL asked for and answers canOpenURL's answer.
  bool openURL(const foundation::URL& url);
  bool canOpenURL(const foundation::URL& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // Schemes some installed program handles (http, https, mailto, tel, sms, maps, itms, itms-apps by default).
  void setOpenableSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }
  void addOpenableScheme(const std::string& scheme) { openableSchemes_.insert(scheme); }
  // The display's hand-over to the desktop: openURL (still recorded) and canOpenURL ask these when set.
  using URLCheck = std::function<bool(const foundation::URL&)>;
  void setURLOpener(URLCheck open, URLCheck canOpen) {
    urlOpener_ = std::move(open);
    urlChecker_ = std::move(canOpen);
  }

  // --- Status bar: style 0 default, 1 black translucent, 2 black opaque; orientation 1-4.
  int statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(int style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  int statusBarOrientation() const { return statusBarOrientation_; }
  // Tells the delegate will-change (with `duration`), changes, then tells it did-change.
  void setStatusBarOrientation(int orientation, bool animated = false, double duration = 0);

  // --- Network activity. The indicator shows while it is switched on or while the counter (installed by
  // the networking layer) is above zero.
  void setNetworkActivityIndicatorVisible(bool visible) { networkIndicatorSwitch_ = visible; }
  bool isNetworkActivityIndicatorVisible() const;
  void setNetworkActivityCounter(std::function<int()> counter) { networkActivityCounter_ = std::move(counter); }

  // --- Misc
  int applicationIconBadgeNumber() const { return badgeNumber_; }
  void setApplicationIconBadgeNumber(int number) { badgeNumber_ = number; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
  void beginIgnoringInteractionEvents() { ++ignoringEvents_; }
  void endIgnoringInteractionEvents() {
    if (ignoringEvents_ > 0) --ignoringEvents_;
  }
  bool isIgnoringInteractionEvents() const { return ignoringEvents_ > 0; }
  Window* keyWindow() const;
  // A display has drawn its first frame: every window that waited for it is on the screen now.
  void didShowFirstFrame();
  std::vector<Window*> windows() const;
  // How many did-become-active events have been delivered.
  int activationCount() const { return activations_; }

  // The device turned to `orientation` (1-4): every window hears of it.
  void deliverRotation(int orientation);

  // A fresh application: no delegate, not running, nothing recorded (tests, between cases).
  void reset();

 private:
  Application();
  void post(const char* name);

  std::shared_ptr<ApplicationDelegate> delegate_;
  State state_ = State::NotRunning;
  std::vector<std::string> openedURLs_;
  std::set<std::string> openableSchemes_;
  URLCheck urlOpener_, urlChecker_;
  int statusBarStyle_ = 0;
  bool statusBarHidden_ = false;
  int statusBarOrientation_ = 1;
  bool networkIndicatorSwitch_ = false;
  std::function<int()> networkActivityCounter_;
  int badgeNumber_ = 0;
  bool idleTimerDisabled_ = false;
  int ignoringEvents_ = 0;
  int activations_ = 0;
  std::function<void()> pendingEnd_;
};

}  // namespace platform::ui
