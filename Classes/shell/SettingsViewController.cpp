/*
 * Shows the settings list and carries out what is chosen in it. Titles and row counts come from
 * fixed tables, while the values are read from the app delegate each time a cell is built, so a
 * reload is enough to show a change. A tap pushes a choice screen, opens the bookmarklet page or
 * asks before clearing the cache. The switches bypass the tap handling: their setters write both
 * the settings store and the delegate's field, and the two must stay in step.
 */
#include "SettingsViewController.h"

#include "Classes/api/ServiceHosts.h"
#include "Classes/shell/AboutViewController.h"
#include "Classes/shell/FFViewController.h"
#include "Classes/shell/FontSizeViewController.h"
#include "Classes/shell/ImageServiceViewController.h"
#include "Classes/shell/NameDisplayViewController.h"
#include "Classes/shell/ReadLaterMenuViewController.h"
#include "Classes/shell/ReadLaterViewController.h"
#include "Classes/shell/RefreshRateViewController.h"
#include "Classes/shell/RotateSelectionViewController.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/SnippetExpansionViewController.h"
#include "Classes/shell/ThemeSelectViewController.h"
#include "Classes/shell/TweetsToLoadViewController.h"
#include "Classes/shell/URLShortnrViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/shell/WacchenView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::TableViewCell;

namespace {

// Registers the builder under the name that the constructor passes on. It runs with the screen as
// owner and hands the table straight to it, so it has no objects to return; an owner of another
// type is left alone.
const platform::ui::InterfaceFile::Registration kSettingsViewControllerInterface(
    SettingsViewController::kInterfaceFile, [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      auto* screen = dynamic_cast<SettingsViewController*>(owner);
      if (!screen) return {};
      screen->setTableView(screen->makeGroupedTableView());
      return {};
    });

// Each count must equal the length of the matching list in kTitles: cellForRow checks a row
// against the count and then indexes the list, so a count that is too high would read past its
// end.
constexpr int kRowCounts[SettingsViewController::kSectionCount] = {7, 3, 6, 1, 1, 1, 1};
const char* const kHeaders[SettingsViewController::kSectionCount] = {
    "General", "View Options", "Services", "Follow Friday", "Safari Bookmarklet", "About Veltrin HD",
    "Clear Cached Images"};
const std::vector<std::vector<const char*>> kTitles = {
    {"Auto Rotate", "Load", "Refresh Rate", "Scroll to Newest", "Unread Badges", "Sound", "Split View"},
    {"Theme", "Font Size", "Show Name"},
    {"Image Service", "URL Shortener", "Read Later", "SnippetExpansion", "Read Later Menu", "Wacchen"},
    {"Follow Friday"},
    {"Install Bookmarklet"},
    {"Veltrin HD"},
    {"Clear Cache"}};

// General rows 3 to 6 carry a switch. Moving one of them in kTitles also means changing this range
// and the order of kActions and kKeys in cellForRow.
bool isSwitchRow(int section, int row) { return section == 0 && row >= 3 && row <= 6; }

long long stored(const char* key) { return UserDefaults::standardUserDefaults().integerForKey(key); }

// Writes one setting and synchronizes at once, so the choice does not wait for a later save.
void store(const char* key, int value) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(value, key);
  defaults.synchronize();
}

}  // namespace

SettingsViewController::SettingsViewController() : SettingsScreen(kInterfaceFile) {}

void SettingsViewController::viewDidLoad() {
  view()->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  setTitle("Settings");
}

// A choice screen may have changed a value while it covered this list, so the sections that show
// values are built again on return. The later sections have fixed text. The table pointer is null
// once the view is unloaded.
void SettingsViewController::viewWillAppear(bool) {
  if (tableView_) tableView_->reloadSections({0, 1, 2}, platform::ui::TableView::RowAnimation::None);
}

// An unknown section has no rows, which keeps the index inside kRowCounts.
int SettingsViewController::numberOfRows(platform::ui::TableView&, int section) {
  return section >= 0 && section < kSectionCount ? kRowCounts[section] : 0;
}

std::optional<std::string> SettingsViewController::titleForHeader(platform::ui::TableView&, int section) {
  if (section < 0 || section >= kSectionCount) return std::nullopt;
  return std::string(kHeaders[section]);
}

