// The settings list: opened in a popover from a tab, its values read from the shared state, its switches
// written through to the store and the shared state, the screens its rows open, the bookmarklet and the
// cache clearing.
#include <typeindex>

#include "Classes/shell/AboutViewController.h"
#include "Classes/shell/FFViewController.h"
#include "Classes/shell/FontSizeViewController.h"
#include "Classes/shell/ImageServiceViewController.h"
#include "Classes/shell/NameDisplayViewController.h"
#include "Classes/shell/ReadLaterMenuViewController.h"
#include "Classes/shell/ReadLaterViewController.h"
#include "Classes/shell/RefreshRateViewController.h"
#include "Classes/shell/RotateSelectionViewController.h"
#include "Classes/shell/SnippetExpansionViewController.h"
#include "Classes/shell/ThemeSelectViewController.h"
#include "Classes/shell/TweetsToLoadViewController.h"
#include "Classes/shell/URLShortnrViewController.h"
#include "Classes/shell/WacchenView.h"
#include "SettingsTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "support/ContrastRatio.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::TableViewCell;
using platform::ui::TestDriver;

// The title and value labels of a row (both carry tag 1), in the order they were added.
std::vector<std::shared_ptr<Label>> labels(TableViewCell& cell) {
  std::vector<std::shared_ptr<Label>> found;
  for (const auto& view : cell.contentView()->subviews()) {
    // The cast yields null for a subview that isn't a label, so whatever else sits in the content
    // view is left out of the count and the indexes.
    if (auto label = std::dynamic_pointer_cast<Label>(view)) found.push_back(label);
  }
  return found;
}

// The value is the second label added. A row without one gives "(none)", so a case expecting ""
// passes when the value label is there and empty, and fails when it is absent.
std::string valueOf(TableViewCell& cell) {
  auto found = labels(cell);
  return found.size() < 2 ? "(none)" : found[1]->text();
}

TEST_F(SettingsTest, TheListOpensInAPopoverAndASecondPressClosesIt) {
  auto navigation = openSettings();
  ASSERT_NE(navigation, nullptr);
  auto list = listOf(*navigation);
  ASSERT_NE(list, nullptr);
  auto popover = platform::ui::Popover::visiblePopovers().back();
  EXPECT_EQ(popover->popoverContentSize().width, 320);
  // The popover's height follows the tab's view: a view 1004 high would give 904.
  EXPECT_EQ(popover->popoverContentSize().height, tab(0).view()->bounds().size.height - 100);
  EXPECT_EQ(list->title(), "Settings");
  ASSERT_NE(list->tableView(), nullptr);
  EXPECT_EQ(list->tableView()->dataSource(), list.get());

  // The same call that opened the list closes it while it is up. It goes to the delegate directly
  // because the openSettings() helper would return null here, with no popover left to look into.
  TimelineAppServices::getDelegate()->openSettings(tab(0));
  EXPECT_FALSE(popover->isPopoverVisible());
  // Pressed again: a new list.
  auto again = openSettings();
  ASSERT_NE(again, nullptr);
  // The old list is still held by this test, so its address can't be reused and a different
  // pointer proves that a new list was built.
  EXPECT_NE(listOf(*again), list);
}

