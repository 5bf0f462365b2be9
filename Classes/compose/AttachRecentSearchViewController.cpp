/*
 * Offers strings kept in the user defaults as a searchable list and passes the picked one to a
 * composer. viewDidLoad copies the stored strings into recentSearches_ and makes this object data
 * source and delegate of two tables, the full list and the search results. Typing refills
 * filteredList_, and isResults tells the row methods which list a table shows. Taps go through
 * chooseTypedText or chooseRecentSearch, and these, like a cancel, end in hand. loadView must run
 * before viewDidLoad, which uses the views it made.
 */
#include "AttachRecentSearchViewController.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "Classes/store/TweetTextLayout.h"
#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::UserDefaults;

namespace {

// Case folded, accents (combining marks) removed.
icu::UnicodeString folded(const std::string& text) {
  // NFD splits an accented letter into its base and a mark: "É" becomes "E" plus U+0301, which the
  // loop below can drop. Without a normalizer the text goes on undivided, and a precomposed "É"
  // keeps its accent.
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
  icu::UnicodeString decomposed = U_SUCCESS(error) ? nfd->normalize(icu::UnicodeString::fromUTF8(text), error)
                                                   : icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    // The category test also catches non-spacing marks whose combining class is 0, which the class
    // test alone would let through.
    if (u_getCombiningClass(c) == 0 && u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    i += U16_LENGTH(c);
  }
  return out.foldCase();
}

std::vector<std::string> storedSearches() {
  std::vector<std::string> searches;
  for (const auto& value : UserDefaults::standardUserDefaults().arrayForKey(AttachRecentSearchViewController::kRecentSearchesKey)) {
    if (const auto* text = value.asString()) searches.push_back(*text);
  }
  return searches;
}

}  // namespace

std::shared_ptr<AttachRecentSearchViewController> AttachRecentSearchViewController::initWithDelegate(
    std::weak_ptr<ComposeView> composer) {
  auto picker = std::make_shared<AttachRecentSearchViewController>();
  picker->theDelegate_ = std::move(composer);
  return picker;
}

AttachRecentSearchViewController::AttachRecentSearchViewController() : ViewController("AttachRecentSearchViewController") {}

// Both sides are folded alike before the substring test: "Café Paris" and "CAFE" become "cafe
// paris" and "cafe", a match at index 0. An empty part matches nothing, since ICU's indexOf
// returns -1 for it.
bool AttachRecentSearchViewController::containsIgnoringCaseAndAccents(const std::string& text, const std::string& part) {
  return folded(text).indexOf(folded(part)) >= 0;
}

void AttachRecentSearchViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  sBar_ = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, 320, 44});
  sBar_->setIsolateFinder(&TweetTextLayout::isolatedStretches);  // as the rows read a tag, name or link
  root->addSubview(sBar_);
  tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 44, 320, 436});
  root->addSubview(tableView_);
  setView(root);
}

void AttachRecentSearchViewController::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                                                  ui::ViewController&, bool) {
  navigation.setNavigationBarHidden(true, true);
  navigation.setToolbarHidden(true, true);
  ComposeAppServices* app = ComposeAppServices::getDelegate();
  if (app && app->theTheme() == 0) {
    navigation.navigationBar()->setTintColor(app->navBarTintColor());
    navigation.toolbar()->setTintColor(app->navBarTintColor());
  }
}

void AttachRecentSearchViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("Recent Searches");
  auto& defaults = UserDefaults::standardUserDefaults();
  // A missing value, or one of another type, is replaced by an empty array before the first read
  // below.
  if (!defaults.objectForKey(kRecentSearchesKey).isArray()) {
    defaults.setObject(platform::foundation::Value(platform::foundation::Array{}), kRecentSearchesKey);
    defaults.synchronize();
  }
  recentSearches_ = storedSearches();
  filteredList_.clear();
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  auto self = sharedAs<AttachRecentSearchViewController>();
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  sBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
  searchController_ = ui::SearchDisplayController::create(sBar_, std::weak_ptr<ui::ViewController>(self));
  searchController_->setDelegate(std::static_pointer_cast<ui::SearchDisplayDelegate>(self));
  searchController_->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  searchController_->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  colourTable(*tableView_);
  colourTable(*searchController_->searchResultsTableView());
  ComposeAppServices* app = ComposeAppServices::getDelegate();
  if (app && app->theTheme() == 0) sBar_->setTintColor(app->barTintColor());
}

void AttachRecentSearchViewController::colourTable(ui::TableView& table) const {
  if (ComposeAppServices* app = ComposeAppServices::getDelegate()) {
    table.setSeparatorColor(app->CellSep());
    table.setBackgroundColor(app->tBackGround());
  }
}

// Only the view objects go; both lists and the composer link stay. These pointers can be null
// while other methods run, which is why isResults, the rotation methods and the row methods test
// them.
void AttachRecentSearchViewController::viewDidUnload() {
  tableView_.reset();
  sBar_.reset();
  searchController_.reset();
}

// Compares addresses, since both tables call the same methods of this object. Without a search
// controller the answer is false and the table counts as the full list.
bool AttachRecentSearchViewController::isResults(const ui::TableView& table) const {
  return searchController_ && searchController_->searchResultsTableView().get() == &table;
}

