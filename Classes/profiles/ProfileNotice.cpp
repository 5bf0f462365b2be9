#include "ProfileNotice.h"

#include <algorithm>

#include "Classes/store/UnheldImages.h"
#include "platform/ui/NavigationController.h"
#include "ProfileAppServices.h"

namespace veltrin {

using platform::foundation::Timer;

ProfileNotice::~ProfileNotice() {
  if (timer_) timer_->invalidate();
}

void ProfileNotice::show(platform::ui::ViewController& screen, const std::string& text, double seconds) {
  if (screen.isViewLoaded()) showOver(screen, *screen.view(), text, seconds);
}

void ProfileNotice::showOverVisible(platform::ui::ViewController& screen, const std::string& text, double seconds) {
  std::shared_ptr<platform::ui::ViewController> top;
  if (auto* navigation = screen.navigationController()) top = navigation->topViewController();
  platform::ui::ViewController& shown = top ? *top : screen;
  // A notice over a view nobody sees would only hold the panel from the screen that is seen.
  if (shown.isViewLoaded() && shown.view()->window()) showOver(screen, *shown.view(), text, seconds);
}

void ProfileNotice::showOver(platform::ui::ViewController& screen, platform::ui::View& host, const std::string& text,
                             double seconds) {
  // The panel takes one notice at a time: this screen's notice still up goes first, with its timer, or the
  // new one would be dropped.
  if (timer_ && timer_->isValid()) hide(screen);
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  // A dropped show leaves nothing to take down: the timer would only close someone else's notice.
  if (!app || !app->showNotification(text, host)) return;
  host_ = host.sharedAs<platform::ui::View>();
  std::weak_ptr<platform::ui::ViewController> weak = screen.sharedAs<platform::ui::ViewController>();
  timer_ = Timer::schedule(seconds, false, [this, weak](Timer&) {
    // The screen owns this notice: while it lives, so does the notice.
    if (auto strong = weak.lock()) hide(*strong);
  });
}

void ProfileNotice::hide(platform::ui::ViewController& screen) {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  std::shared_ptr<platform::ui::View> host = host_.lock();
  host_.reset();
  if (!host && screen.isViewLoaded()) host = screen.view();
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  if (app && host) app->hideNotification(*host);
}

void ProfileNotice::purgeImageCache() {
  if (ProfileAppServices* app = ProfileAppServices::getDelegate()) {
    UnheldImages::purge(app->imageStore());
  }
}

bool ProfileNotice::allowsOrientation(int orientation) {
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  if (app && app->rotateMode() == 1) return orientation == 1;
  return true;
}

void ProfileNotice::recordOrientation(int orientation) {
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  if (!app) return;
  if (orientation == 1 || orientation == 2) app->setcurrentOrientation(0);
  else if (orientation == 3 || orientation == 4) app->setcurrentOrientation(1);
}

}  // namespace veltrin
