#include "Classes/timeline/TimeLineView.h"

#include "platform/ui/Window.h"

#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Window.h"

namespace veltrin {

using platform::graphics::Color;
using platform::ui::Rect;
using platform::ui::TableView;

namespace {
constexpr double kViewWidth = 768;
constexpr double kViewHeight = 955;
}  // namespace

void TimeLineView::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<TimeLineView>("TimeLineView");
}

std::shared_ptr<TimeLineView> TimeLineView::create() {
  if (!platform::ui::InterfaceFile::exists("TimeLineView")) registerInterfaceFile();
  return std::make_shared<TimeLineView>();
}

TimeLineView::TimeLineView() : ViewController("TimeLineView") {}

TimeLineView::~TimeLineView() {
  cancelTranslation();
  for (auto& [path, downloader] : imageDownloadsInProgress) downloader->cancelDownload();
  if (twitterClient) twitterClient->cancel();
  if (tableView) {
    tableView->setDataSource({});
    tableView->setDelegate({});
  }
}

TimelineAppServices& TimeLineView::app() const {
  // The shell installs itself before any screen exists; a missing delegate is a wiring fault.
  return *TimelineAppServices::getDelegate();
}

TimelineList& TimeLineView::timelineList() { return app().statuses(); }
TimelineList& TimeLineView::shownList() { return searchOn ? filteredList : timelineList(); }

void TimeLineView::storeStatus(DBHandlerUpdate& db, const std::string& account, const MyStatus& status) {
  db.storeTweet(account, status);
}

void TimeLineView::markAllStoredRead(DBHandlerUpdate& db, const std::string& account) { db.markAllTweetsRead(account); }

void TimeLineView::markStoredRead(DBHandlerUpdate& db, const MyStatus& status, const std::string& account) {
  db.markTweetAsRead(status, account);
}

void TimeLineView::markStoredReadByID(DBHandlerUpdate& db, const std::string& statusID) { db.markTweetAsRead2(statusID); }

void TimeLineView::deleteStoredGap(DBHandlerUpdate& db, const MyStatus& gap) { db.deleteGapTweet(gap); }

std::string TimeLineView::lastVisitedKey() const { return "lastTVisited_" + app().activeUsername(); }

void TimeLineView::stampRefreshHeader() {
  if (refreshHeaderView) refreshHeaderView->setCurrentDate();
}

void TimeLineView::buildInterface() {
  auto root = std::make_shared<platform::ui::View>(Rect(0, 0, kViewWidth, kViewHeight));
  topView = std::make_shared<platform::ui::View>(Rect(0, 44, 768, 320));
  tableView = std::make_shared<TableView>(Rect(0, 44, 768, 911));
  topToolBar = std::make_shared<platform::ui::Toolbar>(Rect(0, 0, kViewWidth, 44));
  // The portrait toolbar sits at the foot of the pane, above where the uncovering list begins.
  theToolBar = std::make_shared<platform::ui::Toolbar>(Rect(0, 263, kViewWidth, 44));
  theToolBar->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  titleLabel = std::make_shared<platform::ui::Label>(Rect(284, 0, 200, 44));
  titleLabel->setBackgroundColor({});  // the toolbar shows through; a tab that sets no title shows none
  titleLabel->setTextAlignment(platform::graphics::TextAlignment::Center);
  topToolBar->addSubview(titleLabel);
  root->addSubview(topView);
  root->addSubview(tableView);
  root->addSubview(topToolBar);
  setView(root);
  buildToolbar();
  buildPane();
  topView->addSubview(theToolBar);
  tableView->setDataSource(std::weak_ptr<platform::ui::TableViewDataSource>(self()));
  tableView->setDelegate(std::weak_ptr<platform::ui::TableViewDelegate>(self()));
}

