// What one screen asks of the shell for another, through the real delegate and its real makers, from the
// control a person taps: the conversation popover of each timeline tab, Find User's profile, the map
// and photo sheets (a photo page by its public name or the configured address), and a status author's profile.
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "Classes/api/KWJSON.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/lists/ListsView.h"
#include "Classes/profiles/FriendFollowerViewController.h"
#include "Classes/profiles/FriendTweetsViewController.h"
#include "Classes/profiles/FriendsFavesViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/lists/UserListsViewController.h"
#include "Classes/search/MapViewController.h"
#include "Classes/search/SearchView.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/store/ListItem.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/store/SMTextView.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "ShellTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"
#include "support/controls/ControlFinder.h"
#include "timeline/ScriptedReplies.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::NavigationController;
using platform::ui::TestDriver;
using platform::ui::ViewController;

// Each test stores or scripts its data, launches the whole shell, taps controls or links as a
// person would, and checks which screen came up, in which container and with what content. Home
// and mentions read rows stored before launch, while favourites, lists and search get theirs from
// scripted replies. The fixture holds these steps, and their order matters: makers, account and
// stored rows must be in place before launch, and a row must be chosen before its pane is used.
// Parameterised tests repeat the same steps over several tabs, locales or photo links.
constexpr std::uint64_t kReplyID = 900;
// The status that kReplyID answers in the conversation test; the chain fetch has to bring it in.
constexpr std::uint64_t kParentID = 800;
// The text form of the coordinates that statusValue writes for `geo`. The two must stay in step,
// because the map test looks for a link with exactly this text.
constexpr const char* kPlace = "51.5,-0.12";