bool AttachRecentSearchViewController::shouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                        const std::string& text) {
  // The filter runs first because returning true asks for a reload, and that reload reads
  // filteredList_ through numberOfRows and cellForRow.
  filterContentForSearchText(text);
  return true;
}

void AttachRecentSearchViewController::didLoadSearchResultsTableView(ui::SearchDisplayController&,
                                                                     ui::TableView& table) {
  colourTable(table);
}

bool AttachRecentSearchViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ComposeAppServices::allowsOrientation(orientation);
}

void AttachRecentSearchViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  ComposeAppServices::recordOrientation(orientation);
  if (ComposeAppServices* app = ComposeAppServices::getDelegate()) view()->setBackgroundColor(app->tBackGround());
  if (tableView_) tableView_->setHidden(true);
  if (searchController_) searchController_->searchResultsTableView()->setHidden(true);
}

void AttachRecentSearchViewController::didRotateFromInterfaceOrientation(int) {
  if (searchController_) {
    auto results = searchController_->searchResultsTableView();
    // Reloaded while still hidden, so the rows are renewed before the table is shown again.
    results->reloadData();
    results->setHidden(false);
  }
  if (tableView_) tableView_->setHidden(false);
}

void AttachRecentSearchViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  ComposeAppServices::purgeUnheldImages();
}

// Starts from recentSearches_ each time instead of narrowing the last result, so deleting a letter
// brings back the searches it had ruled out.
void AttachRecentSearchViewController::filterContentForSearchText(const std::string& text) {
  filteredList_.clear();
  for (const std::string& search : recentSearches_) {
    if (containsIgnoringCaseAndAccents(search, text)) filteredList_.push_back(search);
  }
}

void AttachRecentSearchViewController::chooseTypedText(const std::string& text) {
  if (text.empty()) return;
  // Read again and written back at once: the search tab may have added entries since this list opened.
  auto& defaults = UserDefaults::standardUserDefaults();
  std::vector<std::string> current = storedSearches();
  // The comparison is exact, unlike the filter: with "cats" stored, choosing "Cats" adds a second
  // entry. The text is stored as typed; the "#" is put on only for the composer.
  if (std::find(current.begin(), current.end(), text) == current.end()) {
    current.push_back(text);
    platform::foundation::Array values;
    for (const std::string& search : current) values.push_back(platform::foundation::Value(search));
    defaults.setObject(platform::foundation::Value(std::move(values)), kRecentSearchesKey);
    defaults.synchronize();
  }
  // Taken over even when nothing was added, so entries saved elsewhere since viewDidLoad reach
  // this list too.
  recentSearches_ = std::move(current);
  hand("#" + text);
}

// rfind with position 0 can only match at the start, so this tests the first character: "#cats"
// stays as it is, "cats" becomes "#cats", and an empty term becomes "#".
void AttachRecentSearchViewController::chooseRecentSearch(const std::string& term) {
  hand(term.rfind('#', 0) == 0 ? term : "#" + term);
}

void AttachRecentSearchViewController::cancelButtonClicked(ui::SearchBar&) { hand(std::nullopt); }

// The single way out to the composer, with nullopt standing for a cancel. The composer is held
// weakly; if it is gone, the choice is dropped.
void AttachRecentSearchViewController::hand(const std::optional<std::string>& hashtag) {
  if (auto composer = theDelegate_.lock()) composer->updateTextWithString2(hashtag);
}

// The extra results row is the typed text: 3 matches give 4 rows, and no matches still give 1.
int AttachRecentSearchViewController::numberOfRows(ui::TableView& table, int) {
  return static_cast<int>(isResults(table) ? filteredList_.size() + 1 : recentSearches_.size());
}

std::shared_ptr<ui::TableViewCell> AttachRecentSearchViewController::cellForRow(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  const bool typedRow = isResults(table) && indexPath.row == 0;
  const char* identifier = typedRow ? "cellid" : "recentSearchCell";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, identifier);
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::Gray);
    if (ComposeAppServices* app = ComposeAppServices::getDelegate()) cell->textLabel()->setTextColor(app->CellFontColor());
  }
  const auto& list = isResults(table) ? filteredList_ : recentSearches_;
  // Results rows sit one below their list index: row 3 shows filteredList_[2]. For the typed row
  // the subtraction gives -1, which wraps to a huge size_t, but typedRow is tested first and the
  // value goes unused.
  const auto row = static_cast<std::size_t>(indexPath.row - (isResults(table) ? 1 : 0));
  if (typedRow) cell->textLabel()->setText("#" + (sBar_ ? sBar_->text() : std::string()));
  else cell->textLabel()->setText(row < list.size() ? list[row] : std::string());
  return cell;
}

void AttachRecentSearchViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  if (isResults(table) && indexPath.row == 0) {
    chooseTypedText(sBar_ ? sBar_->text() : std::string());
    return;
  }
  // The same row shift as in cellForRow; the two must change together, or a tap would pick a
  // neighbour of the row shown. A row past the end picks nothing.
  const auto& list = isResults(table) ? filteredList_ : recentSearches_;
  const auto row = static_cast<std::size_t>(indexPath.row - (isResults(table) ? 1 : 0));
  if (row < list.size()) chooseRecentSearch(list[row]);
}

}  // namespace veltrin
