// The search tab's life, look, pane, pickers and toolbar actions.
#include "Classes/search/SearchView.h"

#include "Classes/search/RecentSearchesStore.h"
#include "Classes/search/RecentSearchesView.h"
#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/SearchPosition.h"
#include "Classes/search/TrendsViewController.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/views/BundleImages.h"
#include "Classes/store/TweetTextLayout.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

using platform::graphics::Color;
using platform::ui::Rect;
using platform::ui::View;

namespace {
// The root's size when built, in points: the toolbar takes the top 44 and the table the 911 below
// it, 955 together.
constexpr double kViewWidth = 768;
constexpr double kViewHeight = 955;
// No member holds the side panel, so this tag is how themeSidePanel finds it again under topView.
constexpr int kSidePanelTag = 22;

// Gives back a button with a frame and no picture. The toolbar and pane icons come from setTheme,
// the author's picture from showSearchTweet.
std::shared_ptr<platform::ui::Button> imageButton(const Rect& frame) {
  auto button = std::make_shared<platform::ui::Button>(frame);
  return button;
}
}  // namespace

void SearchView::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<SearchView>("SearchView");
}

std::shared_ptr<SearchView> SearchView::create() {
  if (!platform::ui::InterfaceFile::exists("SearchView")) registerInterfaceFile();
  return std::make_shared<SearchView>();
}

SearchView::SearchView() = default;

// Checks the registration again, as create() does, so a screen made straight from the constructor
// finds its interface too.
void SearchView::loadView() {
  if (!platform::ui::InterfaceFile::exists("SearchView")) registerInterfaceFile();
  platform::ui::InterfaceFile::load("SearchView", *this);
}

// Ends what could outlast the screen: icon downloads, the page's calls to its delegate, a
// translation and an open popover. The popover goes without animation, since its owner is already
// being destroyed.
SearchView::~SearchView() {
  for (auto& [path, downloader] : resultIconDownloads) downloader->cancelDownload();
  if (tweetContent) tweetContent->setDelegate({});
  if (pane) pane->cancelTranslation();
  if (popoverController && popoverController->isPopoverVisible()) popoverController->dismissPopoverAnimated(false);
}