// A status as the service sends it; `replyTo` 0 answers nothing, `geo` puts it on the map at kPlace.
Value statusValue(std::uint64_t id, const std::string& author, std::uint64_t replyTo = 0, bool geo = false,
                  std::string text = "") {
  // An empty text is replaced by one that names the status: id 900 by "carol" reads "status 900 by
  // carol".
  if (text.empty()) text = "status " + std::to_string(id) + " by " + author;
  // Name, picture, link and bio are derived from the author, so a test can tell whose data a
  // screen shows: "carol" gives "carol Full" and "Bio of carol". The id is 42 for any author, so
  // it can't tell two of them apart.
  Dictionary user{{"screen_name", author},         {"name", author + " Full"},
                  {"profile_image_url", "http://img.test/" + author + ".png"},
                  {"id_str", "42"},                {"description", "Bio of " + author},
                  {"url", "http://" + author + ".test"},
                  {"followers_count", 7},          {"created_at", "Mon Jan 01 00:00:00 +0000 2007"},
                  {"geo_enabled", geo ? 1 : 0}};
  Dictionary status{{"id_str", std::to_string(id)}, {"text", text},
                    {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
                    {"source", "web"}};
  // The key is there even when nothing is answered, and then holds a null value instead of being
  // left out.
  status.append("in_reply_to_status_id_str", replyTo ? Value(std::to_string(replyTo)) : Value());
  // The answered author is fixed, so a parent status scripted for a reply has to be by "bob" to
  // agree with it.
  if (replyTo) status.append("in_reply_to_screen_name", "bob");
  if (geo) status.append("geo", Value(Dictionary{{"coordinates", Array{Value(51.5), Value(-0.12)}}}));
  return Value(std::move(status));
}

// Gives an empty string when the value cannot be written as JSON.
std::string json(const Value& value) { return KWJSON().stringWithFragment(value).value_or(""); }

// Prepares the shell without launching it, so that a test can still store rows and queue replies
// first. The helpers below launch, bring a tab forward, choose its row and find the sheet that
// opens.
class HandOffTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Only the scripted replies answer; anything else is refused at once.
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    // Must come before launch, so that the tabs are the real screens the tests cast to.
    installScreenMakers(ShellScreens::current());
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
  }
  // The base class shuts the shell down while the refusing address is still set, so a request made
  // on the way out doesn't find another host.
  void TearDown() override {
    ShellTest::TearDown();
    unsetenv("VELTRIN_SERVICE_HOST");
  }

  // Null when the tab holds a screen of another class; an index past the last tab throws from
  // `at`.
  template <typename Screen>
  std::shared_ptr<Screen> tab(int index) {
    return std::dynamic_pointer_cast<Screen>(tabs().viewControllers().at(static_cast<std::size_t>(index)));
  }
  platform::ui::Window& window() { return *delegate->window(); }
  // Lets virtual time pass in small steps, with the loop's work between them, until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    // Gives up after 100 rounds of 0.1 s plus a run of up to 0.2 s, about 30 s in all. `done` is
    // asked several times a round, so it must not change anything.
    for (int step = 0; step < 100 && !done(); ++step) {
      clock.advance(0.1);
      clock.runUntil(done, 0.2);
    }
    return done();
  }
  // The control is looked up in the window at each call, so a tap finds what is on screen now and
  // not a view kept from an earlier screen.
  bool tap(const ControlFinder::Query& control) { return ControlFinder::find(window(), control).tap(); }
  // Opens a tab as a person does and waits for its list to hold `rows` rows.
  bool openTabWithRows(int index, int rows) {
    // A second tap on the lists tab would open its picker again.
    if (tabs().selectedIndex() != index && !ControllerTestDriver::selectTab(tabs(), index)) return false;
    // The tab must be a TimeLineView; for another kind of screen the cast gives null and the
    // answer is false.
    auto screen = tab<TimeLineView>(index);
    return screen && waitFor([&] { return screen->tableView->numberOfRowsInSection(0) >= rows; });
  }
  // Stores statuses the home or mentions tab reads at launch.
  void storeHome(const Value& status) {
    // This handler is separate from the delegate's and is gone when the function returns, so the
    // row is written before launch opens the tabs.
    DBHandlerUpdate handler;
    handler.storeTweet("ann", MyStatus(status));
  }
  void storeMention(const Value& status) {
    DBHandlerUpdate handler;
    handler.storeMention("ann", MyStatus(status));
  }
  // Launches and brings the tab forward with `status` as its first row, however that tab gets its rows.
  void launchWithFirstRow(int index, const Value& status) {
    // Only home and mentions have their row stored. For favourites and lists, the same status
    // comes from the replies scripted below.
    if (index == 0) storeHome(status);
    if (index == 1) storeMention(status);
    // Both scripts are locals, so they last only as long as this function. The wait for the row at
    // its end therefore has to stay in here.
    ScriptedReplies favourites{"/favorites.json", "[" + json(status) + "]"};
    ScriptedReplies listStatuses{"/lists/77/statuses.json", "[" + json(status) + "]"};
    launch();
    // The home tab may already be in front, in which case openTabWithRows selects nothing, so the
    // stored statuses are awaited first.
    if (index == 0) {
      ASSERT_TRUE(waitFor([&] { return !delegate->statuses().empty(); }));
    }
    // The lists tab shows no statuses until a list is chosen. The picker is put away and a list
    // with id 77 is handed over directly, which leads to the scripted path
    // "/lists/77/statuses.json".
    if (index == 4) {
      ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 4));
      auto lists = tab<ListsView>(4);
      ASSERT_TRUE(lists);
      // A picker left open would still count as a visible popover when a test goes on to look for
      // the conversation's.
      if (lists->popoverController) lists->popoverController->dismissPopoverAnimated(false);
      lists->getListStatuses(std::make_shared<ListItem>(
          Value(Dictionary{{"id", 77}, {"name", "news"}, {"user", Value(Dictionary{{"screen_name", "carol"}})}})));
    }
    ASSERT_TRUE(openTabWithRows(index, 1)) << "the tab never showed its row";
  }
  // Chooses the first row, as a finger does; the pane then shows it.
  std::shared_ptr<TimeLineView> chooseFirstRow(int index) {
    auto screen = tab<TimeLineView>(index);
    // GoogleTest's ASSERT macros return without a value, so a helper that returns something has to
    // use EXPECT.
    EXPECT_TRUE(TestDriver::selectRow(*screen->tableView, {0, 0}));
    return screen;
  }
  // The one modal sheet over `screen`, as a navigation controller.
  static NavigationController* sheetOver(ViewController& screen) {
    // The pointer is borrowed from the screen that presents the sheet and must not be used once
    // the sheet is closed. It is null when nothing is presented or when the presented screen is no
    // navigation controller.
    return dynamic_cast<NavigationController*>(screen.modalViewController().get());
  }
  // Launches with "pic <link>" as the home tab's first row and taps the link in the row's text as a finger
  // does: the sheet that came over the tabs; nullptr when none came (or a step before failed).
  NavigationController* tapPhotoLinkInTheFirstRow(const std::string& link) {
    launchWithFirstRow(0, statusValue(kReplyID, "carol", 0, false, "pic " + link));
    // A failed ASSERT leaves only the function it stands in, so a failure inside
    // launchWithFirstRow has to be asked for here before going on.
    if (HasFatalFailure()) return nullptr;
    auto home = tab<TimeLineView>(0);
    // The text's line positions exist only once the row has been laid out, and the tap point is
    // worked out from them.
    TestDriver::layoutAndDisplayWindows();
    auto cell = home->tableView->cellForRow({0, 0});
    auto text = cell ? cell->contentView()->viewWithTagAs<SMTextView>(1) : nullptr;
    if (!text || !text->tFrame()) {
      ADD_FAILURE() << "the row's text was never laid out";
      return nullptr;
    }
    // Only the first line is used, so the link has to begin there.
    const auto& line = text->tFrame()->lines().front();
    // "pic " fills indices 0 to 3, so the link's first character is at index 4.
    const double x = line.offsetForStringIndex(4) + 6 /* just inside the link after "pic " */;
    if (!FoundControl(text, platform::ui::Rect(x, 0, 4, line.ascent()), nullptr, -1, "the photo link").tap()) {
      ADD_FAILURE() << "the photo link took no tap";
      return nullptr;
    }
    // A link in a row opens its sheet over the tab bar controller, unlike the map and profile
    // sheets, which open over the tab's own screen.
    return sheetOver(tabs());
  }

  // These two last as long as the fixture, so they cover launch and whatever is fetched later in
  // the test. `users` also keeps the requests it saw, by which the tests show whether a user was
  // fetched.
  ScriptedReplies chain{"/statuses/show/"};
  ScriptedReplies users{"/users/show.json"};
};

