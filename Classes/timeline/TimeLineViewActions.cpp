// The actions on the pane's status and on a row's status: replies, retweets, favourites, direct
// messages, deletion, the conversation and the profiles, the sheets and their one handler, and the
// replies of the service. Changes reach the lists and the cache only after the service confirmed them.
#include <algorithm>

#include "Classes/links/LinkOpener.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/StatusAuthor.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::ui::ActionSheet;
using platform::ui::IndexPath;
using platform::ui::Rect;

namespace {
constexpr double kAlertSeconds = 2.0;
constexpr double kSheetSide = 70;
}  // namespace

void TimeLineView::closeSheet() {
  // The sheet is dismissed with index -1, which stands for no button, so closing it from code
  // picks none of its choices.
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(-1, true);
}

void TimeLineView::closePopover() {
  if (popoverController && popoverController->isPopoverVisible()) popoverController->dismissPopoverAnimated(true);
  // The settings popover is the shell's, with this screen as its delegate. Closed here, the screen hears
  // of it as of any dismissal, so what it disabled for the popover comes back.
  platform::ui::Popover::dismissAllVisible(true, this);
}

void TimeLineView::showSheet(const std::shared_ptr<ActionSheet>& sheet, double stripX, double stripY,
                             const std::shared_ptr<platform::ui::BarButtonItem>& portraitAnchor) {
  // The sheet is kept in actionSheet because closeSheet() finds the open one there. Orientation 1
  // has the side strip, so the sheet points at a square of 70 by 70 on it, and the other
  // orientations use the bar button.
  actionSheet = sheet;
  if (app().getCurrentOrientation() == 1)
    sheet->showFromRect(Rect(stripX, stripY, kSheetSide, kSheetSide), sideStrip(), true);
  else
    sheet->showFromBarButtonItem(portraitAnchor, true);
}

void TimeLineView::presentComposer(ComposeKind kind, const std::shared_ptr<MyStatus>& status) {
  // A null status ends here quietly, which is why dmTweet(), normalReply() and the sheet's handler
  // can pass activeStatus without checking it first.
  if (!status) return;
  auto composer = app().makeComposer(kind, status, *this);
  if (!composer) return;
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  presentModalViewController(composer, true);
}

void TimeLineView::presentFormSheet(const std::shared_ptr<platform::ui::ViewController>& screen) {
  if (!screen) return;
  auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
  navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
  presentModalViewController(navigation, true);
}

// --- the pane's buttons

void TimeLineView::replyToTweet() {
  closeSheet();
  closePopover();
  if (!activeStatus) return;
  const auto& names = activeStatus->contactsInTweet();
  // The choice between the two replies is offered when somebody besides the active user is
  // mentioned. With "ann" active, an empty list or just "@ann" goes straight to the plain reply,
  // while "@ann" and "@bob" bring up the sheet.
  if (names.empty() || (names.size() == 1 && names.front() == "@" + app().activeUsername())) {
    normalReply();
    return;
  }
  // The order of the titles is a contract with actionSheetClickedButtonAtIndex(), which takes
  // index 0 as Reply All and index 1 as Reply. Reordering them here means changing the handler
  // too.
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<platform::ui::ActionSheetDelegate>(self()), "", "",
                                             std::vector<std::string>{"Reply All", "Reply"});
  // One handler serves all the sheets and tells them apart by these flags, so each sheet sets its
  // own and clears the others before it is shown. A flag left over from an earlier sheet would
  // send the click to the wrong action.
  isReply = true;
  isRT = isInstaPaper = false;
  showSheet(sheet, 55, 0, replyButton);
}

void TimeLineView::normalReply() { presentComposer(ComposeKind::ReplySingle, activeStatus); }

void TimeLineView::retweet() {
  closePopover();
  closeSheet();
  if (!activeStatus) return;
  // Index 0 sends the retweet to the service at once, while index 1 opens the composer with the
  // quoted status. The handler relies on this order.
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<platform::ui::ActionSheetDelegate>(self()), "", "",
                                             std::vector<std::string>{"Retweet", "Quoted Retweet (RT)"});
  isRT = true;
  isReply = isInstaPaper = false;
  showSheet(sheet, 225, 0, retweetButton);
}

void TimeLineView::toggleFave() {
  closeSheet();
  closePopover();
  // Passing false marks the request as coming from the pane, so wasFaved() answers it and sets the
  // pane's button.
  if (activeStatus) startFaveRequest(activeStatus, false);
}

void TimeLineView::dmTweet() {
  closePopover();
  closeSheet();
  presentComposer(ComposeKind::DirectMessage, activeStatus);
}

