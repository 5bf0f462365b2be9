// The settings choice screens pushed from the settings list: each choice moves the checkmark, writes the
// shared state and the store at once and applies itself; the read-later, shortener-account and
// Follow-Friday screens.
#include <functional>

#include "Classes/shell/AboutViewController.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "Classes/shell/FFViewController.h"
#include "Classes/shell/FontSizeViewController.h"
#include "Classes/shell/HomeButtonColorsViewController.h"
#include "Classes/shell/ImageServiceViewController.h"
#include "Classes/shell/NameDisplayViewController.h"
#include "Classes/shell/ReadLaterMenuViewController.h"
#include "Classes/shell/ReadLaterViewController.h"
#include "Classes/shell/RefreshRateViewController.h"
#include "Classes/shell/RotateSelectionViewController.h"
#include "Classes/shell/SnippetExpansionViewController.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/shell/ThemeSelectViewController.h"
#include "Classes/views/BundleImages.h"
#include "Classes/shell/TweetsToLoadViewController.h"
#include "Classes/shell/URLShortnrViewController.h"
#include "Classes/shell/VideoServiceViewController.h"
#include "SettingsTestSupport.h"
#include "platform/ui/Device.h"
#include "platform/ui/TextField.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;
using platform::ui::TableViewCell;
using platform::ui::TestDriver;
using Check = TableViewCell::AccessoryType;

// Opens the settings for each test and pushes choice screens onto their navigation controller, as
// the list would. Tests then select rows through the test driver and compare the checkmarks, the
// shared state and the store.
class SettingsChoiceTest : public SettingsTest {
 public:
  // Public because the lambdas in the case table call it through a SettingsChoiceTest reference,
  // which a test class derived from the fixture could not do with a protected member. The returned
  // pointer keeps the screen usable after it has been popped.
  template <typename Screen>
  std::shared_ptr<Screen> push() {
    auto screen = std::make_shared<Screen>();
    navigation->pushViewController(screen, false);
    screen->view();
    return screen;
  }

 protected:
  // A failed assertion here keeps the test body from running, so the tests can use the navigation
  // controller without checking it again.
  void SetUp() override {
    SettingsTest::SetUp();
    navigation = openSettings();
    ASSERT_NE(navigation, nullptr);
  }
  // The rows that carry a checkmark.
  template <typename Screen>
  std::vector<int> checked(Screen& screen, platform::ui::TableView& table, int section = 0) {
    // Asks the screen for the cell of each row in the section instead of looking at what is
    // displayed. A second call after a change therefore reflects the new state, and comparing the
    // whole list catches an old checkmark that was left behind.
    std::vector<int> rows;
    for (int row = 0; row < screen.numberOfRows(table, section); ++row) {
      if (cell(screen, table, section, row)->accessoryType() == Check::Checkmark) rows.push_back(row);
    }
    return rows;
  }

  // The controller inside the settings popover; the pushed screens pile up on it unless a test
  // pops them.
  std::shared_ptr<platform::ui::NavigationController> navigation;
};

// Describes one choice screen: how to open it, what it lists, which row to choose and what that
// must store. The row and the stored value are separate because they can differ: row 2 of the
// tweet counts stores 200, and row 0 of the refresh rates stores 1.
struct ChoiceCase {
  const char* label;
  std::function<std::shared_ptr<SingleChoiceViewController>(SettingsChoiceTest&)> open;
  std::string title;
  std::vector<std::string> options;
  int row;
  const char* key;
  long long stored;
  // A pointer to member lets one loop check a different property of the delegate for each case.
  int VeltrinHDAppDelegate::*field;  // null: no shared property
};

