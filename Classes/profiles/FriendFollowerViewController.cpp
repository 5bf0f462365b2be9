/*
 * Fetches a user list page by page and keeps the table's rows in step with it. doRefresh empties
 * the list and sends cursor -1. Each reply lands in friendsDidReceive, which appends the users to
 * friends_, stores the next cursor in page_ and animates the changed rows. A tap on the row after
 * the last user sends page_ again through sendPage. A non-null twitterClient_ means a request is
 * running, and both ways of starting one check it first, so two pages are never on their way
 * together.
 */
#include "FriendFollowerViewController.h"

#include <algorithm>

#include "AsyncImageMod.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "ProfileAppServices.h"
#include "ProfileLoadMoreRow.h"
#include "ProfileTableInterface.h"
#include "ProfileLarge.h"
#include "ProfileUserReply.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Array;
using platform::foundation::Value;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Image;
using platform::graphics::StringDrawing;

namespace {

// Theme 1 is the only light look here; any other theme, or no services at all, counts as dark.
bool isDark() { return !profileShell() || profileShell()->theTheme() != 1; }

// A page is usable only as a dictionary with a "users" array of user dictionaries and a numeric cursor.
const Array* usablePage(const Value& reply) {
  if (!reply.isDictionary() || !reply["users"].isArray() || !reply["next_cursor"].isNumber()) return nullptr;
  const Array* users = reply["users"].asArray();
  // all_of is true for an empty array, so a page without users is still usable; friendsDidReceive
  // needs such a page to take the Load More row away.
  bool allUsers = std::all_of(users->begin(), users->end(), [](const Value& user) { return user.isDictionary(); });
  return allUsers ? users : nullptr;
}

}  // namespace

void FriendFollowerViewController::registerInterfaceFile() {
  // The function-local static registers the builder once, however many screens are constructed.
  static const InterfaceFile::Registration registration(kInterfaceFile, [](Responder* owner) {
    return buildProfileTableInterface<FriendFollowerViewController>(owner, TableView::Style::Plain);
  });
}

FriendFollowerViewController::FriendFollowerViewController() : ProfileListController(kInterfaceFile) {
  registerInterfaceFile();
}

std::shared_ptr<FriendFollowerViewController> FriendFollowerViewController::create(const std::string& screenName,
                                                                                   bool isFollowers) {
  auto screen = std::make_shared<FriendFollowerViewController>();
  screen->screenName_ = screenName;
  screen->isFollowers_ = isFollowers;
  screen->setTitle(isFollowers ? "Followers" : "Following");
  return screen;
}

void FriendFollowerViewController::viewDidLoad() {
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  if (ProfileAppServices* services = profileShell()) {
    tableView->setSeparatorColor(services->CellSep());
    tableView->setBackgroundColor(services->tBackGround());
  }
  installCloseAndPullHeader();
  scheduleFirstPage();
}

void FriendFollowerViewController::viewWillAppear(bool) {
  if (auto* navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, true);
    if (profileShell() && profileShell()->theTheme() == 0)
      navigation->navigationBar()->setTintColor(profileShell()->navBarTintColor());
  }
  setTitle(isFollowers_ ? "Followers" : "Following");
}

void FriendFollowerViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  ProfileNotice::recordOrientation(orientation);
}

void FriendFollowerViewController::sendPage(std::int64_t cursor) {
  // Storing the client marks the request as running; friendsDidReceive resets it when the reply or
  // an error arrives.
  twitterClient_ = TwitterClient::create(sharedAs<FriendFollowerViewController>(),
                                         &FriendFollowerViewController::friendsDidReceive);
  twitterClient_->getFriends(screenName_, cursor, isFollowers_);
}

void FriendFollowerViewController::doRefresh() {
  // A pull during a running request starts nothing. That request's own reply ends in
  // endPullRefresh, which every path through friendsDidReceive reaches.
  if (twitterClient_) return;
  // Cursor -1 asks for the first page; later values come from the replies.
  page_ = -1;
  hasMore_ = false;
  friends_.clear();
  // The table has to drop its rows before the reply comes, because friendsDidReceive inserts
  // relative to an empty table when friends_ is empty. Without the reload the inserted rows would
  // not add up with the old ones.
  if (tableView) tableView->reloadData();
  if (profileShell() && isViewLoaded()) profileShell()->showNotification("Loading", *view());
  sendPage(*page_);
}