// The top toolbar: the themed icon buttons of accounts, settings, own profile and mark-all-read and the
// one to the first row at the left, the one to the last row, drafts and a new tweet at the right, clear of
// the title in the middle and the filter bar at the end.
void TimeLineView::buildToolbar() {
  auto me = self();
  using platform::ui::BarButtonItem;
  auto iconItem = [&](std::shared_ptr<platform::ui::Button>& button, const char* image, void (TimeLineView::*action)()) {
    button = std::make_shared<platform::ui::Button>(Rect(0, 0, 44, 44));
    button->setImage(BundleImages::named(image), platform::ui::Button::Normal);
    button->addTarget(me, action, platform::ui::Control::TouchUpInside);
    return BarButtonItem::withCustomView(button);
  };
  const Controls built = controls();
  accountsButton = iconItem(ab, "accountsicon.png", &TimeLineView::showAccounts);
  settingsButton = iconItem(sb, "settingsicon.png", &TimeLineView::showSettings);
  myprofileButton = iconItem(pb, "profileicon.png", &TimeLineView::showMyProfile);
  markallbutton = built.markAll ? iconItem(rb, "markallread.png", &TimeLineView::markAllRead) : nullptr;
  draftsButton = built.drafts ? iconItem(db, "draftsicon.png", &TimeLineView::showDratfs) : nullptr;
  auto toTopItem = iconItem(toTop, "totopicon.png", &TimeLineView::scrollTableToTop);
  auto toBottomItem = iconItem(toBottom, "tobottomicon.png", &TimeLineView::scrollTableToBottom);
  newTweetButton = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Compose);
  std::weak_ptr<TimeLineView> weak = me;
  newTweetButton->setAction(std::weak_ptr<void>(me), [weak](BarButtonItem&) {
    if (auto screen = weak.lock()) screen->newTweet();
  });
  std::vector<std::shared_ptr<BarButtonItem>> items{accountsButton, settingsButton, myprofileButton};
  if (markallbutton) items.push_back(markallbutton);
  items.push_back(toTopItem);
  items.push_back(BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace));
  items.push_back(toBottomItem);
  if (draftsButton) items.push_back(draftsButton);
  items.push_back(newTweetButton);
  if (built.filterBar) {
    auto filterRoom = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FixedSpace);
    filterRoom->setWidth(240);
    items.push_back(filterRoom);
  }
  topToolBar->setItems(items);
  placeTitle();
}

// The title takes the room between the items at the left and those at the right, whatever the bar's width.
void TimeLineView::placeTitle() {
  if (!titleLabel || titleLabel->superview() != topToolBar.get()) return;
  topToolBar->layoutIfNeeded();
  const auto& items = topToolBar->items();
  const auto flexible = [](const std::shared_ptr<platform::ui::BarButtonItem>& item) {
    return item && item->isSystemItem() &&
           item->systemItem() == platform::ui::BarButtonItem::SystemItem::FlexibleSpace;
  };
  auto firstFlexible = std::find_if(items.begin(), items.end(), flexible);
  double left = 0, right = topToolBar->bounds().size.width;
  for (auto it = items.begin(); it != firstFlexible; ++it)
    if (auto view = (*it)->itemView()) left = std::max(left, view->frame().maxX());
  if (firstFlexible != items.end())
    for (auto it = firstFlexible + 1; it != items.end(); ++it)
      if (auto view = (*it)->itemView(); view && !flexible(*it)) {
        right = view->frame().minX();
        break;
      }
  if (auto bar = theSearchBar; bar && bar->superview() == topToolBar.get()) right = std::min(right, bar->frame().minX());
  constexpr double kClearance = 8;
  const double width = std::max(0.0, right - left - 2 * kClearance);
  titleLabel->setFrame(Rect(left + kClearance, 0, width, topToolBar->bounds().size.height));
  // A long screen name takes a smaller type before it is cut.
  constexpr double kLargest = 18, kSmallest = 12;
  double size = kLargest;
  while (size > kSmallest &&
         platform::graphics::StringDrawing::sizeWithFont(titleLabel->text(), platform::graphics::Font::boldSystemFont(size))
                 .width > width)
    size -= 1;
  titleLabel->setFont(platform::graphics::Font::boldSystemFont(size));
}

void TimeLineView::showTitle(const std::string& text) {
  titleLabel->setText(text);
  placeTitle();
}

