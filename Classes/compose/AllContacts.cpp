/*
 * Shows the active account's friends and keeps the sections, the stored contacts and the saved
 * cursor up to date as pages arrive. viewDidLoad fills letterArrays_ from the store; then
 * getNextFriends and friendsDidReceive alternate until the last page or a bad one leads to
 * endPaging. Section numbers index sortedKeys_, so sortKeys has to run after letterArrays_ gains a
 * key and before the table reloads. inSearch_ switches the table methods from the sections to
 * searchResult_. Avatars are fetched for rows on screen once scrolling rests, and reach their
 * cells through the shared image store.
 */
#include "AllContacts.h"

#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/DecodedText.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/RefreshTableHeaderView.h"
#include "ComposeAppServices.h"
#include "ContactCell.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::graphics::Color;

namespace {

// This helper and the next two give an empty name, no store and theme 0 when there is no compose
// shell, so callers need no check of their own for the name and theme but must test the store.
std::string activeName() { return composeShell() ? composeShell()->activeUsername() : std::string(); }

DBHandlerUpdate* store() { return composeShell() ? composeShell()->dbHandler() : nullptr; }

int theme() { return composeShell() ? composeShell()->theTheme() : 0; }

// Registered during static initialization. The views are made in code, so no objects are returned,
// and the cast also accepts pickers derived from this one.
const ui::InterfaceFile::Registration kAllContactsInterface("AllContacts", [](ui::Responder* owner) {
  if (auto* picker = dynamic_cast<AllContacts*>(owner)) picker->buildInterface();
  return ui::InterfaceFile::Objects{};
});

// The user must already be known to be a dictionary, as friendFromPage checks. A missing or
// non-numeric member counts as 0.
int intMember(const Value& user, std::string_view key) {
  const Value* member = user.asDictionary()->get(key);
  return member && member->isNumber() ? member->intValue() : 0;
}

// A friend as a page lists it; nothing for an entry without a screen name to file it under.
std::shared_ptr<UserAccount> friendFromPage(const Value& user) {
  if (!user.isDictionary()) return nullptr;
  DecodedText screenName = DecodedText::fromMember(user, "screen_name");
  if (screenName.text().empty()) return nullptr;
  // An id that is not a number is replaced by a default Value, and the friend is still kept.
  const Value* id = user.asDictionary()->get("id");
  return std::make_shared<UserAccount>(
      id && id->isNumber() ? *id : Value(), screenName, DecodedText::fromMember(user, "name"),
      DecodedText::fromMember(user, "profile_image_url"), DecodedText::fromMember(user, "description"),
      DecodedText::fromMember(user, "url"), platform::graphics::Image(), DecodedText(), 0, DecodedText(),
      DecodedText::fromMember(user, "location"), intMember(user, "statuses_count"), intMember(user, "favourites_count"),
      intMember(user, "friends_count"), intMember(user, "followers_count"), DecodedText::fromMember(user, "created_at"),
      intMember(user, "verified"));
}

}  // namespace

std::shared_ptr<AllContacts> AllContacts::initWithDelegate(std::weak_ptr<AllContactsDelegate> delegate) {
  auto picker = std::make_shared<AllContacts>();
  picker->setTheDelegate(std::move(delegate));
  return picker;
}

AllContacts::AllContacts() : AllContacts(kInterfaceFile) {}

AllContacts::AllContacts(const std::string& interfaceFile) : ViewController(interfaceFile) {}

// Running downloads and the page request are cancelled with the picker. The table can outlive it
// for a moment, because an inset animation's block holds the table too, so its links back are cut.
AllContacts::~AllContacts() {
  for (auto& [path, downloader] : imageDownloadsInProgress_) downloader->cancelDownload();
  if (twitterClient_) twitterClient_->cancel();
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate({});
  }
}

// Works only while a shared_ptr owns the picker; the constructors and the destructor must not call
// it.
std::shared_ptr<AllContacts> AllContacts::self() {
  return std::static_pointer_cast<AllContacts>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
}