// A tab by its index, named for the test's name.
struct TabCase {
  const char* name;
  // The place in the tab bar, counted from 0; it also decides how the test gets its first row.
  int tab;
};
// GoogleTest finds this through the argument's namespace and prints the name where it would
// otherwise dump the object's bytes.
void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }

// --- the conversation popover


class ConversationPopoverTest : public HandOffTest, public ::testing::WithParamInterface<TabCase> {};

// Choosing the reply and tapping "Conversation" brings up a popover whose chain grows to two rows,
// the parent first and the chosen status last. Tapping each of them in turn must change the pane
// behind the popover, while the popover stays open.
TEST_P(ConversationPopoverTest, AStatusTappedInTheConversationFillsThePaneAndThePopoverStays) {
  const int index = GetParam().tab;
  // One reply is enough: bob's status answers nothing, so the chain ends there.
  chain.reply(json(statusValue(kParentID, "bob")));
  launchWithFirstRow(index, statusValue(kReplyID, "carol", kParentID));
  auto screen = chooseFirstRow(index);
  ASSERT_TRUE(screen->activeStatus);
  ASSERT_EQ(screen->activeStatus->ID(), kReplyID);

  ASSERT_TRUE(tap(ControlFinder::Query::title("Conversation")));
  auto popover = ControllerTestDriver::visiblePopover();
  ASSERT_TRUE(popover) << "no conversation popover";
  auto conversation = std::dynamic_pointer_cast<RepliesViewController>(popover->contentViewController());
  ASSERT_TRUE(conversation);
  // The exact type is compared because the cast above would also accept a class derived from
  // RepliesViewController.
  EXPECT_EQ(typeid(*conversation), typeid(RepliesViewController)) << "the popover variant, not the pushed one";
  EXPECT_EQ(conversation->navigationController(), nullptr) << "the popover shows the table alone";
  EXPECT_EQ(popover->popoverContentSize(), platform::ui::Size(540, 540));
  ASSERT_TRUE(waitFor([&] { return conversation->theTweets().size() == 2; })) << "the chain never grew";

  ASSERT_TRUE(TestDriver::selectRow(*conversation->tableView(), {0, 0}));
  ASSERT_TRUE(screen->activeStatus);
  EXPECT_EQ(screen->activeStatus->ID(), kParentID) << "the pane shows the tapped status";
  EXPECT_EQ(screen->screenname->text(), "@bob");
  EXPECT_TRUE(popover->isPopoverVisible()) << "the tab keeps the popover open";
  EXPECT_EQ(conversation->tableView()->indexPathForSelectedRow(), std::optional(platform::ui::IndexPath{0, 0}));
  EXPECT_EQ(screen->modalViewController(), nullptr) << "nothing opens over the tab";
  // The list's highlight names the pane's status: none for a status the list does not show, and the
  // status's own row again when the conversation's last row, the chosen status itself, is tapped.
  auto listRow = [&] { return screen->tableView->indexPathForSelectedRow(); };
  EXPECT_FALSE(listRow()) << "the list still highlights the status the pane left";
  // The table's selection and the cell's own state are separate, so the drawn row is checked too.
  // The cell is null when the row isn't on screen.
  if (auto cell = screen->tableView->cellForRow({0, 0})) {
    EXPECT_FALSE(cell->isSelected());
  }
  ASSERT_TRUE(TestDriver::selectRow(*conversation->tableView(), platform::ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(screen->activeStatus);
  EXPECT_EQ(screen->activeStatus->ID(), kReplyID);
  EXPECT_EQ(listRow(), std::optional(platform::ui::IndexPath::forRow(0, 0)));
}

// Only tabs that launchWithFirstRow can fill belong here. Search is not among them, since its rows
// come from a typed query.
INSTANTIATE_TEST_SUITE_P(Tabs, ConversationPopoverTest,
                         ::testing::Values(TabCase{"home", 0}, TabCase{"mentions", 1},
                                           TabCase{"favourites", 5}, TabCase{"lists", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Find User

TEST_F(HandOffTest, FindUserOpensAProfileThatClosesAndPushesItsLists) {
  const std::string carol =
      R"({"id":42,"screen_name":"carol","name":"Carol Found","profile_image_url":"http://img.test/c_normal.png",)"
      R"("description":"","url":"","location":"","statuses_count":3,"favourites_count":4,"friends_count":5,)"
      R"("followers_count":6,"created_at":"Mon Jan 01 00:00:00 +0000 2007","verified":false})";
  // One reply for each of the two times Find User is tapped below.
  users.reply(carol);
  users.reply(carol);
  launch();
  ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 3));
  auto search = tab<SearchView>(3);
  ASSERT_TRUE(search);
  ASSERT_TRUE(TestDriver::type(*search->searchBar, "carol"));
  // Taps the button, waits for the sheet and returns its profile, or null if a step gave nothing.
  // The profile belongs to the sheet, so the pointer is good only while that sheet is open.
  auto findUser = [&]() -> ProfileLarge* {
    if (!tap(ControlFinder::Query::image("finduser.png"))) return nullptr;
    if (!waitFor([&] { return sheetOver(*search) != nullptr; })) return nullptr;
    auto* sheet = sheetOver(*search);
    EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::FormSheet);
    EXPECT_EQ(sheet->viewControllers().size(), 1u);
    return dynamic_cast<ProfileLarge*>(sheet->topViewController().get());
  };

  ProfileLarge* profile = findUser();
  ASSERT_NE(profile, nullptr) << "Find User opened no profile in a navigation controller";
  ASSERT_TRUE(profile->thisUser());
  EXPECT_EQ(profile->thisUser()->username().text(), "carol");
  EXPECT_EQ(profile->name->text(), "Carol Found") << "the fetched user shows at once";
  // Find User makes the one request. A second would mean that the profile ignored the user it was
  // given.
  EXPECT_EQ(users.requests.size(), 1u) << "no second fetch by name";
  ASSERT_TRUE(tap(ControlFinder::Query::title("Close")));
  // The sheet has to be gone before Find User is tapped again, or the next wait would be met at
  // once by the old one.
  ASSERT_TRUE(waitFor([&] { return search->modalViewController() == nullptr; })) << "Close left it open";

  profile = findUser();
  ASSERT_NE(profile, nullptr);
  // Taken again, because the first sheet was closed along with its profile.
  auto* sheet = sheetOver(*search);
  // Pairs a control's accessibility label with a check of the class it should push.
  struct Push {
    const char* label;
    bool (*opened)(ViewController*);
  };
  const Push pushes[] = {
      {"tweets", [](ViewController* s) { return dynamic_cast<FriendTweetsViewController*>(s) != nullptr; }},
      {"favorites", [](ViewController* s) { return dynamic_cast<FriendsFavesViewController*>(s) != nullptr; }},
      {"followers", [](ViewController* s) { return dynamic_cast<FriendFollowerViewController*>(s) != nullptr; }},
      {"carol's Lists", [](ViewController* s) { return dynamic_cast<UserListsViewController*>(s) != nullptr; }},
  };
  for (const Push& push : pushes) {
    SCOPED_TRACE(push.label);
    ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel(push.label)));
    // Two means the profile and one pushed screen.
    ASSERT_EQ(sheet->viewControllers().size(), 2u) << "nothing was pushed";
    EXPECT_TRUE(push.opened(sheet->topViewController().get()));
    ASSERT_TRUE(ControllerTestDriver::tapBackButton(*sheet));
    // Waiting for the profile to stand alone again makes the next count of two prove a new push,
    // and brings its controls back within reach of the next tap.
    ASSERT_TRUE(waitFor([&] { return sheet->viewControllers().size() == 1u; }));
  }
}