void TimeLineView::setIcon(platform::ui::Button& button, const platform::graphics::Image& image) {
  const auto size = image.size();
  const auto room = button.bounds().size;
  // An icon larger than its button (the ringed reply icon) is drawn to fit it rather than over its bar.
  if (size.width > room.width || size.height > room.height) {
    button.setImage({}, platform::ui::Button::Normal);
    button.setBackgroundImage(image, platform::ui::Button::Normal);
  } else {
    button.setBackgroundImage({}, platform::ui::Button::Normal);
    button.setImage(image, platform::ui::Button::Normal);
  }
}

// The filter bar and the pane's toolbar take the look's bar tint (none in the light look).
void TimeLineView::tintBars() {
  const auto tint = app().barTintColor();
  if (theSearchBar) {
    if (tint)
      theSearchBar->setTintColor(*tint);
    else
      theSearchBar->clearTintColor();
  }
  if (tint)
    theToolBar->setTintColor(*tint);
  else
    theToolBar->clearTintColor();
}

void TimeLineView::viewDidLoad() {
  activeStatus.reset();
  sliden = false;
  firstload = true;
  unreadBuffer.clear();
  imageDownloadsInProgress.clear();
  hh1 = 0;
  // A refresh or gap load still running keeps the gap state its reply needs.
  if (!twitterClient) {
    hasGap = detectingGap = false;
    gapIndexPath.reset();
  }
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  tableView->setClipsToBounds(true);
  tintBars();
  filteredList.clear();
  filteredList.reserve(timelineList().size());
  tableView->setSeparatorColor(timelineList().empty() ? Color::clear() : app().CellSep());
  scrollToCellNotSet = true;
  ip.reset();
  midVis = 0;
  tweetsToLoad = app().tweetsToLoad();
  page = 1;

  auto footer = std::make_shared<platform::ui::View>(Rect(0, 0, 768, 44));
  footer->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  footer->setBackgroundColor(app().loadingmoreColor());
  loadingmore = std::make_shared<platform::ui::ActivityIndicator>(Rect(364, 15, 20, 20),
                                                                 platform::ui::ActivityIndicator::Gray);
  loadingmore->setHidesWhenStopped(true);
  loadingmore->setTag(1);
  loadingmore->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin | platform::ui::View::FlexibleRightMargin);
  footer->addSubview(loadingmore);
  tableView->setTableFooterView(footer);
  unReadCount = 0;

  if (!refreshHeaderView && usesRefreshHeader()) {
    const Rect bounds = tableView->bounds();
    refreshHeaderView = std::make_shared<RefreshTableHeaderView>(
        Rect(0, -bounds.size.height, bounds.size.width, bounds.size.height));
    refreshHeaderView->setBackgroundColor(app().theTheme() == 1 ? Color::fromWhite(235 / 255.0)
                                                                : Color::fromWhite(30 / 255.0));
    tableView->addSubview(refreshHeaderView);
    tableView->setShowsVerticalScrollIndicator(true);
  }
  relocateActiveStatus();
  if (!app().noAccountsSet()) loadNewest();
}

void TimeLineView::relocateActiveStatus() {
  auto& list = timelineList();
  if (!list.empty()) {
    activeStatus = list[0];
    activeTweetIndex = 0;
  } else {
    activeStatus.reset();
    topView->setHidden(true);
  }
}

