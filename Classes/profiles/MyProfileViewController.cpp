/*
 * Shows the own profile as a table in five sections and opens the screens behind its rows. The
 * view loads with the stored record, then fetches a fresh one; the reply is written to the
 * database and the affected sections are reloaded. When the record is gone, viewWillAppear takes
 * it from the store again. The table's data source is detached during a rotation and attached
 * again afterwards. Screens opened from here are kept in members and pushed again on the next tap.
 */
#include "MyProfileViewController.h"

#include "Classes/store/DBHandlerUpdate.h"
#include "FriendTweetsViewController.h"
#include "FriendsFavesViewController.h"
#include "MyRetweetsViewController.h"
#include "ProfileAppServices.h"
#include "ProfileUserReply.h"
#include "ShowEditProfileViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;

MyProfileViewController::MyProfileViewController() : ProfileTableScreen(kInterfaceFile) {
  registerTableInterface<MyProfileViewController>(kInterfaceFile, false);
}

std::shared_ptr<MyProfileViewController> MyProfileViewController::createWithUserObject(std::shared_ptr<UserAccount> account) {
  return makeShowing<MyProfileViewController>(std::move(account));
}

void MyProfileViewController::viewDidLoad() {
  navigationItem()->setTitle(theUserName_);
  links_.clear();
  // Made again at their next use after a reload of the view; the four user lists stay.
  srViewController_.reset();
  for (auto& list : retweetLists_) list.reset();
  imageP_.reset();
  if (profileShell() && profileShell()->theTheme() == 0) {
    if (toolB) toolB->setTintColor(profileShell()->navBarTintColor());
    if (auto* navigation = navigationController())
      navigation->navigationBar()->setTintColor(profileShell()->navBarTintColor());
  }
  installCloseButton();
  attachTable(true);
  // Without a record no request is sent; viewWillAppear then fills the screen from the store.
  if (thisUser_) fetchUserInfo();
}

void MyProfileViewController::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) navigation->setToolbarHidden(true, false);
  if (!thisUser_) {
    // After the view was unloaded: the stored record again, without a request.
    attachTable(false);
    if (name) name->setText("Loading...");
    if (screenname) screenname->setText("@" + theUserName_);
    // If this yields no record, numberOfRows answers 0 for every section and the table stays
    // empty.
    if (profileShell()) thisUser_ = profileShell()->storedAccount();
    setProfileWithUser();
    attachTable(true);
    return;
  }
  setProfileWithUser();
}

void MyProfileViewController::userReplyArrived(const platform::foundation::Value& reply) {
  // Storing the reply means the next screen made from the stored account starts with these values.
  if (ProfileAppServices* services = profileShell()) services->dbHandler().updateAccount(reply);
}

void MyProfileViewController::userWasFetched() {
  // Retweets, section 4, is left out because its titles are fixed. During a rotation the table has
  // no data source, so the reload is skipped; didRotateFromInterfaceOrientation reloads the whole
  // table anyway.
  if (tableView && tableView->dataSource()) tableView->reloadSections({0, 1, 2, 3}, TableView::RowAnimation::None);
}

void MyProfileViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // Has to be paired with didRotateFromInterfaceOrientation, which attaches the table again;
  // without it the table would stay without data.
  if (tableView) tableView->setDataSource({});
  ProfileNotice::recordOrientation(orientation);
}

void MyProfileViewController::didRotateFromInterfaceOrientation(int) {
  attachTable(true);
  if (tableView) tableView->reloadData();
}

void MyProfileViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  linksSheetClicked(sheet, buttonIndex);
}

void MyProfileViewController::editProfile() { pushScreen(ShowEditProfileViewController::create(thisUser_)); }

void MyProfileViewController::showFriends() {
  if (!thisUser_) return;
  // The user name goes in only when the screen is made. A kept screen holds on to that name and to
  // the users it has loaded; showFollowers works the same way with its own screen.
  if (!friendsVC_) friendsVC_ = FriendFollowerViewController::create(thisUser_->username().text(), false);
  pushScreen(friendsVC_);
}

void MyProfileViewController::showFollowers() {
  if (!thisUser_) return;
  if (!followersVC_) followersVC_ = FriendFollowerViewController::create(thisUser_->username().text(), true);
  pushScreen(followersVC_);
}