TEST_F(SettingsTest, SectionsRowsAndHeaders) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  auto& table = *list->tableView();
  // The position in this table is the section number; each pair holds the expected row count and
  // the header title.
  const std::vector<std::pair<int, std::string>> sections = {
      {7, "General"}, {3, "View Options"}, {6, "Services"}, {1, "Follow Friday"}, {1, "Safari Bookmarklet"},
      {1, "About Veltrin HD"}, {1, "Clear Cached Images"}};
  // Fatal, because a different count would make the loop below, which uses fixed indexes 0 to 6,
  // meaningless.
  ASSERT_EQ(table.numberOfSections(), 7);
  for (int section = 0; section < 7; ++section) {
    EXPECT_EQ(table.numberOfRowsInSection(section), sections[section].first) << section;
    EXPECT_EQ(list->titleForHeader(table, section), sections[section].second);
  }
  // Section 7 is one past the last. The list must answer with no rows and no title instead of
  // reading beyond its own sections.
  EXPECT_EQ(list->numberOfRows(table, 7), 0);
  EXPECT_EQ(list->titleForHeader(table, 7), std::nullopt);

  struct RowLook {
    int section, row;
    const char* title;
    double titleWidth;
    TableViewCell::AccessoryType accessory;
    // False for the Clear Cache row alone among those listed; that row has its title label and
    // nothing else.
    bool hasValueLabel;
  };
  using A = TableViewCell::AccessoryType;
  const std::vector<RowLook> rows = {
      {0, 0, "Auto Rotate", 150, A::DisclosureIndicator, true},   {1, 1, "Font Size", 150, A::DisclosureIndicator, true},
      {2, 3, "SnippetExpansion", 150, A::DisclosureIndicator, true}, {3, 0, "Follow Friday", 200, A::DisclosureIndicator, true},
      {4, 0, "Install Bookmarklet", 200, A::None, true},          {5, 0, "Veltrin HD", 150, A::DisclosureIndicator, true},
      {6, 0, "Clear Cache", 150, A::None, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.title);
    // The cell is asked of the list, not of the table, so a row scrolled out of sight can be
    // examined like the others.
    auto c = cell(*list, table, r.section, r.row);
    auto found = labels(*c);
    // Stops the test before found[0] and found[1] are read from a list that is too short.
    ASSERT_EQ(found.size(), r.hasValueLabel ? 2u : 1u);
    EXPECT_EQ(found[0]->text(), r.title);
    EXPECT_EQ(found[0]->tag(), 1);
    EXPECT_EQ(found[0]->frame(), platform::ui::Rect(10, 0, r.titleWidth, 44));
    EXPECT_EQ(found[0]->font(), platform::graphics::Font::boldSystemFont(17));
    EXPECT_EQ(c->accessoryType(), r.accessory);
    EXPECT_EQ(c->selectionStyle(), TableViewCell::SelectionStyle::Gray);
    EXPECT_TRUE(c->reuseIdentifier().empty());
    if (r.hasValueLabel) {
      // A title 150 wide starting at 10 ends at 160, which leaves 20 points before the value at
      // 180. The value ends at 310, 10 points short of the popover's width of 320.
      EXPECT_EQ(found[1]->frame(), platform::ui::Rect(180, 0, 130, 44));
      EXPECT_EQ(found[1]->tag(), 1);
      EXPECT_EQ(found[1]->textColor(), platform::graphics::Color(0.31765, 0.4, 0.5686, 1.0));
      // The flexible left margin keeps the value at the right edge when the row becomes wider.
      EXPECT_EQ(found[1]->autoresizingMask(), platform::ui::View::FlexibleLeftMargin);
    }
  }
}

// The section titles read as drawn in either look (the list keeps its own colours) and their rows start
// below them: the lightest and darkest pixels over a title differ by at least 3:1.
TEST_F(SettingsTest, SectionTitlesReadAndTheirRowsStartBelowThem) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    // The theme is set before the list opens, so the list is built under the look being tested. 0
    // is the dark look and 1 the light one.
    delegate->setTheme(theme);
    auto navigation = openSettings();
    ASSERT_NE(navigation, nullptr);
    auto& table = *listOf(*navigation)->tableView();
    // Header frames and row positions are read below, so layout has to be finished first.
    platform::ui::TestDriver::layoutAndDisplayWindows();
    for (int section = 0; section < table.numberOfSections(); ++section) {
      SCOPED_TRACE(section);
      auto title = std::dynamic_pointer_cast<Label>(table.headerView(section));
      ASSERT_NE(title, nullptr);
      const auto area = title->frame();
      // Measures the title wrapped to its label's width with practically unlimited height. If a
      // wrapped title needs more height than the label has, part of it would be cut off.
      const auto text = platform::graphics::StringDrawing::sizeWithFont(
          title->text(), title->font(), platform::ui::Size{area.width(), 10000});
      EXPECT_LE(text.height, area.height()) << title->text() << " is cut";
      // The title may touch the top of its section's first row but not reach into it.
      EXPECT_LE(area.maxY(), table.rectForRow(IndexPath::forRow(0, section)).minY());

      table.setContentOffset({0, area.minY()});
      auto picture = platform::display::ViewRenderer().renderToImage(table);
      // Each starts at the opposite end of the 0 to 1 range, so the first pixel replaces both. An
      // area of one flat colour leaves them equal, a ratio of 1:1, and fails the check.
      double darkest = 1, lightest = 0;
      for (int y = 0; y < int(area.height()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
          const auto pixel = picture.pixel(x, y);
          const double l = relativeLuminance(pixel.r / 255.0, pixel.g / 255.0, pixel.b / 255.0);
          darkest = std::min(darkest, l);
          lightest = std::max(lightest, l);
        }
      }
      EXPECT_GE(contrastRatio(darkest, lightest), 3.0) << title->text();
    }
    // Needed between the two themes: with this popover still up, the next openSettings() would
    // close it and return null.
    TimelineAppServices::getDelegate()->openSettings(tab(0));  // closes it
  }
}