TEST_F(SettingsChoiceTest, AChoiceMovesTheCheckmarkAndWritesTheSharedStateAndTheStore) {
  // The option lists are complete and in screen order, since both the row count and each row's
  // text are compared. The shortener's last entry opens the account form instead of being a
  // choice, so that case picks row 1.
  const std::vector<ChoiceCase> cases = {
      {"rotate", [](auto& t) { return t.template push<RotateSelectionViewController>(); }, "Auto Rotate", {"On", "Off"}, 1,
       SettingsKeys::rotateMode, 1, &VeltrinHDAppDelegate::rotateMode},
      {"load", [](auto& t) { return t.template push<TweetsToLoadViewController>(); }, "Load Tweets",
       {"Load Recent 50 Tweets", "Load Recent 100 Tweets", "Load Recent 200 Tweets"}, 2, SettingsKeys::tweetsToLoad, 200,
       &VeltrinHDAppDelegate::tweetsToLoad},
      {"refresh", [](auto& t) { return t.template push<RefreshRateViewController>(); }, "Auto Refresh Rate",
       {"1 minute", "2 minutes", "3 minutes", "4 minutes", "5 minutes", "Off"}, 0, SettingsKeys::refreshMode, 1,
       &VeltrinHDAppDelegate::refreshMode},
      {"name", [](auto& t) { return t.template push<NameDisplayViewController>(); }, "Show Name Option",
       {"Full Name", "Username"}, 1, SettingsKeys::showNameOption, 1, &VeltrinHDAppDelegate::showNameOption},
      {"image", [](auto& t) { return t.template push<ImageServiceViewController>(); }, "Image Service",
       {"yFrog", "TwitPic", "Posterous", "Mobypicture", "Twitgoo"}, 3, SettingsKeys::imageService, 3,
       &VeltrinHDAppDelegate::imageService},
      {"shortener", [](auto& t) { return t.template push<URLShortnrViewController>(); }, "URL Shortener",
       {URLShortnrViewController::kBitLyName, "TinyURL", URLShortnrViewController::kAccountRow}, 1,
       SettingsKeys::UrlShorteningService, 1, &VeltrinHDAppDelegate::UrlShorteningService},
      {"snippets", [](auto& t) { return t.template push<SnippetExpansionViewController>(); }, "Snippet Expansion",
       {"Off", "On"}, 1, SettingsKeys::SnippetExpansion, 1, &VeltrinHDAppDelegate::SnippetExpansion},
      {"read-later menu", [](auto& t) { return t.template push<ReadLaterMenuViewController>(); }, "Read Later Menu",
       {"On", "Off"}, 1, SettingsKeys::ReadLaterMenu, 1, &VeltrinHDAppDelegate::ReadLaterMenu},
      {"video", [](auto& t) { return t.template push<VideoServiceViewController>(); }, "Video Service",
       {"yFrog", "Posterous", "TwitVid"}, 2, SettingsKeys::videoService, 2, &VeltrinHDAppDelegate::videoService},
      {"colours", [](auto& t) { return t.template push<HomeButtonColorsViewController>(); }, "Button Colors",
       {"Default", "Blue", "Pink", "Purple", "Green", "Red", "Yellow", "Orange"}, 7, SettingsKeys::buttonColors, 7,
       &VeltrinHDAppDelegate::buttonColors},
      {"theme", [](auto& t) { return t.template push<ThemeSelectViewController>(); }, "Theme", {"Dark", "Light"}, 1,
       SettingsKeys::theme, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The screen goes onto the shared navigation stack and is popped at the end of the pass, so
    // each case starts from the same place.
    auto screen = c.open(*this);
    auto& table = *screen->tableView();
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_EQ(table.style(), platform::ui::TableView::Style::Grouped);
    ASSERT_EQ(screen->numberOfRows(table, 0), static_cast<int>(c.options.size()));
    for (int row = 0; row < static_cast<int>(c.options.size()); ++row) {
      auto shown = cell(*screen, table, 0, row);
      EXPECT_EQ(shown->textLabel()->text(), c.options[row]);
      EXPECT_EQ(shown->selectionStyle(), TableViewCell::SelectionStyle::Gray);
    }
    ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(c.row, 0)));
    // Comparing with a list of one row proves two things at once: the chosen row is marked, and
    // the row marked before no longer is.
    EXPECT_EQ(checked(*screen, table), std::vector<int>{c.row});
    // The highlight must be cleared after the choice, leaving the checkmark as the sign of what is
    // set.
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    // The theme case has a null member pointer, which must not be applied to the delegate; its
    // choice is checked through the store alone.
    if (c.field) {
      EXPECT_EQ((*delegate).*c.field, c.stored);
    }
    EXPECT_EQ(storedInteger(c.key), c.stored);
    navigation->popViewControllerAnimated(false);
  }
}

