/*
 * Runs a search over a contents controller's view: it hides the navigation bar, covers the
 * contents with a dimming view while the search text is empty and with a results table once there
 * is some, and takes the covers away at the end. Code, the bar's events and a tap on the dimming
 * all start or end a search through setActive. updateCovering then picks the cover from the active
 * state and the text. The delegate hears of each transition before and after it, the latter from a
 * run loop task when animated.
 */
#include "platform/ui/SearchDisplayController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::create(
    std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contentsController) {
  std::shared_ptr<SearchDisplayController> controller(
      new SearchDisplayController(std::move(searchBar), std::move(contentsController)));
  // This waits until a shared pointer owns the controller, because the listener has to share that
  // ownership.
  if (controller->searchBar_) {
    // The bar's events are a private matter of this class, hence the aliasing pointer.
    std::shared_ptr<SearchBarDelegate> listener(controller, static_cast<SearchBarDelegate*>(controller.get()));
    // The bar keeps only a weak pointer. The listener shares the controller's own count, so it
    // outlives this local pointer and expires with the controller.
    controller->searchBar_->setDisplayController(listener);
  }
  return controller;
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 std::weak_ptr<ViewController> contentsController)
    : searchBar_(std::move(searchBar)), contents_(std::move(contentsController)) {}

SearchDisplayController::~SearchDisplayController() {
  // What this controller put over the contents goes with it.
  if (resultsTable_) resultsTable_->removeFromSuperview();
  if (dimmingView_) dimmingView_->removeFromSuperview();
}

void SearchDisplayController::setActive(bool active, bool animated) {
  // This also stops a loop: beginSearch makes the bar first responder, the bar reports that
  // editing began, and that event calls setActive(true) again.
  if (active == active_) return;
  // A delegate may let go of the controller during a callback; this holds it until the transition
  // is through.
  auto keep = shared_from_this();
  if (active)
    beginSearch(animated);
  else
    endSearch(animated);
}

void SearchDisplayController::beginSearch(bool animated) {
  if (auto d = delegateRef()) d->willBeginSearch(*this);
  // Set before anything below runs, since updateCovering reads it and the bar's begin event must
  // find the search already active.
  active_ = true;
  auto changes = [this, animated] {
    if (searchBar_) {
      searchBar_->setShowsCancelButton(true, animated);
      if (!searchBar_->scopeButtonTitles().empty() && !searchBar_->showsScopeBar()) {
        searchBar_->setShowsScopeBar(true);
        shownScopeBar_ = true;
      }
    }
    updateCovering();
  };
  // The navigation bar animates on its own (inside this block it would set the block's duration).
  if (auto contents = contents_.lock())
    if (auto* navigation = contents->navigationController(); navigation && !navigation->isNavigationBarHidden()) {
      // The flag records that the search hid the bar, so endSearch leaves alone a bar that was
      // hidden beforehand. shownScopeBar_ does the same for the scope bar.
      navigation->setNavigationBarHidden(true, animated);
      hidNavigationBar_ = true;
    }
  if (animated)
    View::animate(kAnimationDuration, changes);
  else
    changes();
  // Already editing when a person's tap began the search; the bar then hears nothing new.
  if (searchBar_ && active_) searchBar_->becomeFirstResponder();
  finishTransition(true, animated);
}

void SearchDisplayController::endSearch(bool animated) {
  if (auto d = delegateRef()) d->willEndSearch(*this);
  // willEndSearch was sent with the search still active. From here updateCovering removes both
  // covers whatever the text says.
  active_ = false;
  auto changes = [this, animated] {
    updateCovering();
    if (searchBar_) {
      // setText sends no textDidChange, so emptying the field asks the delegate for no reload.
      searchBar_->setText("");
      searchBar_->setShowsCancelButton(false, animated);
      if (shownScopeBar_) searchBar_->setShowsScopeBar(false);
    }
    shownScopeBar_ = false;
  };
  if (hidNavigationBar_)
    if (auto contents = contents_.lock())
      if (auto* navigation = contents->navigationController()) navigation->setNavigationBarHidden(false, animated);
  hidNavigationBar_ = false;
  if (animated)
    View::animate(kAnimationDuration, changes);
  else
    changes();
  // Skipped if a callback has meanwhile begun a new search, which needs the bar to go on editing.
  if (searchBar_ && !active_) searchBar_->resignFirstResponder();
  finishTransition(false, animated);
}

// With `animated` true this only schedules a second call with it false, and that call tells the
// delegate. `began` travels with the task, so the notice matches the transition that scheduled it
// even if the state has changed since.
void SearchDisplayController::finishTransition(bool began, bool animated) {
  if (animated) {
    // Timed here rather than by the animation block, whose duration a nested animation may change.
    std::weak_ptr<SearchDisplayController> weak = weak_from_this();
    foundation::RunLoop::main().performAfter(kAnimationDuration, [weak, began] {
      if (auto self = weak.lock()) self->finishTransition(began, false);
    });
    return;
  }
  auto keep = shared_from_this();
  if (auto d = delegateRef()) {
    if (began)
      d->didBeginSearch(*this);
    else
      d->didEndSearch(*this);
  }
}

// --- The bar's events

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar&) { setActive(true, true); }

void SearchDisplayController::textDidChange(SearchBar&, const std::string& text) {
  if (!active_) return;
  auto keep = shared_from_this();
  bool reload = true;
  // Without a delegate the table reloads at every change; a delegate that fetches its results
  // later can return false and reload the table itself.
  if (auto d = delegateRef()) reload = d->shouldReloadTableForSearchString(*this, text);
  if (!active_) return;  // the delegate ended the search
  // The first character typed may create the table here, so the reload has to follow; before this
  // it could find no table.
  updateCovering();
  if (reload && resultsTable_) resultsTable_->reloadData();
}