// Each account has its own cursor: "anna" gives "next_cursor_anna", so switching accounts does not
// mix up their walks.
std::string AllContacts::cursorKey(const std::string& screenName) { return "next_cursor_" + screenName; }

std::string AllContacts::sectionKey(const std::string& screenName) {
  return DBHandlerUpdate::contactGroupKey(screenName);
}

// The table starts where the 44-point bar ends, and 44 + 556 fills the root's 600. The masks let
// both follow the width, while the table alone takes up a change in height.
void AllContacts::buildInterface() {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 600));
  searchBar_ = std::make_shared<ui::SearchBar>(ui::Rect(0, 0, 320, 44));
  searchBar_->setAutoresizingMask(ui::View::FlexibleWidth);
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 44, 320, 556));
  tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(tableView_);
  root->addSubview(searchBar_);
  setView(root);

  // The views get weak pointers because the picker owns them; strong ones would form a cycle and
  // keep it alive.
  auto picker = self();
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(picker));
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(picker));
  searchBar_->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(picker));
  searchController_ = ui::SearchDisplayController::create(searchBar_, std::weak_ptr<ui::ViewController>(picker));
  searchController_->setDelegate(std::weak_ptr<ui::SearchDisplayDelegate>(picker));
  searchController_->setSearchResultsDataSource(std::weak_ptr<ui::TableViewDataSource>(picker));
  searchController_->setSearchResultsDelegate(std::weak_ptr<ui::TableViewDelegate>(picker));
}

// --- Screen

void AllContacts::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("Contacts");
  if (composeShell()) view()->setBackgroundColor(composeShell()->tBackGround());
  imageDownloadsInProgress_.clear();

  // The cursor has three meanings: -1 starts at the first page, a positive number resumes at that
  // page, and 0 says the list was read to its end. An account with nothing saved starts at -1.
  const Value stored = UserDefaults::standardUserDefaults().objectForKey(cursorKey(activeName()));
  nextCurser_ = stored.isNumber() ? stored.longLongValue() : -1;

  searchResult_.clear();
  inSearch_ = false;
  letterArrays_.clear();
  // Stored friends fill the table before any page is fetched, and addFriends relies on these
  // sections to recognise known friends.
  if (DBHandlerUpdate* db = store()) {
    for (auto& [key, friends] : db->getContacts(activeName())) letterArrays_[key] = std::move(friends);
  }
  sortKeys();

  setUpBarButtons();
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

  colourTable(*tableView_);
  colourTable(*searchController_->searchResultsTableView());
  tintSearchBar();

  // The header sits directly above the first row, out of sight until the table is pulled down: for
  // a height of 556 its top is at -556. It is made again after viewDidUnload has dropped it.
  if (!PullRefreshNoTimeView_) {
    const double h = tableView_->bounds().size.height;
    PullRefreshNoTimeView_ = std::make_shared<PullRefreshNoTime>(ui::Rect(0, -h, 320, h));
    PullRefreshNoTimeView_->setBackgroundColor(Color::fromWhite((theme() == 0 ? 40 : 235) / 255.0));
    tableView_->addSubview(PullRefreshNoTimeView_);
    tableView_->setShowsVerticalScrollIndicator(true);
  }

  // An unfinished walk goes on by itself under a notice. A finished one only puts the pull header
  // and insets into their idle state.
  if (nextCurser_ != 0) {
    loadingAlert_ = std::make_shared<ui::AlertView>(
        "Loading Contacts",
        "Loading all contacts may take a while depending on the number of contacts you have.",
        std::weak_ptr<ui::AlertViewDelegate>(self()), "OK", std::vector<std::string>{});
    loadingAlert_->show();
    getNextFriends();
  } else {
    endPaging();
  }
}

void AllContacts::keepLoadingAlertAbove(ui::Popover& popover) {
  if (!loadingAlert_ || !loadingAlert_->isVisible()) return;
  if (auto* window = loadingAlert_->window()) window->bringSubviewToFront(loadingAlert_.get());
  // Adds the alert to the views already let through, so those keep receiving their taps.
  auto passthrough = popover.passthroughViews();
  passthrough.push_back(loadingAlert_);
  popover.setPassthroughViews(std::move(passthrough));
}