TEST_F(SettingsChoiceTest, HeadersAndTheOneFooter) {
  auto load = push<TweetsToLoadViewController>();
  EXPECT_EQ(load->titleForHeader(*load->tableView(), 0), "At Startup");
  auto rates = push<RefreshRateViewController>();
  EXPECT_EQ(rates->titleForHeader(*rates->tableView(), 0), "Refresh Tweets Every");
  auto menu = push<ReadLaterMenuViewController>();
  // A missing header is an absent value, not an empty string, and the same holds for the footer of
  // the refresh rates.
  EXPECT_EQ(menu->titleForHeader(*menu->tableView(), 0), std::nullopt);
  EXPECT_EQ(menu->titleForFooter(*menu->tableView(), 0),
            "This allows you to turn the 'Read Later' menu On or Off.\n"
            "The 'Read Later' appears when clicking on a link within the detailed tweet view.");
  EXPECT_EQ(rates->titleForFooter(*rates->tableView(), 0), std::nullopt);
}

TEST_F(SettingsChoiceTest, RefreshChoicesRestartOrStopTheTimer) {
  auto rates = push<RefreshRateViewController>();
  // No timer may run beforehand; otherwise the check after the choice would not show that the
  // choice started it.
  ASSERT_FALSE(delegate->isTimerRunning());
  ASSERT_TRUE(TestDriver::selectRow(*rates->tableView(), IndexPath::forRow(1, 0)));  // 2 minutes
  ASSERT_TRUE(delegate->isTimerRunning());
  clearTabCalls();
  // Two minutes are 120 seconds: after 119 nothing has been fetched, and one second more brings
  // exactly one fetch by the home tab.
  clock.advance(119);
  EXPECT_EQ(countCalls(0, "getTimeline"), 0);
  clock.advance(1);
  EXPECT_EQ(countCalls(0, "getTimeline"), 1);
  ASSERT_TRUE(TestDriver::selectRow(*rates->tableView(), IndexPath::forRow(5, 0)));  // Off
  // Rates are stored as the row plus one, so Off, in row 5, is stored as 6.
  EXPECT_EQ(storedInteger(SettingsKeys::refreshMode), 6);
  EXPECT_FALSE(delegate->isTimerRunning());
  clearTabCalls();
  // At the former rate, 600 seconds would have brought 600 / 120 = 5 fetches, so a timer left
  // running would show up here.
  clock.advance(600);
  EXPECT_EQ(countCalls(0, "getTimeline"), 0);
}