void SearchDisplayController::cancelButtonClicked(SearchBar&) { setActive(false, true); }

void SearchDisplayController::selectedScopeButtonIndexDidChange(SearchBar&, int index) {
  if (!active_) return;
  auto keep = shared_from_this();
  bool reload = true;
  // The text is unchanged by a new scope, so the covering stays as it is and only the rows may
  // need reloading.
  if (auto d = delegateRef()) reload = d->shouldReloadTableForSearchScope(*this, index);
  if (reload && resultsTable_) resultsTable_->reloadData();
}

// --- The results table

std::shared_ptr<TableView> SearchDisplayController::searchResultsTableView() {
  if (resultsTable_) return resultsTable_;
  View* view = contentsView();
  // Made at the first request and then kept. Without a loaded contents view the frame starts
  // empty, and showResults sets it again before the table appears.
  resultsTable_ = std::make_shared<TableView>(view ? coveredFrame(*view) : Rect(), TableView::Style::Plain);
  resultsTable_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  resultsTable_->setBackgroundColor(Color::white());
  resultsTable_->setDataSource(resultsDataSource_);
  resultsTable_->setDelegate(resultsDelegate_);
  auto keep = shared_from_this();
  auto table = resultsTable_;
  // The table is already stored, so a delegate that asks for it during this call gets the same one
  // instead of starting another.
  if (auto d = delegateRef()) d->didLoadSearchResultsTableView(*this, *table);
  return table;
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  resultsDataSource_ = std::move(dataSource);
  // A table made later picks up the stored source when it is created.
  if (resultsTable_) resultsTable_->setDataSource(resultsDataSource_);
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  resultsDelegate_ = std::move(delegate);
  if (resultsTable_) resultsTable_->setDelegate(resultsDelegate_);
}

void SearchDisplayController::updateCovering() {
  // An active search shows the dimming for "" and the table for "a"; an inactive one shows
  // neither.
  bool results = active_ && searchBar_ && !searchBar_->text().empty();
  // Only a change of state calls showResults, so going from "a" to "ab" leaves the table in place
  // and repeats no notices.
  if (results && !showingResults_)
    showResults();
  else if (!results && showingResults_)
    hideResults();
  if (active_ && !results)
    showDimming();
  else if (dimmingView_)
    dimmingView_->removeFromSuperview();
}

void SearchDisplayController::showResults() {
  auto table = searchResultsTableView();
  auto d = delegateRef();
  if (d) d->willShowSearchResultsTableView(*this, *table);
  showingResults_ = true;
  if (View* view = contentsView()) {
    // Measured at each showing, as the search bar or the view may have moved since the table was
    // made.
    table->setFrame(coveredFrame(*view));
    view->addSubview(table);
  }
  if (d) d->didShowSearchResultsTableView(*this, *table);
}

void SearchDisplayController::hideResults() {
  // Not null here, because showingResults_ is set only by showResults, after it has obtained the
  // table. The table is kept for the next showing.
  auto table = resultsTable_;
  auto d = delegateRef();
  if (d) d->willHideSearchResultsTableView(*this, *table);
  showingResults_ = false;
  table->removeFromSuperview();
  if (d) d->didHideSearchResultsTableView(*this, *table);
}

void SearchDisplayController::showDimming() {
  View* view = contentsView();
  if (!view) return;
  if (!dimmingView_) {
    dimmingView_ = std::make_shared<Control>(Rect());
    dimmingView_->setBackgroundColor(Color::black());
    dimmingView_->setAlpha(0.8);
    dimmingView_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    std::weak_ptr<SearchDisplayController> weak = weak_from_this();
    // The controller owns the dimming view, so a strong reference in its handler would keep both
    // alive for good.
    dimmingView_->addTarget(std::weak_ptr<void>(weak_from_this()), [weak](Control&) {
      if (auto self = weak.lock()) self->setActive(false, true);
    }, Control::TouchUpInside);
  }
  // updateCovering may call this repeatedly while the text is empty: the frame is refreshed each
  // time, but the view is added only when it isn't there yet.
  dimmingView_->setFrame(coveredFrame(*view));
  if (dimmingView_->superview() != view) view->addSubview(dimmingView_);
}

View* SearchDisplayController::contentsView() const {
  auto contents = contents_.lock();
  // Null tells the callers that there is nothing to cover at present.
  return contents && contents->isViewLoaded() ? contents->view().get() : nullptr;
}

// In bounds of 320 by 480 at the origin, a search bar ending at 44 leaves a cover from 44 down,
// 436 high. If the bounds start at 100, that bar lies above them and the cover starts at 100. A
// bar outside this view doesn't count, and the whole bounds are covered.
Rect SearchDisplayController::coveredFrame(const View& contentsView) const {
  Rect bounds = contentsView.bounds();
  double top = bounds.minY();
  if (searchBar_ && searchBar_->isDescendantOfView(&contentsView))
    top = std::max(top, searchBar_->convertRectToView(searchBar_->bounds(), &contentsView).maxY());
  // A search bar ending below the bounds, say at 500 of 480, gives a height of 0 and not -20.
  return Rect(bounds.minX(), top, bounds.width(), std::max(0.0, bounds.maxY() - top));
}

}  // namespace platform::ui