void MyProfileViewController::showTweets() {
  if (!thisUser_) return;
  if (!tweetsVC_) tweetsVC_ = std::make_shared<FriendTweetsViewController>();
  // Unlike the two user lists, the tweets and favourites lists get the current name at each tap.
  tweetsVC_->setUsername(thisUser_->username().text());
  pushScreen(tweetsVC_);
}

void MyProfileViewController::showFaves() {
  if (!thisUser_) return;
  if (!favesVC_) favesVC_ = std::make_shared<FriendsFavesViewController>();
  favesVC_->setUsername(thisUser_->username().text());
  pushScreen(favesVC_);
}

// --- Table

int MyProfileViewController::numberOfRows(TableView&, int section) {
  if (!thisUser_) return 0;
  if (section < kHeadSections) return headRows(section);
  switch (section) {
    // Rows 0 to 2 are lists of the user, row 3 creates a new one; cellForRow and didSelectRow rely
    // on the same split.
    case Lists: return 4;
    case Retweets: return 3;
    default: return 0;
  }
}

std::optional<std::string> MyProfileViewController::titleForHeader(TableView&, int section) {
  if (section == Lists) return "Lists";
  if (section == Retweets) return "Retweets";
  return std::nullopt;
}

double MyProfileViewController::heightForRow(TableView&, const IndexPath& indexPath) {
  // The bio row always exists but has height 0 when the bio is empty, so the section needs no
  // change in its row count.
  if (indexPath.section == Bio) return thisUser_ && !thisUser_->bio().text().empty() ? bioRowHeight(20) : 0;
  if (indexPath.section == Counts && indexPath.row == 0) return kCountsHeight;
  return kRowHeight;
}

std::shared_ptr<TableViewCell> MyProfileViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.section < kHeadSections) return headCell(table, indexPath);
  switch (indexPath.section) {
    case Lists: {
      if (indexPath.row == 3) return centredLabelCell(table, "managelists", "Create New List");
      return listsCell(table, indexPath.row);
    }
    default: {
      static const char* const titles[3] = {"Retweets by Me", "My Tweets, Retweeted", "Retweets by Others"};
      // The remainder keeps the index inside the three titles.
      return textCell(table, titles[indexPath.row % 3]);
    }
  }
}

// Frames and actions match by position: following, followers, tweets, favourites. The cells form a
// two by two grid with an overlap of one point: the left one ends at x 240 and the right one
// starts at 239, and the second line starts at y 43 under a height of 44.
ProfileTableScreen::CountsLayout MyProfileViewController::countsLayout() {
  auto act = [this](void (MyProfileViewController::*method)()) { return actionOf(method); };
  return {{Rect(0, 0, 240, 44), Rect(239, 0, 240, 44), Rect(0, 43, 240, 44), Rect(239, 43, 240, 44)},
          {act(&MyProfileViewController::showFriends), act(&MyProfileViewController::showFollowers),
           act(&MyProfileViewController::showTweets), act(&MyProfileViewController::showFaves)},
          Rect(90, 0, 190, 44)};
}

void MyProfileViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  // Taps in the head sections end here, so the switch deals only with Lists and Retweets.
  if (tapHandledAsHeadRow(table, indexPath)) return;
  // Relies on there being a record: without one the table has no rows to tap.
  const std::string& username = thisUser_->username().text();
  switch (indexPath.section) {
    case Lists:
      if (!profileShell()) return;
      // For rows 0 to 2 the row number itself selects which lists are opened.
      pushScreen(indexPath.row == 3 ? profileShell()->makeCreateList()
                                    : profileShell()->makeUserLists(username, indexPath.row));
      break;
    case Retweets: {
      int which = indexPath.row;
      if (which < 0 || which > 2) return;
      if (!retweetLists_[which]) retweetLists_[which] = makeRetweetList(which);
      pushScreen(retweetLists_[which]);
      break;
    }
    default: break;
  }
}

void MyProfileViewController::getProfileImage() {
  if (!thisUser_) return;
  if (!imageP_) imageP_ = std::make_shared<ImagePreviewViewController>(ImagePreviewViewController::kInterfaceFile);
  // The URL is set at each tap, since a fetch may have changed the record after the viewer was
  // made.
  imageP_->setImageURL(thisUser_->profileImageURL().text());
  // The viewer is owned by this screen, so it gets only a weak reference back; a strong one would
  // form a cycle.
  imageP_->setDelegate(std::weak_ptr<ImagePreviewDelegate>(sharedAs<ProfileScreen>()));
  pushScreen(imageP_);
}

}  // namespace veltrin