void TimeLineView::setTheme() {
  const bool light = app().theTheme() != 0;
  auto pick = [light](const char* dark, const char* lightName) { return BundleImages::named(light ? lightName : dark); };
  const Color pane = light ? Color::fromWhite(245 / 255.0) : Color::fromWhite(26 / 255.0);
  const Color background = light ? Color::fromWhite(0.9) : Color::fromWhite(0.1);
  topView->setBackgroundColor(pane);
  if (tweetContent) tweetContent->setBackgroundColor(pane);
  view()->setBackgroundColor(background);
  tableView->setBackgroundColor(background);
  if (light)
    topToolBar->clearTintColor();
  else
    topToolBar->setTintColor(Color::fromWhite(0.2));
  struct Text {
    platform::ui::Label* label;
    Color dark, darkShadow, lightColor, lightShadow;
  };
  const Color soft = Color::fromWhite(212 / 255.0);
  const Color grey = Color::fromWhite(76 / 255.0);
  const Color halfBlack = Color::fromWhite(0, 0.5);
  for (const Text& text : {Text{titleLabel.get(), Color::fromWhite(0.8), Color::black(),
                                Color::fromRGBA(90 / 255.0, 96 / 255.0, 102 / 255.0), Color::fromWhite(1, 0.5)},
                           Text{fullName.get(), soft, halfBlack, Color::black(), Color::fromWhite(1, 0.4)},
                           Text{screenname.get(), soft, halfBlack, grey, Color::fromWhite(1, 0.18)},
                           Text{userBio.get(), soft, halfBlack, grey, Color::fromWhite(1, 0.18)}}) {
    if (!text.label) continue;
    text.label->setTextColor(light ? text.lightColor : text.dark);
    text.label->setShadowColor(light ? text.lightShadow : text.darkShadow);
  }
  if (userURL) {
    userURL->setTitleColor(Color::fromRGBA(112 / 255.0, 129 / 255.0, 169 / 255.0), platform::ui::Button::Normal);
    userURL->setTitleShadowColor(light ? Color::fromWhite(1, 0.2) : halfBlack, platform::ui::Button::Normal);
  }
  struct Icon {
    platform::ui::Button* button;
    const char* dark;
    const char* lightName;
  };
  for (const Icon& icon : {Icon{ab.get(), "accountsicon.png", "accountsicon2.png"},
                           Icon{sb.get(), "settingsicon.png", "settingsicon2.png"},
                           Icon{pb.get(), "profileicon.png", "profileicon2.png"},
                           Icon{rb.get(), "markallread.png", "markallread2.png"},
                           Icon{db.get(), "draftsicon.png", "draftsicon2.png"},
                           Icon{toTop.get(), "totopicon.png", "totopicon2.png"},
                           Icon{toBottom.get(), "tobottomicon.png", "tobottomicon2.png"},
                           Icon{doReplyButton.get(), "reply.png", "reply3.png"},
                           Icon{doRetweetButton.get(), "rticon.png", "retweeticon2.png"},
                           Icon{doDmButton.get(), "dmicon.png", "dmicon2.png"},
                           Icon{doEmailButton.get(), "emailicon.png", "emailicon2.png"},
                           Icon{doTranslateButton.get(), "translateicon.png", "translateicon2.png"},
                           Icon{doDeleteButton.get(), "deleteicon.png", "deleteicon2.png"},
                           Icon{hideTopViewButton.get(), "hidetopicon.png", "hidetop2.png"}}) {
    if (icon.button) setIcon(*icon.button, pick(icon.dark, icon.lightName));
  }
  if (topStrip) topStrip->setImage(pick("topBackground.png", "topBackground2.png"));
  if (middleLine) middleLine->setImage(pick("middleLine2.png", "middleLine.png"));
  themeStrip();
  setLayoutForOrientation();
  tableView->setSeparatorColor(timelineList().empty() ? Color::clear() : app().CellSep());
  if (auto footer = tableView->tableFooterView()) footer->setBackgroundColor(app().loadingmoreColor());
  tintBars();
  if (refreshHeaderView) {
    refreshHeaderView->setBackgroundColor(light ? Color::fromWhite(235 / 255.0) : Color::fromWhite(30 / 255.0));
    refreshHeaderView->changeTheme();
  }
  if (activeStatus) showTweet(activeStatus, false);
  tableView->reloadData();
}