void AllContacts::setUpBarButtons() {
  auto button = ui::BarButtonItem::withTitle("Random #FF", ui::BarButtonItem::Style::Bordered);
  // The button's action holds the picker weakly, so the button does not keep it alive and a late
  // tap does nothing.
  std::weak_ptr<AllContacts> weak = self();
  button->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->genFF();
  });
  navigationItem()->setRightBarButtonItem(button);
}

void AllContacts::tintSearchBar() {
  if (composeShell()) searchBar_->setTintColor(composeShell()->barTintColor());
}

// Theme 0 has fixed dark greys. The other theme takes its separator from the shell and leaves it
// unchanged when there is none.
void AllContacts::colourTable(ui::TableView& table) const {
  if (theme() == 0) {
    table.setSeparatorColor(Color::fromWhite(0.17));
    table.setBackgroundColor(Color::fromWhite(0.2));
  } else {
    table.setBackgroundColor(Color::white());
    if (composeShell()) table.setSeparatorColor(composeShell()->CellSep());
  }
}

void AllContacts::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // The page in flight is given up. The saved cursor moves only when a page arrives, so it stays
  // where the last good page left it, and a later viewDidLoad continues from there.
  if (twitterClient_) {
    twitterClient_->cancel();
    twitterClient_.reset();
  }
}

void AllContacts::viewDidUnload() {
  // Other methods test these pointers for null, so a page that arrives without a view still
  // updates the lists and the store.
  tableView_.reset();
  PullRefreshNoTimeView_.reset();
}

void AllContacts::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  if (composeShell()) UnheldImages::purge(composeShell()->imageStore());
  // Cancelled entries stay in the map; startIconDownload replaces one when its row needs an image
  // again.
  for (auto& [path, downloader] : imageDownloadsInProgress_) downloader->cancelDownload();
}

// Rotate mode 1 allows orientation 1 alone; without a shell or in another mode every orientation
// is accepted.
bool AllContacts::shouldAutorotateToInterfaceOrientation(int orientation) {
  if (composeShell() && composeShell()->rotateMode() == 1) return orientation == 1;
  return true;
}

void AllContacts::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (!composeShell()) return;
  if (orientation == 1 || orientation == 2) composeShell()->setcurrentOrientation(0);
  if (orientation == 3 || orientation == 4) composeShell()->setcurrentOrientation(1);
}

void AllContacts::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                            ui::ViewController&, bool) {
  navigation.setToolbarHidden(true, true);
  navigation.setNavigationBarHidden(false, true);
  if (tintsNavigationBar() && composeShell())
    navigation.navigationBar()->setTintColor(composeShell()->navBarTintColor());
}

void AllContacts::genFF() {
  DBHandlerUpdate* db = store();
  auto delegate = theDelegate_.lock();
  if (!db || !delegate) return;
  // The number of names is read from the settings at each tap, so a changed setting applies to the
  // next line.
  const int count = static_cast<int>(UserDefaults::standardUserDefaults().integerForKey("ffnumber"));
  delegate->updateTextWithString(db->randomContacts(activeName(), count));
}

// --- Paging

void AllContacts::getNextFriends() {
  // The client pointer doubles as the mark of a running request, which keeps two walks from
  // overlapping.
  if (twitterClient_) return;
  twitterClient_ = TwitterClient::create(self(), &AllContacts::friendsDidReceive);
  twitterClient_->getFriends(activeName(), nextCurser_, false);
}