// Reads the delegate's fields, not the settings store. A number outside the known choices gives an
// empty text instead of an index past the list. Refresh modes count from 1 and image services from
// 0: refreshMode 3 reads kRefreshRates[2], "3 minutes", while imageService 3 reads entry 3,
// "Mobypicture".
std::string SettingsViewController::valueText(int section, int row) const {
  static const char* const kRefreshRates[] = {"1 minute", "2 minutes", "3 minutes", "4 minutes", "5 minutes"};
  static const char* const kImageServices[] = {"yFrog", "TwitPic", "Posterous", "Mobypicture", "Twitgoo"};
  const auto& app = *VeltrinHDAppDelegate::getDelegate();
  if (section == 0) {
    switch (row) {
      // Here 0 means on: rotateMode 1 is the value that holds the shell's screens in portrait.
      case 0: return app.rotateMode == 0 ? "On" : app.rotateMode == 1 ? "Off" : "";
      case 1: return "Recent " + std::to_string(app.tweetsToLoad);
      case 2: return app.refreshMode >= 1 && app.refreshMode <= 5 ? kRefreshRates[app.refreshMode - 1] : "";
      default: return "";
    }
  }
  if (section == 1) {
    switch (row) {
      case 0: return VeltrinHDAppDelegate::theTheme() != 0 ? "Light" : "Dark";
      case 1: return std::to_string(VeltrinHDAppDelegate::fontSize()) + " pt";
      case 2: return app.showNameOption == 1 ? "Username" : "Full Name";
      default: return "";
    }
  }
  if (section == 2) {
    switch (row) {
      case 0: return app.imageService >= 0 && app.imageService <= 4 ? kImageServices[app.imageService] : "";
      case 1: return app.UrlShorteningService != 0 ? "TinyUrl" : URLShortnrViewController::kBitLyName;
      case 3: return app.SnippetExpansion != 0 ? "On" : "Off";
      // The sense is the reverse of the row above: 0 is "On" for the menu but "Off" for snippet
      // expansion.
      case 4: return app.ReadLaterMenu != 0 ? "Off" : "On";
      default: return "";
    }
  }
  return "";
}

// Makes a new cell on every call and reuses none, so no text or switch from another row can be
// left in it. The parts are added in steps: the title for every row, the value label for all
// sections but the last, the switch for the switch rows.
std::shared_ptr<TableViewCell> SettingsViewController::cellForRow(platform::ui::TableView&,
                                                                  const platform::ui::IndexPath& path) {
  const int section = path.section;
  const int row = path.row;
  auto cell = std::make_shared<TableViewCell>();
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  // Sections 4 and 6 act in place, by opening a page or asking a question, so they get no arrow to
  // a further screen.
  bool disclosure = section <= 3 || section == 5;
  if (disclosure) cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);

  // Normally the title ends at 10 + 150 = 160, clear of the value label that starts at 180. In
  // sections 3 and 4 it reaches 210, which does no harm because their value text is empty.
  auto title = std::make_shared<Label>(Rect{10, 0, section == 3 || section == 4 ? 200.0 : 150.0, 44});
  title->setFont(Font::boldSystemFont(17));
  title->setTextColor(Color(0, 0, 0, 1));
  title->setBackgroundColor(Color());
  title->setTextAlignment(platform::ui::TextAlignment::Left);
  title->setNumberOfLines(0);
  title->setTag(kLabelTag);
  if (section >= 0 && section < kSectionCount && row >= 0 && row < kRowCounts[section]) title->setText(kTitles[section][row]);
  cell->contentView()->addSubview(title);

  if (section == 6) return cell;
  auto value = std::make_shared<Label>(Rect{180, 0, 130, 44});
  value->setFont(Font("Helvetica", 17));
  value->setTextAlignment(platform::ui::TextAlignment::Right);
  value->setTextColor(Color(0.31765, 0.4, 0.5686, 1.0));
  value->setBackgroundColor(Color());
  value->setNumberOfLines(0);
  value->setTag(kLabelTag);
  // The flexible left margin keeps the value at the right edge when the row grows wider than 320.
  value->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin);
  cell->contentView()->addSubview(value);

  if (!isSwitchRow(section, row)) {
    value->setText(valueText(section, row));
    return cell;
  }
  // The first state of the switch comes from the settings store, whereas valueText reads the
  // delegate; the setters write both, so the two agree.
  auto control = std::make_shared<platform::ui::Switch>();
  // Both arrays are indexed by row - 3 and must follow the row order of kTitles. Row 5, "Sound",
  // takes entry 2 of each: setSoundOption and the soundonoff key.
  static void (SettingsViewController::*const kActions[])(platform::ui::Switch&) = {
      &SettingsViewController::setScrollOption, &SettingsViewController::setBadgesOption,
      &SettingsViewController::setSoundOption, &SettingsViewController::setSplitViewOption};
  static const char* const kKeys[] = {SettingsKeys::scrollToTop, SettingsKeys::badges, SettingsKeys::soundonoff,
                                      SettingsKeys::split};
  // Badges are stored inverted: 0 shows them.
  control->setOn(row == 4 ? stored(kKeys[row - 3]) == 0 : stored(kKeys[row - 3]) == 1);
  // The screen holds the table, and through it the cells and their switches. A strong pointer in
  // the handler would close that circle and keep the screen alive, so it is locked only while a
  // change is handled.
  std::weak_ptr<SettingsViewController> weak = sharedAs<SettingsViewController>();
  auto action = kActions[row - 3];
  control->addTarget(weak, [weak, action](platform::ui::Control& sender) {
    auto self = weak.lock();
    auto* toggle = dynamic_cast<platform::ui::Switch*>(&sender);
    if (self && toggle) ((*self).*action)(*toggle);
  }, platform::ui::Control::ValueChanged);
  cell->setAccessoryView(control);
  value->setText("");
  return cell;
}