void TimeLineView::setLayoutForOrientation() {
  const Rect bounds = view()->bounds();
  const bool light = app().theTheme() != 0;
  const bool landscape = app().getCurrentOrientation() == 1;
  app().setOrientationFlag(landscape ? 1 : 0);
  // The bar spans the screen in either orientation; it is laid out here, not by the view's resizing.
  topToolBar->setFrame(Rect(0, 0, landscape ? 1024 : 768, topToolBar->frame().height()));
  placeTitle();
  if (landscape) {
    tableView->setFrame(Rect(0, 44, 512, 655));
    topView->setFrame(Rect(512, 44, 512, 675));
    if (app().split() == 0) tableView->setFrame(Rect(0, 44, 1024, 655));
  } else {
    topView->setFrame(Rect(0, 44, 768, 320));
    tableView->setFrame(sliden ? Rect(0, 351, bounds.size.width, bounds.size.height - 351) : Rect(0, 44, 768, 911));
  }
  if (middleLine) middleLine->setHidden(!landscape);
  if (topBubble)
    topBubble->setImage(BundleImages::named(landscape ? (light ? "sideBubble2.png" : "sideBubble.png")
                                                      : (light ? "topBubble2.png" : "topBubble.png")));
  if (tweetContent) tweetContent->setFrame(landscape ? Rect(0, 92, 512, 365) : Rect(0, 92, 768, 172));
  if (userBio) userBio->setHidden(landscape);
  theToolBar->setHidden(landscape);
  theToolBar->setUserInteractionEnabled(!landscape);
}

void TimeLineView::initializeFirstLoad() {
  setTheme();
  showTitle(app().activeUsername());
  scrollToSavedPosition();
  // The stored statuses may arrive after the tab first shows: the count waits for a list to count.
  if (firstload && !timelineList().empty()) {
    firstload = false;
    unReadCount = 0;
    for (const auto& status : timelineList())
      if (!status->isRead() && status->isFave() != -1 && status->r_c() == 0) ++unReadCount;
    setBadge();
  }
}

void TimeLineView::viewWillAppear(bool) { initializeFirstLoad(); }

void TimeLineView::viewWillDisappear(bool) {
  cancelTranslation();
  saveScrollPosition();
  if (!unreadBuffer.empty()) cleanUnreadBuffer();
}

void TimeLineView::handleTabBarAction() {
  if (tweetContent) tweetContent->setDelegate(std::weak_ptr<platform::ui::WebViewDelegate>(self()));
}

std::vector<TimeLineView::IndexPath> TimeLineView::getTableIndexes() const {
  return tableView ? tableView->indexPathsForVisibleRows() : std::vector<IndexPath>{};
}

void TimeLineView::viewDidUnload() {
  // A request in flight goes on: its reply fills the list, which the next load shows. The timers the
  // view started end with it.
  for (auto* timer : {&scrollTimer, &olderTimer, &alertTimer}) {
    if (*timer) (*timer)->invalidate();
    timer->reset();
  }
  refreshHeaderView.reset();
  tableView.reset();
  for (auto* outlet : {&profileButton, &userURL, &faveIcon, &ab, &sb, &pb, &rb, &db, &toTop, &doReplyButton,
                       &doRetweetButton, &doDmButton, &doEmailButton, &doTranslateButton, &doDeleteButton,
                       &hideTopViewButton})
    outlet->reset();
  for (auto* label : {&fullName, &screenname, &userBio, &titleLabel}) label->reset();
  for (auto* item : {&threadButton, &deleteButton, &markallbutton, &replyButton, &retweetButton, &dmButton, &emailButton,
                     &myprofileButton, &settingsButton, &accountsButton})
    item->reset();
  tweetContent.reset();
  topToolBar.reset();
  theToolBar.reset();
  middleLine.reset();
  theSearchBar.reset();
}

void TimeLineView::cancelConnection() {
  if (twitterClient) twitterClient->cancel();
  twitterClient.reset();
}

void TimeLineView::disableButtons() {
  // A screen without mark-all-read, or with its view unloaded, lacks some of them.
  for (const auto* item : {&newTweetButton, &myprofileButton, &settingsButton, &accountsButton, &markallbutton})
    if (*item) (*item)->setEnabled(false);
}

void TimeLineView::enableButtons() {
  for (const auto* item : {&newTweetButton, &myprofileButton, &settingsButton, &accountsButton, &markallbutton})
    if (*item) (*item)->setEnabled(true);
}

