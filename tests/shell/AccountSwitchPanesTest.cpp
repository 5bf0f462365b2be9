// Each tab's pane across an account change made by hand in the real program: a status of the first
// account in the pane beside the list, the accounts screen's other account, back to the tab. The pane then
// shows a status of the list it stands beside or nothing, and its star marks no status of the first
// account for the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "StandInLists.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "support/CommandOutput.h"
#include "support/PlainWords.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

// What the pane shows: the status's ID, author and text; ID 0 when it shows none.
struct Shown {
  std::uint64_t id = 0;
  std::string author, text;
};

enum class Kind { Search, Home, Mentions, Favourites, Lists };

struct Tab {
  const char* name;
  Kind kind;
  int index;
};

template <typename Status>
Shown shownStatus(const std::shared_ptr<Status>& status) {
  return status ? Shown{status->ID(), status->screenname().text(), status->tweetText().text()} : Shown{};
}

class AccountSwitchPanesTest : public StandInListsTest, public ::testing::WithParamInterface<Tab> {
 protected:
  platform::ui::Window& window() { return *delegate->window(); }
  // Taps the tab as a person does, apart from the last tap by more than a double tap.
  template <typename Screen>
  std::shared_ptr<Screen> openTab(int index) {
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    if (!ControllerTestDriver::selectTab(tabs(), index)) return nullptr;
    auto screen = std::dynamic_pointer_cast<Screen>(tabs().viewControllers().at(static_cast<std::size_t>(index)));
    if (screen && !realTime.runUntil([&] { return !screen->twitterClient; }, 30)) return nullptr;
    return screen;
  }
  // A finger's tap on the row, brought to the middle of the table.
  bool tapRow(TimeLineView& screen, int row) {
    auto& table = *screen.tableView;
    if (row >= table.numberOfRowsInSection(0)) return false;
    table.scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    TestDriver::layoutAndDisplayWindows();
    auto cell = table.cellForRow(IndexPath::forRow(row, 0));
    return cell && FoundControl(cell, cell->bounds(), nullptr, -1, "row " + std::to_string(row)).tap();
  }
  // Closes the picker a tab opens over an empty list, as a person does.
  static void closePickers() {
    if (!platform::ui::Popover::visiblePopovers().empty()) ControllerTestDriver::dismissPopoverByTappingOutside();
  }
  // The users that hold the status as a favourite at the service, one ID a line.
  std::string favouritedBy(std::uint64_t statusID) {
    return commandOutput("sqlite3 '" + service.dataFolder() +
                         "/data/service.db' \"select user_id from favorites where status_id = " +
                         std::to_string(statusID) + " order by user_id\" 2>&1");
  }
  bool networkIdle() {
    return realTime.runUntil([] { return !platform::net::NetworkActivity::isActive(); }, 30);
  }

  // The tab with a status of the active account chosen into its pane.
  std::shared_ptr<TimeLineView> fill(const Tab& tab) {
    std::shared_ptr<TimeLineView> screen;
    switch (tab.kind) {
      case Kind::Search: {
        auto search = openTab<SearchTabScreen>(tab.index);
        if (!search) return nullptr;
        closePickers();
        if (!TestDriver::type(*search->searchBar, "coffee")) return nullptr;
        search->searchBar->tapSearchButton();
        if (!realTime.runUntil([&] { return !search->twitterClient && search->searchResults.size() > 1; }, 30))
          return nullptr;
        screen = search;
        break;
      }
      case Kind::Lists:
        screen = pickFirstList();
        break;
      case Kind::Home:
        screen = openTab<HomeTabScreen>(tab.index);
        break;
      case Kind::Mentions:
        screen = openTab<MentionsTabScreen>(tab.index);
        break;
      case Kind::Favourites:
        screen = openTab<FavoritesTabScreen>(tab.index);
        break;
    }
    if (!screen) return nullptr;
    if (tab.kind != Kind::Search && tab.kind != Kind::Lists && screen->tableView->numberOfRowsInSection(0) == 0) {
      screen->TimeLineView::getTimeline();
    }
    if (!realTime.runUntil([&] { return !screen->twitterClient; }, 30)) return nullptr;
    closePickers();
    return tapRow(*screen, 1) ? screen : nullptr;
  }
  Shown paneStatus(const Tab& tab, TimeLineView& screen) {
    if (tab.kind != Kind::Search) return shownStatus(screen.activeStatus);
    auto& search = dynamic_cast<SearchView&>(screen);
    return shownStatus(search.pane ? search.pane->activeStatus : nullptr);
  }
  std::vector<std::uint64_t> listed(const Tab& tab, TimeLineView& screen) {
    std::vector<std::uint64_t> ids;
    if (tab.kind == Kind::Search) {
      for (const auto& result : dynamic_cast<SearchView&>(screen).searchResults) ids.push_back(result->ID());
    } else {
      for (const auto& status : screen.shownList())
        if (status) ids.push_back(status->ID());
    }
    return ids;
  }
};