void FriendFollowerViewController::friendsDidReceive(TwitterClient& client, TwitterClient::Result obj) {
  // Clearing the client lifts the guards in doRefresh and didSelectRow, after a failure too, so
  // the user can try again.
  twitterClient_.reset();
  if (loadingmore_) loadingmore_->stopAnimating();
  if (profileShell() && isViewLoaded()) profileShell()->hideNotification(*view());
  if (client.hasError()) {
    // An error leaves friends_, hasMore_ and page_ alone, so a Load More row stays and a tap on it
    // repeats the same cursor. A reply without a usable page is dropped in the same way, but
    // without an alert.
    showAlert(client.errorDetail());
  } else if (const Array* users = obj ? usablePage(*obj) : nullptr; users && tableView) {
    // The row count, the user count and hasMore_ are read before anything changes, since the
    // updates below are worked out from the old state.
    int shown = numberOfRows(*tableView, 0);
    int before = static_cast<int>(friends_.size());
    std::int64_t next = (*obj)["next_cursor"].longLongValue();
    bool hadMore = hasMore_;
    tableView->beginUpdates();
    // An empty page after 20 users removes only row 20, the Load More row. hasMore_ turns false
    // first, so numberOfRows answers 20 and agrees with the deletion. page_ keeps its old cursor.
    if (shown > 0 && hasMore_ && users->empty()) {
      hasMore_ = false;
      tableView->deleteRows({IndexPath::forRow(before, 0)}, TableView::RowAnimation::Left);
    } else {
      friends_.insert(friends_.end(), users->begin(), users->end());
      page_ = next;
      // A next cursor of 0 means the list is complete: no Load More row asks for it.
      hasMore_ = next != 0 && !friends_.empty();
      // The insertions and deletions must add up to the new numberOfRows. A first page of 20 with
      // more to come inserts rows 0 to 20, the last being Load More. A middle page of 20 inserts
      // 20 to 39 and pushes Load More from 20 to 40. A last page of 20 deletes old row 20 and
      // inserts new rows 20 to 39: 21 - 1 + 20 = 40.
      std::vector<IndexPath> rows;
      for (int i = before; i < static_cast<int>(friends_.size()); ++i) rows.push_back(IndexPath::forRow(i, 0));
      if (before == 0 && hasMore_) rows.push_back(IndexPath::forRow(static_cast<int>(friends_.size()), 0));
      if (before > 0 && hadMore && !hasMore_) tableView->deleteRows({IndexPath::forRow(before, 0)}, TableView::RowAnimation::Left);
      if (before > 0 && !hadMore && hasMore_) rows.push_back(IndexPath::forRow(static_cast<int>(friends_.size()), 0));
      if (!rows.empty()) tableView->insertRows(rows, TableView::RowAnimation::Top);
    }
    tableView->endUpdates();
  }
  endPullRefresh();
}

void FriendFollowerViewController::scrollViewDidScroll(ScrollView& scrollView) { pullHeader_.didScroll(scrollView); }

void FriendFollowerViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  refreshOnRelease(scrollView);
}

void FriendFollowerViewController::showAlert(const std::string& text) { notice_.show(*this, text, kNoticeSeconds); }

void FriendFollowerViewController::dismissAlert() { notice_.hide(*this); }

// The Load More row has the index friends_.size(), which cellForRow and didSelectRow test for. An
// empty list has no rows, not even that one.
int FriendFollowerViewController::numberOfRows(TableView&, int) {
  if (friends_.empty()) return 0;
  return static_cast<int>(friends_.size()) + (hasMore_ ? 1 : 0);
}

std::shared_ptr<TableViewCell> FriendFollowerViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  if (indexPath.row == static_cast<int>(friends_.size())) return loadMoreRow(table);
  return userRow(table, indexPath.row);
}

std::shared_ptr<TableViewCell> FriendFollowerViewController::loadMoreRow(TableView& table) {
  return keepLoadMoreRow(ProfileLoadMoreRow::make(table, kRowHeight, 36));
}