void TimeLineView::changeAccounts() {
  cancelConnection();
  cancelTranslation();
  stopGapSpinner();
  app().resetTimer();
  refreshUnreadCount();
  tableView->reloadData();
  relocateActiveStatus();
  highlightPaneRow();
  // Beside the list the pane stays on screen: it shows the new account's status, not the last account's
  // with that account's favourite mark and avatar.
  if (activeStatus && app().getCurrentOrientation() == 1) showTweet(activeStatus, false);
  if (app().getCurrentOrientation() == 0) hideTopView();
  scrollToSavedPosition();
  loadNewest();
}

bool TimeLineView::shouldAutorotateToInterfaceOrientation(int orientation) {
  return app().rotateMode() != 1 || orientation == 1;
}

void TimeLineView::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (orientation == 3 || orientation == 4) {
    app().setOrientationFlag(1);
    setLayoutForOrientation();
  } else if (orientation == 1 || orientation == 2) {
    app().setOrientationFlag(0);
    setLayoutForOrientation();
  }
  performRotationActions();
}

void TimeLineView::performRotationActions() {
  closePopover();
  closeSheet();
  tableView->setHidden(true);
  topView->setHidden(true);
  auto visible = tableView->indexPathsForVisibleRows();
  if (!visible.empty() && scrollToCellNotSet) {
    midVis = static_cast<int>(visible.size()) / 2;
    ip.reset();
    if (visible.front().row != 0) ip = visible[static_cast<std::size_t>(midVis)];
  }
}

void TimeLineView::didRotateFromInterfaceOrientation(int) { performSecond(); }

// Nothing turns: the list keeps its rows and place, popovers and sheets stay; only a layout made for the
// other orientation (a flag the Auto Rotate setting recorded) changes, the pane then coming back whole beside
// the list as after a turn.
void TimeLineView::layOutAgainForInterfaceOrientation(int orientation) {
  if (!isViewLoaded() || !tableView) return;
  const int flag = orientation == 3 || orientation == 4 ? 1 : 0;
  const bool changed = app().getCurrentOrientation() != flag;
  app().setOrientationFlag(flag);
  setLayoutForOrientation();
  if (changed && flag == 1 && !timelineList().empty()) showPaneWhole();
}

void TimeLineView::performSecond() {
  tableView->reloadData();
  if (ip && ip->row < static_cast<int>(shownList().size()))
    tableView->scrollToRow(*ip, TableView::ScrollPosition::Middle, false);
  scrollToCellNotSet = false;
  tableView->setHidden(false);
  if (timelineList().empty()) return;
  // Beside the list, or uncovered, the pane comes back whole; covered by the list it fills when a row
  // uncovers it.
  if (app().getCurrentOrientation() == 1 || sliden)
    showPaneWhole();
  else
    topView->setHidden(false);
}

void TimeLineView::didReceiveMemoryWarning() {
  // The platform first: a tab that is not selected is out of the window, and its view goes.
  ViewController::didReceiveMemoryWarning();
  app().imageStore().clear();
  for (auto& [path, downloader] : imageDownloadsInProgress) downloader->cancelDownload();
  if (!unreadBuffer.empty()) cleanUnreadBuffer();
  // An unloaded view shows no rows, so the list has nothing to be cut to; it stays whole.
  if (!tableView) return;
  auto& list = timelineList();
  auto visible = tableView->indexPathsForVisibleRows();
  if (list.size() <= 1000 || visible.empty()) return;
  const std::size_t L = static_cast<std::size_t>(visible.back().row) + 1;
  std::size_t keep = list.size();
  if (list.size() > L && L > 200)
    keep = L;
  else if (L < 200)
    keep = 1000;
  if (keep < list.size()) list.resize(keep);
  if (!list.empty() && list.back()->isFave() == -1) list.pop_back();
  // The pane's status stays alive through its shared pointer; its index is looked up again.
  const double offset = tableView->contentOffset().y;
  reloadTable();
  if (tableView->contentSize().height > offset && offset >= 0) tableView->setContentOffset({0, offset}, false);
}

