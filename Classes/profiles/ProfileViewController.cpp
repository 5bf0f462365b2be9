/*
 * Shows another user's profile as a table and lets the reader reply, follow, block or report that
 * user. Once a user is known, doIfollow asks for the relationship, and later taps go from
 * didSelectRow to an update method that sends a request and names the callback for its reply. All
 * these requests share twitterClient_, which admits one at a time: the update methods give up
 * while it is set, and each callback clears it. Callbacks store the result in relationship_ and
 * the busy flags, then reload the section, so cellForRow is where the state becomes visible.
 */
#include "ProfileViewController.h"

#include <cmath>

#include "ProfileAppServices.h"
#include "ProfileUserReply.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;

ProfileViewController::ProfileViewController() : ProfileTableScreen(kInterfaceFile) {
  // Runs for each instance, but registerTableInterface returns at once when the name is already
  // registered.
  registerTableInterface<ProfileViewController>(kInterfaceFile, true);
}

std::shared_ptr<ProfileViewController> ProfileViewController::createWithUserObject(std::shared_ptr<UserAccount> user,
                                                                                   std::weak_ptr<void> del) {
  auto screen = makeShowing<ProfileViewController>(std::move(user));
  screen->delegate_ = std::move(del);
  return screen;
}

std::shared_ptr<ProfileViewController> ProfileViewController::createWithUserName(const std::string& screenName) {
  return makeNamed<ProfileViewController>(screenName);
}

void ProfileViewController::viewDidLoad() {
  links_.clear();
  installCloseButton();
  // The follow row starts busy and ignores taps until relationshipDidCheck clears this flag, since
  // the row can't know before then whether to offer "Follow" or "UnFollow".
  checkingFollowStatus_ = true;
  relationship_ = ProfileRelationship();
  reportingSpam_ = checkingBlockStatus_ = false;
  if (profileShell() && profileShell()->theTheme() == 0) {
    if (toolB) toolB->setTintColor(profileShell()->navBarTintColor());
    if (auto* navigation = navigationController())
      navigation->navigationBar()->setTintColor(profileShell()->navBarTintColor());
  }
  // A screen made from a name has no user yet; for it userWasFetched starts the check.
  if (thisUser_) doIfollow();
}

void ProfileViewController::viewWillAppear(bool animated) {
  // Without a user the table shows nothing until the fetch brings one.
  attachTable(thisUser_ != nullptr);
  ProfileScreen::viewWillAppear(animated);
}

void ProfileViewController::setProfileWithUser() {
  ProfileScreen::setProfileWithUser();
  if (!thisUser_) return;
  // The back item titles the button that leads back here from a screen pushed on top, so it
  // carries this user's name.
  navigationItem()->setBackBarButtonItem(BarButtonItem::withTitle(thisUser_->username().text(), BarButtonItem::Style::Plain));
}

void ProfileViewController::userWasFetched() {
  // The table must have its data source again before it is reloaded, or it would still find no
  // rows.
  attachTable(true);
  if (tableView) {
    tableView->reloadData();
    tableView->reloadSections({0, 1, 2, 3, 4, 5}, TableView::RowAnimation::Bottom);
  }
  doIfollow();
}

void ProfileViewController::reloadSection(int section) {
  // A table without a data source has no rows to reload, which is the case until the user is
  // there.
  if (tableView && tableView->dataSource()) tableView->reloadSections({section}, TableView::RowAnimation::None);
}

void ProfileViewController::sendActions() {
  // With the flag cleared, isLinksSheet is false for the new sheet and its clicks reach the reply
  // branch.
  isCopy_ = false;
  if (sheet_) sheet_->setDelegate({});
  sheet_ = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<ProfileViewController>()),
                                         "Cancel", "", std::vector<std::string>{"Public Reply", "Direct Message"});
  sheet_->showFromBarButtonItem(actionB, true);
}

void ProfileViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  if (isLinksSheet(sheet)) {
    linksSheetClicked(sheet, buttonIndex);
    return;
  }
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  int first = sheet.firstOtherButtonIndex();
  // The first button is the public reply and the second the direct message, so the argument is
  // true only for "Direct Message".
  if (first >= 0 && (buttonIndex == first || buttonIndex == first + 1)) openReplyComposer(buttonIndex == first + 1);
}

// --- Relationship