// --- the map and the photo viewer


// In every locale a person may have: the place is data, read from the cache and the page's link alike.
class PaneMapTest : public HandOffTest, public ::testing::WithParamInterface<std::tuple<TabCase, std::string>> {};

// The place passes from the status through the pane's page to the map, and must come out as the
// same text in each locale. In one with a decimal comma, careless formatting would give
// "51,5,-0,12", and the link would no longer match.
TEST_P(PaneMapTest, TheMapLinkOpensOneTintedNavigationControllerWhoseCloseCloses) {
  const int index = std::get<0>(GetParam()).tab;
  // Set before launch, so that storing, reading back and drawing the place all happen under this
  // locale. One the machine doesn't have cannot be tested.
  ScopedLocale locale(std::get<1>(GetParam()));
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  ScriptedReplies results{"/search.json"};
  // Search has no rows until a query is sent, so this branch launches, types and searches by
  // itself in place of launchWithFirstRow.
  if (index == 3) {
    results.reply(R"({"results":[{"id_str":"77","text":"here","from_user":"dave","to_user":null,)"
                  R"("profile_image_url":"http://img.test/d_normal.png","created_at":"Tue, 02 Feb 2010 10:00:00 +0000",)"
                  R"("source":"web","geo":{"coordinates":[51.5,-0.12]}}]})");
    launch();
    ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 3));
    auto search = tab<SearchView>(3);
    ASSERT_TRUE(TestDriver::type(*search->searchBar, "here"));
    search->searchButtonClicked(*search->searchBar);
    ASSERT_TRUE(waitFor([&] { return search->tableView->numberOfRowsInSection(0) >= 1; }));
  } else {
    launchWithFirstRow(index, statusValue(kReplyID, "carol", 0, true));
  }
  auto screen = chooseFirstRow(index);
  // The search tab's pane has a page of its own.
  auto page = index == 3 ? tab<SearchView>(3)->tweetContent : screen->tweetContent;
  ASSERT_TRUE(page);
  ASSERT_TRUE(ControllerTestDriver::activateLink(*page, std::string("mapimage://") + kPlace))
      << "the pane's page has no map link";

  auto* sheet = sheetOver(*screen);
  ASSERT_NE(sheet, nullptr) << "no map sheet";
  ASSERT_EQ(sheet->viewControllers().size(), 1u);
  auto* map = dynamic_cast<MapViewController*>(sheet->topViewController().get());
  ASSERT_NE(map, nullptr) << "the sheet's root is another navigation controller";
  EXPECT_EQ(map->theLocation, kPlace);
  EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::FullScreen);
  // No band between the status bar and the sheet's bar, and the map takes the rest of the screen.
  const auto area = ViewController::interfaceFrame(platform::ui::Application::shared().statusBarOrientation());
  auto bar = sheet->navigationBar();
  // Both rectangles are in window coordinates. The bar takes the top 44 points of the area and the
  // map the rest: an area 748 high that starts at 20 puts the bar at 20 and the map from 64 to
  // 768.
  EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), platform::ui::Rect(0, area.minY(), area.width(), 44));
  EXPECT_EQ(map->view()->convertRectToView(map->view()->bounds(), nullptr),
            platform::ui::Rect(0, area.minY() + 44, area.width(), area.height() - 44));
  // Shown to hold a colour first, since the comparison below dereferences it.
  ASSERT_TRUE(VeltrinHDAppDelegate::navBarTintColor());
  ASSERT_TRUE(sheet->navigationBar()->hasTintColor()) << "the dark look tints the map's bar";
  EXPECT_EQ(sheet->navigationBar()->tintColor(), *VeltrinHDAppDelegate::navBarTintColor());
  ASSERT_TRUE(tap(ControlFinder::Query::title("Close")));
  EXPECT_TRUE(waitFor([&] { return screen->modalViewController() == nullptr; })) << "Close left the map up";
}