void AllContacts::friendsDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Cleared first, because getNextFriends below returns at once while a client is still set and
  // the walk would stop after one page.
  twitterClient_.reset();
  const Value* users = nullptr;
  const Value* cursor = nullptr;
  // Both pointers stay null on an error or a reply that is not a dictionary, so the one test below
  // covers those cases and missing members alike.
  if (!client.hasError() && result && result->isDictionary()) {
    users = result->asDictionary()->get("users");
    cursor = result->asDictionary()->get("next_cursor");
  }
  // A failed or malformed page changes nothing and ends the walk; the stored cursor resumes it later.
  if (!users || !users->isArray() || !cursor || !cursor->isNumber()) {
    endPaging();
    return;
  }
  // For example, a first page asked with -1 that answers 57 saves 57 and requests that page next.
  // If that one answers 0, then 0 is saved, paging ends, and the next viewDidLoad fetches nothing.
  nextCurser_ = cursor->longLongValue();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(nextCurser_, cursorKey(activeName()));
  defaults.synchronize();
  addFriends(*users->asArray());
  // New friends may have opened new sections, so the keys are rebuilt before the table asks for
  // its counts.
  sortKeys();
  if (tableView_) tableView_->reloadData();

  if (nextCurser_ > 0) {
    getNextFriends();
  } else {
    endPaging();
  }
}

// Adds a page without doubling friends, which matters because a pull reads the list from the start
// again. A friend whose section is missing is new and is filed and stored directly. In an existing
// section the store is asked first: with "bob" already stored under "B", a second "bob" is skipped
// and the held copy stays, while "bea" is appended. Without a store nothing can be compared, so
// each one is appended.
void AllContacts::addFriends(const platform::foundation::Array& users) {
  DBHandlerUpdate* db = store();
  const std::string account = activeName();
  for (const Value& user : users) {
    auto contact = friendFromPage(user);
    if (!contact) continue;
    const std::string key = sectionKey(contact->username().text());
    auto section = letterArrays_.find(key);
    if (section == letterArrays_.end()) {
      letterArrays_[key].push_back(contact);
      if (db) db->storeContact(*contact, account);
    } else if (!db || !db->containsContact(contact->username().text(), account)) {
      section->second.push_back(contact);
      if (db) db->storeContact(*contact, account);
    }
  }
}

void AllContacts::sortKeys() {
  sortedKeys_.clear();
  for (const auto& [key, friends] : letterArrays_) sortedKeys_.push_back(key);
  // The map orders keys with case taken into account, while the index is shown without regard to
  // it. The stable sort keeps the map's order for keys that compare equal.
  std::stable_sort(sortedKeys_.begin(), sortedKeys_.end(), [](const std::string& a, const std::string& b) {
    return platform::foundation::text::compare(a, b, platform::foundation::text::CaseInsensitive) < 0;
  });
}

void AllContacts::endPaging() {
  if (tableView_) {
    // The animation block copies the table pointer instead of capturing the picker, so it stays
    // valid if the picker goes away first.
    auto table = tableView_;
    ui::View::animate(kIdleInsetSeconds, [table] { table->setContentInset({}); });
  }
  if (PullRefreshNoTimeView_) PullRefreshNoTimeView_->setState(PullHeaderNormal);
  reloading_ = false;
}

// Resets the same state as endPaging but lets the inset close over 5 seconds instead of 0.2.
void AllContacts::dataSourceDidFinishLoadingNewData() {
  reloading_ = false;
  if (tableView_) {
    auto table = tableView_;
    ui::View::animate(5.0, [table] { table->setContentInset({}); });
  }
  if (PullRefreshNoTimeView_) PullRefreshNoTimeView_->setState(PullHeaderNormal);
}

// --- Table

std::shared_ptr<UserAccount> AllContacts::contactAt(const ui::IndexPath& indexPath) const {
  // A path may come from before a reload or a change of search mode, so row and section are
  // checked against the current lists, and one that no longer fits gives null.
  if (indexPath.row < 0) return nullptr;
  const auto row = static_cast<std::size_t>(indexPath.row);
  // Search results form a single section, so the section number is not looked at.
  if (inSearch_) return row < searchResult_.size() ? searchResult_[row] : nullptr;
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sortedKeys_.size()) return nullptr;
  auto section = letterArrays_.find(sortedKeys_[static_cast<std::size_t>(indexPath.section)]);
  if (section == letterArrays_.end() || row >= section->second.size()) return nullptr;
  return section->second[row];
}