// Stores the choice for the next launch and sets the delegate's field for the running program;
// leaving out either would make one of them disagree with the switch.
void SettingsViewController::setScrollOption(platform::ui::Switch& control) {
  int value = control.isOn() ? 1 : 0;
  store(SettingsKeys::scrollToTop, value);
  shared().scrollToTop = value;
}

void SettingsViewController::setSoundOption(platform::ui::Switch& control) {
  int value = control.isOn() ? 1 : 0;
  store(SettingsKeys::soundonoff, value);
  shared().soundOnOff = value;
}

// Turns the switch round before saving: on is saved as 0, off as 1. changeBadges takes no
// argument, so the field has to be set before the call.
void SettingsViewController::setBadgesOption(platform::ui::Switch& control) {
  int value = control.isOn() ? 0 : 1;
  store(SettingsKeys::badges, value);
  shared().badges = value;
  shared().changeBadges();
}

void SettingsViewController::setSplitViewOption(platform::ui::Switch& control) {
  int value = control.isOn() ? 1 : 0;
  store(SettingsKeys::split, value);
  shared().split = value;
}

// The script travels as the query of the page's address. The host is looked up at each call, so it
// follows the service hosts in force.
std::string SettingsViewController::bookmarkletAddress() {
  return "http://" + ServiceHosts::current().web + "/___.html?" + kBookmarklet;
}

// Rows that lead to a screen only set next, and the push at the end serves them all. Switch rows
// match no case and leave it null, so a tap beside the switch merely deselects the row.
void SettingsViewController::didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) {
  table.deselectRow(path, true);
  std::shared_ptr<platform::ui::ViewController> next;
  switch (path.section) {
    case 0:
      if (path.row == 0) next = std::make_shared<RotateSelectionViewController>();
      if (path.row == 1) next = std::make_shared<TweetsToLoadViewController>();
      if (path.row == 2) next = std::make_shared<RefreshRateViewController>();
      break;
    case 1:
      if (path.row == 0) next = std::make_shared<ThemeSelectViewController>();
      if (path.row == 1) next = std::make_shared<FontSizeViewController>();
      if (path.row == 2) next = std::make_shared<NameDisplayViewController>();
      break;
    case 2:
      if (path.row == 0) next = std::make_shared<ImageServiceViewController>();
      if (path.row == 1) next = std::make_shared<URLShortnrViewController>();
      if (path.row == 2) next = std::make_shared<ReadLaterViewController>();
      if (path.row == 3) next = std::make_shared<SnippetExpansionViewController>();
      if (path.row == 4) next = std::make_shared<ReadLaterMenuViewController>();
      if (path.row == 5) next = std::make_shared<WacchenView>();
      break;
    case 3:
      next = std::make_shared<FFViewController>();
      break;
    case 4:
      if (path.row == 0) {
        if (auto url = platform::foundation::URL::parse(bookmarkletAddress())) {
          platform::ui::Application::shared().openURL(*url);
        }
      }
      return;
    case 5:
      if (path.row == 0) next = std::make_shared<AboutViewController>();
      break;
    case 6:
      if (path.row == 0) {
        // Nothing is cleared yet; the answer arrives in alertViewClickedButtonAtIndex, with this
        // screen as the alert's delegate.
        auto alert = std::make_shared<platform::ui::AlertView>("Clear Cache", kClearCacheMessage,
                                                               sharedAs<platform::ui::AlertViewDelegate>(), "No",
                                                               std::vector<std::string>{"Yes"});
        alert->show();
      }
      return;
    default:
      return;
  }
  // Without a navigation controller around the list the new screen is simply dropped.
  if (next && navigationController()) navigationController()->pushViewController(next, true);
}

// Button 0 is "No" and button 1 is "Yes", the first of the other titles given to the alert.
void SettingsViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) {
  if (buttonIndex != 1) return;
  // One pointer is held across the work, so the notice is taken down from the view it was put on.
  // That happens even when there is no database handler.
  auto host = view();
  VeltrinHDAppDelegate::showNotification("Clearing Cache", host.get());
  if (auto* handler = shared().dbHandler()) handler->doVacuum();
  VeltrinHDAppDelegate::hideNotification(host.get());
}

}  // namespace veltrin