struct ValueCase {
  const char* label;
  // Changes the shared state before the row is built; each case touches just the field it is
  // about, and the change stays in place for the cases after it.
  std::function<void(VeltrinHDAppDelegate&)> set;
  int section, row;
  std::string shown;
};

TEST_F(SettingsTest, RowsShowTheSharedValuesAndNothingOutsideTheirRange) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  auto& table = *list->tableView();
  // The unusual values matter most here. Image hosts run from 0 to 4, so 5 and -1 probe both sides
  // and must show an empty value. For snippets 0 is off and even 7 reads as on, while the rotation
  // and read-later menu settings are the other way round, with 0 meaning on.
  const std::vector<ValueCase> cases = {
      {"rotation on", [](auto& a) { a.rotateMode = 0; }, 0, 0, "On"},
      {"rotation off", [](auto& a) { a.rotateMode = 1; }, 0, 0, "Off"},
      {"rotation unknown", [](auto& a) { a.rotateMode = 2; }, 0, 0, ""},
      {"load", [](auto& a) { a.tweetsToLoad = 100; }, 0, 1, "Recent 100"},
      {"refresh one minute", [](auto& a) { a.refreshMode = 1; }, 0, 2, "1 minute"},
      {"refresh five minutes", [](auto& a) { a.refreshMode = 5; }, 0, 2, "5 minutes"},
      {"refresh off", [](auto& a) { a.refreshMode = 6; }, 0, 2, ""},
      {"refresh zero", [](auto& a) { a.refreshMode = 0; }, 0, 2, ""},
      {"dark", [](auto& a) { a.setTheme(0); }, 1, 0, "Dark"},
      {"light", [](auto& a) { a.setTheme(1); }, 1, 0, "Light"},
      {"theme two reads light", [](auto& a) { a.setTheme(2); }, 1, 0, "Light"},
      {"full name", [](auto& a) { a.showNameOption = 0; }, 1, 2, "Full Name"},
      {"username", [](auto& a) { a.showNameOption = 1; }, 1, 2, "Username"},
      {"name option two", [](auto& a) { a.showNameOption = 2; }, 1, 2, "Full Name"},
      {"first image host", [](auto& a) { a.imageService = 0; }, 2, 0, "yFrog"},
      {"last image host", [](auto& a) { a.imageService = 4; }, 2, 0, "Twitgoo"},
      {"unknown image host", [](auto& a) { a.imageService = 5; }, 2, 0, ""},
      {"negative image host", [](auto& a) { a.imageService = -1; }, 2, 0, ""},
      {"own shortener", [](auto& a) { a.UrlShorteningService = 0; }, 2, 1, URLShortnrViewController::kBitLyName},
      {"other shortener", [](auto& a) { a.UrlShorteningService = 1; }, 2, 1, "TinyUrl"},
      {"shortener two", [](auto& a) { a.UrlShorteningService = 2; }, 2, 1, "TinyUrl"},
      {"snippets off", [](auto& a) { a.SnippetExpansion = 0; }, 2, 3, "Off"},
      {"snippets on", [](auto& a) { a.SnippetExpansion = 7; }, 2, 3, "On"},
      {"read-later menu on", [](auto& a) { a.ReadLaterMenu = 0; }, 2, 4, "On"},
      {"read-later menu off", [](auto& a) { a.ReadLaterMenu = 1; }, 2, 4, "Off"},
      {"read later", [](auto&) {}, 2, 2, ""},
      {"wacchen", [](auto&) {}, 2, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.set(*delegate);
    // Building the cell anew after each change makes the row read the current state, with no
    // reload of the table.
    auto row = cell(*list, table, c.section, c.row);
    EXPECT_EQ(valueOf(*row), c.shown);
  }
  // The size in force since launch, whatever was chosen since.
  std::string launched = std::to_string(VeltrinHDAppDelegate::fontSize()) + " pt";
  // Stores another size without touching the one in force; the row must go on showing the latter,
  // so it can't be reading the store.
  defaults().setInteger(27, SettingsKeys::fontsize);
  EXPECT_EQ(valueOf(*cell(*list, table, 1, 1)), launched);
}

