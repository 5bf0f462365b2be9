/*
 * Adapts the timeline screen to the user's mentions: the overrides hand it the mentions list and
 * send its storing, read marks and gap deletions to the mentions part of the cache. What it adds
 * is a plain row background, a scroll position per account and the deletion of a status. A
 * deletion waits for the service: deleteTweet records the ID and account, and wasDeleted then
 * updates the cache, both lists, the table and the pane.
 */
#include "Classes/variants/MentionsView.h"

#include <algorithm>
#include <cmath>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::ui::IndexPath;
using platform::ui::TableView;

std::shared_ptr<MentionsView> MentionsView::create() {
  if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
  return std::make_shared<MentionsView>();
}

TimelineList& MentionsView::timelineList() { return variants().mentions(); }

void MentionsView::storeStatus(DBHandlerUpdate& db, const std::string& account, const MyStatus& status) {
  db.storeMention(account, status);
}

void MentionsView::markAllStoredRead(DBHandlerUpdate& db, const std::string& account) {
  db.markAllMentionsRead(account);
}

void MentionsView::markStoredRead(DBHandlerUpdate& db, const MyStatus& status, const std::string& account) {
  db.markMentionAsRead(status, account);
}

void MentionsView::markStoredReadByID(DBHandlerUpdate& db, const std::string& statusID) {
  db.markMentionAsRead2(statusID);
}

void MentionsView::deleteStoredGap(DBHandlerUpdate& db, const MyStatus& gap) { db.deleteGapMention(gap); }

std::string MentionsView::lastVisitedKey() const { return "lmv" + app().activeUsername(); }

void MentionsView::viewDidLoad() {
  TimeLineView::viewDidLoad();
  // Needs the table that the base load sets up.
  scrollToSavedPosition();
}

void MentionsView::viewWillAppear(bool animated) {
  setLayoutForOrientation();
  TimeLineView::viewWillAppear(animated);
}

std::shared_ptr<platform::ui::TableViewCell> MentionsView::cellForRow(TableView& table, const IndexPath& indexPath) {
  auto cell = TimeLineView::cellForRow(table, indexPath);
  // Rows are looked up in shownList, the list on display, and not in the full one; a row outside
  // it keeps the base cell as it is.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(shownList().size())) return cell;
  auto& status = *shownList()[static_cast<std::size_t>(indexPath.row)];
  // Every row here mentions the user: only the user's own statuses get a background of their own.
  if (status.isFave() != -1 && !status.isMyPost() && status.isMentioned())
    cell->setBackgroundView(std::make_shared<platform::ui::ImageView>(
        BundleImages::named(app().CellBackGround()).stretchable(0, 2)));
  return cell;
}

void MentionsView::saveScrollPosition() {
  auto& defaults = UserDefaults::standardUserDefaults();
  // Keeps the fraction, so the value reads back as a real number; scrollToSavedPosition accepts
  // integers as well.
  defaults.setFloat(static_cast<float>(tableView->contentOffset().y), lastVisitedKey());
  defaults.synchronize();
}

void MentionsView::scrollToSavedPosition() {
  using Type = platform::foundation::Value::Type;
  const auto stored = UserDefaults::standardUserDefaults().objectForKey(lastVisitedKey());
  // Anything but a finite number (a damaged or foreign value) reads as 0.
  double offset = 0;
  if (stored.type() == Type::Real || stored.type() == Type::Int || stored.type() == Type::UInt) {
    offset = stored.doubleValue();
    // NaN compares false with everything, so without this it would pass the height test below and
    // be set as the offset.
    if (!std::isfinite(offset)) offset = 0;
  }
  if (offset > tableView->contentSize().height)
    tableView->setContentOffset({0, 44}, false);
  else
    tableView->setContentOffset({0, offset}, false);
}

void MentionsView::newTweet() {
  closeSheet();
  closePopover();
  variants().openComposer(*this, std::weak_ptr<ComposeViewDelegate>(
                                     std::static_pointer_cast<MentionsView>(shared_from_this())));
}

void MentionsView::deleteTweet() {
  if (twitterClient || !activeStatus) return;
  putUpNotice("Deleting");
  // Copied now because the user may select another status before the reply; wasDeleted searches by
  // this ID and not by activeStatus.
  deletingID_ = activeStatus->ID();
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(std::static_pointer_cast<MentionsView>(shared_from_this()),
                                        &MentionsView::wasDeleted);
  twitterClient->destroy(deletingID_, false);
}

// A reply that lands while the view is unloaded keeps its data and touches no view.
void MentionsView::wasDeleted(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    // The service kept the status: so do the list and the cache.
    showNotice(client.errorDetail());
    return;
  }
  auto& list = timelineList();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->ID() == deletingID_; });
  if (found == list.end()) return;
  const int row = static_cast<int>(found - list.begin());
  // Counted before the lists change, since deleteShownRow compares against what the table was
  // showing.
  const int rowsBefore = tableView ? tableView->numberOfRowsInSection(0) : 0;
  app().dbHandler().deleteMention(deletingID_);
  list.erase(found);
  int shownRow = row;
  // Under a search the table shows filteredList, so the row must be found again there: row 7 of
  // the full list may be row 2 on screen. A status the filter leaves out gives -1, as it has no
  // row to remove.
  if (searchOn) {
    auto inFilter = std::find_if(filteredList.begin(), filteredList.end(),
                                 [&](const auto& s) { return s->ID() == deletingID_; });
    shownRow = inFilter == filteredList.end() ? -1 : static_cast<int>(inFilter - filteredList.begin());
    if (inFilter != filteredList.end()) filteredList.erase(inFilter);
  }
  if (!tableView) {
    // The next load shows the list from its first row.
    activeStatus.reset();
    return;
  }
  deleteShownRow(shownRow, rowsBefore);
  // After the erase the same index names the following status, which the pane shows next. Deleting
  // the last of 5 leaves row 4 with a size of 4, so nothing follows and the active status is
  // cleared.
  if (row < static_cast<int>(list.size())) {
    activeTweetIndex = row;
    showTweet(list[static_cast<std::size_t>(row)], false);
  } else {
    activeStatus.reset();
    if (app().getCurrentOrientation() == 0) hideTopView();
  }
}

}  // namespace veltrin