void ProfileViewController::doIfollow() {
  if (twitterClient_ || !thisUser_) return;
  std::string me = profileShell() ? profileShell()->activeUsername().value_or("") : "";
  startRequest(sharedAs<ProfileViewController>(), &ProfileViewController::relationshipDidCheck);
  // startRequest has to come first, as it sets the twitterClient_ used here.
  twitterClient_->getRelationShip(me, thisUser_->username().text());
}

void ProfileViewController::relationshipDidCheck(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  // Cleared on failure as well, so that the row stops spinning and can be tapped.
  checkingFollowStatus_ = false;
  if (client.hasError()) showAlert(client.errorDetail());
  if (isConfirmedReply(client, obj)) relationship_.relationshipArrived(*obj);
  reloadSection(Friendship);
}

void ProfileViewController::updateFriendship() {
  if (twitterClient_ || !thisUser_) {
    // The row goes back to its caption at once; nothing is sent.
    reloadSection(Friendship);
    return;
  }
  startRequest(sharedAs<ProfileViewController>(), &ProfileViewController::friendshipUpdated);
  // Asks for the opposite of the present state: true follows, false unfollows. relationship_
  // itself changes only when the reply is confirmed.
  twitterClient_->friendship(thisUser_->username().text(), !relationship_.iFollow);
}

void ProfileViewController::friendshipUpdated(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (client.hasError()) showAlert(client.errorDetail());
  bool confirmed = isConfirmedReply(client, obj);
  // The kind of request tells whether a follow or an unfollow was confirmed; an unconfirmed reply
  // changes nothing in relationship_ or the contacts.
  auto change = confirmed ? relationship_.followConfirmed(client.request() == kFollowKind)
                          : ProfileRelationship::ContactChange::None;
  reloadSection(Friendship);
  if (confirmed) applyContactChange(obj, change);
}

void ProfileViewController::updateBlock() {
  if (twitterClient_ || !thisUser_) {
    // showBusy has already changed the tapped row; the reload brings its caption back, as no
    // callback will come for it.
    reloadSection(More);
    return;
  }
  checkingBlockStatus_ = true;
  startRequest(sharedAs<ProfileViewController>(), &ProfileViewController::blockDidUpdate);
  // Passes the present block state, whereas updateFriendship passes the negated follow state.
  twitterClient_->toggleBlock(thisUser_->username().text(), relationship_.iBlock);
}

void ProfileViewController::blockDidUpdate(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  // Whatever the reply, the row is idle again (a reply that is not a dictionary would leave it busy for good).
  checkingBlockStatus_ = false;
  if (client.hasError()) showAlert(client.errorDetail());
  // The flag alone: this form leaves the follow flags and the contacts table as they are.
  if (isConfirmedReply(client, obj)) relationship_.iBlock = !relationship_.iBlock;
  reloadSection(More);
}

void ProfileViewController::reportUserAsSpam() {
  if (twitterClient_ || !thisUser_) {
    reloadSection(More);
    return;
  }
  reportingSpam_ = true;
  startRequest(sharedAs<ProfileViewController>(), &ProfileViewController::reportSpamSent);
  twitterClient_->reportUserAsSpam(thisUser_->username().text());
}

void ProfileViewController::reportSpamSent(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  reportingSpam_ = false;
  if (client.hasError()) {
    // An error puts the caption back to "Report as Spam". A reply that is neither an error nor
    // confirmed leaves the flag as it was.
    relationship_.reported = false;
    showAlert(client.errorDetail());
  } else if (isConfirmedReply(client, obj)) {
    relationship_.reported = true;  // the contacts table stays as it is
  }
  reloadSection(More);
}

// --- Table

int ProfileViewController::numberOfRows(TableView&, int section) {
  // Also protects headRows, which reads the user without checking.
  if (!thisUser_) return 0;
  if (section < kHeadSections) return headRows(section);
  switch (section) {
    case Friendship: return 1;
    // Three rows from listsCell and a fourth for the list memberships.
    case Lists: return 4;
    case More: return 2;
    default: return 0;
  }
}

std::optional<std::string> ProfileViewController::titleForHeader(TableView&, int section) {
  if (section == Lists) return "Lists";
  if (section == More) return "More";
  return std::nullopt;
}

std::optional<std::string> ProfileViewController::titleForFooter(TableView&, int section) {
  if (section != Friendship) return std::nullopt;
  // heFollow means nothing until the check is done, so the footer makes no statement before then.
  if (checkingFollowStatus_) return "checking friendship status...";
  const std::string username = thisUser_ ? thisUser_->username().text() : theUserName_;
  return "@" + username + (relationship_.heFollow ? " follows you" : " doesn't follow you");
}