struct SwitchCase {
  int row;
  const char* key;
  // A pointer to member, so that one loop can check a different field of the delegate for each
  // switch.
  int VeltrinHDAppDelegate::*field;
  // The stored number that means on. The badges setting is inverted: 0 is on and 1 is off. The off
  // value is 1 minus this one.
  long long storedWhenOn;
};

TEST_F(SettingsTest, SwitchesShowTheStoreAndWriteThrough) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  auto& table = *list->tableView();
  const std::vector<SwitchCase> cases = {{3, SettingsKeys::scrollToTop, &VeltrinHDAppDelegate::scrollToTop, 1},
                                         {4, SettingsKeys::badges, &VeltrinHDAppDelegate::badges, 0},
                                         {5, SettingsKeys::soundonoff, &VeltrinHDAppDelegate::soundOnOff, 1},
                                         {6, SettingsKeys::split, &VeltrinHDAppDelegate::split, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Builds the row again on each call, so the switch reflects the store at that moment. The
    // returned pointer keeps the switch alive after its cell is gone.
    auto switchOf = [&] {
      auto row = cell(*list, table, 0, c.row);
      EXPECT_EQ(valueOf(*row), "");
      return std::dynamic_pointer_cast<platform::ui::Switch>(row->accessoryView());
    };
    // Only the one stored value counts as on; 2 shows off.
    for (long long stored : {0LL, 1LL, 2LL}) {
      // Writes to the store and not to the shared field, so the switch's state shows which of the
      // two the row reads.
      defaults().setInteger(stored, c.key);
      auto control = switchOf();
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->isOn(), stored == c.storedWhenOn) << stored;
    }
    // Begins from off, so the first toggle turns the switch on: the badges row starts from a
    // stored 1, the other three from 0.
    defaults().setInteger(c.storedWhenOn == 1 ? 0 : 1, c.key);
    auto control = switchOf();
    ASSERT_FALSE(control->isOn());
    ASSERT_TRUE(TestDriver::toggle(*control));
    // storedInteger() resets the standard defaults before reading, so the value must have been
    // written out and not merely kept in memory.
    EXPECT_EQ(storedInteger(c.key), c.storedWhenOn);
    EXPECT_EQ((*delegate).*c.field, c.storedWhenOn);
    ASSERT_TRUE(TestDriver::toggle(*control));
    // The second toggle goes back to off: 1 - 0 = 1 for badges, 1 - 1 = 0 for the others.
    EXPECT_EQ(storedInteger(c.key), 1 - c.storedWhenOn);
    EXPECT_EQ((*delegate).*c.field, 1 - c.storedWhenOn);
  }
}

