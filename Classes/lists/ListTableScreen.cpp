/*
 * Gives the list screens a common frame: a root view filled by a table, a Close button, the look
 * of the navigation bars on showing, and timed notices. Subclasses supply the rows through the
 * table's data source and delegate methods and choose the bars through barsOnShow.
 */
#include "Classes/lists/ListTableScreen.h"

#include "Classes/store/UnheldImages.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::View;

void ListTableScreen::loadView() {
  auto root = std::make_shared<View>(Rect(0, 0, 540, 620));
  root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  tableView = std::make_shared<platform::ui::TableView>(root->bounds(), tableStyle());
  tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  root->addSubview(tableView);
  setView(root);
  // The table gets weak pointers, since the screen owns the table and strong ones would form a
  // cycle. The reload comes last, as the rows come from this data source.
  tableView->setDataSource(std::weak_ptr<platform::ui::TableViewDataSource>(selfAs<ListTableScreen>()));
  tableView->setDelegate(std::weak_ptr<platform::ui::TableViewDelegate>(selfAs<ListTableScreen>()));
  tableView->reloadData();
}

bool ListTableScreen::shouldAutorotateToInterfaceOrientation(int orientation) {
  // With rotateMode at 1 only orientation 1 is accepted.
  return app().rotateMode() != 1 || orientation == 1;
}

void ListTableScreen::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (orientation == 3 || orientation == 4)
    app().setOrientationFlag(1);
  else if (orientation == 1 || orientation == 2)
    app().setOrientationFlag(0);
}

void ListTableScreen::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  UnheldImages::purge(app().imageStore());
}

void ListTableScreen::addCloseButton() {
  auto close = platform::ui::BarButtonItem::withTitle("Close", platform::ui::BarButtonItem::Style::Bordered);
  std::weak_ptr<ListTableScreen> weak = selfAs<ListTableScreen>();
  close->setAction(std::weak_ptr<void>(weak.lock()), [weak](platform::ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
}

void ListTableScreen::dismissView() { dismissModalViewControllerAnimated(true); }

void ListTableScreen::popScreen() {
  // Pops only while this screen is on top; otherwise the call would take another screen off.
  if (auto* navigation = navigationController(); navigation && navigation->topViewController().get() == this)
    navigation->popViewControllerAnimated(true);
}

void ListTableScreen::navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                                 platform::ui::ViewController&, bool) {
  // Each value goes a step further: Untouched changes nothing, HideToolbar hides just the toolbar,
  // the others also show the navigation bar, and DarkToolbar blackens the toolbar as well. The
  // tint applies to theme 0 only.
  const BarsOnShow bars = barsOnShow();
  if (bars == BarsOnShow::Untouched) return;
  if (bars != BarsOnShow::HideToolbar) navigation.setNavigationBarHidden(false, true);
  navigation.setToolbarHidden(true, true);
  if (bars == BarsOnShow::HideToolbar) return;
  if (bars == BarsOnShow::DarkToolbar && navigation.toolbar())
    navigation.toolbar()->setBarStyle(platform::ui::Toolbar::Black);
  if (app().theTheme() != 0) return;
  if (navigation.toolbar()) navigation.toolbar()->setTintColor(app().navBarTintColor());
  if (navigation.navigationBar()) navigation.navigationBar()->setTintColor(app().navBarTintColor());
}

void ListTableScreen::presentComposer() {
  auto* navigation = navigationController();
  if (navigation) lists().openComposer(*navigation);
}

bool ListTableScreen::listChangeConfirmed(const TwitterClient& client, const TwitterClient::Result& result) {
  hideNotice();
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return false;
  }
  // A reply that is no dictionary counts as not confirmed and keeps the cached lists; a confirmed
  // change drops them, so that ListMembershipsViewController fetches them anew.
  if (!result || !result->asDictionary()) return false;
  lists().activeUserLists().reset();
  return true;
}

void ListTableScreen::showNotice(const std::string& text) {
  // A timer still running belongs to the notice before. Left alone, one set for 3 s would take
  // down a notice shown 1 s later after only 2 s.
  if (noticeTimer_ && noticeTimer_->isValid()) {
    noticeTimer_->invalidate();
    hideNotice();
  }
  if (isViewLoaded()) app().showNotification(text, *view());
}

void ListTableScreen::showFor(const std::string& text, double seconds) {
  // showNotice must run before the new timer is stored, or it would invalidate that one.
  showNotice(text);
  std::weak_ptr<ListTableScreen> weak = selfAs<ListTableScreen>();
  noticeTimer_ = platform::foundation::Timer::schedule(seconds, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->hideNotice();
  });
}

}  // namespace veltrin