// Makes the views and connects them, leaving most pictures and colours to setTheme. The action
// targets name members such as b1 and doReplyButton, so those must be filled before the
// connections at the end.
void SearchView::buildInterface() {
  auto root = std::make_shared<View>(Rect(0, 0, kViewWidth, kViewHeight));
  topView = std::make_shared<View>(Rect(0, 44, 768, 320));
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 44, 768, 911));
  toolBar = std::make_shared<platform::ui::Toolbar>(Rect(0, 0, kViewWidth, 44));
  // One toolbar under two members: a change through either name shows in both.
  topToolBar = toolBar;
  // The pane's toolbar closes the pane's uncovered part: the table slid down for a result starts where it ends.
  theToolBar = std::make_shared<platform::ui::Toolbar>(Rect(0, 263, 768, 44));
  theToolBar->setAutoresizingMask(View::FlexibleWidth);
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, 300, 44));
  // A tag, name or link searched for reads as it does in the rows.
  searchBar->setIsolateFinder(&TweetTextLayout::isolatedStretches);
  toolBar->addSubview(searchBar);

  topStrip = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 768, 60));
  topBubble = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 768, 320));
  middleLine = std::make_shared<platform::ui::ImageView>(Rect(0, 0, 2, 675));
  screenname = std::make_shared<platform::ui::Label>(Rect(100, 10, 350, 30));
  screenname->setBackgroundColor(Color::clear());
  profileButton = imageButton(Rect(15, 10, 72, 72));
  // Inside the narrower landscape pane as well.
  faveIcon = imageButton(Rect(460, 15, 20, 20));
  // The page ends at 92 + 172 = 264, one point below the top edge of the pane's toolbar at 263.
  // That toolbar is added after it and so covers the overlap.
  tweetContent = std::make_shared<platform::ui::WebView>(Rect(0, 92, 768, 172));
  // The order is back to front: the two background pictures go in first so that the labels,
  // buttons and page added after them are drawn on top.
  for (auto view : std::initializer_list<std::shared_ptr<View>>{topBubble, topStrip, middleLine, screenname, profileButton,
                                                                faveIcon, tweetContent, theToolBar})
    topView->addSubview(view);

  b1 = imageButton(Rect(0, 0, 44, 44));
  b2 = imageButton(Rect(0, 0, 44, 44));
  b3 = imageButton(Rect(0, 0, 44, 44));
  b4 = imageButton(Rect(0, 0, 44, 44));
  b5 = imageButton(Rect(0, 0, 44, 44));
  bookmarkButton = platform::ui::BarButtonItem::withCustomView(b1);
  saveButton = platform::ui::BarButtonItem::withCustomView(b2);
  recentSearches = platform::ui::BarButtonItem::withCustomView(b3);
  findUserButton = platform::ui::BarButtonItem::withCustomView(b4);
  trendsButton = platform::ui::BarButtonItem::withCustomView(b5);
  composeButton = platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::Compose);
  auto space = platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::FlexibleSpace);
  // The leading flexible space pushes the buttons to the right end, clear of the search bar, which
  // is a plain subview over the left 300 points and takes up no room among the items.
  toolBar->setItems({space, bookmarkButton, saveButton, recentSearches, findUserButton, trendsButton, composeButton});

  // The pane's toolbar: an icon button per action, named for whoever looks for it by name.
  auto paneItem = [](std::shared_ptr<platform::ui::Button>& button, const char* name) {
    // The button goes into the caller's member through the reference, while the item wrapping it
    // is returned. Both are needed: the member for its action and its themed icon, the item for
    // the toolbar.
    button = imageButton(Rect(0, 0, 44, 44));
    button->setAccessibilityLabel(name);
    return platform::ui::BarButtonItem::withCustomView(button);
  };
  replyButton = paneItem(doReplyButton, "Reply");
  retweetButton = paneItem(doRetweetButton, "Retweet");
  dmButton = paneItem(doDmButton, "Message");
  emailButton = paneItem(doEmailButton, "Email");
  translateButton = paneItem(doTranslateButton, "Translate");
  hideTopViewItem = paneItem(hideTopViewButton, "Hide");
  theToolBar->setItems({replyButton, retweetButton, dmButton, emailButton, translateButton,
                        platform::ui::BarButtonItem::withSystemItem(platform::ui::BarButtonItem::SystemItem::FlexibleSpace),
                        hideTopViewItem});

  // The table is added after the pane and starts at the same y of 44, so at first it covers the
  // pane. Sliding the table down is what uncovers the pane; swapping these two lines would leave
  // the pane lying over the rows.
  root->addSubview(topView);
  root->addSubview(tableView);
  root->addSubview(toolBar);
  setView(root);

  // The table and the search bar get weak pointers: the screen owns both, and a strong pointer
  // back would form a cycle that keeps the screen alive.
  auto self = searchSelf();
  tableView->setDataSource(std::weak_ptr<platform::ui::TableViewDataSource>(self));
  tableView->setDelegate(std::weak_ptr<platform::ui::TableViewDelegate>(self));
  searchBar->setDelegate(std::weak_ptr<platform::ui::SearchBarDelegate>(self));
  using platform::ui::Control;
  b1->addTarget(self, &SearchView::showSavedSearches, Control::TouchUpInside);
  b2->addTarget(self, &SearchView::saveSearch, Control::TouchUpInside);
  b3->addTarget(self, &SearchView::showRecentsView, Control::TouchUpInside);
  b4->addTarget(self, &SearchView::findUser, Control::TouchUpInside);
  b5->addTarget(self, &SearchView::showTrends, Control::TouchUpInside);
  // The closure holds the screen weakly and locks it when tapped, so the button does not prolong
  // the screen's life and a late tap does nothing.
  composeButton->setAction(std::weak_ptr<void>(self), [weak = std::weak_ptr<SearchView>(self)](platform::ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->newTweet();
  });
  doReplyButton->addTarget(self, &SearchView::replyToTweet, Control::TouchUpInside);
  doRetweetButton->addTarget(self, &SearchView::retweet, Control::TouchUpInside);
  doDmButton->addTarget(self, &SearchView::dmTweet, Control::TouchUpInside);
  doEmailButton->addTarget(self, &SearchView::emailTweet, Control::TouchUpInside);
  doTranslateButton->addTarget(self, &SearchView::translateTweet, Control::TouchUpInside);
  hideTopViewButton->addTarget(self, &SearchView::hideTopView, Control::TouchUpInside);
}