TEST_F(SettingsTest, TurningBadgesOffClearsTheTabBadgesAtOnce) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  // For badges 0 means on, so the first toggle below is the one that turns them off.
  defaults().setInteger(0, SettingsKeys::badges);
  auto control = std::dynamic_pointer_cast<platform::ui::Switch>(cell(*list, *list->tableView(), 0, 4)->accessoryView());
  // Drops the calls recorded during launch and opening, so the counts below come from the toggle
  // alone.
  clearTabCalls();
  ASSERT_TRUE(TestDriver::toggle(*control));  // off
  // The first three tabs are cleared once each; the other three must not be asked at all.
  for (int index : {0, 1, 2}) EXPECT_EQ(countCalls(index, "clearBadges"), 1) << index;
  for (int index : {3, 4, 5}) EXPECT_EQ(countCalls(index, "clearBadges"), 0) << index;
  clearTabCalls();
  ASSERT_TRUE(TestDriver::toggle(*control));  // on again: the tabs set their badges themselves later
  for (int index = 0; index < 6; ++index) EXPECT_EQ(countCalls(index, "clearBadges"), 0) << index;
}

struct PushCase {
  int section, row;
  // A type_index can be stored in a table and compared, which a plain type_info reference doesn't
  // allow as easily.
  std::type_index screen;
};

TEST_F(SettingsTest, RowsPushTheirScreensOntoThePopoversStack) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  auto& table = *list->tableView();
  const std::vector<PushCase> cases = {
      {0, 0, typeid(RotateSelectionViewController)}, {0, 1, typeid(TweetsToLoadViewController)},
      {0, 2, typeid(RefreshRateViewController)},     {1, 0, typeid(ThemeSelectViewController)},
      {1, 1, typeid(FontSizeViewController)},        {1, 2, typeid(NameDisplayViewController)},
      {2, 0, typeid(ImageServiceViewController)},    {2, 1, typeid(URLShortnrViewController)},
      {2, 2, typeid(ReadLaterViewController)},       {2, 3, typeid(SnippetExpansionViewController)},
      {2, 4, typeid(ReadLaterMenuViewController)},   {2, 5, typeid(WacchenView)},
      {3, 0, typeid(FFViewController)},              {5, 0, typeid(AboutViewController)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.section) + "," + std::to_string(c.row));
    ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(c.row, c.section)));
    // The row must not stay highlighted behind the screen it opened.
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // Applied to a reference to a polymorphic object, typeid gives the object's real class. The
    // match is exact, so a subclass of the expected screen would fail.
    auto& pushed = *navigation->topViewController();
    EXPECT_EQ(std::type_index(typeid(pushed)), c.screen);
    // Returns to the list before the next case; otherwise the stack would hold three screens and
    // the size check above would fail.
    navigation->popViewControllerAnimated(false);
  }
  // The switch rows only deselect.
  for (int row = 3; row <= 6; ++row) {
    ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(row, 0)));
    // One controller on the stack means the list is still on top and nothing was pushed.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
  }
}

