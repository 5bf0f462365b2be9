/*
 * Offers the read-later sheet and decodes its buttons, opens the photo popover and shows timed
 * notices for the panes. The sheet's buttons depend on which logins are stored in the user
 * defaults, and readLaterChoice() works out the same order again from those defaults instead of
 * asking the sheet. A change to the button order therefore has to be made in both methods.
 */
#include "Classes/timeline/PaneSheets.h"

#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

namespace {
bool hasLogin(const char* key) {
  // A login counts as present when its stored string is not empty; whether the service accepts it
  // is not tested here.
  return !platform::foundation::UserDefaults::standardUserDefaults().stringForKey(key).empty();
}
}  // namespace

bool PaneSheets::hasInstapaperLogin() { return hasLogin(InstaPaperClient::kLoginKey); }
bool PaneSheets::hasReadItLaterLogin() { return hasLogin(ReadItLaterClient::kLoginKey); }

std::shared_ptr<platform::ui::ActionSheet> PaneSheets::readLaterSheet(
    std::weak_ptr<platform::ui::ActionSheetDelegate> delegate) {
  auto sheet = std::make_shared<platform::ui::ActionSheet>("", std::move(delegate), "", "",
                                                           std::vector<std::string>{"View Now"});
  int services = 0;
  if (hasInstapaperLogin()) {
    sheet->addButtonWithTitle("Instapaper");
    ++services;
  }
  if (hasReadItLaterLogin()) {
    sheet->addButtonWithTitle("Read It Later");
    ++services;
  }
  sheet->addButtonWithTitle("Cancel");
  // "View Now" is button 0 and the services follow, so "Cancel" comes at services + 1: 1 without
  // logins, 3 with both.
  sheet->setCancelButtonIndex(services + 1);
  return sheet;
}

PaneSheets::ReadLaterChoice PaneSheets::readLaterChoice(int index) {
  const bool insta = hasInstapaperLogin();
  const bool later = hasReadItLaterLogin();
  if (index == 0) return ReadLaterChoice::ViewNow;
  if (index == 1 && insta) return ReadLaterChoice::Instapaper;
  // Index 1 gets here only without an Instapaper login, because the line above takes it otherwise.
  // With both logins 1 is Instapaper, 2 is Read It Later and 3, the cancel button, falls through
  // to None.
  if ((index == 1 && later) || (index == 2 && later && insta)) return ReadLaterChoice::ReadItLater;
  return ReadLaterChoice::None;
}

platform::ui::Rect PaneSheets::readLaterAnchor(const platform::ui::View& view, int orientation) {
  const double half = view.bounds().size.width / 2;
  // For a width of 768 and orientation 0 the anchor's x is 384; for 1024 and another orientation
  // it is 512 + 256 = 768.
  return orientation == 0 ? platform::ui::Rect(half, 150, 10, 10) : platform::ui::Rect(half + 256, 180, 10, 10);
}

std::shared_ptr<platform::ui::Popover> PaneSheets::presentPhoto(
    const std::shared_ptr<platform::ui::ViewController>& viewer, platform::ui::View& view, double y) {
  auto popover = std::make_shared<platform::ui::Popover>(std::make_shared<platform::ui::NavigationController>(viewer));
  popover->setPopoverContentSize({450, 450}, true);
  popover->presentPopoverFromRect(platform::ui::Rect(view.bounds().size.width - 105, y, 5, 5), &view,
                                  platform::ui::Popover::ArrowRight, true);
  // The popover is presented at 450×450 and grows to its final size only afterwards.
  popover->setPopoverContentSize({540, 620}, true);
  return popover;
}

std::shared_ptr<platform::foundation::Timer> PaneSheets::flash(TimelineAppServices& app, platform::ui::View& view,
                                                               const std::string& message, double seconds) {
  app.hideNotification(view);
  app.showNotification(message, view);
  // The weak pointer keeps the timer from holding the view alive. The view must already be owned
  // by a shared_ptr, or shared_from_this() throws.
  std::weak_ptr<platform::ui::View> weak = std::static_pointer_cast<platform::ui::View>(view.shared_from_this());
  return platform::foundation::Timer::schedule(seconds, false, [weak](platform::foundation::Timer&) {
    // Services are looked up again when the timer fires, as the reference passed in may no longer
    // be valid by then.
    auto* services = TimelineAppServices::getDelegate();
    if (auto shown = weak.lock(); shown && services) services->hideNotification(*shown);
  });
}

}  // namespace veltrin
