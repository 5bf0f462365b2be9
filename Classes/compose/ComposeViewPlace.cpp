// The composer's location button: the first fix accurate to 150 m within 10 s becomes the post's place.
#include <charconv>

#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/TextView.h"

namespace veltrin {

namespace ui = platform::ui;

namespace {

ComposeAppServices* shell() { return ComposeAppServices::getDelegate(); }

// The shortest decimal text that reads back as the same double.
std::string decimalText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

void ComposeView::untag() {
  lat_.clear();
  longt_.clear();
  isGeoTagged_ = false;
  const bool dark = !shell() || shell()->theTheme() == 0;
  locationButton_->setImage(BundleImages::named(dark ? "geoTagCompose.png" : "geoTagCompose3.png"), 0);
}

void ComposeView::geoTagTweet() {
  if (isGeoTagged_) {
    untag();
    bestEffortAtLocation_.reset();
    return;
  }
  getLocation();
}

void ComposeView::getLocation() {
  TweetText_->resignFirstResponder();
  sendButton_->setEnabled(false);
  blackWindow_->setHidden(false);
  if (ComposeAppServices* app = shell()) app->showNotification("Locating", *view());
  locationManager_->setDelegate(std::static_pointer_cast<ui::LocationManagerDelegate>(self()));
  locationManager_->startUpdatingLocation();
  if (locatingTimer_) locatingTimer_->invalidate();
  std::weak_ptr<ComposeView> weak = self();
  locatingTimer_ = platform::foundation::Timer::schedule(kLocatingSeconds, false, [weak](platform::foundation::Timer&) {
    if (auto composer = weak.lock()) composer->stopUpdatingLocation("Location Timed Out");
  });
}

void ComposeView::locationManagerDidUpdateToLocation(ui::LocationManager&, const ui::Location& fix,
                                                     const std::optional<ui::Location>&) {
  if (fix.horizontalAccuracy < 0 || fix.horizontalAccuracy > kWorstAccuracy) return;
  if (bestEffortAtLocation_ && !(fix.horizontalAccuracy < bestEffortAtLocation_->horizontalAccuracy)) return;
  bestEffortAtLocation_ = fix;
  const bool nearNullIsland = static_cast<long long>(fix.coordinate.latitude) == 0 &&
                              static_cast<long long>(fix.coordinate.longitude) == 0;
  if (nearNullIsland) {
    if (ComposeAppServices* app = shell()) app->showNotification("Location Error", *view());
    startNotice("Location Error", kErrorSeconds, &ComposeView::dismissError);
    untag();
    sendButton_->setEnabled(true);
    blackWindow_->setHidden(true);
    if (ComposeAppServices* app = shell()) app->hideNotification(*view());
    TweetText_->becomeFirstResponder();
    return;
  }
  lat_ = decimalText(fix.coordinate.latitude);
  longt_ = decimalText(fix.coordinate.longitude);
  locationButton_->setImage(BundleImages::named("geoTagCompose2.png"), 0);
  isGeoTagged_ = true;
  sendButton_->setEnabled(true);
  blackWindow_->setHidden(true);
  if (ComposeAppServices* app = shell()) app->hideNotification(*view());
  TweetText_->becomeFirstResponder();
  stopUpdatingLocation("Acquired Location");
  if (locatingTimer_) locatingTimer_->invalidate();
  locatingTimer_.reset();
}

void ComposeView::locationManagerDidFailWithError(ui::LocationManager&, const platform::foundation::Error& error) {
  if (error.code == ui::LocationManager::LocationUnknown) return;
  stopUpdatingLocation("Location Error");
}

void ComposeView::stopUpdatingLocation(const std::string&) {
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate({});
  sendButton_->setEnabled(true);
  blackWindow_->setHidden(true);
  if (ComposeAppServices* app = shell()) app->hideNotification(*view());
  TweetText_->becomeFirstResponder();
}

}  // namespace veltrin