TEST_F(SettingsTest, AChoiceShowsOnTheListWhenItComesBack) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  auto& table = *list->tableView();
  // 6 shows as an empty value, so the "3 minutes" at the end can't be a leftover from before the
  // choice.
  delegate->refreshMode = 6;
  table.reloadData();
  ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(2, 0)));
  auto rates = std::dynamic_pointer_cast<RefreshRateViewController>(navigation->topViewController());
  ASSERT_NE(rates, nullptr);
  ASSERT_TRUE(TestDriver::selectRow(*rates->tableView(), IndexPath::forRow(2, 0)));
  // Forgets the changes made so far, so that any found after the pop were caused by the list
  // coming back.
  table.clearChanges();
  navigation->popViewControllerAnimated(false);
  ASSERT_FALSE(table.changes().empty());
  // This asks the table for the cell it is showing. The cell() helper would build a fresh one and
  // pass even if the list on screen had never been updated.
  auto shown = table.cellForRow(IndexPath::forRow(2, 0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(valueOf(*shown), "3 minutes");
}

TEST_F(SettingsTest, TheBookmarkletOpensInTheBrowser) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  ASSERT_TRUE(TestDriver::selectRow(*list->tableView(), IndexPath::forRow(0, 4)));
  ASSERT_EQ(Application::shared().openedURLs().size(), 1u);
  const std::string opened = Application::shared().openedURLs().back();
  // With a start position of 0, rfind can match at the very beginning only, which makes this a
  // prefix test.
  EXPECT_EQ(opened.rfind("http://", 0), 0u) << opened;
  EXPECT_NE(opened.find("/___.html?"), std::string::npos) << opened;
  // The query is the bookmarklet itself, which comes back to the program through its own scheme.
  auto url = platform::foundation::URL::parse(opened);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), "/___.html");
  // Compares the raw text after the first question mark, so a percent-escaped quote or colon in
  // the query would not match.
  EXPECT_EQ(opened.substr(opened.find('?') + 1), "javascript:window.location='veltrin://'+window.location");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SettingsTest, ClearCacheAsksFirstAndYesCompactsTheCache) {
  auto navigation = openSettings();
  auto list = listOf(*navigation);
  // Held by this test as well as by the store. The unused picture below has the store as its one
  // holder, which is the difference that clearing the cache must respect.
  auto kept = std::make_shared<const platform::graphics::Image>();
  // Puts both pictures in place, selects the row and presses the button at the given index, 0 for
  // No and 1 for Yes. A failed ASSERT in here leaves the lambda but not the test, so the checks
  // after each call still run.
  auto answer = [&](int index) {
    delegate->imageStore()["http://img/kept.png"] = kept;
    delegate->imageStore()["http://img/unused.png"] = std::make_shared<const platform::graphics::Image>();
    ASSERT_TRUE(TestDriver::selectRow(*list->tableView(), IndexPath::forRow(0, 6)));
    auto alert = lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Clear Cache");
    EXPECT_EQ(alert->message(), "This will clear any excessive data stored locally on your device. Proceed?");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    ASSERT_TRUE(alert->tapButton(index));
  };
  answer(0);
  // No leaves both pictures in the store.
  EXPECT_EQ(delegate->imageStore().size(), 2u);
  answer(1);
  EXPECT_EQ(delegate->imageStore().size(), 1u);
  EXPECT_EQ(delegate->imageStore().count("http://img/kept.png"), 1u);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // Answering the alert leaves the settings popover open.
  EXPECT_TRUE(platform::ui::Popover::visiblePopovers().size() == 1);
}

TEST_F(SettingsTest, RotationFollowsTheSettingAndRecordsTheOrientation) {
  auto navigation = openSettings();
  using platform::ui::Device;
  // The list comes from the open popover; the other four are created directly and never pushed, as
  // the rotation methods are called on them by hand.
  const std::vector<std::shared_ptr<SettingsScreen>> screens = {
      listOf(*navigation), std::make_shared<AboutViewController>(), std::make_shared<FFViewController>(),
      std::make_shared<ReadLaterViewController>(), std::make_shared<ThemeSelectViewController>()};
  for (const auto& screen : screens) {
    SCOPED_TRACE(typeid(*screen).name());
    // Mode 1 is rotation off: upright portrait is accepted, upside down and landscape are refused.
    // Mode 0 below lets landscape through.
    delegate->rotateMode = 1;
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(Device::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(Device::PortraitUpsideDown));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(Device::LandscapeLeft));
    delegate->rotateMode = 0;
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(Device::LandscapeRight));
    screen->willAnimateRotationToInterfaceOrientation(Device::LandscapeLeft, 0.3);
    EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 1);
    // Follows a landscape turn, so the recorded value has to change from 1 back to 0. Upside down
    // counts as portrait: what is recorded is landscape or not, not the exact orientation.
    screen->willAnimateRotationToInterfaceOrientation(Device::PortraitUpsideDown, 0.3);
    EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 0);
  }
}

TEST_F(SettingsTest, AMemoryWarningDropsOnlyAvatarsNothingElseHolds) {
  auto navigation = openSettings();
  // The second holder that must save this picture; "loose" has none besides the store.
  auto held = std::make_shared<const platform::graphics::Image>();
  delegate->imageStore()["held"] = held;
  delegate->imageStore()["loose"] = std::make_shared<const platform::graphics::Image>();
  platform::ui::TestDriver::memoryWarning();
  // Counts the whole store, so no other picture may survive the warning either.
  EXPECT_EQ(delegate->imageStore().size(), 1u);
  EXPECT_EQ(delegate->imageStore().count("held"), 1u);
}

}  // namespace
}  // namespace veltrin::testing