void TimeLineView::deleteTweetAction() {
  if (!controls().deletion) return;
  closePopover();
  closeSheet();
  if (!activeStatus) return;
  // The Delete title is given when the author of the status is the active account. For another
  // author's status it stays empty.
  const bool own = activeStatus->screenname().text() == app().activeUsername();
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<platform::ui::ActionSheetDelegate>(self()), "",
                                             own ? "Delete" : "", std::vector<std::string>{});
  // The delete sheet has no flag of its own: with all three cleared, the handler gets as far as
  // its check of the destructive button. If isRT were still set, a click on index 0 would start a
  // retweet instead.
  isRT = isReply = isInstaPaper = false;
  showSheet(sheet, 225, 85, deleteButton);
}

void TimeLineView::deleteTweet() {
  // All requests of the screen share the one twitterClient, so a deletion asked for while another
  // request is running is dropped, before any notice goes up.
  if (twitterClient || !activeStatus) return;
  putUpNotice("Deleting");
  // The status is remembered apart from activeStatus because the pane may show another one by the
  // time the service answers. The account is noted for the same reason: wasDeleted() ignores the
  // reply if the active account has changed since.
  deletingStatus = activeStatus;
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(self(), &TimeLineView::wasDeleted);
  twitterClient->destroy(activeStatus->ID(), false);
}

void TimeLineView::showThread() {
  closeSheet();
  if (popoverController) popoverController->dismissPopoverAnimated(true);
  if (!activeStatus) return;
  // The conversation keeps this callback and may outlive the screen, so it holds a weak reference.
  // A strong one would make a cycle, as the screen owns the popover that holds the conversation.
  std::weak_ptr<TimeLineView> weak = self();
  auto conversation = app().makeConversation(activeStatus, [weak](const std::shared_ptr<MyStatus>& chosen) {
    if (auto screen = weak.lock()) screen->setThreadStatus(chosen);
  });
  if (!conversation) return;
  popoverController = std::make_shared<platform::ui::Popover>(conversation);
  popoverController->setPopoverContentSize({540, 540});
  if (app().getCurrentOrientation() == 1)
    popoverController->presentPopoverFromRect(Rect(310, 85, kSheetSide, kSheetSide), sideStrip(),
                                              platform::ui::Popover::ArrowAny, true);
  else
    popoverController->presentPopoverFromBarButtonItem(threadButton, platform::ui::Popover::ArrowAny, true);
}

void TimeLineView::showUserUrl() {
  if (activeStatus) showWebsite(activeStatus->userUrl().text());
}

void TimeLineView::showWebsite(const std::string& address) {
  // The browser is built from the address LinkOpener hands back, which need not be the one passed
  // in. If no browser is made, nothing is presented.
  LinkOpener::open(address, [&](const std::string& browserAddress) {
    if (auto browser = app().makeBrowser(browserAddress)) presentModalViewController(browser, true);
  });
}

void TimeLineView::showActiveP() {
  if (!activeStatus) return;
  // The active user's own status leads to the screen for the own account, built from the account
  // record. Any other author gets a profile built from what the status says about them.
  if (activeStatus->screenname().text() == app().activeUsername()) {
    showMyProfile(app().activeAccountRecord());
    return;
  }
  presentFormSheet(app().makeProfile(StatusAuthor::accountOf(*activeStatus), weak_from_this()));
}

void TimeLineView::setThreadStatus(const std::shared_ptr<MyStatus>& status) {
  if (!status) return;
  // The chosen status comes from the conversation and may be in none of the lists, so
  // activeTweetIndex is left alone here. Code that needs its row has to search for it, as
  // forgetDeletedStatus() does by ID.
  activeStatus = status;
  showTweet(status, false);
  followPaneWithHighlight();
}

void TimeLineView::showAlert(const std::string& message) {
  // Nobody would see it on a view a memory warning took.
  if (!isViewLoaded()) return;
  putUpNotice(message);
  std::weak_ptr<TimeLineView> weak = self();
  // The timer holds the screen weakly, so a message still showing does not keep a closed screen
  // alive. After two seconds dismissAlert() takes the notice down.
  alertTimer = platform::foundation::Timer::schedule(kAlertSeconds, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->dismissAlert();
  });
}

void TimeLineView::dismissAlert() { hideNotice(); }

// --- the row's sheet