// Called from viewDidLoad, so it starts with the dark pictures whatever the look is; setTheme
// replaces them through themeSidePanel before the screen appears.
void SearchView::buildSidePanel() {
  auto panel = std::make_shared<View>(Rect(0, 480, 512, 150));
  panel->setTag(kSidePanelTag);
  panel->setBackgroundColor(Color::clear());
  // Built while the pane has its portrait width: a flexible width would leave the landscape pane a strip
  // half as wide as its buttons need, with the retweet, message and stepping buttons out of reach.
  panel->setAutoresizingMask(View::FlexibleHeight);
  struct Spec {
    int tag;
    double x, y;
    const char* image;
    void (SearchView::*action)();
  };
  const bool fave = activeResult && activeResult->isFave();
  // The tags are shared with themeSidePanel, which looks the buttons up by the same numbers. A
  // button added or renumbered here needs the same change there, or it keeps its dark picture in
  // the light look.
  const Spec specs[] = {
      {1, 55, 0, "sideReplyButton2.png", &SearchView::replyToTweet},
      {2, 140, 0, fave ? "sideIsFavedButton2.png" : "sideFaveButton2.png", &SearchView::toggleFave},
      {3, 225, 0, "sideRetweetButton2.png", &SearchView::retweet},
      {4, 225, 85, "sideDMButton2.png", &SearchView::dmTweet},
      {5, 55, 85, "sideEmailButton2.png", &SearchView::emailTweet},
      {6, 140, 85, "sideTranslationButton2.png", &SearchView::translateTweet},
      {12, 395, 0, "goToPrevious2.png", &SearchView::goToPreviousTweet},
      {13, 395, 85, "goToNext2.png", &SearchView::goToNextTweet},
  };
  auto self = searchSelf();
  for (const Spec& spec : specs) {
    auto button = std::make_shared<platform::ui::Button>(Rect(spec.x, spec.y, 70, 70));
    button->setTag(spec.tag);
    button->setImage(BundleImages::named(spec.image), 0);
    button->addTarget(self, spec.action, platform::ui::Control::TouchUpInside);
    panel->addSubview(button);
  }
  topView->addSubview(panel);
}

// Runs again when the view is loaded after an unload, so results, paging and scroll state start
// over here. The header and the failure word are guarded, and are made again because viewDidUnload
// drops them.
void SearchView::viewDidLoad() {
  searchResults.clear();
  activeResult.reset();
  resultIconDownloads.clear();
  sliden = false;
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  tableView->setClipsToBounds(true);
  tweetContent->setOpaque(false);
  tweetContent->setClipsToBounds(true);
  tweetContent->setAutoresizingMask(View::FlexibleWidth);
  tweetContent->setBackgroundColor(Color::clear());
  paging.clear();
  hasMore = false;
  scrollToCellNotSet = true;
  ip.reset();
  midVis = 0;
  recentSearchesArray = RecentSearchesStore::load();

  if (!PullRefreshNoTimeView) {
    const Rect bounds = tableView->bounds();
    // The header sits directly above the first row, outside the visible part until the list is
    // pulled down. With bounds of 768 by 911 its frame is (0, -911, 768, 911).
    PullRefreshNoTimeView = std::make_shared<PlainPull>(Rect(0, -bounds.size.height, bounds.size.width, bounds.size.height));
    PullRefreshNoTimeView->setBackgroundColor(app().theTheme() == 1 ? Color::fromWhite(0.9216) : Color::fromWhite(0.1569));
    tableView->addSubview(PullRefreshNoTimeView);
    tableView->setShowsVerticalScrollIndicator(true);
  }
  if (!failureWord) failureWord = EmptyListWord::addTo(*tableView);
  tableView->setSeparatorColor(Color::clear());
  // These colours last only until viewWillAppear runs setTheme, which sets its own, for example
  // 0.1 in place of 0.08 for the dark background. A lasting change of colour belongs there.
  if (app().theTheme() == 1) {
    tableView->setBackgroundColor(Color::fromWhite(0.9));
    view()->setBackgroundColor(Color::fromWhite(0.9));
  } else {
    tableView->setBackgroundColor(Color::fromWhite(0.08));
    view()->setBackgroundColor(Color::fromWhite(0.08));
    toolBar->setTintColor(app().navBarTintColor());
  }
  // The pane stays hidden while there is nothing to show on it; performSecond reveals it once
  // there are results.
  topView->setHidden(true);
  buildSidePanel();
  buildPane();
}

