/*
 * Forwards each simulated gesture to the object that handles it and, where there is a result,
 * passes back whether it took effect. Answers to sheets, alerts and popovers first look up the
 * last entry of the matching visible list, which counts as the top one, and return false when that
 * list is empty. Location fixes and errors are handed over with a delay instead, and
 * topViewController walks down from a window's root to the controller in front.
 */
#include "platform/ui/ControllerTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/MapView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

bool ControllerTestDriver::selectTab(TabBarController& tabs, int index) { return tabs.userSelectTab(index); }

void ControllerTestDriver::rotate(int orientation) { Device::current().setOrientation(orientation); }

void ControllerTestDriver::sendMemoryWarning() { Application::shared().receiveMemoryWarning(); }

bool ControllerTestDriver::tapBackButton(NavigationController& navigation) {
  // The popped controller serves as the answer: null means nothing was popped, so the caller gets
  // false.
  return navigation.popViewControllerAnimated(true) != nullptr;
}

std::shared_ptr<ActionSheet> ControllerTestDriver::visibleSheet() {
  auto sheets = ActionSheet::visibleSheets();
  return sheets.empty() ? nullptr : sheets.back();
}

std::shared_ptr<AlertView> ControllerTestDriver::visibleAlert() {
  auto alerts = AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

std::shared_ptr<Popover> ControllerTestDriver::visiblePopover() {
  auto popovers = Popover::visiblePopovers();
  return popovers.empty() ? nullptr : popovers.back();
}

bool ControllerTestDriver::answerSheet(int buttonIndex) {
  // Held in a local so the sheet outlives the tap even if its answer drops the other owners.
  auto sheet = visibleSheet();
  return sheet && sheet->tapButton(buttonIndex);
}

bool ControllerTestDriver::answerSheet(const std::string& buttonTitle) {
  auto sheet = visibleSheet();
  return sheet && sheet->tapButton(buttonTitle);
}

bool ControllerTestDriver::tapOutsideSheet() {
  auto sheet = visibleSheet();
  return sheet && sheet->tapOutside();
}

bool ControllerTestDriver::answerAlert(int buttonIndex) {
  auto alert = visibleAlert();
  return alert && alert->tapButton(buttonIndex);
}

bool ControllerTestDriver::answerAlert(const std::string& buttonTitle) {
  auto alert = visibleAlert();
  return alert && alert->tapButton(buttonTitle);
}

bool ControllerTestDriver::dismissPopoverByTappingOutside() {
  auto popover = visiblePopover();
  return popover && popover->tapOutside();
}

bool ControllerTestDriver::activateLink(WebView& webView, const std::string& hrefOrText) {
  return webView.activateLink(hrefOrText);
}

bool ControllerTestDriver::navigate(WebView& webView, const foundation::URL& url, int navigationType) {
  return webView.navigate(url, navigationType);
}

bool ControllerTestDriver::tapCalloutAccessory(MapView& map, const std::shared_ptr<Annotation>& annotation) {
  return map.tapCalloutAccessory(annotation);
}

void ControllerTestDriver::feedLocation(double latitude, double longitude, double accuracy, double delay) {
  Location fix;
  fix.coordinate = {latitude, longitude};
  fix.horizontalAccuracy = accuracy;
  // Dated for the moment of delivery, not of this call: with a delay of 5 the stamp is five
  // seconds ahead of now, so the fix is fresh when it arrives.
  fix.timestamp = foundation::Date(foundation::Clock::now() + delay);
  LocationManager::deliverAfter(delay, fix);
}

void ControllerTestDriver::feedLocationError(long long code, double delay) {
  LocationManager::deliverAfter(
      delay, foundation::Error(LocationManager::kErrorDomain, code, "The operation couldn't be completed."));
}

std::shared_ptr<ViewController> ControllerTestDriver::topViewController(const Window& window) {
  auto controller = ViewController::rootViewController(window);
  while (controller) {
    // A presented controller covers the children of the one presenting it, so it is followed
    // before them.
    if (auto presented = controller->modalViewController()) {
      controller = presented;
      continue;
    }
    // A presentation may come from a visible child.
    std::shared_ptr<ViewController> next;
    // The last visible child wins. If a root shows A then B, and B presents C, the walk goes root,
    // B, C and returns C.
    for (auto& child : controller->visibleChildViewControllers()) next = child;
    // With no visible child left, this controller is the front one. A window without a root skips
    // the loop and gives null.
    if (!next) break;
    controller = next;
  }
  return controller;
}

}  // namespace platform::ui
