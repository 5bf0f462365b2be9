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

// The shortest decimal text that reads back as the same double.
std::string decimalText(double value) {
  // std::to_chars writes no terminating zero, so the string is built from the range up to end. For
  // 0.1 that gives "0.1", where the std::to_string fallback gives "0.100000".
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

// The two texts and the flag are dropped together, because sendTweetAfterUpload adds a place only
// when all three are set.
void ComposeView::untag() {
  lat_.clear();
  longt_.clear();
  isGeoTagged_ = false;
  showPlace();
}

void ComposeView::showPlace() {
  if (!locationButton_) return;
  // Without a shell the dark theme's image is used; a tagged post shows its own image in either
  // theme.
  const bool dark = !composeShell() || composeShell()->theTheme() == 0;
  const char* image = isGeoTagged_ ? "geoTagCompose2.png" : dark ? "geoTagCompose.png" : "geoTagCompose3.png";
  locationButton_->setImage(BundleImages::named(image), 0);
}

void ComposeView::geoTagTweet() {
  if (isGeoTagged_) {
    untag();
    // A remembered 40 m fix would make the next search refuse a new 60 m one, so it is forgotten
    // with the tag.
    bestEffortAtLocation_.reset();
    return;
  }
  getLocation();
}

void ComposeView::getLocation() {
  giveUpKeyboard();
  setSendEnabled(false);
  setBlackWindowShown(true);
  showNotice("Locating");
  // Set on each search, since stopUpdatingLocation clears the delegate.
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
  // Only a strictly better fix gets through; one of equal accuracy is dropped.
  if (bestEffortAtLocation_ && !(fix.horizontalAccuracy < bestEffortAtLocation_->horizontalAccuracy)) return;
  bestEffortAtLocation_ = fix;
  // The cast cuts toward zero, so any point less than one degree from 0,0 on both axes counts:
  // 0.9, -0.9 does, 0.5, 1.2 does not.
  const bool nearNullIsland = static_cast<long long>(fix.coordinate.latitude) == 0 &&
                              static_cast<long long>(fix.coordinate.longitude) == 0;
  if (nearNullIsland) {
    showNotice("Location Error");
    startNotice("Location Error", kErrorSeconds, &ComposeView::dismissError);
    untag();
    setSendEnabled(true);
    setBlackWindowShown(false);
    hideNotice();
    focusText();
    return;
  }
  lat_ = decimalText(fix.coordinate.latitude);
  longt_ = decimalText(fix.coordinate.longitude);
  isGeoTagged_ = true;
  showPlace();
  setSendEnabled(true);
  setBlackWindowShown(false);
  hideNotice();
  focusText();
  stopUpdatingLocation("Acquired Location");
  // Otherwise the timeout would run later and take down whatever notice is up by then.
  if (locatingTimer_) locatingTimer_->invalidate();
  locatingTimer_.reset();
}

void ComposeView::locationManagerDidFailWithError(ui::LocationManager&, const platform::foundation::Error& error) {
  // This error means no fix yet, so the search goes on until a fix or the timeout.
  if (error.code == ui::LocationManager::LocationUnknown) return;
  stopUpdatingLocation("Location Error");
}

void ComposeView::stopUpdatingLocation(const std::string&) {
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate({});
  setSendEnabled(true);
  setBlackWindowShown(false);
  hideNotice();
  focusText();
}

}  // namespace veltrin