// Must agree with numberOfRows and contactAt about the mode, or the table would ask for rows that
// don't exist.
int AllContacts::numberOfSections(ui::TableView&) {
  return inSearch_ ? 1 : static_cast<int>(sortedKeys_.size());
}

int AllContacts::numberOfRows(ui::TableView&, int section) {
  if (inSearch_) return static_cast<int>(searchResult_.size());
  if (section < 0 || static_cast<std::size_t>(section) >= sortedKeys_.size()) return 0;
  auto friends = letterArrays_.find(sortedKeys_[static_cast<std::size_t>(section)]);
  return friends == letterArrays_.end() ? 0 : static_cast<int>(friends->second.size());
}

std::optional<std::string> AllContacts::titleForHeader(ui::TableView&, int section) {
  if (inSearch_) return std::string();
  if (section < 0 || static_cast<std::size_t>(section) >= sortedKeys_.size()) return std::nullopt;
  return sortedKeys_[static_cast<std::size_t>(section)];
}

std::vector<std::string> AllContacts::sectionIndexTitles(ui::TableView&) {
  return inSearch_ ? std::vector<std::string>{} : sortedKeys_;
}

// The index titles are the section keys in the same order, so the third title leads to the third
// section and no lookup is needed.
int AllContacts::sectionForSectionIndexTitle(ui::TableView&, const std::string&, int index) {
  return inSearch_ ? 0 : index;
}

std::shared_ptr<ui::TableViewCell> AllContacts::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ContactCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = std::make_shared<ContactCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
  auto contact = contactAt(indexPath);
  cell->setContact(contact);
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
  if (!contact) return cell;
  const ImageStore* images = composeShell() ? &composeShell()->imageStore() : nullptr;
  // Without a shell this is a default iterator that must not be compared; the test of images in
  // the next condition comes first for that reason.
  auto cached = images ? images->find(contact->profileImageURL().text()) : ImageStore::const_iterator();
  if (images && cached != images->end() && cached->second) {
    cell->imv()->setImage(*cached->second);
  } else {
    // A reused cell may still show another friend's avatar, so it is blanked first. While the
    // table moves no download starts; loadImagesForOnscreenRows catches up once it rests.
    cell->imv()->setImage(platform::graphics::Image());
    if (!table.isDragging() && !table.isDecelerating()) startIconDownload(contact, indexPath);
  }
  return cell;
}

void AllContacts::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto contact = contactAt(indexPath);
  auto delegate = theDelegate_.lock();
  // A friend called "anna" is handed over as "@anna". The row is deselected below even if nothing
  // could be picked.
  if (contact && delegate) delegate->updateTextWithString("@" + contact->username().text());
  table.deselectRow(indexPath, true);
}

// --- Avatars

void AllContacts::startIconDownload(const std::shared_ptr<UserAccount>& contact, const ui::IndexPath& indexPath) {
  // The lookup creates an empty slot for a new row. A row has at most one downloader here, so an
  // earlier one is cancelled before it is replaced.
  auto& kept = imageDownloadsInProgress_[indexPath];
  if (kept) kept->cancelDownload();
  kept = std::make_shared<ContactIconDownloader>();
  kept->setContact(contact);
  kept->setIndexPathInTableView(indexPath);
  // Contact, path and delegate are set before the start, since appImageDidLoad reads the first two
  // back from the downloader.
  kept->setDelegate(std::weak_ptr<ContactIconDownloaderDelegate>(self()));
  kept->startDownload();
}

// Fetches what cellForRow held back during scrolling, and skips visible rows whose image address
// is already in the store.
void AllContacts::loadImagesForOnscreenRows() {
  if (sortedKeys_.empty() || !tableView_ || !composeShell()) return;
  const ImageStore& images = composeShell()->imageStore();
  for (const auto& indexPath : tableView_->indexPathsForVisibleRows()) {
    auto contact = contactAt(indexPath);
    if (contact && !images.count(contact->profileImageURL().text())) startIconDownload(contact, indexPath);
  }
}

