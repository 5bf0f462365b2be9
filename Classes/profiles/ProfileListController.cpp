/*
 * Gives paged table screens their shared loading behaviour. The one-shot timer and a released drag
 * both lead to the subclass's doRefresh, and twitterClient_ being set marks a request as running,
 * which blocks a drag from starting another. pullHeader_ keeps the reloading state until
 * finishLoading clears it, through either endPullRefresh or dataSourceDidFinishLoadingNewData.
 */
#include "ProfileListController.h"

#include "ProfileAppServices.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Timer;

ProfileListController::ProfileListController(std::string interfaceFile)
    : ProfileTableController(std::move(interfaceFile)) {}

ProfileListController::~ProfileListController() {
  // A request or timer may still be pending when the screen goes, so both are stopped here.
  if (twitterClient_) twitterClient_->cancel();
  if (firstPageTimer_) firstPageTimer_->invalidate();
}

void ProfileListController::viewDidUnload() {
  ProfileTableController::viewDidUnload();
  // attach does nothing while a header is held, so without this a reloaded table would get none.
  pullHeader_.detach();
  loadMoreCell_.reset();
  lm_.reset();
  loadingmore_.reset();
}

void ProfileListController::dismissView() {
  if (auto* navigation = navigationController()) navigation->dismissModalViewControllerAnimated(true);
  else dismissModalViewControllerAnimated(true);
}

void ProfileListController::composeMessage() {
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  auto* navigation = navigationController();
  if (!navigation || !app) return;
  if (auto composer = app->makeComposeView("")) navigation->presentModalViewController(composer, true);
}

void ProfileListController::dataSourceDidFinishLoadingNewData() {
  pullHeader_.finishLoading(tableView.get(), kFinishedLoadingSeconds);
}

void ProfileListController::installCloseAndPullHeader() {
  auto close = BarButtonItem::withTitle("Close", BarButtonItem::Style::Bordered);
  // The screen's own navigation item holds the button, so a strong capture would keep the screen
  // alive.
  std::weak_ptr<ProfileListController> weak = sharedAs<ProfileListController>();
  close->setAction(std::weak_ptr<void>(sharedAs<ProfileListController>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
  pullHeader_.attach(*tableView);
}

void ProfileListController::scheduleFirstPage() {
  std::weak_ptr<ProfileListController> weak = sharedAs<ProfileListController>();
  firstPageTimer_ = Timer::schedule(kFirstPageDelay, false, [weak](Timer&) {
    if (auto self = weak.lock()) {
      // The fired timer is dropped before the refresh, so the field holds just a pending one.
      self->firstPageTimer_.reset();
      self->doRefresh();
    }
  });
}

void ProfileListController::refreshOnRelease(ScrollView& scrollView) {
  if (!pullHeader_.releaseStartsRefresh(scrollView, twitterClient_ != nullptr)) return;
  // The flag goes up before the request, so a second release is refused until finishLoading lowers
  // it.
  pullHeader_.setReloading(true);
  doRefresh();
  pullHeader_.startLoading(scrollView);
}

// Keeping the label and spinner lets the screen change the row later without searching the cell.
std::shared_ptr<TableViewCell> ProfileListController::keepLoadMoreRow(const ProfileLoadMoreRow& row) {
  lm_ = row.label;
  loadingmore_ = row.spinner;
  loadMoreCell_ = row.cell;
  return row.cell;
}

}  // namespace veltrin