// Runs each of the five tabs under each locale that ScopedLocale lists.
INSTANTIATE_TEST_SUITE_P(Panes, PaneMapTest,
                         ::testing::Combine(::testing::Values(TabCase{"home", 0}, TabCase{"mentions", 1},
                                                              TabCase{"favourites", 5}, TabCase{"lists", 4},
                                                              TabCase{"search", 3}),
                                            ::testing::ValuesIn(ScopedLocale::people())),
                         [](const auto& info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores, so tab and locale are joined by an underscore.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  ScopedLocale::testName(std::get<1>(info.param));
                         });

TEST_F(HandOffTest, APhotoLinkInARowOpensTheViewerInOneTintedSheet) {
  const std::string link = std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/abc";
  auto* sheet = tapPhotoLinkInTheFirstRow(link);
  ASSERT_NE(sheet, nullptr) << "no photo sheet";
  ASSERT_EQ(sheet->viewControllers().size(), 1u);
  auto* viewer = dynamic_cast<MiddleImagePreviewer*>(sheet->topViewController().get());
  ASSERT_NE(viewer, nullptr) << "the sheet's root is another navigation controller";
  // The viewer must answer to the shell's delegate and not to the tab whose row was tapped. Both
  // are compared as plain addresses.
  EXPECT_EQ(viewer->delegate(), static_cast<void*>(delegate.get()));
  EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::FormSheet);
  ASSERT_TRUE(sheet->navigationBar()->hasTintColor());
  EXPECT_EQ(sheet->navigationBar()->tintColor(), *VeltrinHDAppDelegate::navBarTintColor());
  ASSERT_TRUE(tap(ControlFinder::Query::title("Close")));
  EXPECT_TRUE(waitFor([&] { return tabs().modalViewController() == nullptr; }));
}