// Gives the pane the current views. It must run after each load, since a pane that outlived an
// unload would otherwise go on working with the old ones.
void SearchView::buildPane() {
  SearchStatusPane::Views views;
  views.tableView = tableView;
  views.topView = topView;
  views.tweetContent = tweetContent;  // the pane becomes the page's delegate
  views.faveIcon = faveIcon;
  views.replyButton = replyButton;
  views.retweetButton = retweetButton;
  // One pane for the screen's life: a favourite or retweet it started goes on through an unload.
  if (pane) {
    pane->setViews(std::move(views));
    return;
  }
  // The screen owns the pane and the pane keeps this callback, so a strong capture would be a
  // cycle. A term handed over after the screen has gone is dropped.
  std::weak_ptr<SearchView> weak = searchSelf();
  pane = SearchStatusPane::create(searchSelf(), std::move(views), [weak](const std::string& term) {
    if (auto screen = weak.lock()) screen->updateSearch(term);
  });
}

void SearchView::viewDidUnload() {
  // The results go; a save, a user lookup, a favourite or a retweet in flight goes on.
  searchResults.clear();
  activeResult.reset();
  if (errorTimer) errorTimer->invalidate();
  errorTimer.reset();
  // The pane object itself is kept, and only told that its views are going; buildPane gives it new
  // ones on the next load.
  if (pane) pane->viewUnloaded();
  TimeLineView::viewDidUnload();
  // Both the bar items and the buttons inside them are released, since either would keep a
  // discarded view in memory. Code that uses them without a test, such as setTheme, may run only
  // while the view is loaded.
  for (auto* item : {&bookmarkButton, &saveButton, &recentSearches, &findUserButton, &trendsButton, &composeButton})
    item->reset();
  for (auto* button : {&b1, &b2, &b3, &b4, &b5}) button->reset();
  searchBar.reset();
  toolBar.reset();
  PullRefreshNoTimeView.reset();
  failureWord.reset();
}

void SearchView::viewWillDisappear(bool) {
  if (pane) pane->cancelTranslation();
}

// The pane is given the same client, so it knows of the request the screen has in flight.
// endRequest is the counterpart that clears both.
void SearchView::startRequest(std::shared_ptr<TwitterClient> client) {
  twitterClient = std::move(client);
  if (pane) pane->twitterClient = twitterClient;
}

void SearchView::endRequest() {
  // The pane's client is cleared only if it is still this one, because the pane may have begun a
  // request of its own since. The comparison has to come before the screen's own pointer is reset;
  // afterwards it would not match and the finished client would stay with the pane.
  if (pane && pane->twitterClient == twitterClient) pane->twitterClient.reset();
  twitterClient.reset();
}

// The list is emptied: the pane's request and result go with it.
void SearchView::dropResults() {
  cancelConnection();
  if (pane) {
    // The pane's client may differ from the screen's, so it is cancelled separately from
    // cancelConnection above.
    if (pane->twitterClient) pane->twitterClient->cancel();
    pane->twitterClient.reset();
    pane->resultsEmptied();
  }
  searchResults.clear();
  activeResult.reset();
  if (failureWord) failureWord->listEmptied();
}

void SearchView::viewWillAppear(bool) {
  setLayoutForOrientation();
  setTheme();
}

// Waits until the view has appeared because the popover hangs from a toolbar button, which has to
// be on screen by then.
void SearchView::viewDidAppear(bool) {
  if (searchResults.empty()) showRecentsView();
}

