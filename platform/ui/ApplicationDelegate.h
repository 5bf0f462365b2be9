#pragma once
// What the application tells its delegate. Every method is optional: the defaults do nothing.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace platform::ui {

class Application;

// What the program was started with: a URL of one of its schemes, and who asked.
struct LaunchOptions {
  std::optional<foundation::URL> url;
  std::string sourceApplication;
  bool empty() const { return !url && sourceApplication.empty(); }
};

// The delegate's answer when a person asks the program to end: end now, hold the end until the delegate
// replies (Application::replyToTerminationRequest), or keep running.
enum class TerminateReply { Now, Later, Cancel };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // False refuses a launch URL (it is then not passed to handleOpenURL).
  virtual bool didFinishLaunching(Application&, const LaunchOptions&) { return true; }
  virtual void didBecomeActive(Application&) {}
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  // A person asked the program to end (the desktop's close): what is unsaved may be asked about first.
  virtual TerminateReply shouldTerminate(Application&) { return TerminateReply::Now; }
  virtual void didReceiveMemoryWarning(Application&) {}
  // A URL of the program's schemes, at launch or while it runs.
  virtual bool handleOpenURL(Application&, const foundation::URL&) { return false; }
  // Told before the interface turns, with the rotation's duration (0 when it is not animated).
  virtual void willChangeStatusBarOrientation(Application&, int /*newOrientation*/, double /*duration*/) {}
  virtual void didChangeStatusBarOrientation(Application&, int /*oldOrientation*/) {}
};

}  // namespace platform::ui