void AllContacts::appImageDidLoad(const ui::IndexPath& indexPath) {
  auto kept = imageDownloadsInProgress_.find(indexPath);
  if (kept == imageDownloadsInProgress_.end() || !tableView_ || !composeShell()) return;
  // This copy keeps the downloader alive to the end of the method, even if its map entry were
  // replaced.
  auto downloader = kept->second;
  auto cell = std::dynamic_pointer_cast<ContactCell>(tableView_->cellForRow(downloader->indexPathInTableView()));
  // A row that has scrolled off has no cell to update. Its image is in the store if it loaded, and
  // cellForRow finds it there when the row returns.
  if (!cell || !downloader->contact()) return;
  const ImageStore& images = composeShell()->imageStore();
  auto image = images.find(downloader->contact()->profileImageURL().text());
  if (image != images.end() && image->second) cell->imv()->setImage(*image->second);
}

// --- Search

bool AllContacts::shouldReloadTableForSearchString(ui::SearchDisplayController& controller, const std::string&) {
  // The results table is separate from the main one and needs the theme's colours too.
  colourTable(*controller.searchResultsTableView());
  return true;
}

// Both tables share this picker as their data source, so the mode changes the main table's counts
// as well and it has to be reloaded. Empty text returns to the sections; without a store a search
// finds nothing.
void AllContacts::textDidChange(ui::SearchBar&, const std::string& text) {
  searchResult_.clear();
  if (!text.empty()) {
    inSearch_ = true;
    if (DBHandlerUpdate* db = store()) searchResult_ = db->returnFilteredContacts(text, activeName());
  } else {
    inSearch_ = false;
  }
  if (tableView_) tableView_->reloadData();
}

void AllContacts::cancelButtonClicked(ui::SearchBar&) {
  // The old results may stay, as they are not read outside search mode and the next text change
  // clears them.
  inSearch_ = false;
  if (tableView_) tableView_->reloadData();
}

void AllContacts::searchBarTextDidEndEditing(ui::SearchBar&) {
  if (tableView_) tableView_->reloadData();
}

// --- Pull to refresh

void AllContacts::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The search results table reports its scrolling here too, so other tables are ignored. During a
  // reload the header keeps its loading look instead of following the finger.
  if (&scrollView != tableView_.get() || !scrollView.isDragging() || !PullRefreshNoTimeView_ || reloading_) return;
  PullRefreshNoTimeView_->followDrag(scrollView.contentOffset().y, kPullThreshold);
}

void AllContacts::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
  // If the table will coast on, scrollViewDidEndDecelerating loads the images instead.
  if (!willDecelerate) loadImagesForOnscreenRows();
  if (&scrollView != tableView_.get()) return;
  const double y = scrollView.contentOffset().y;
  // Pulling down makes the offset negative: releasing at -70 passes the -65 threshold, while -40
  // does not. An active search or a walk under way blocks the restart.
  if (y <= kPullThreshold && !reloading_ && !(searchController_ && searchController_->isActive()) &&
      !twitterClient_) {
    reloading_ = true;
    // The restart value is not saved here; the settings keep the old cursor until the first page
    // arrives.
    nextCurser_ = -1;
    getNextFriends();
    if (PullRefreshNoTimeView_) PullRefreshNoTimeView_->setState(PullHeaderLoading);
    auto table = tableView_;
    // The 60-point top inset holds the table down so the loading header stays visible; endPaging
    // takes it away again.
    ui::View::animate(kLoadingInsetSeconds, [table] { table->setContentInset({kLoadingInset, 0, 0, 0}); });
  }
}

// Covers the flick that coasts to a stop, the case scrollViewDidEndDragging leaves out.
void AllContacts::scrollViewDidEndDecelerating(ui::ScrollView&) { loadImagesForOnscreenRows(); }

}  // namespace veltrin