// Picks the pictures for the look and for the active result's favourite state. Without a panel it
// does nothing, and with no active result the plain favourite picture is used.
void SearchView::themeSidePanel(bool light) {
  auto panel = topView->viewWithTag(kSidePanelTag);
  if (!panel) return;
  const bool fave = activeResult && activeResult->isFave();
  const std::pair<int, const char*> images[] = {
      {12, light ? "goToPrevious.png" : "goToPrevious2.png"},
      {13, light ? "goToNext.png" : "goToNext2.png"},
      {1, light ? "sideReplyButton.png" : "sideReplyButton2.png"},
      {3, light ? "sideRetweetButton.png" : "sideRetweetButton2.png"},
      {4, light ? "sideDMButton.png" : "sideDMButton2.png"},
      {5, light ? "sideEmailButton.png" : "sideEmailButton2.png"},
      {6, light ? "sideTranslationButton.png" : "sideTranslationButton2.png"},
      {2, fave ? (light ? "sideIsFavedButton.png" : "sideIsFavedButton2.png")
               : (light ? "sideFaveButton.png" : "sideFaveButton2.png")},
  };
  // A tag that finds no button gives a null cast and is passed over.
  for (const auto& [tag, image] : images)
    if (auto button = std::dynamic_pointer_cast<platform::ui::Button>(panel->viewWithTag(tag)))
      button->setImage(BundleImages::named(image), 0);
}

// Applies the whole look again, so it serves both the first appearance and a later change of look.
// Call it only with the view loaded: the toolbar, search bar and buttons are used without a null
// test.
void SearchView::setTheme() {
  const bool light = app().theTheme() == 1;
  topView->setBackgroundColor(light ? Color::fromWhite(0.9608) : Color::fromWhite(0.1020));
  tweetContent->setBackgroundColor(light ? Color::fromWhite(0.9608) : Color::fromWhite(0.1020));
  view()->setBackgroundColor(light ? Color::fromWhite(0.9) : Color::fromWhite(0.1));
  tableView->setBackgroundColor(light ? Color::fromWhite(0.9) : Color::fromWhite(0.1));
  // The light look has no tint: a dark look before it leaves none behind.
  if (light) toolBar->clearTintColor();
  else toolBar->setTintColor(Color::fromWhite(0.2));
  // The search bar lies on the toolbar: in the dark look it is drawn dark like the bar around it.
  searchBar->setBarStyle(light ? platform::ui::Toolbar::Default : platform::ui::Toolbar::Black);
  // The pane's toolbar takes the look's bar tint, as on the other timeline screens, so its icons read.
  tintBars();
  if (PullRefreshNoTimeView)
    PullRefreshNoTimeView->setBackgroundColor(light ? Color::fromWhite(0.9216) : Color::fromWhite(0.1569));
  // The bool is the row index, so the dark names come first: light picks row 1 and gives b1
  // "savedsearches2.png". Here the "2" marks the light picture, while in themeSidePanel it marks
  // the dark one.
  const char* bars[2][5] = {{"savedsearches.png", "savesearch.png", "recentSearches.png", "finduser.png", "trends.png"},
                            {"savedsearches2.png", "savesearch2.png", "recentSearches2.png", "finduser2.png", "trends2.png"}};
  const std::shared_ptr<platform::ui::Button> barButtons[] = {b1, b2, b3, b4, b5};
  for (int i = 0; i < 5; ++i) barButtons[i]->setImage(BundleImages::named(bars[light][i]), 0);
  // Dark row first again, in the order of paneButtons below; the two lists must be kept in step.
  const char* pane[2][6] = {{"reply.png", "rticon.png", "dmicon.png", "emailicon.png", "translateicon.png", "hidetopicon.png"},
                            {"reply3.png", "retweeticon2.png", "dmicon2.png", "emailicon2.png", "translateicon2.png", "hidetop2.png"}};
  const std::shared_ptr<platform::ui::Button> paneButtons[] = {doReplyButton, doRetweetButton, doDmButton,
                                                                doEmailButton, doTranslateButton, hideTopViewButton};
  for (int i = 0; i < 6; ++i) setIcon(*paneButtons[i], BundleImages::named(pane[light][i]));
  topStrip->setImage(BundleImages::named(light ? "topBackground2.png" : "topBackground.png"));
  middleLine->setImage(BundleImages::named(light ? "middleLine.png" : "middleLine2.png"));
  screenname->setTextColor(light ? Color::fromWhite(0.298) : Color::fromWhite(0.8314));
  screenname->setShadowColor(light ? Color::fromWhite(1, 0.18) : Color::fromWhite(0, 0.5));
  themeSidePanel(light);

  setLayoutForOrientation();
  // Only a list with rows gets separator lines; viewDidLoad made them clear so that an empty table
  // shows none.
  if (!searchResults.empty()) tableView->setSeparatorColor(app().CellSep());
  if (auto footer = tableView->tableFooterView()) footer->setBackgroundColor(app().loadingmoreColor());
  if (PullRefreshNoTimeView) PullRefreshNoTimeView->changeTheme();
  // Shows the active result again under the new look. The false leaves the table where it is, so a
  // change of look does not open the pane.
  if (activeResult) showSearchTweet(activeResult, false);
  tableView->reloadData();
}