const Tab kTabs[] = {
    {"search", Kind::Search, 3}, {"home", Kind::Home, 0},   {"mentions", Kind::Mentions, 1},
    {"lists", Kind::Lists, 4},   {"favourites", Kind::Favourites, 5},
};

TEST_P(AccountSwitchPanesTest, ThePaneShowsTheListsStatusOrNothingAndItsStarMarksNoOtherAccountsStatus) {
  const Tab& tab = GetParam();
  Dictionary verified;
  for (const auto& demo : service.demoAccounts()) verified.set(demo.screenName, 1);
  defaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  launchAsDemo(2);
  delegate->split = 1;
  ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
  ASSERT_EQ(delegate->getCurrentOrientation(), 1);

  auto screen = fill(tab);
  ASSERT_NE(screen, nullptr) << "the pane was not filled";
  const Shown before = paneStatus(tab, *screen);
  ASSERT_NE(before.id, 0u);
  ASSERT_TRUE(networkIdle());
  settleNotices();
  const std::string markedBefore = favouritedBy(before.id);

  // The accounts screen from home's toolbar, its other account's row.
  auto home = openTab<HomeTabScreen>(0);
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(ControlFinder::find(window(), ControlFinder::Query::image("accountsicon.png")).tap());
  auto accounts = std::dynamic_pointer_cast<AccountsViewController>(home->modalViewController());
  ASSERT_NE(accounts, nullptr);
  const std::string second = service.demoAccounts().at(1).screenName;
  ASSERT_NE(delegate->activeUsername(), second);
  ASSERT_TRUE(TestDriver::selectRow(*accounts->tableView(), IndexPath::forRow(1, 0)));
  ASSERT_TRUE(realTime.runUntil([&] { return !accounts->isSwitching() && !home->modalViewController(); }, 30));
  ASSERT_EQ(delegate->activeUsername(), second);
  ASSERT_TRUE(networkIdle());
  settleNotices();

  ASSERT_EQ(openTab<TimeLineView>(tab.index), screen);
  closePickers();
  ASSERT_TRUE(networkIdle());
  settleNotices();
  TestDriver::layoutAndDisplayWindows();
  if (tab.kind == Kind::Search) {
    // The term and the bar's text stay for the next search.
    auto& search = dynamic_cast<SearchView&>(*screen);
    EXPECT_EQ(search.searchTerm, std::optional<std::string>("coffee"));
    EXPECT_EQ(search.searchBar->text(), "coffee");
  }
  const Shown after = paneStatus(tab, *screen);
  const auto held = listed(tab, *screen);
  const bool paneDrawn = screen->topView->window() && !screen->topView->isHidden() && screen->topView->alpha() > 0;
  if (after.id != 0) {
    EXPECT_NE(std::find(held.begin(), held.end(), after.id), held.end())
        << "the pane's status " << after.id << " is not in the list beside it";
  }
  if (paneDrawn) {
    // What the pane shows names its own status: its header, and its page's words.
    ASSERT_NE(after.id, 0u) << "the pane shows a page with no status behind its buttons";
    EXPECT_EQ(screen->screenname->text(), "@" + after.author);
    const std::string page = screen->tweetContent->html();
    for (const auto& word : plainWords(after.text)) EXPECT_NE(page.find(word), std::string::npos) << word;
  }

  // The pane's star, as a finger taps it: nothing of the first account's is marked for the second.
  auto* star = screen->stripButton(TimeLineView::kStripFaveTag);
  ASSERT_NE(star, nullptr);
  const bool landed =
      FoundControl(std::static_pointer_cast<platform::ui::View>(star->shared_from_this()), star->bounds(), nullptr, -1, "the pane's star").tap();
  EXPECT_EQ(landed, paneDrawn) << "the star took a tap on a pane not drawn, or none on a pane drawn";
  ASSERT_TRUE(networkIdle());
  if (std::find(held.begin(), held.end(), before.id) == held.end()) {
    EXPECT_EQ(favouritedBy(before.id), markedBefore) << "the star marked the first account's status " << before.id;
  }
  settleNotices();
}

INSTANTIATE_TEST_SUITE_P(EveryTab, AccountSwitchPanesTest, ::testing::ValuesIn(kTabs),
                         [](const ::testing::TestParamInfo<Tab>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::testing