double ProfileViewController::heightForRow(TableView&, const IndexPath& indexPath) {
  if (indexPath.section == Bio) return bioRowHeight(25);
  if (indexPath.section == Counts && indexPath.row == 0) return kCountsHeight;
  return kRowHeight;
}

std::shared_ptr<TableViewCell> ProfileViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.section < kHeadSections) return headCell(table, indexPath);
  const std::string username = thisUser_ ? thisUser_->username().text() : theUserName_;
  switch (indexPath.section) {
    case Friendship: return actionCell(table, "followCell", relationship_.iFollow ? "UnFollow" : "Follow", checkingFollowStatus_);
    case Lists: {
      if (indexPath.row == 3) return centredLabelCell(table, "managelists", "List Memberships");
      return listsCell(table, indexPath.row);
    }
    default:
      if (indexPath.row == 0) {
        return actionCell(table, "blockCell", (relationship_.iBlock ? "UnBlock @" : "Block @") + username, checkingBlockStatus_);
      }
      // Both rows of this section share an identifier, which works because actionCell sets
      // everything that differs between them on each call.
      return actionCell(table, "blockCell", relationship_.reported ? "Reported" : "Report as Spam", reportingSpam_);
  }
}

// Frames and actions follow the caption order of countsCell. actionOf holds the screen weakly, so
// the cells that keep these actions don't keep the screen alive.
ProfileTableScreen::CountsLayout ProfileViewController::countsLayout() {
  auto act = [this](void (ProfileViewController::*method)()) { return actionOf(method); };
  return {{Rect(0, 0, 240, 43), Rect(240, 0, 240, 43), Rect(0, 44, 240, 44), Rect(238, 44, 240, 44)},
          {act(&ProfileViewController::showFriends), act(&ProfileViewController::showFollowers),
           act(&ProfileViewController::showTweets), act(&ProfileViewController::showFaves)},
          Rect(85, 0, 190, 44)};
}

void ProfileViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  if (tapHandledAsHeadRow(table, indexPath)) return;
  // Not null here: tapHandledAsHeadRow returns true when there is no user.
  const std::string& username = thisUser_->username().text();
  switch (indexPath.section) {
    case Friendship:
      if (checkingFollowStatus_) return;  // the check is still running: the tap is lost
      // The busy look must come before the update. If no request can be sent, the update reloads
      // the section and restores the row; in the reverse order the row would stay busy.
      if (auto cell = table.cellForRow(indexPath)) showBusy(*cell);
      updateFriendship();
      break;
    case Lists:
      if (!profileShell()) return;
      // Rows 0 to 2 are passed on as the kind of list, in the order of the captions in listsCell.
      pushScreen(indexPath.row == 3 ? profileShell()->makeListMemberships(username)
                                    : profileShell()->makeUserLists(username, indexPath.row));
      break;
    case More:
      if (auto cell = table.cellForRow(indexPath)) showBusy(*cell);
      if (indexPath.row == 0) updateBlock();
      else reportUserAsSpam();
      break;
    default: break;
  }
}

std::string ProfileViewController::formatDate(platform::foundation::Date date) {
  using platform::foundation::Date;
  using platform::foundation::DateFormatter;
  const platform::foundation::TimeZone zone = platform::foundation::TimeZone::defaultZone();
  // The local calendar day: equal day numbers are equal year, month and day.
  auto dayOf = [&zone](Date when) {
    // Shifts to local time before dividing. At 82800 seconds in a zone one hour ahead, (82800 +
    // 3600) / 86400 = 1, already the next day. floor keeps this right before 1970, where a cast
    // alone would round −0.5 up to day 0. The offset is taken for the date itself, so summer time
    // counts.
    return static_cast<long long>(std::floor((when.timeIntervalSince1970() + zone.secondsFromGMT(when)) / 86400.0));
  };
  const Date now = Date::now();
  DateFormatter formatter;
  formatter.setTimeZone(zone);
  // Today is ruled out first because going back 86400 seconds can stay within today, late on a day
  // of 25 hours.
  if (dayOf(date) != dayOf(now) && dayOf(date) == dayOf(now.addingTimeInterval(-86400))) {
    formatter.setDateStyle(DateFormatter::Style::None);
    return "Yesterday, " + formatter.stringFromDate(date);
  }
  formatter.setDateStyle(DateFormatter::Style::Long);
  return formatter.stringFromDate(date);
}

}  // namespace veltrin