// Finishes a rotation: the rows are reloaded first so that the scroll works on the new layout,
// then the remembered row is brought back to the middle.
void SearchView::performSecond() {
  tableView->reloadData();
  // The list may have changed since the row was remembered. With 20 results and a remembered row
  // of 30, the scroll is skipped.
  if (ip && ip->row < static_cast<int>(searchResults.size()))
    tableView->scrollToRow(*ip, platform::ui::TableView::ScrollPosition::Middle, false);
  scrollToCellNotSet = false;
  tableView->setHidden(false);
  if (!searchResults.empty()) topView->setHidden(false);
}

void SearchView::didRotateFromInterfaceOrientation(int) { performSecond(); }

void SearchView::didReceiveMemoryWarning() {
  // The platform's own handling, not the home timeline's cut: a tab out of the window loses its view.
  ViewController::didReceiveMemoryWarning();
  UnheldImages::purge(app().imageStore());
  for (auto& [path, downloader] : resultIconDownloads) downloader->cancelDownload();
}

void SearchView::reloadTable() { tableView->reloadData(); }

void SearchView::changeAccounts() {
  if (pane) pane->cancelTranslation();
  // The saved searches belong to the account. The mark is cleared along with the lists so that the
  // emptied lists do not pass for an account that has none saved.
  if (auto* search = searchApp()) {
    search->savedSearches().clear();
    search->savedSearchesIDs().clear();
    search->setSavedSearchesFetched(false);
  }
  // The term and the bar's text stay; the results go, and with them the pane's result: nothing on the
  // pane may act on a result of the last account until a result of this one is chosen.
  dropResults();
  tableView->reloadData();
  hideTopView();
  topView->setHidden(true);
}

// --- pane

std::string SearchView::paneHTML(SearchItem& item) {
  // The page is the result's own text. A map picture linking to the position follows only if the
  // result has geo turned on and SearchPosition can read both coordinates; otherwise the text goes
  // back unchanged.
  const std::string page = item.webText();
  if (!item.geoEnabled()) return page;
  if (!SearchPosition::read(item.lat().text(), item.longt().text())) return page;
  const std::string target = "mapimage://" + item.lat().text() + "," + item.longt().text();
  return page + " <p align=\"left\"><a href=\"" + PageEscaping::attributeURL(target) +
         "\"><img border=\"0\" src=\"mapLogo.png\" width=\"48\" height=\"48\"/></a></p>";
}