void TimeLineView::normalReplyWithStatus(const std::shared_ptr<MyStatus>& status) {
  presentComposer(ComposeKind::ReplySingle, status);
}
void TimeLineView::replyAllWithStatus(const std::shared_ptr<MyStatus>& status) {
  presentComposer(ComposeKind::ReplyAll, status);
}
void TimeLineView::dmTweetWithStatus(const std::shared_ptr<MyStatus>& status) {
  // The row variants act on the status of the row whose sheet was used, not on activeStatus, so
  // the pane can go on showing something else.
  presentComposer(ComposeKind::DirectMessage, status);
}
void TimeLineView::retweetQuoteWithStatus(const std::shared_ptr<MyStatus>& status) {
  presentComposer(ComposeKind::QuoteRetweet, status);
}
void TimeLineView::retweetNormalWithStatus(const std::shared_ptr<MyStatus>& status) {
  if (status) startRetweet(status->ID());
}
void TimeLineView::toggleFave(const std::shared_ptr<MyStatus>& status) {
  if (status) startFaveRequest(status, true);
}

// --- requests

void TimeLineView::startRetweet(std::uint64_t statusID) {
  // A fetch of the timeline occupies the same client, so a retweet asked for during one does
  // nothing. The notice goes up after this check, since no reply would come to take it down.
  if (twitterClient) return;
  requestAccount_ = app().activeUsername();
  twitterClient = TwitterClient::create(self(), &TimeLineView::retweetDidSucceed);
  twitterClient->retweet(statusID);
  putUpNotice("Retweeting...");
}

void TimeLineView::startFaveRequest(const std::shared_ptr<MyStatus>& status, bool fromRow) {
  if (twitterClient) return;
  // The mark as it is now decides both the wording and the direction: a status with isFave() 1 is
  // announced as being unfavourited, and the client is told it is currently a favourite. The
  // status itself stays unchanged until the reply.
  const bool fave = status->isFave() != 0;
  putUpNotice(fave ? "UnFavoriting Tweet" : "Marking as Favorite");
  favingStatus = status;
  requestAccount_ = app().activeUsername();
  // The two callbacks learn the new mark differently: wasFaved() flips the one on favingStatus,
  // while wasFaved2() reads it from the status in the reply and redraws the table.
  twitterClient = TwitterClient::create(self(), fromRow ? &TimeLineView::wasFaved2 : &TimeLineView::wasFaved);
  twitterClient->toggleFavorite(status->ID(), fave);
}

void TimeLineView::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
  // The order of these checks matters. Cancel leaves before any flag is looked at, then
  // isInstaPaper wins over isRT, and Delete is tested before isReply.
  if (index == sheet.cancelButtonIndex()) return;
  if (isInstaPaper) {
    readLaterChoice(index);
    return;
  }
  if (isRT) {
    if (index == 0 && activeStatus) startRetweet(activeStatus->ID());
    if (index == 1) presentComposer(ComposeKind::QuoteRetweet, activeStatus);
    return;
  }
  // The test for a negative index keeps a click on no button from counting as Delete on a sheet
  // whose destructive index is itself negative.
  if (index >= 0 && index == sheet.destructiveButtonIndex()) {
    deleteTweet();
    return;
  }
  if (!isReply) return;
  if (index == 0) presentComposer(ComposeKind::ReplyAll, activeStatus);
  if (index == 1) normalReply();
}

// --- replies of the service

// A reply that lands while the view is unloaded keeps its data and touches no view: the next load shows it.
void TimeLineView::retweetDidSucceed(TwitterClient& client, TwitterClient::Result) {
  // The client is released before anything else so that every way out of this callback, including
  // the one for a changed account, leaves the screen free for its next request.
  twitterClient.reset();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) showAlert(client.errorDetail());
}

void TimeLineView::wasFaved(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  // The status is taken out of the member before the account check, so a reply that is ignored
  // leaves nothing behind for the next request.
  auto faved = std::move(favingStatus);
  favingStatus.reset();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    // After a failure the button is set again from the unchanged status, so it shows the mark that
    // still holds.
    if (activeStatus && isViewLoaded()) setFaveImages(activeStatus->isFave() != 0);
    return;
  }
  if (!faved) return;
  // The reply carries no mark that is read here, so success means the old one is turned over: 0
  // becomes 1, and any other value becomes 0.
  const int fave = faved->isFave() == 0 ? 1 : 0;
  faved->setisFave(fave);
  // The pane may have moved to another status while the request ran. The button is touched just
  // when it still belongs to the status that was changed.
  if (faved == activeStatus && isViewLoaded()) setFaveImages(fave != 0);
  storeFavourite(faved->ID(), fave);
}