// A photo page of a host, by its public name or at its configured address, opens the "Photo" viewer from
// a row's text and from the pane's page alike.
struct PhotoLinkCase {
  const char* name;
  // A function and not a string, so the configured address is read when the test runs, after
  // SetUp, and not when the parameters are built.
  std::function<std::string()> link;
};
void PrintTo(const PhotoLinkCase& c, std::ostream* out) { *out << c.name; }

class PhotoLinkRouteTest : public HandOffTest, public ::testing::WithParamInterface<PhotoLinkCase> {};

// The same link takes two routes. From the row it opens a sheet over the tabs, which is closed
// again; from the pane it opens a popover holding a navigation controller. Both must show the
// viewer titled "Photo".
TEST_P(PhotoLinkRouteTest, ThePhotoPageOpensThePhotoViewerFromTheRowAndFromThePane) {
  const std::string link = GetParam().link();
  auto* sheet = tapPhotoLinkInTheFirstRow(link);
  ASSERT_NE(sheet, nullptr) << "the row's link opened no sheet";
  auto* viewer = dynamic_cast<MiddleImagePreviewer*>(sheet->topViewController().get());
  ASSERT_NE(viewer, nullptr) << "the row's link opened another screen";
  TestDriver::layoutAndDisplayWindows();
  EXPECT_EQ(viewer->navigationItem()->title(), "Photo");
  ASSERT_TRUE(tap(ControlFinder::Query::title("Close")));
  ASSERT_TRUE(waitFor([&] { return tabs().modalViewController() == nullptr; }));

  // The shell is already launched with the link's status in its first row, so choosing that row is
  // enough to put the link into the pane's page.
  auto home = chooseFirstRow(0);
  ASSERT_TRUE(ControllerTestDriver::activateLink(*home->tweetContent, link)) << "the pane's page has no such link";
  auto popover = ControllerTestDriver::visiblePopover();
  ASSERT_TRUE(popover) << "the pane's link opened no photo popover";
  auto navigation = std::dynamic_pointer_cast<NavigationController>(popover->contentViewController());
  ASSERT_TRUE(navigation);
  TestDriver::layoutAndDisplayWindows();
  EXPECT_EQ(navigation->topViewController()->navigationItem()->title(), "Photo");
  EXPECT_EQ(home->modalViewController(), nullptr) << "the browser opened too";
}