// Shows the given result, or the active one when item is null. Passing an item does not make it
// the active one, so callers set activeResult first, as goToNextTweet does. Only when nothing is
// active does the first result take that place.
void SearchView::showSearchTweet(const std::shared_ptr<SearchItem>& item, bool slide) {
  if (!activeResult && !searchResults.empty()) activeResult = searchResults.front();
  // The table moves only in orientation 0, when asked to, and once: sliden stops further choices
  // from repeating the animation until hideTopView clears it.
  if (app().getCurrentOrientation() == 0 && slide && !sliden) {
    sliden = true;
    const Rect bounds = view()->bounds();
    View::animate(0.4, 0, View::AnimationCurve::EaseInOut, [this, bounds] {
      // The new top is the 44 of the upper toolbar plus the 307 at which the pane's own toolbar
      // ends (263 + 44). In a view 955 high, the table keeps 604.
      tableView->setFrame(Rect(0, 351, bounds.size.width, bounds.size.height - 351));
    });
  }
  const std::shared_ptr<SearchItem> shown = item ? item : activeResult;
  if (!shown) return;
  // The placeholder goes in first so that the last author's picture does not stay beside the new
  // name. The author's own picture replaces it below if the image store already holds it; nothing
  // is fetched here.
  profileButton->setImage(BundleImages::named("pBack2.png"), 0);
  screenname->setText("@" + shown->screenname().text());
  if (pane) pane->showResultPage(shown, paneHTML(*shown));
  setFaveImages(shown->isFave());
  auto& images = app().imageStore();
  if (auto found = images.find(shown->pImageURL().text()); found != images.end())
    profileButton->setImage(*found->second, 0);
}

void SearchView::hideTopView() {
  if (popoverController && popoverController->isPopoverVisible()) popoverController->dismissPopoverAnimated(true);
  // Index -1 stands for none of the sheet's buttons, so the sheet closes without a choice.
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(-1, true);
  if (pane) pane->hideTopView();
  // Cleared so that the next result chosen can slide the table down again. The table returns to
  // just under the toolbar and covers the pane, which is not itself hidden here; changeAccounts
  // does that as well.
  sliden = false;
  const Rect bounds = view()->bounds();
  View::animate(0.4, [this, bounds] { tableView->setFrame(Rect(0, 44, bounds.size.width, bounds.size.height - 44)); });
}

void SearchView::goToNextTweet() {
  // Stops at the end without wrapping round: with 40 results, index 39 gives 40 >= 40 and nothing
  // moves. An empty list returns here too.
  if (activeTweetIndex + 1 >= static_cast<int>(searchResults.size())) return;
  ++activeTweetIndex;
  // The index and activeResult are moved together, as the pane's actions and the next step rely on
  // both naming the same result.
  activeResult = searchResults[static_cast<std::size_t>(activeTweetIndex)];
  showSearchTweet(activeResult, false);
  tableView->scrollToRow(IndexPath::forRow(activeTweetIndex, 0), platform::ui::TableView::ScrollPosition::Top, true);
}

void SearchView::goToPreviousTweet() {
  const int previous = activeTweetIndex - 1;
  // The upper bound matters when the list has become shorter than the index. With index 10 and 5
  // results, previous is 9, beyond the last index 4, so nothing is read.
  if (previous < 0 || previous > static_cast<int>(searchResults.size()) - 1) return;
  activeTweetIndex = previous;
  activeResult = searchResults[static_cast<std::size_t>(activeTweetIndex)];
  showSearchTweet(activeResult, false);
  tableView->scrollToRow(IndexPath::forRow(activeTweetIndex, 0), platform::ui::TableView::ScrollPosition::Top, true);
}

bool SearchView::webViewShouldStartLoadWithRequest(platform::ui::WebView& web, const platform::net::URLRequest& request,
                                                   int type, bool byPerson) {
  // Without a pane the answer is false, so the page does not follow the link.
  return pane && pane->webViewShouldStartLoadWithRequest(web, request, type, byPerson);
}

// The actions live in the pane, which viewDidLoad creates; before that these calls do nothing.
void SearchView::replyToTweet() { if (pane) pane->replyToTweet(); }
void SearchView::toggleFave() { if (pane) pane->toggleFave(); }
void SearchView::retweet() { if (pane) pane->retweet(); }
void SearchView::dmTweet() { if (pane) pane->dmTweet(); }
void SearchView::emailTweet() { if (pane) pane->emailTweet(); }
void SearchView::translateTweet() { if (pane) pane->translateTweet(); }
// From here on the result is passed in by the caller, so these can act on one other than the
// result the pane shows.
void SearchView::normalReplyWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->normalReplyWithStatus(r); }
void SearchView::replyAllWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->replyAllWithStatus(r); }
void SearchView::dmTweetWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->dmTweetWithStatus(r); }
void SearchView::retweetQuoteWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->retweetQuoteWithStatus(r); }
void SearchView::retweetNormalWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->retweetNormalWithStatus(r); }
void SearchView::emailTweetWithStatus(const std::shared_ptr<SearchItem>& r) { if (pane) pane->emailTweetWithStatus(r); }
void SearchView::translateTweet2(const std::shared_ptr<SearchItem>& r) { if (pane) pane->translateTweet2(r); }