// The stored copies follow both ways, so a restart shows the same mark.
void TimeLineView::storeFavourite(std::uint64_t statusID, int fave) { app().dbHandler().setFavorite(statusID, fave); }

void TimeLineView::wasFaved2(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  hideNotice();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    reloadTable();
    return;
  }
  if (!result || !result->isDictionary()) return;
  MyStatus changed(*result);
  if (changed.ID() == 0) return;
  const int fave = changed.isFave() != 0 ? 1 : 0;
  // The store is updated before the list is searched, so the mark is saved even if the row has
  // left the list meanwhile.
  app().dbHandler().setFavorite(changed.ID(), fave);
  auto& list = timelineList();
  // The reply was parsed into a new object, so the row is found by ID; comparing pointers would
  // never match.
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->ID() == changed.ID(); });
  if (found != list.end()) (*found)->setisFave(fave);
  reloadTable();
}

void TimeLineView::deleteShownRow(int row, int rowsBefore) {
  // The table still counts the old rows while numberOfRows() already counts the new ones, and the
  // deletions reported must cover the whole difference. If it is more than one, rows from the end
  // make up the rest: from 10 rows to 8 with row 3 deleted, rows 3 and 9 are reported; with row 9
  // deleted, rows 9 and 8. A row out of range or a count that did not fall reloads the table
  // instead.
  const int gone = rowsBefore - numberOfRows(*tableView, 0);
  if (row < 0 || row >= rowsBefore || gone < 1) {
    tableView->reloadData();
    return;
  }
  std::vector<IndexPath> rows{IndexPath::forRow(row, 0)};
  for (int last = rowsBefore - 1; static_cast<int>(rows.size()) < gone && last >= 0; --last)
    if (last != row) rows.push_back(IndexPath::forRow(last, 0));
  tableView->beginUpdates();
  tableView->deleteRows(rows, platform::ui::TableView::RowAnimation::Left);
  tableView->endUpdates();
}

void TimeLineView::wasDeleted(TwitterClient& client, TwitterClient::Result) {
  twitterClient.reset();
  hideNotice();
  auto deleted = std::move(deletingStatus);
  deletingStatus.reset();
  if (!sameAccount(requestAccount_)) return;
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  // Shown from the conversation only, it was deleted at the service alone.
  if (deleted) forgetDeletedStatus(deleted->ID());
}

void TimeLineView::forgetDeletedStatus(std::uint64_t id) {
  auto& list = timelineList();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->ID() == id; });
  if (found == list.end()) return;
  // This copy keeps the status alive after the erase below and is what the pane's status is
  // compared with at the end.
  const std::shared_ptr<MyStatus> deleted = *found;
  const int homeIndex = static_cast<int>(found - list.begin());
  app().dbHandler().deleteTweet(id);

  // The row leaves the list being shown; with the filter on, it leaves both lists. The table is told, or
  // the rows below would keep the heights of the rows above them.
  int shownIndex = homeIndex;
  if (searchOn) {
    auto inFiltered = std::find_if(filteredList.begin(), filteredList.end(), [&](const auto& s) { return s->ID() == id; });
    // Both positions are looked up before either list is changed. A status the filter hides gets
    // -1, which makes deleteShownRow() reload instead of animating a row that was not there.
    shownIndex = inFiltered == filteredList.end() ? -1 : static_cast<int>(inFiltered - filteredList.begin());
  }
  // The count has to be taken before the lists shrink, since deleteShownRow() works out from it
  // how many rows went.
  const int rowsBefore = tableView ? tableView->numberOfRowsInSection(0) : 0;
  list.erase(list.begin() + homeIndex);
  if (searchOn && shownIndex >= 0) filteredList.erase(filteredList.begin() + shownIndex);
  if (tableView) deleteShownRow(shownIndex, rowsBefore);

  if (activeStatus != deleted) return;  // the pane moved on meanwhile
  auto& shown = shownList();
  // The row after the deleted one has moved into its place, so the same index now names the next
  // status. Deleting index 4 of 10 shows the former row 5; deleting index 9 leaves 9 rows, so 9 is
  // out of range and no next status is shown.
  const int next = searchOn ? shownIndex : homeIndex;
  if (next >= 0 && next < static_cast<int>(shown.size())) {
    activeTweetIndex = next;
    activeStatus = shown[static_cast<std::size_t>(next)];
    if (isViewLoaded()) showTweet(activeStatus, false);
  } else if (!isViewLoaded()) {
    activeStatus.reset();
  } else if (app().getCurrentOrientation() == 0) {
    hideTopView();
  }
}

}  // namespace veltrin
