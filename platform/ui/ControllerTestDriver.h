#pragma once
// The person at the screen, for tests of screens built on controllers: tab taps, rotations, memory
// warnings, answers to sheets and alerts, taps outside popovers, links followed in web views, the back
// button, map callouts and location fixes. Each returns false when there was nothing to act on.
#include <memory>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/ui/Location.h"

namespace platform::ui {

class ActionSheet;
class AlertView;
class Annotation;
class MapView;
class NavigationController;
class Popover;
class TabBarController;
class ViewController;
class WebView;
class Window;

class ControllerTestDriver {
 public:
  // A tap on a tab (the delegate is asked and told, re-taps included).
  static bool selectTab(TabBarController& tabs, int index);
  // Turns the device; the interface follows when its screens allow.
  static void rotate(int orientation);
  static void sendMemoryWarning();
  // The back button of the navigation bar.
  static bool tapBackButton(NavigationController& navigation);

  // The sheet, alert or popover on top of the others; null when none shows.
  static std::shared_ptr<ActionSheet> visibleSheet();
  static std::shared_ptr<AlertView> visibleAlert();
  static std::shared_ptr<Popover> visiblePopover();
  // Answers the top sheet with a button, by index or title, or by a tap outside it (its cancel index).
  static bool answerSheet(int buttonIndex);
  static bool answerSheet(const std::string& buttonTitle);
  static bool tapOutsideSheet();
  static bool answerAlert(int buttonIndex);
  static bool answerAlert(const std::string& buttonTitle);
  // A tap outside the top popover; false when none shows or its delegate kept it open.
  static bool dismissPopoverByTappingOutside();

  // Follows a link of the page by its href, absolute address or text.
  static bool activateLink(WebView& webView, const std::string& hrefOrText);
  // Sets out for an address as a person's click on a link to it does (or, for another navigation type, as
  // that navigation does).
  static bool navigate(WebView& webView, const foundation::URL& url, int navigationType = 0);
  static bool tapCalloutAccessory(MapView& map, const std::shared_ptr<Annotation>& annotation);
  // A position fix (or, with the second form, an error code) reaching every updating location manager
  // after `delay` seconds on the run loop.
  static void feedLocation(double latitude, double longitude, double accuracy = 10, double delay = 0);
  static void feedLocationError(long long code, double delay = 0);

  // The controller on top in `window`: the topmost presented one, else the root, down through the
  // visible children of containers.
  static std::shared_ptr<ViewController> topViewController(const Window& window);
};

}  // namespace platform::ui
