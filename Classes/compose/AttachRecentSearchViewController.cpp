#include "AttachRecentSearchViewController.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::UserDefaults;

namespace {

// Case folded, accents (combining marks) removed.
icu::UnicodeString folded(const std::string& text) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
  icu::UnicodeString decomposed = U_SUCCESS(error) ? nfd->normalize(icu::UnicodeString::fromUTF8(text), error)
                                                   : icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length();) {
    UChar32 c = decomposed.char32At(i);
    if (u_getCombiningClass(c) == 0 && u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    i += U16_LENGTH(c);
  }
  return out.foldCase();
}

std::vector<std::string> storedSearches() {
  std::vector<std::string> searches;
  for (const auto& value : UserDefaults::standardUserDefaults().arrayForKey(AttachRecentSearchViewController::kRecentSearchesKey)) {
    if (const std::string* text = value.asString()) searches.push_back(*text);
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

bool AttachRecentSearchViewController::containsIgnoringCaseAndAccents(const std::string& text, const std::string& part) {
  return folded(text).indexOf(folded(part)) >= 0;
}

void AttachRecentSearchViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  sBar_ = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, 320, 44});
  root->addSubview(sBar_);
  tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 44, 320, 436});
  root->addSubview(tableView_);
  setView(root);
}

void AttachRecentSearchViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("Recent Searches");
  auto& defaults = UserDefaults::standardUserDefaults();
  if (!defaults.objectForKey(kRecentSearchesKey).isArray()) {
    defaults.setObject(platform::foundation::Value(platform::foundation::Array{}), kRecentSearchesKey);
    defaults.synchronize();
  }
  recentSearches_ = storedSearches();
  ComposeAppServices* app = ComposeAppServices::getDelegate();
  if (app) tableView_->setSeparatorColor(app->CellSep());
  auto self = sharedAs<AttachRecentSearchViewController>();
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  sBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
}

void AttachRecentSearchViewController::filterContentForSearchText(const std::string& text) {
  filteredList_.clear();
  for (const std::string& search : recentSearches_) {
    if (containsIgnoringCaseAndAccents(search, text)) filteredList_.push_back(search);
  }
}

void AttachRecentSearchViewController::textDidChange(ui::SearchBar&, const std::string& text) {
  filterContentForSearchText(text);
}

void AttachRecentSearchViewController::chooseTypedText(const std::string& text) {
  if (text.empty()) return;
  // Read again and written back at once: the search tab may have added entries since this list opened.
  auto& defaults = UserDefaults::standardUserDefaults();
  std::vector<std::string> current = storedSearches();
  if (std::find(current.begin(), current.end(), text) == current.end()) {
    current.push_back(text);
    platform::foundation::Array values;
    for (const std::string& search : current) values.push_back(platform::foundation::Value(search));
    defaults.setObject(platform::foundation::Value(std::move(values)), kRecentSearchesKey);
    defaults.synchronize();
  }
  recentSearches_ = std::move(current);
  hand("#" + text);
}

void AttachRecentSearchViewController::chooseRecentSearch(const std::string& term) {
  hand(term.rfind('#', 0) == 0 ? term : "#" + term);
}

void AttachRecentSearchViewController::cancelButtonClicked(ui::SearchBar&) { hand(std::nullopt); }

void AttachRecentSearchViewController::hand(const std::optional<std::string>& hashtag) {
  if (auto composer = theDelegate_.lock()) composer->updateTextWithString2(hashtag);
}

int AttachRecentSearchViewController::numberOfRows(ui::TableView&, int) {
  return static_cast<int>(recentSearches_.size());
}

std::shared_ptr<ui::TableViewCell> AttachRecentSearchViewController::cellForRow(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("recentSearchCell");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "recentSearchCell");
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
    if (ComposeAppServices* app = ComposeAppServices::getDelegate()) cell->textLabel()->setTextColor(app->CellFontColor());
  }
  cell->textLabel()->setText(recentSearches_.at(indexPath.row));
  return cell;
}

void AttachRecentSearchViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  chooseRecentSearch(recentSearches_.at(indexPath.row));
}

}  // namespace veltrin