// Fills a new or recycled cell for one user. The avatar's tag is 200 plus the row, so it tells
// which row a recycled cell showed last: a cell from row 7 carries tag 207, and when row 19 looks
// for 219 and finds nothing, the avatar is replaced. The labels have fixed tags and are kept.
std::shared_ptr<TableViewCell> FriendFollowerViewController::userRow(TableView& table, int row) {
  const Value& user = friends_[row];
  bool dark = isDark();
  auto cell = table.dequeueReusableCell("StatusCell");
  auto makeAvatar = [&](TableViewCell& target) {
    auto avatar = std::make_shared<AsyncImageMod>(Rect(10, 10, 72, 72));
    avatar->setTag(kAvatarTagBase + row);
    auto picture = std::make_shared<ImageView>(Rect(0, 0, 72, 72));
    picture->setTag(AsyncImageView::kImageViewTag);
    picture->setImage(BundleImages::named("pBack2.png"));
    avatar->addSubview(picture);
    target.contentView()->addSubview(avatar);
  };
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "StatusCell");
    auto name = std::make_shared<MyUILabel>(Rect(95, 15, 425, 22));
    name->setTag(kNameTag);
    name->setNumberOfLines(1);
    name->setFont(Font::boldSystemFont(20));
    name->setAdjustsFontSizeToFitWidth(false);
    name->setTextAlignment(TextAlignment::Left);
    // The label colours are set only when a cell is made; recycled cells keep them, while the
    // backgrounds further down are set at each use.
    name->setTextColor(profileShell() ? profileShell()->CellFontColor() : Color::black());
    name->setBackgroundColor({});
    name->setAutoresizingMask(View::FlexibleRightMargin);
    auto screen = std::make_shared<MyUILabel>(Rect(95, 43, 405, 48));
    screen->setTag(kScreenNameTag);
    screen->setFont(Font("Helvetica", 15));
    screen->setTextAlignment(TextAlignment::Left);
    screen->setTextColor(Color::gray());
    screen->setBackgroundColor({});
    screen->setAutoresizingMask(View::FlexibleRightMargin);
    for (const auto& label : {name, screen}) {
      label->setHighlightedTextColor(dark ? Color::white() : Color::black());
      cell->contentView()->addSubview(label);
    }
    makeAvatar(*cell);
  } else if (!cell->contentView()->viewWithTagAs<AsyncImageMod>(kAvatarTagBase + row)) {
    // The cell last showed another row: its avatar view goes, with any download it was running.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) {
      // The loop runs over a copy of the subviews because removing one changes the cell's own
      // list. The label tags 4 and 1 lie below 200, so the labels stay.
      if (sub->tag() >= kAvatarTagBase) sub->removeFromSuperview();
    }
    makeAvatar(*cell);
  }
  auto name = cell->contentView()->viewWithTagAs<Label>(kNameTag);
  auto screen = cell->contentView()->viewWithTagAs<Label>(kScreenNameTag);
  std::string screenName = user["screen_name"].stringValue();
  if (name) name->setText(user["name"].stringValue());
  if (screen) {
    screen->setText("@" + screenName);
    // The height is measured for each user, as a recycled label still has the height of the
    // previous name.
    double h = StringDrawing::sizeWithFont(screenName, Font("Helvetica", 15),
                                           {table.frame().size.width - 75, 120})
                   .height;
    screen->setFrame(Rect(95, 43, 400, h));
  }
  std::string url = user["profile_image_url"].stringValue();
  // Asks for the larger picture, for example photo_normal.png becomes photo_bigger.png; a URL
  // without that part is used as it is. This comes before the lookup because the image store is
  // searched by the changed URL.
  if (auto at = url.find("_normal"); at != std::string::npos) url.replace(at, 7, "_bigger");
  auto avatar = cell->contentView()->viewWithTagAs<AsyncImageMod>(kAvatarTagBase + row);
  std::shared_ptr<const Image> cached;
  if (profileShell()) {
    auto found = profileShell()->imageStore().find(url);
    if (found != profileShell()->imageStore().end()) cached = found->second;
  }
  if (avatar) {
    auto picture = avatar->viewWithTagAs<ImageView>(AsyncImageView::kImageViewTag);
    // An image found in the store is shown at once, without a request; otherwise the avatar view
    // loads the URL itself.
    if (cached && picture) {
      picture->setImage(AsyncImageView::convertImage(*cached));
      picture->setFrame(Rect(0, 0, 72, 72));
    } else {
      avatar->loadImageFromURL(url);
    }
  }
  cell->setBackgroundView(
      std::make_shared<ImageView>(BundleImages::named(profileShell() ? profileShell()->CellBackGround() : "")));
  cell->setSelectedBackgroundView(std::make_shared<ImageView>(
      BundleImages::named(dark ? "cellBackSelected.png" : "cellBackSelected2.png").stretchable(0, 2)));
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  return cell;
}

void FriendFollowerViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row == static_cast<int>(friends_.size())) {
    // A second tap while a page is loading is ignored; it would send the same cursor again and
    // append the same users twice.
    if (!hasMore_ || twitterClient_) return;
    if (loadingmore_) loadingmore_->startAnimating();
    sendPage(page_.value_or(0));
    return;
  }
  if (indexPath.row < static_cast<int>(friends_.size())) openProfile(friends_[indexPath.row]);
}

// The signed-in account gets its own profile screen, recognised by an exact match of the screen
// name. That branch returns even when no screen could be made, so the own account never opens as a
// stranger's profile. Other users are built from the dictionary already in the list.
void FriendFollowerViewController::openProfile(const Value& user) {
  auto* navigation = navigationController();
  if (!navigation) return;
  ProfileAppServices* services = profileShell();
  if (services && services->activeUsername() == user["screen_name"].stringValue()) {
    if (auto own = services->makeMyProfileLarge()) navigation->pushViewController(own, true);
    return;
  }
  navigation->pushViewController(ProfileLarge::createWithUserObject(userFromReply(user), {}), true);
}

}  // namespace veltrin