TEST_F(SettingsChoiceTest, ChoicesTakeEffectAcrossTheProgram) {
  // Rotation off: portrait from now on, even when held in landscape.
  VeltrinHDAppDelegate::setcurrentOrientation(1);
  auto rotate = push<RotateSelectionViewController>();
  ASSERT_TRUE(TestDriver::selectRow(*rotate->tableView(), IndexPath::forRow(1, 0)));
  EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 0);
  EXPECT_FALSE(rotate->shouldAutorotateToInterfaceOrientation(platform::ui::Device::LandscapeLeft));
  EXPECT_TRUE(rotate->shouldAutorotateToInterfaceOrientation(platform::ui::Device::Portrait));
  // Landscape is set again before choosing On, to show that this choice leaves the current
  // orientation alone.
  VeltrinHDAppDelegate::setcurrentOrientation(1);
  ASSERT_TRUE(TestDriver::selectRow(*rotate->tableView(), IndexPath::forRow(0, 0)));
  EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 1);

  // The name option reloads every tab but the messages.
  auto names = push<NameDisplayViewController>();
  // Forgets the calls recorded so far, so that the counts below belong to this choice.
  clearTabCalls();
  ASSERT_TRUE(TestDriver::selectRow(*names->tableView(), IndexPath::forRow(1, 0)));
  // Exactly one reload per tab is expected, so a tab reloaded twice fails as well. Index 2 is the
  // messages tab, which is checked separately for none.
  for (int index : {0, 1, 3, 4, 5}) EXPECT_EQ(countCalls(index, "reloadTable"), 1) << index;
  EXPECT_EQ(countCalls(2, "reloadTable"), 0);

  // The theme applies at once, and again when the marked row is chosen again.
  auto theme = push<ThemeSelectViewController>();
  // The second pass chooses the row that is already marked. The calls are cleared in each pass, so
  // skipping an unchanged choice would give a count of 0 and fail.
  for (int pass = 0; pass < 2; ++pass) {
    clearTabCalls();
    ASSERT_TRUE(TestDriver::selectRow(*theme->tableView(), IndexPath::forRow(1, 0)));
    EXPECT_EQ(VeltrinHDAppDelegate::theTheme(), 1);
    EXPECT_EQ(countCalls(0, "setTheme"), 1);
  }
  ASSERT_TRUE(TestDriver::selectRow(*theme->tableView(), IndexPath::forRow(0, 0)));
  EXPECT_EQ(VeltrinHDAppDelegate::theTheme(), 0);
}

// The conversation's self-drawn cells take their look from the class: a theme chosen on the theme
// screen rebuilds it, so the cells on screen draw the new look at their next drawing.
TEST_F(SettingsChoiceTest, AChosenThemeReachesTheConversationCells) {
  installScreenMakers(ShellScreens::current());
  // Compares backgrounds by their centre pixel, which is enough as long as the two pictures differ
  // there.
  auto middlePixel = [](const platform::graphics::Image& image) {
    return image.pixel(image.pixelWidth() / 2, image.pixelHeight() / 2);
  };
  const auto light = middlePixel(BundleImages::named("cellBack0.png"));
  const auto dark = middlePixel(BundleImages::named("cellBackDark2.png"));
  // With equal centre pixels the checks below would pass whichever background was in use, so the
  // test stops here in that case.
  ASSERT_NE(light, dark);
  auto theme = push<ThemeSelectViewController>();
  struct Case {
    int row;
    platform::graphics::Image::RGBA background;
  };
  // Row 1 is Light and row 0 is Dark. Choosing both in turn makes the second step replace the look
  // that the first one built.
  for (const Case& c : {Case{1, light}, Case{0, dark}}) {
    ASSERT_TRUE(TestDriver::selectRow(*theme->tableView(), IndexPath::forRow(c.row, 0)));
    // The look is fetched again after each choice, so what is checked is the rebuilt one. The name
    // font keeps its size of 18 in both themes.
    EXPECT_EQ(middlePixel(FirstLastExampleTableViewCell::look().background), c.background) << c.row;
    EXPECT_EQ(FirstLastExampleTableViewCell::look().nameFont.pointSize(), 18) << c.row;
  }
}

TEST_F(SettingsChoiceTest, StoredValuesOutsideTheOptionsMarkNoRow) {
  // 75 lies between the options 50 and 100; it must mark neither, rather than the nearest one.
  delegate->tweetsToLoad = 75;
  auto load = push<TweetsToLoadViewController>();
  EXPECT_TRUE(checked(*load, *load->tableView()).empty());
  // The same screen is asked again without being reopened, so its checkmark has to follow the
  // delegate's current value.
  delegate->tweetsToLoad = 100;
  EXPECT_EQ(checked(*load, *load->tableView()), std::vector<int>{1});

  // The valid themes are 0 and 1, so 2 and -1 test just past each end. This value is put into the
  // store, not the shared state, and a new screen is opened for each.
  for (long long stored : {2LL, -1LL}) {
    defaults().setInteger(stored, SettingsKeys::theme);
    auto theme = push<ThemeSelectViewController>();
    EXPECT_TRUE(checked(*theme, *theme->tableView()).empty()) << stored;
  }
  // The sizes end at 28, so 40 matches no row; choosing row 0 then replaces it with 15.
  defaults().setInteger(40, SettingsKeys::fontsize);
  auto sizes = push<FontSizeViewController>();
  EXPECT_TRUE(checked(*sizes, *sizes->tableView()).empty());
  // A choice writes a valid value again.
  ASSERT_TRUE(TestDriver::selectRow(*sizes->tableView(), IndexPath::forRow(0, 0)));
  EXPECT_EQ(storedInteger(SettingsKeys::fontsize), 15);
}

