/*
 * Tracks a drag on a table and moves its header between Normal, Pulling and Loading. didScroll
 * handles the first two while the finger is down, releaseStartsRefresh answers whether letting go
 * may load, and startLoading and finishLoading open and close the inset. reloading_ is set by the
 * screen through setReloading but cleared in finishLoading.
 */
#include "ProfilePullHeader.h"

#include "ProfileAppServices.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Color;

void ProfilePullHeader::attach(TableView& table) {
  if (header_) return;
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  double h = table.frame().size.height;
  // The frame ends where the content starts: a table 400 high gives y from -400 to 0, out of sight
  // until pulled down.
  Rect frame(0, -h, 320, h);
  header_ = app ? app->makePullRefreshHeader(frame) : std::make_shared<View>(frame);
  bool dark = !app || app->theTheme() != 1;
  header_->setBackgroundColor(Color::fromWhite((dark ? 40.0 : 235.0) / 255.0));
  table.addSubview(header_);
  table.setShowsVerticalScrollIndicator(true);
}

void ProfilePullHeader::setState(int state) {
  state_ = state;
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  if (header_ && app) app->setPullHeaderState(*header_, state);
}

void ProfilePullHeader::didScroll(ScrollView& scrollView) {
  if (!scrollView.isDragging() || reloading_) return;
  double y = scrollView.contentOffset().y;
  // From Normal, an offset of -70 switches to Pulling; easing back to -40 returns to Normal before
  // release.
  if (state_ == Pulling && y > kThreshold && y < 0) setState(Normal);
  else if (state_ == Normal && y < kThreshold) setState(Pulling);
}

bool ProfilePullHeader::releaseStartsRefresh(ScrollView& scrollView, bool busy) const {
  return scrollView.contentOffset().y <= kThreshold && !reloading_ && !busy;
}

void ProfilePullHeader::startLoading(ScrollView& scrollView) {
  setState(Loading);
  View::beginAnimations();
  View::setAnimationDuration(0.3);
  scrollView.setContentInset(EdgeInsets{kLoadingInset, 0, 0, 0});
  View::commitAnimations();
}

void ProfilePullHeader::finishLoading(ScrollView* scrollView, double duration) {
  // The flag and state are reset even when the scroll view is null; just the inset is skipped.
  reloading_ = false;
  if (scrollView) {
    View::beginAnimations();
    View::setAnimationDuration(duration);
    scrollView->setContentInset(EdgeInsets{0, 0, 0, 0});
    View::commitAnimations();
  }
  setState(Normal);
}

}  // namespace veltrin
