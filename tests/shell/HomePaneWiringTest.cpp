// The home toolbar and the panes in the real program: every toolbar screen opens over the drafts popover
// with the popover gone and takes its first tap; a picked draft opens one composer; an account change
// puts the new account's first favourite in the landscape pane; after a post the list's highlight stays
// on the pane's status; Auto Rotate switched On again turns the screens to the device and lays home out
// whole. Home's pane shows whole or not at all: when a turn brings it back beside the list,
// and when the list of an account just added through the accounts screen arrives, every part of it (header,
// page, buttons) names one status, and its Reply replies to that status.
#include <cctype>
#include <functional>

#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/RotateSelectionViewController.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "DemoShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "support/PlainWords.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::ActionSheet;
using platform::ui::ControllerTestDriver;
using platform::ui::Device;
using platform::ui::IndexPath;
using platform::ui::NavigationController;
using platform::ui::Popover;
using platform::ui::TableView;
using platform::ui::TestDriver;
using Query = ControlFinder::Query;

class HomePaneWiringTest : public DemoShellTest {
 protected:
  bool tap(const Query& query) { return ControlFinder::find(*delegate->window(), query).tap(); }
  static std::shared_ptr<DraftsViewController> draftsIn(const Popover& popover) {
    auto navigation = std::dynamic_pointer_cast<NavigationController>(popover.contentViewController());
    return navigation ? std::dynamic_pointer_cast<DraftsViewController>(navigation->topViewController()) : nullptr;
  }
  // Opens the drafts popover from its button.
  std::shared_ptr<Popover> openDrafts() {
    if (!tap(Query::image("draftsicon.png"))) return nullptr;
    auto shown = Popover::visiblePopovers();
    if (shown.size() != 1 || !draftsIn(*shown[0])) return nullptr;
    return shown[0];
  }
  void storeDraft(const std::string& text) {
    delegate->dbHandler()->storeDraftForAccount(0, text, std::nullopt, 0, {}, {}, delegate->activeUsername().value_or(""));
  }
  // Empty when the pane shows `expected` whole: its header and page name it, its delete button follows it;
  // else what is amiss.
  std::string paneMisses(TimeLineView& home, const MyStatus& expected) {
    std::string misses;
    if (home.topView->isHidden()) return "the pane is hidden";
    if (!home.activeStatus || home.activeStatus->ID() != expected.ID()) misses += " another status is the pane's;";
    if (home.fullName->text() != expected.name().text()) misses += " header \"" + home.fullName->text() + "\";";
    if (home.screenname->text() != "@" + expected.screenname().text())
      misses += " screen name \"" + home.screenname->text() + "\";";
    const std::string page = home.tweetContent->html();
    if (page.empty()) misses += " no page;";
    for (const auto& word : plainWords(expected.tweetText().text()))
      if (page.find(word) == std::string::npos) misses += " the page lacks \"" + word + "\";";
    auto strip = home.topView->viewWithTag(22);
    auto remove = strip ? strip->viewWithTagAs<platform::ui::Button>(7) : nullptr;
    const bool own = expected.screenname().text() == delegate->activeUsername().value_or("");
    if (!remove || remove->isEnabled() != own) misses += " the delete button does not follow it;";
    return misses;
  }
  // The pane's Reply, as a finger taps it (and "Reply" on the sheet when the status names others): empty
  // when the composer that opens replies to `expected`. Closes the composer again.
  std::string replyMisses(TimeLineView& home, const MyStatus& expected) {
    if (!ControlFinder::find(*home.topView, Query::image("sideReplyButton2.png")).tap()) return "Reply took no tap";
    if (!home.modalViewController() && !ActionSheet::visibleSheets().empty()) tap(Query::title("Reply"));
    auto composer = std::dynamic_pointer_cast<ComposeView>(home.modalViewController());
    if (!composer) return "Reply opened no composer";
    composer->view();
    composer->viewWillAppear(false);
    const std::string line = composer->inReplyToText()->text();
    home.dismissModalViewControllerAnimated(false);
    const std::string wanted = "In reply to @" + expected.screenname().text() + ": " + expected.tweetText().text();
    return line == wanted ? "" : "the composer replies \"" + line + "\"";
  }
};