TEST_F(SettingsChoiceTest, EveryFontSizeChoiceExplainsTheRestart) {
  defaults().setInteger(18, SettingsKeys::fontsize);
  // Remembers the size the running program uses, to be compared at the end, after a different one
  // has been stored.
  const int launched = VeltrinHDAppDelegate::fontSize();
  auto sizes = push<FontSizeViewController>();
  auto& table = *sizes->tableView();
  // From 15 to 28 inclusive makes 14 sizes, so a row is the size less 15: the stored 18 marks row
  // 3, and row 13 stands for 28.
  ASSERT_EQ(sizes->sizes().size(), 14u);
  EXPECT_EQ(sizes->sizes().front(), "15 pt");
  EXPECT_EQ(sizes->sizes().back(), "28 pt");
  EXPECT_EQ(sizes->fontSet(), 18);
  EXPECT_EQ(checked(*sizes, table), std::vector<int>{3});
  // The same row is chosen twice on purpose: the notice must come up again even though the size
  // does not change.
  for (int row : {13, 13}) {
    ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(row, 0)));
    auto alert = lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Notice!");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"Done"});
    EXPECT_EQ(alert->message(),
              "Font size will only take effect after a full restart of Veltrin:\n\n"
              " 1. Kill Veltrin via the Application Task Bar (Accessed by Double Clicking the Home Button) \n"
              " 2. Press and hold on the Veltrin icon within the task bar.\n"
              " 3. Press the red button at the top left corner of the Veltrin icon.\n"
              " 4. Now go ahead and start Veltrin again.");
    // The notice is closed before the next pass, so that the pass has to bring up its own.
    alert->tapButton(0);
    EXPECT_EQ(sizes->fontSet(), 28);
    EXPECT_EQ(checked(*sizes, table), std::vector<int>{13});
    EXPECT_EQ(storedInteger(SettingsKeys::fontsize), 28);
  }
  // The new size is in the store, but the running program keeps the one it had, which is what the
  // notice tells the user.
  EXPECT_EQ(VeltrinHDAppDelegate::fontSize(), launched);
}

TEST_F(SettingsChoiceTest, TheShortenerAccountRowOpensTheKeyFormAndStoresNothing) {
  // The shared state and the store both start at TinyURL, so a change to either caused by tapping
  // the account row would be noticed.
  delegate->UrlShorteningService = 1;
  defaults().setInteger(1, SettingsKeys::UrlShorteningService);
  auto shortener = push<URLShortnrViewController>();
  auto& table = *shortener->tableView();
  ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(2, 0)));
  EXPECT_NE(std::dynamic_pointer_cast<BitLyApiKeyViewController>(tabs().modalViewController()), nullptr);
  EXPECT_EQ(tabs().modalViewController()->modalPresentationStyle(), platform::ui::ViewController::FormSheet);
  EXPECT_EQ(delegate->UrlShorteningService, 1);
  EXPECT_EQ(storedInteger(SettingsKeys::UrlShorteningService), 1);
  // Row 2 was tapped, but the checkmark stays on row 1 because the account row is not itself a
  // service.
  EXPECT_EQ(checked(*shortener, table), std::vector<int>{1});
  EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
}