// Each toolbar operation first closes the sheet and the popover that are up: one left up under the new
// screen would take that screen's first tap (a tap outside closes it and goes no further).
void TimeLineView::newTweet() {
  closeSheet();
  closePopover();
  app().openComposer(*this);
}

void TimeLineView::showSettings() {
  closeSheet();
  // The shell's popover toggles itself and closes any other popover that is up.
  showingSettings = true;
  showingDrafts = false;
  app().openSettings(*this);
}

void TimeLineView::showDratfs() {
  closeSheet();
  if (showingDrafts && popoverController && popoverController->isPopoverVisible()) {
    showingDrafts = false;
    popoverController->dismissPopoverAnimated(true);
    return;
  }
  closePopover();
  std::weak_ptr<TimeLineView> weak = self();
  auto list = app().makeDrafts([weak](const std::shared_ptr<MyDraft>& draft) {
    if (auto screen = weak.lock()) screen->composeDraft(draft);
  });
  if (!list) return;
  showingSettings = false;
  showingDrafts = true;
  popoverController = std::make_shared<platform::ui::Popover>(list);
  popoverController->setDelegate(std::weak_ptr<platform::ui::PopoverDelegate>(self()));
  popoverController->setPopoverContentSize({320, view()->bounds().size.height - 100});
  if (draftsButton)
    popoverController->presentPopoverFromBarButtonItem(draftsButton, platform::ui::Popover::ArrowAny, true);
  else
    popoverController->presentPopoverFromRect(Rect(0, 0, 44, 44), view().get(), platform::ui::Popover::ArrowAny, true);
}

void TimeLineView::composeDraft(const std::shared_ptr<MyDraft>& draft) {
  closePopover();
  // One composer at a time over the screen.
  if (!draft || modalViewController()) return;
  auto composer = app().makeDraftComposer(draft);
  if (!composer) return;
  composer->setModalPresentationStyle(platform::ui::ViewController::PageSheet);
  presentModalViewController(composer, true);
}

void TimeLineView::showAccounts() {
  closeSheet();
  closePopover();
  app().openAccounts(*this);
}

void TimeLineView::showMyProfile() {
  closeSheet();
  closePopover();
  showMyProfile(app().activeAccountRecord());
}
void TimeLineView::showMyProfile(const std::shared_ptr<UserAccount>& account) { app().openProfile(*this, account, true); }
void TimeLineView::showProfile(const std::shared_ptr<UserAccount>& user) { app().openProfile(*this, user, false); }

void TimeLineView::putUpNotice(const std::string& text) {
  closeTimedNotice();
  app().showNotification(text, *view());
}

void TimeLineView::closeTimedNotice() {
  bool up = false;
  for (auto* timer : {&noticeTimer, &alertTimer}) {
    if (!*timer || !(*timer)->isValid()) continue;
    (*timer)->invalidate();
    up = true;
  }
  if (up && isViewLoaded()) app().hideNotification(*view());
}

void TimeLineView::hideNotice() {
  // A view a memory warning took had its panel go with it; loading it again off screen would hide nothing.
  if (isViewLoaded()) app().hideNotification(*view());
}

void TimeLineView::showNotice(const std::string& text) {
  // A view a memory warning took is out of the window: nobody would see the notice, and building the view
  // again off screen for it would hold the one panel from the screen that is shown.
  if (!isViewLoaded()) return;
  auto host = view();
  putUpNotice(text);
  // Before the window's first frame the panel keeps the notice and gives it its second from that frame.
  if (auto* window = host->window() ? host->window() : platform::ui::Window::keyWindow();
      window && window->awaitsFirstFrame())
    return;
  std::weak_ptr<TimeLineView> weak = self();
  std::weak_ptr<platform::ui::View> shownOn = host;
  // Over the view it was shown on: a view gone meanwhile took the panel with it.
  noticeTimer = platform::foundation::Timer::schedule(1.0, false, [weak, shownOn](platform::foundation::Timer&) {
    auto screen = weak.lock();
    if (auto shown = shownOn.lock(); screen && shown) screen->app().hideNotification(*shown);
  });
}

}  // namespace veltrin
