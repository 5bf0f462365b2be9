// The hashtag picker over the real settings file: filtering, the tag handed to the composer, the typed
// term remembered once without losing what the search tab stored meanwhile, and cancelling.
#include <gtest/gtest.h>

#include "Classes/compose/AttachRecentSearchViewController.h"
#include "Classes/compose/ComposeView.h"
#include "FakeComposeApp.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "platform/ui/Window.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

// The temporary home gives each test fresh settings.
class HashtagPickerTest : public ::testing::Test {
 protected:
  // Replaces the whole list, as a write from elsewhere in the program would, so it can also be
  // used while a picker is open.
  void store(const std::vector<std::string>& searches) {
    Array values;
    for (const auto& s : searches) values.push_back(Value(s));
    UserDefaults::standardUserDefaults().setObject(Value(values), "recentsearches");
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    // Each entry is dereferenced as a string, so the list may hold nothing else.
    for (const auto& v : UserDefaults::standardUserDefaults().arrayForKey("recentsearches")) out.push_back(*v.asString());
    return out;
  }
  // A composer with text, its cursor at `cursor`, and its picker open.
  std::shared_ptr<AttachRecentSearchViewController> openPicker(const std::string& text, std::size_t cursor) {
    // Composer and window are fixture members, so each call replaces the earlier pair and a test
    // can open a picker several times.
    composer = ComposeView::initWithDelegate({});
    shown = std::make_unique<testing::ScreenWindow>(composer);
    composer->TweetText()->setText(text);
    // Set after the text, because a position is only meaningful once the text it points into is
    // there.
    composer->TweetText()->setSelectedRange({cursor, 0});
    // The tags button, drawn for the dark or the light look.
    using Query = testing::ControlFinder::Query;
    // The look follows app.theme, so the button is searched for under one image and taken under
    // the other if that is not found.
    const bool dark = !testing::ControlFinder::all(shown->window(), Query::image("hashesCompose.png")).empty();
    EXPECT_TRUE(shown->tap(Query::image(dark ? "hashesCompose.png" : "hashesCompose2.png")));
    auto picker = std::dynamic_pointer_cast<AttachRecentSearchViewController>(composer->popoverController()->contentViewController());
    picker->view();
    return picker;
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
  std::shared_ptr<ComposeView> composer;
  std::unique_ptr<testing::ScreenWindow> shown;
};

TEST_F(HashtagPickerTest, FilteringIgnoresCaseAndAccentsAndKeepsStoredOrder) {
  // The last bytes of the fourth entry are an accented e in UTF-8. Both "cafe" and the capital
  // accented form must find it, and the entry comes back as it was stored.
  store({"Apple", "#ipad", "pear", "Caf\xC3\xA9", "kiwi"});
  auto picker = openPicker("", 0);
  struct Case {
    std::string typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"P", {"Apple", "#ipad", "pear"}},
      {"cafe", {"Caf\xC3\xA9"}},
      {"CAF\xC3\x89", {"Caf\xC3\xA9"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    // Each call starts from the full stored list, not from the last result. A match may be
    // anywhere in the entry: "P" finds "Apple", "#ipad" and "pear" but not "kiwi".
    picker->filterContentForSearchText(c.typed);
    EXPECT_EQ(picker->filteredList(), c.expected) << c.typed;
  }
}

TEST_F(HashtagPickerTest, AChosenTagGoesInAtTheCursorAndThePopoverCloses) {
  struct Case {
    std::string term;
    std::string expected;
  } cases[] = {{"#ipad", "see #ipad here"}, {"Apple", "see #Apple here"}};
  for (const Case& c : cases) {
    store({"Apple", "#ipad"});
    // The cursor stands after "see ". The tag goes in with a closing space, and "#" is added only
    // when it is missing: "Apple" becomes "#Apple ", while "#ipad" does not get a second one.
    auto picker = openPicker("see here", 4);
    picker->chooseRecentSearch(c.term);
    EXPECT_EQ(composer->TweetText()->text(), c.expected);
    EXPECT_FALSE(composer->popoverController()->isPopoverVisible());
  }
  auto picker = openPicker("unchanged", 0);
  // The search bar passed here is a new one, not the picker's own, so cancelling must not depend
  // on which bar reports it.
  picker->cancelButtonClicked(*std::make_shared<platform::ui::SearchBar>());
  EXPECT_EQ(composer->TweetText()->text(), "unchanged");
  EXPECT_FALSE(composer->popoverController()->isPopoverVisible());
}

TEST_F(HashtagPickerTest, ATypedTermIsRememberedOnceWithoutLosingNewerEntries) {
  auto picker = openPicker("", 0);
  EXPECT_TRUE(stored().empty());  // created when absent
  store({"older"});               // the search tab adds one while the picker is open
  // The picker has to read the settings again at this moment. Writing back the list it knew when
  // it opened, which was empty, would lose "older".
  picker->chooseTypedText("tennis");
  EXPECT_EQ(stored(), (std::vector<std::string>{"older", "tennis"}));
  EXPECT_EQ(composer->TweetText()->text(), "#tennis ");
  auto again = openPicker("", 0);
  again->chooseTypedText("tennis");
  // Neither a term already stored nor an empty one may add an entry, so the list stays at two.
  again->chooseTypedText("");
  EXPECT_EQ(stored(), (std::vector<std::string>{"older", "tennis"}));
}

// What a person sees while typing into the picker: the typed text as a tag first, then the matches.
TEST_F(HashtagPickerTest, TypingShowsTheTypedTagThenTheMatchesAndEitherCanBeChosen) {
  store({"Apple", "#ipad", "pear", "kiwi"});
  struct Case {
    std::string typed;
    int row;
    std::string expected;
  } cases[] = {{"P", 0, "#P "}, {"P", 2, "#ipad "}, {"P", 1, "#Apple "}, {"ki", 1, "#kiwi "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " row " + std::to_string(c.row));
    auto picker = openPicker("", 0);
    // Typing into the bar starts the search as a person would, where the filtering test calls the
    // filter directly. The results table belongs to the search controller and is apart from the
    // picker's own table.
    ASSERT_TRUE(platform::ui::TestDriver::type(*picker->searchBar(), c.typed));
    ASSERT_TRUE(picker->searchController()->isActive());
    auto& results = *picker->searchController()->searchResultsTableView();
    EXPECT_EQ(results.backgroundColor(), app.tBackGround());
    const auto& matches = picker->filteredList();
    // One more than the matches, for the typed tag. The settings are kept between the cases, so
    // once "P" is stored by the first, it is itself a match in the next two.
    ASSERT_EQ(results.numberOfRowsInSection(0), static_cast<int>(matches.size()) + 1);
    auto first = results.dataSource()->cellForRow(results, {0, 0});
    EXPECT_EQ(first->reuseIdentifier(), "cellid");
    EXPECT_EQ(first->textLabel()->text(), "#" + c.typed);
    for (std::size_t i = 0; i < matches.size(); ++i) {
      auto row = results.dataSource()->cellForRow(results, {0, static_cast<int>(i) + 1});
      EXPECT_EQ(row->textLabel()->text(), matches[i]);
    }
    ASSERT_TRUE(platform::ui::TestDriver::selectRow(results, {0, c.row}));
    EXPECT_EQ(composer->TweetText()->text(), c.expected);
    EXPECT_FALSE(composer->popoverController()->isPopoverVisible());
  }
  // Only the first case chose the typed text, so "P" is added once at the end. Choosing a row from
  // the matches stores nothing new.
  EXPECT_EQ(stored(), (std::vector<std::string>{"Apple", "#ipad", "pear", "kiwi", "P"}));
}

TEST_F(HashtagPickerTest, TheDarkLookTintsTheSearchBarAndRotationFollowsTheSetting) {
  for (int theme : {0, 1}) {
    app.theme = theme;
    auto picker = openPicker("", 0);
    // Theme 0 is the dark look, the one case where the search bar gets a tint. The table takes the
    // app's background in both.
    EXPECT_EQ(picker->searchBar()->hasTintColor(), theme == 0) << theme;
    EXPECT_EQ(picker->tableView()->backgroundColor(), app.tBackGround());
  }
  auto picker = openPicker("", 0);
  // With the setting at 1 the picker accepts orientation 1 and refuses 3, and at 0 it accepts 3 as
  // well. The setting is changed while the picker is open, so it must be read at each question.
  app.rotate = 1;
  EXPECT_TRUE(picker->shouldAutorotateToInterfaceOrientation(1));
  EXPECT_FALSE(picker->shouldAutorotateToInterfaceOrientation(3));
  app.rotate = 0;
  EXPECT_TRUE(picker->shouldAutorotateToInterfaceOrientation(3));
  // The table is hidden while the rotation runs and comes back when it ends, so the two calls
  // belong together. The app is told the new orientation in the first.
  picker->willAnimateRotationToInterfaceOrientation(3, 0.3);
  EXPECT_EQ(app.orientations.back(), 1);
  EXPECT_TRUE(picker->tableView()->isHidden());
  picker->didRotateFromInterfaceOrientation(1);
  EXPECT_FALSE(picker->tableView()->isHidden());
}

// Made the delegate of a navigation controller it shows in, the picker hides both of its bars, tinting them
// in the dark look only.
TEST_F(HashtagPickerTest, InANavigationStackBothBarsHideAndTheDarkLookTintsThem) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    app.theme = theme;
    auto picker = AttachRecentSearchViewController::initWithDelegate({});
    auto navigation = std::make_shared<platform::ui::NavigationController>(picker);
    // Set before the window shows the stack, so that the picker hears of its own appearance and
    // can hide the bars then.
    navigation->setDelegate(picker);
    // A navigation controller's toolbar starts hidden. Showing it first makes the later check
    // prove that the picker hid it.
    navigation->setToolbarHidden(false);
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    platform::ui::ViewController::setRootViewController(*window, navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(navigation->navigationBar()->hasTintColor(), theme == 0);
    EXPECT_EQ(navigation->toolbar()->hasTintColor(), theme == 0);
    // This window is made by hand and not by ScreenWindow, so it is told to let its screens go
    // before the next look builds another.
    platform::ui::ViewController::windowWillGoAway(*window);
  }
}

}  // namespace
}  // namespace veltrin::testing