TEST_F(SettingsChoiceTest, ReadLaterRowsShowStoredLoginsAndOpenTheirForms) {
  auto readLater = std::make_shared<ReadLaterViewController>();
  navigation->pushViewController(readLater, false);
  ASSERT_NE(readLater->tableView(), nullptr);
  auto& table = *readLater->tableView();
  EXPECT_EQ(readLater->title(), "Read Later Settings");
  EXPECT_EQ(readLater->titleForFooter(table, 0), "Tap to Setup Service");
  // No login is stored at the start, so neither service is marked; the checkmarks below come from
  // the values this test writes.
  EXPECT_TRUE(checked(*readLater, table).empty());
  EXPECT_EQ(cell(*readLater, table, 0, 0)->textLabel()->text(), "Instapaper");
  EXPECT_EQ(cell(*readLater, table, 0, 1)->textLabel()->text(), "Read It Later");
  // Any stored name counts, even an empty one.
  defaults().setObject(Value(std::string("")), SettingsKeys::ReadItLaterLogin);
  // What counts is that the key is present, not its text. Testing for a non-empty login would
  // leave row 1 unmarked here.
  EXPECT_EQ(checked(*readLater, table), std::vector<int>{1});
  defaults().setObject(Value(std::string("\"me\" שלום 🎉")), SettingsKeys::InstaPaperLogin);
  EXPECT_EQ(checked(*readLater, table), (std::vector<int>{0, 1}));

  // The form that comes up is recognised by its title; the order matches the rows, Instapaper
  // first.
  const std::vector<std::string> forms = {"InstaPaperViewController", "ReadItLaterViewController"};
  for (int row = 0; row < 2; ++row) {
    ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(row, 0)));
    auto* form = presented();
    ASSERT_NE(form, nullptr) << row;
    EXPECT_EQ(form->title(), forms[row]);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    // Each form is closed before the next row is chosen, so the form found in the second pass is
    // the one that row opened.
    tabs().dismissModalViewControllerAnimated(false);
  }
}

TEST_F(SettingsChoiceTest, FollowFridayKeepsThePrefixAndTheCount) {
  // Stored before the screen is opened, so that its first checkmarks come from this value. Row
  // numbers serve as counts: 3 marks row 3.
  defaults().setInteger(3, SettingsKeys::ffnumber);
  auto ff = push<FFViewController>();
  auto& table = *ff->tableView();
  ASSERT_EQ(ff->numberOfSections(table), 2);
  EXPECT_EQ(ff->numberOfRows(table, 0), 1);
  EXPECT_EQ(ff->numberOfRows(table, 1), 11);
  EXPECT_EQ(ff->titleForHeader(table, 0), "Follow Friday Prefix");
  EXPECT_EQ(ff->titleForHeader(table, 1), "Random Suggested @Contacts");
  EXPECT_EQ(ff->titleForFooter(table, 0), "Examples: #FF, #FollowFriday");
  EXPECT_EQ(ff->titleForFooter(table, 1),
            "Select the number of random contacts you would like to suggest when clicking the '#FF' button in "
            "Contacts View.");
  EXPECT_EQ(cell(*ff, table, 1, 0)->textLabel()->text(), "0  Contacts");
  EXPECT_EQ(checked(*ff, table, 1), std::vector<int>{3});

  // Row 0 is a valid count.
  ASSERT_TRUE(TestDriver::selectRow(table, IndexPath::forRow(0, 1)));
  EXPECT_EQ(storedInteger(SettingsKeys::ffnumber), 0);
  EXPECT_EQ(checked(*ff, table, 1), std::vector<int>{0});

  // The prefix row is asked for before its text field is fetched and checked.
  auto fieldCell = cell(*ff, table, 0, 0);
  auto field = ff->usernameValue();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->frame(), platform::ui::Rect(10, 12, 300, 25));
  EXPECT_EQ(field->placeholder(), "#FF Prefix");
  EXPECT_EQ(field->tag(), 1);
  EXPECT_EQ(fieldCell->selectionStyle(), TableViewCell::SelectionStyle::None);

  // Covers an empty prefix, quotes with a tab and a line break, right-to-left text with an emoji,
  // and ten kilobytes. The long one comes last and is the value that the refused text further down
  // must leave in place.
  const std::vector<std::string> prefixes = {"#FF", "", "\"#ff\"\t\n שלום 🎉", std::string(10 * 1024, 'f')};
  for (const auto& prefix : prefixes) {
    // The trace shows at most 20 bytes, so a failure in the long case does not print all 10240.
    SCOPED_TRACE(prefix.substr(0, 20));
    field->setText(prefix);
    EXPECT_TRUE(ff->textFieldShouldReturn(*field));
    // Reads the file anew in each pass, so that text which cannot be read back from it fails at
    // once.
    veltrin::testing::resetStandardUserDefaults();
    EXPECT_EQ(defaults().stringForKey(SettingsKeys::followfriday), prefix);
  }
  // A character the settings file cannot carry is refused; what was stored before stays readable.
  field->setText("#ff\x01");
  ff->textFieldShouldReturn(*field);
  veltrin::testing::resetStandardUserDefaults();
  EXPECT_EQ(defaults().stringForKey(SettingsKeys::followfriday), std::string(10 * 1024, 'f'));
  // The count stored earlier is still 0, the row chosen above, though an absent number might read
  // the same; the long prefix is the stronger sign that the file can be read.
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::ffnumber), 0);
  // Going back without Return keeps what was typed.
  field->setText("#FollowFriday");
  // Popping the screen is all that happens here: neither Return nor a direct call to a
  // disappearance method is made, so the pop itself must lead to the text being stored.
  navigation->popViewControllerAnimated(false);
  veltrin::testing::resetStandardUserDefaults();
  EXPECT_EQ(defaults().stringForKey(SettingsKeys::followfriday), "#FollowFriday");
  // The next opening shows it.
  auto again = push<FFViewController>();
  // As with the first screen, the row is asked for before the field is used; the appearance call
  // follows by hand, and then the stored prefix must be in the field.
  auto againCell = cell(*again, *again->tableView(), 0, 0);
  again->viewDidAppear(false);
  ASSERT_NE(again->usernameValue(), nullptr);
  EXPECT_EQ(again->usernameValue()->text(), "#FollowFriday");
}