void SearchView::showMyProfile(const std::shared_ptr<UserAccount>& account) { app().openProfile(*this, account, true); }

// A result names its author only: the profile fetches the user by that name.
void SearchView::showProfile(const std::string& name) { presentFormSheet(app().makeProfileNamed(name)); }

// --- pickers and toolbar

void SearchView::dismissPopover() {
  // The showing flags are left as they are; showPicker copes with that by testing visibility too.
  if (popoverController && popoverController->isPopoverVisible()) popoverController->dismissPopoverAnimated(true);
}

void SearchView::closeSheet() {
  // The base class and the pane can each have a sheet of their own, so both are asked to close;
  // closePopover does the same for popovers.
  TimeLineView::closeSheet();
  if (pane) pane->closeSheet();
}

void SearchView::closePopover() {
  TimeLineView::closePopover();
  if (pane) pane->closePopover();
}

// Opens a picker from its button, or closes it if that same picker is open. With the saved
// searches open, tapping trends finds showingTrends false, closes the old popover and opens
// trends; a second tap on trends only closes it.
void SearchView::showPicker(bool& flag, const std::shared_ptr<platform::ui::ViewController>& picker,
                            const std::shared_ptr<platform::ui::BarButtonItem>& from) {
  // The flag alone is not enough: it stays true when dismissPopover closed the picker. Testing
  // visibility makes the next tap open it again instead of being spent on clearing the flag.
  if (flag && popoverController && popoverController->isPopoverVisible()) {
    flag = false;
    popoverController->dismissPopoverAnimated(true);
    return;
  }
  dismissPopover();
  // flag refers to one of these three members, so it has to be set after they are cleared, not
  // before.
  showingTrends = showingSaved = showingRecents = false;
  flag = true;
  auto navigation = std::make_shared<platform::ui::NavigationController>(picker);
  popoverController = std::make_shared<platform::ui::Popover>(navigation);
  popoverController->setDelegate(std::weak_ptr<platform::ui::PopoverDelegate>(searchSelf()));
  popoverController->setPopoverContentSize({320, 524});
  popoverController->presentPopoverFromBarButtonItem(from, platform::ui::Popover::ArrowAny, true);
}

void SearchView::showSavedSearches() {
  // The picker is built before showPicker decides, so a tap that only closes the popover discards
  // the new one. The other two pickers work the same way.
  showPicker(showingSaved, SavedSearchesView::initWithDelegate(searchSelf()), bookmarkButton);
}

void SearchView::showRecentsView() {
  showPicker(showingRecents, RecentSearchesView::initWithDelegate(searchSelf()), recentSearches);
}

void SearchView::showTrends() { showPicker(showingTrends, TrendsViewController::initWithDelegate(searchSelf()), trendsButton); }

void SearchView::showAlert(const std::string& title, const std::string& message) {
  // The empty delegate means that Cancel just closes the alert and nothing is called back.
  alert = std::make_shared<platform::ui::AlertView>(title, message, std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                                    "Cancel", std::vector<std::string>{});
  alert->show();
}

void SearchView::findUser() {
  dismissPopover();
  // The name is taken from the search field as typed, not from the last term searched.
  if (!searchBar->text().empty()) {
    fetchUserInfo(searchBar->text());
    return;
  }
  showAlert("Invalid username", "Please input a username in the search field to find a user on Twitter.");
}

void SearchView::newTweet() {
  dismissPopover();
  // The term is passed along to the composer, or an empty string when none is set.
  if (auto* search = searchApp()) search->openComposer(*this, searchTerm.value_or(std::string()));
}

}  // namespace veltrin