// The public prefix is joined to the photo's name with a slash, the configured one without.
INSTANTIATE_TEST_SUITE_P(
    Hosts, PhotoLinkRouteTest,
    ::testing::Values(
        PhotoLinkCase{"publicTwitPic", [] { return std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/abc"; }},
        PhotoLinkCase{"configuredTwitPic", [] { return PhotoHosts::configuredPrefix(PhotoHosts::TwitPic) + "abc"; }},
        PhotoLinkCase{"configuredYFrog", [] { return PhotoHosts::configuredPrefix(PhotoHosts::YFrog) + "x1"; }},
        PhotoLinkCase{"configuredImgLy", [] { return PhotoHosts::configuredPrefix(PhotoHosts::ImgLy) + "q7"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- profiles from a status

TEST_F(HandOffTest, TheAuthorsProfileOpensFromTheStatusUserWithNoFetch) {
  // No reply is queued for `users`, so the profile can show carol's name and bio only if they came
  // from the status itself.
  launchWithFirstRow(0, statusValue(kReplyID, "carol"));
  auto home = chooseFirstRow(0);
  struct Control {
    const char* name;
    std::function<bool()> tap;
  };
  // The driver's tap returns the view that took it. Comparing that with the intended control shows
  // that nothing lies over it.
  const Control controls[] = {
      {"the pane's avatar", [&] { return TestDriver::tap(*home->profileButton) == home->profileButton.get(); }},
      {"the row's avatar",
       [&] {
         // Only a TimeZoneCell has the avatar; a missing row or another kind of cell makes the tap
         // count as failed.
         auto cell = std::dynamic_pointer_cast<TimeZoneCell>(home->tableView->cellForRow({0, 0}));
         return cell && TestDriver::tap(*cell->avatar()) == cell->avatar().get();
       }},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    ASSERT_TRUE(control.tap());
    auto* sheet = sheetOver(*home);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->modalPresentationStyle(), ViewController::FormSheet);
    auto* profile = dynamic_cast<ProfileLarge*>(sheet->topViewController().get());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->thisUser());
    EXPECT_EQ(profile->thisUser()->username().text(), "carol");
    EXPECT_EQ(profile->thisUser()->bio().text(), "Bio of carol");
    // The tab's address is taken through its weak pointer to void, because with several base
    // classes it can differ from the address that `home` itself holds.
    EXPECT_EQ(profile->delegate(), std::weak_ptr<void>(home->weak_from_this()).lock().get()) << "the tab is its delegate";
    EXPECT_EQ(profile->name->text(), "carol Full") << "shown from the status, not Loading...";
    EXPECT_TRUE(users.requests.empty()) << "the user was fetched again by name";
    // The sheet has to go before the second control is tried, or sheetOver would find the first
    // one and the second tap would prove nothing.
    home->dismissModalViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace veltrin::testing