// A navigation controller that asks the list, a choice, the read-later services or the about screen
// before showing it gets no toolbar and a shown navigation bar in the look's bar tint.
TEST_F(SettingsChoiceTest, SettingsScreensShowTheBarInTheLooksTintWithoutAToolbar) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    // The theme is set before the choice screens are made, so they are built under the theme they
    // are checked with.
    delegate->setTheme(theme);
    // A braced list is evaluated from left to right, so the settings list is fetched before this
    // pass pushes its three screens.
    const std::vector<std::pair<const char*, std::shared_ptr<platform::ui::ViewController>>> screens = {
        {"list", listOf(*navigation)},
        {"choice", push<RefreshRateViewController>()},
        {"read later", push<ReadLaterViewController>()},
        {"about", push<AboutViewController>()},
    };
    for (const auto& [label, screen] : screens) {
      SCOPED_TRACE(label);
      ASSERT_NE(screen, nullptr);
      // The screens are held as plain view controllers, so the cast finds out whether each one can
      // answer a navigation controller. The assertion stops the test if one cannot.
      auto* answer = dynamic_cast<platform::ui::NavigationControllerDelegate*>(screen.get());
      ASSERT_NE(answer, nullptr);
      // A separate controller is put into the opposite state first: toolbar shown, bar hidden, bar
      // tinted red. Each check below therefore proves that the screen's answer changed something.
      auto other = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
      other->setToolbarHidden(false);
      other->setNavigationBarHidden(true);
      other->navigationBar()->setTintColor(platform::graphics::Color::red());
      answer->navigationControllerWillShowViewController(*other, *screen, false);
      EXPECT_TRUE(other->isToolbarHidden());
      EXPECT_FALSE(other->isNavigationBarHidden());
      auto tint = VeltrinHDAppDelegate::navBarTintColor();
      // A look may have no bar tint. In that case the red set above has to be removed, not just
      // left alone, so whether a tint exists is compared before its colour.
      ASSERT_EQ(other->navigationBar()->hasTintColor(), tint.has_value());
      if (tint) {
        EXPECT_EQ(other->navigationBar()->tintColor(), *tint);
      }
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