// Drafts, then another item of the toolbar: the drafts popover goes as the new screen opens, so the new
// screen's first tap is its own (a popover left up would take it and close, and nothing more).
TEST_F(HomePaneWiringTest, EveryToolbarScreenOpensOverTheDraftsPopoverAndTakesItsFirstTap) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  storeDraft("kept for later");
  auto presented = [&] { return home->modalViewController(); };
  auto settingsList = [&]() -> std::shared_ptr<NavigationController> {
    auto shown = Popover::visiblePopovers();
    return shown.size() == 1 ? std::dynamic_pointer_cast<NavigationController>(shown[0]->contentViewController())
                             : nullptr;
  };
  struct Case {
    const char* label;
    Query item;
    std::function<bool()> opened;
    std::function<void()> firstTap;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"compose", Query::accessibilityLabel("Compose"),
       [&] { return std::dynamic_pointer_cast<ComposeView>(presented()) != nullptr; },
       [&] { tap(Query::title("Close")); }, [&] { return presented() == nullptr; }},
      {"accounts", Query::image("accountsicon.png"),
       [&] { return std::dynamic_pointer_cast<AccountsViewController>(presented()) != nullptr; },
       [&] { tap(Query::title("Done")); }, [&] { return presented() == nullptr; }},
      {"own profile", Query::image("profileicon.png"),
       [&] { return std::dynamic_pointer_cast<NavigationController>(presented()) != nullptr; },
       [&] { tap(Query::title("Close")); }, [&] { return presented() == nullptr; }},
      {"settings", Query::image("settingsicon.png"), [&] { return settingsList() != nullptr; },
       [&] {
         auto list = settingsList();
         auto settings = list ? std::dynamic_pointer_cast<SettingsViewController>(list->topViewController()) : nullptr;
         ASSERT_NE(settings, nullptr);
         touchRow(*settings->tableView(), 0);
       },
       [&] {
         auto list = settingsList();
         return list && list->viewControllers().size() == 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto drafts = openDrafts();
    ASSERT_NE(drafts, nullptr);
    EXPECT_EQ(drafts, home->popoverController) << "the screen's own popover";
    ASSERT_TRUE(tap(c.item));
    EXPECT_FALSE(drafts->isPopoverVisible()) << "the drafts popover stays up";
    ASSERT_TRUE(c.opened());
    c.firstTap();
    EXPECT_TRUE(c.acted()) << "the first tap did not reach the new screen";
    if (presented()) home->dismissModalViewControllerAnimated(false);
    for (const auto& popover : Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    realTime.advance(1);
  }
}

// A draft picked in the popover opens in one composer; the list of a popover that closed under a
// composer opens no second composer over it.
TEST_F(HomePaneWiringTest, APickedDraftOpensOneComposer) {
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  storeDraft("kept for later");
  auto drafts = openDrafts();
  ASSERT_NE(drafts, nullptr);
  auto list = draftsIn(*drafts);
  ASSERT_EQ(list->drafts().size(), 1u);
  touchRow(*list->tableView(), 0);
  EXPECT_FALSE(drafts->isPopoverVisible());
  auto composer = std::dynamic_pointer_cast<ComposeView>(home->modalViewController());
  ASSERT_NE(composer, nullptr);
  EXPECT_TRUE(composer->isDraft());
  home->dismissModalViewControllerAnimated(false);

  drafts = openDrafts();
  ASSERT_NE(drafts, nullptr);
  list = draftsIn(*drafts);
  ASSERT_TRUE(tap(Query::accessibilityLabel("Compose")));
  auto first = home->modalViewController();
  ASSERT_NE(std::dynamic_pointer_cast<ComposeView>(first), nullptr);
  ASSERT_FALSE(drafts->isPopoverVisible());
  list->didSelectRow(*list->tableView(), IndexPath::forRow(0, 0));
  EXPECT_EQ(home->modalViewController(), first);
  EXPECT_EQ(first->modalViewController(), nullptr) << "a second composer over the first";
}

// In landscape the favourites' pane stays beside the list through an account change: it shows the new
// account's first favourite, the status its buttons act on.
TEST_F(HomePaneWiringTest, AnAccountChangePutsTheNewAccountsFirstFavouriteInTheLandscapePane) {
  const auto& first = service.demoAccounts().at(0);
  const auto& second = service.demoAccounts().at(1);
  {
    // The second account's favourites as the cache kept them: the change reads them.
    DBHandlerUpdate handler;
    handler.storeFave(second.screenName, MyStatus(serviceStatus(9001, "a favourite kept for the second account")));
  }
  Dictionary verified;
  for (const auto* demo : {&first, &second}) verified.set(demo->screenName, 1);
  defaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  launchAsDemo(2);
  ControllerTestDriver::rotate(Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  auto favourites = selectTab<FavoritesTabScreen>();
  ASSERT_NE(favourites, nullptr);
  ASSERT_TRUE(realTime.runUntil([&] { return !favourites->twitterClient && !delegate->favorites().empty(); }, 30));
  settleNotices();
  touchRow(*favourites->tableView, 0);
  ASSERT_NE(favourites->activeStatus, nullptr);

  struct Case {
    const char* label;
    int row;
    std::function<void(const MyStatus&, const std::string& page)> check;
  };
  const Case cases[] = {
      {"to the second account", 1,
       [](const MyStatus& shown, const std::string& page) {
         EXPECT_EQ(shown.tweetText().text(), "a favourite kept for the second account");
         EXPECT_NE(page.find("a favourite kept for the second account"), std::string::npos);
       }},
      // The first account's first page went to the cache when it loaded.
      {"back to the first", 0,
       [](const MyStatus& shown, const std::string& page) {
         EXPECT_NE(shown.ID(), 9001u);
         EXPECT_EQ(page.find("a favourite kept for the second account"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto before = favourites->activeStatus;
    ASSERT_TRUE(tap(Query::image("accountsicon2.png")));
    auto accounts = std::dynamic_pointer_cast<AccountsViewController>(favourites->modalViewController());
    ASSERT_NE(accounts, nullptr);
    ASSERT_TRUE(TestDriver::selectRow(*accounts->tableView(), IndexPath::forRow(c.row, 0)));
    ASSERT_TRUE(realTime.runUntil([&] { return !accounts->isSwitching() && !favourites->modalViewController(); }, 30));
    auto shown = favourites->activeStatus;
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(delegate->favorites().empty());
    EXPECT_EQ(shown, delegate->favorites().front());
    EXPECT_NE(shown, before);
    EXPECT_FALSE(favourites->topView->isHidden());
    EXPECT_EQ(favourites->fullName->text(), shown->name().text()) << "the pane shows another status";
    c.check(*shown, favourites->tweetContent->html());
    ASSERT_TRUE(realTime.runUntil([&] { return !favourites->twitterClient; }, 30));
    settleNotices();
  }
}

// A post from home (landscape, the pane beside the list) comes in at the top with the next refresh: the
// rows shift down, and the list's highlight goes with the pane's status instead of staying at its index.
TEST_F(HomePaneWiringTest, AfterAPostTheHighlightStaysOnThePanesStatus) {
  launchAsDemo();
  ControllerTestDriver::rotate(Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  auto& table = *home->tableView;
  touchRow(table, 2);
  auto shown = home->activeStatus;
  ASSERT_EQ(shown, delegate->statuses().at(2));
  ASSERT_EQ(table.indexPathForSelectedRow(), IndexPath::forRow(2, 0));

  ASSERT_TRUE(tap(Query::accessibilityLabel("Compose")));
  auto composer = std::dynamic_pointer_cast<ComposeView>(home->modalViewController());
  ASSERT_NE(composer, nullptr);
  const std::string text = "posted while the pane shows another";
  ASSERT_TRUE(TestDriver::type(*composer->TweetText(), text));
  ASSERT_TRUE(tap(Query::title("Send")));
  ASSERT_TRUE(realTime.runUntil([&] { return home->modalViewController() == nullptr; }, 30));
  settleNotices();
  // The next refresh, as a pull would start it.
  home->getTimeline();
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  ASSERT_EQ(delegate->statuses().front()->tweetText().text(), text);

  EXPECT_EQ(home->activeStatus, shown);
  const auto selected = table.indexPathForSelectedRow();
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(delegate->statuses().at(static_cast<std::size_t>(selected->row)), shown)
      << "the highlight is on row " << selected->row << ", another status than the pane's";
  auto cell = table.cellForRow(*selected);
  if (cell) {
    EXPECT_TRUE(cell->isSelected());
  }
  if (auto old = table.cellForRow(IndexPath::forRow(2, 0)); old && selected->row != 2) {
    EXPECT_FALSE(old->isSelected());
  }
}

// Turned while the pane names no status yet (the first page came after the list loaded), and turned again
// after a row was chosen: beside the list the pane comes back with row 0, then with the chosen row, whole.
TEST_F(HomePaneWiringTest, AfterATurnThePaneBesideTheListNamesOneStatus) {
  defaults().setInteger(1, SettingsKeys::split);
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->activeStatus, nullptr) << "the first page was expected after the list loaded";
  auto& statuses = delegate->statuses();
  ASSERT_GT(statuses.size(), 3u);

  struct Case {
    const char* label;
    int chosenRow;  // -1: none chosen
    std::size_t shownRow;
  };
  for (const Case& c : {Case{"nothing chosen", -1, 0}, Case{"row 2 chosen", 2, 2}}) {
    SCOPED_TRACE(c.label);
    ControllerTestDriver::rotate(Device::LandscapeLeft);
    ASSERT_EQ(delegate->getCurrentOrientation(), 1);
    if (c.chosenRow >= 0) touchRow(*home->tableView, c.chosenRow);
    const auto expected = statuses.at(c.shownRow);
    for (int orientation : {Device::Portrait, Device::LandscapeLeft}) ControllerTestDriver::rotate(orientation);
    EXPECT_EQ(paneMisses(*home, *expected), "");
    EXPECT_EQ(replyMisses(*home, *expected), "");
    ControllerTestDriver::rotate(Device::Portrait);
  }
}

// Home's filter on and no row chosen: the turn that brings the pane beside the list shows the first row
// of the list as shown, the filtered one, not the first status of the whole timeline.
TEST_F(HomePaneWiringTest, WithTheFilterOnAndNothingChosenATurnShowsTheFilteredListsFirstRow) {
  defaults().setInteger(1, SettingsKeys::split);
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->activeStatus, nullptr);
  auto& statuses = delegate->statuses();
  ASSERT_GT(statuses.size(), 3u);
  // A word of a later status that the first status and its author do not hold.
  auto lower = [](std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string first = lower(statuses.front()->tweetText().text() + " " + statuses.front()->name().text() + " " +
                                  statuses.front()->screenname().text());
  std::string needle;
  for (std::size_t i = 1; i < statuses.size() && needle.empty(); ++i) {
    if (!statuses[i] || statuses[i]->ID() == 0) continue;
    for (const auto& word : plainWords(statuses[i]->tweetText().text(), 10))
      if (first.find(lower(word)) == std::string::npos) {
        needle = word;
        break;
      }
  }
  ASSERT_FALSE(needle.empty()) << "no status has a word the first lacks";

  ASSERT_TRUE(TestDriver::type(*home->theSearchBar, needle));
  ASSERT_FALSE(home->filteredList.empty());
  const auto expected = home->filteredList.front();
  ASSERT_NE(expected->ID(), statuses.front()->ID());
  EXPECT_EQ(home->tableView->numberOfRowsInSection(0), static_cast<int>(home->filteredList.size()));
  ControllerTestDriver::rotate(Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);
  EXPECT_EQ(paneMisses(*home, *expected), "");
  EXPECT_EQ(home->activeTweetIndex, 0);
}

// Landscape, a row of the first account in the pane; the accounts screen's Add signs the second account in
// on the service's page. Once its home list has come, the pane beside it shows its first status whole.
TEST_F(HomePaneWiringTest, AfterAnAccountIsAddedThePaneShowsTheNewListsFirstStatus) {
  defaults().setInteger(1, SettingsKeys::split);
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  ControllerTestDriver::rotate(Device::LandscapeLeft);
  touchRow(*home->tableView, 1);
  ASSERT_NE(home->activeStatus, nullptr);

  ASSERT_TRUE(tap(Query::image("accountsicon.png")));
  auto accounts = std::dynamic_pointer_cast<AccountsViewController>(home->modalViewController());
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(tap(Query::title("Add")));
  auto sheet = accounts->loginPopup();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(realTime.runUntil([&] { return !sheet->pendingRequestToken().empty(); }, 30));
  const auto& added = service.demoAccounts().at(1);
  const std::string location = standIn.authorize(sheet->pendingRequestToken(), added.screenName, added.password);
  auto callback = platform::foundation::URL::parse(location);
  ASSERT_TRUE(callback) << location;
  delegate->handleOpenURL(Application::shared(), *callback);
  ASSERT_TRUE(realTime.runUntil([&] { return !accounts->loginPopup(); }, 30));
  ASSERT_EQ(delegate->activeUsername(), added.screenName);
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient && !delegate->statuses().empty(); }, 30));
  ASSERT_TRUE(TestDriver::tap(*accounts->doneButton()));
  ASSERT_EQ(home->modalViewController(), nullptr);
  settleNotices();

  const auto first = delegate->statuses().front();
  EXPECT_EQ(paneMisses(*home, *first), "");
  EXPECT_EQ(replyMisses(*home, *first), "");
}

// Auto Rotate chosen by hand in the settings popover. Off holds the screens upright and records portrait even
// on the side, so home may be laid out upright in a landscape screen; On again turns the screens to the
// device and lays home out whole (the toolbar across the width, the list and the pane as the screen shows),
// and so after the next turn. Where On turns nothing, nothing else moves either: the popover stays up on
// its choices and the list keeps its place.
TEST_F(HomePaneWiringTest, AutoRotateOnAgainLaysHomeOutWholeForTheWayTheDeviceLies) {
  defaults().setInteger(1, SettingsKeys::split);
  launchAsDemo();
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  auto top = [] () -> std::shared_ptr<platform::ui::ViewController> {
    auto shown = Popover::visiblePopovers();
    auto list = shown.size() == 1 ? std::dynamic_pointer_cast<NavigationController>(shown[0]->contentViewController()) : nullptr;
    return list ? list->topViewController() : nullptr;
  };
  // The settings button, the Auto Rotate row (unless the popover shows its choices still), the option's row.
  auto choose = [&](int row) {
    ASSERT_TRUE(TestDriver::tap(*home->settingsButton));
    if (auto settings = std::dynamic_pointer_cast<SettingsViewController>(top())) {
      ASSERT_TRUE(TestDriver::selectRow(*settings->tableView(), IndexPath::forRow(0, 0)));
    }
    auto rotation = std::dynamic_pointer_cast<RotateSelectionViewController>(top());
    ASSERT_NE(rotation, nullptr);
    ASSERT_TRUE(TestDriver::selectRow(*rotation->tableView(), IndexPath::forRow(row, 0)));
    ASSERT_EQ(delegate->rotateMode, row);
  };
  auto closePopovers = [] {
    for (const auto& popover : Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  };
  // Empty when home is laid out whole for the interface it shows; else what is amiss.
  auto layoutMisses = [&] {
    const int interface = Application::shared().statusBarOrientation();
    const bool landscape = Device::isLandscape(interface);
    std::string misses;
    auto frame = [](const platform::ui::View& view) {
      const auto f = view.frame();
      return std::to_string(int(f.origin.x)) + "," + std::to_string(int(f.origin.y)) + "," +
             std::to_string(int(f.size.width)) + "," + std::to_string(int(f.size.height));
    };
    if (home->view()->bounds().width() != (landscape ? 1024 : 768)) misses += " screen " + frame(*home->view()) + ";";
    if (home->topToolBar->frame().width() != home->view()->bounds().width())
      misses += " toolbar " + frame(*home->topToolBar) + ";";
    if (landscape && frame(*home->tableView) != "0,44,512,655") misses += " list " + frame(*home->tableView) + ";";
    if (landscape && frame(*home->topView) != "512,44,512,675") misses += " pane " + frame(*home->topView) + ";";
    if (!landscape && home->tableView->frame().width() != 768) misses += " list " + frame(*home->tableView) + ";";
    return misses.empty() ? "" : "interface " + std::to_string(interface) + ":" + misses;
  };
  struct Case {
    const char* label;
    bool offFirst;
    std::vector<int> turnsWhileOff;
    int interfaceWhileOff;
    bool homeShownAgainWhileOff;
    int interfaceOnceOn;
  };
  const Case cases[] = {
      {"Off on the side, home shown again", true, {}, Device::LandscapeLeft, true, Device::LandscapeLeft},
      {"Off on the side, home left up", true, {}, Device::LandscapeLeft, false, Device::LandscapeLeft},
      {"held upright while the device turned on its side", true, {Device::Portrait, Device::LandscapeLeft},
       Device::Portrait, false, Device::LandscapeLeft},
      {"Off on the side, turned upright", true, {Device::Portrait}, Device::Portrait, true, Device::Portrait},
      {"On chosen again on the side", false, {}, Device::LandscapeLeft, false, Device::LandscapeLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ControllerTestDriver::rotate(Device::LandscapeLeft);
    ASSERT_EQ(layoutMisses(), "");
    if (c.offFirst) {
      choose(1);
      closePopovers();
    }
    for (int orientation : c.turnsWhileOff) ControllerTestDriver::rotate(orientation);
    EXPECT_EQ(Application::shared().statusBarOrientation(), c.interfaceWhileOff);
    if (c.homeShownAgainWhileOff) {
      ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 1));
      ASSERT_TRUE(ControllerTestDriver::selectTab(tabs(), 0));
    }
    // A place in the list between rows, which a reload that scrolls to a row would not keep.
    home->tableView->setContentOffset({0, 137}, false);
    choose(0);
    EXPECT_EQ(Application::shared().statusBarOrientation(), c.interfaceOnceOn);
    if (c.interfaceOnceOn == c.interfaceWhileOff) {
      EXPECT_NE(std::dynamic_pointer_cast<RotateSelectionViewController>(top()), nullptr)
          << "the settings popover closed though nothing turned";
      EXPECT_EQ(home->tableView->contentOffset().y, 137) << "the list moved though nothing turned";
      EXPECT_FALSE(home->tableView->isHidden());
    }
    closePopovers();
    EXPECT_EQ(layoutMisses(), "");
    for (int orientation : {Device::Portrait, Device::LandscapeLeft}) {
      ControllerTestDriver::rotate(orientation);
      EXPECT_EQ(layoutMisses(), "") << "after a turn to " << orientation;
    }
    realTime.advance(1);
  }
}

}  // namespace
}  // namespace veltrin::testing
