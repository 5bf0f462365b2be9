// A pull on each tab list with a pull header, by a finger on the program's window, that the service
// answers late (after the rows came to rest under the open header) or refuses late: the answer, whatever
// it is, closes the header and the first row comes back to the top of the list. A tab change in the middle
// of the pull, with the finger still down or the refresh still out, leaves the header closed all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "Classes/timeline/PullHeaderView.h"
#include "DemoShellTest.h"
#include "FetchedMessagesTab.h"
#include "FingerPull.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Popover.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Rect;

// What the test works of a tab: its list and whether its request is in flight.
struct PulledList {
  platform::ui::TableView* table = nullptr;
  std::function<bool()> busy;
};

struct Case {
  const char* name;
  const char* path;  // the request the pull makes
  bool refused;
};

class PulledTabTest : public DemoShellTest {
 protected:
  static constexpr int kLateMilliseconds = 2500;

  // Launches, opens the tab of `path` with its header closed and holds the pull's request from now on.
  void openTabWithRequestHeld(const std::string& path, bool refused, PulledList& pulled) {
    launchAsDemo();
    pulled = openTab(path);
    ASSERT_TRUE(pulled.table) << "the tab did not load";
    ASSERT_NE(headerOf(*pulled.table), nullptr) << "the list has no pull header";
    ASSERT_EQ(headerShown(*pulled.table), 0);
    holdRequests(path, refused);
  }
  // Restarts the service answering the pull's request late, and refusing it when `refused`.
  void holdRequests(const std::string& path, bool refused) {
    std::vector<std::string> rules{"--slow", path + "=" + std::to_string(kLateMilliseconds)};
    if (refused) rules.insert(rules.end(), {"--fail", path + "=500"});
    std::string error;
    ASSERT_TRUE(service.restart(&error, rules)) << error;
    // Connections kept open to the service before its restart lead nowhere now.
    platform::net::ConnectionPool::current().closeAll();
  }

  // Opens the case's tab, with its first load done and its notices run out.
  PulledList openTab(const std::string& path) {
    PulledList pulled;
    auto timeline = [&](const std::shared_ptr<TimeLineView>& screen) {
      if (!screen) return;
      screen->getTimeline();
      pulled.table = screen->tableView.get();
      pulled.busy = [screen] { return screen->twitterClient != nullptr; };
    };
    if (path == "/1/statuses/home_timeline.json") timeline(selectTab<HomeTabScreen>());
    if (path == "/1/statuses/mentions.json") timeline(selectTab<MentionsTabScreen>());
    if (path == "/1/favorites.json") timeline(selectTab<FavoritesTabScreen>());
    if (path == "/search.json") {
      auto search = selectTab<SearchTabScreen>();
      if (!search) return {};
      // With no results the tab opens its recent searches over the list: a person closes them first.
      if (!platform::ui::Popover::visiblePopovers().empty())
        platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
      search->updateSearch(service.demoAccounts().at(0).screenName);
      pulled.table = search->tableView.get();
      pulled.busy = [search] { return search->twitterClient != nullptr; };
    }
    if (path == "/1/direct_messages.json") {
      auto messages = fetchedMessagesTab(selectTab<MessagesTabScreen>(), realTime);
      if (!messages) return {};
      pulled.table = messages->tableView().get();
      pulled.busy = [messages] { return messages->isBusy(); };
    }
    if (!pulled.table || !realTime.runUntil([&] { return !pulled.busy(); }, 30)) return {};
    realTime.advance(5);
    return pulled;
  }

  static PullHeaderView* headerOf(platform::ui::TableView& table) {
    for (const auto& sub : table.subviews())
      if (auto* header = dynamic_cast<PullHeaderView*>(sub.get())) return header;
    return nullptr;
  }

  // How much of the pull header shows in the program's window above the first row.
  static double headerShown(platform::ui::TableView& table) {
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto* header = headerOf(table);
    const Rect drawn = header->convertRectToView(header->bounds(), nullptr);
    const Rect shown = table.convertRectToView(table.bounds(), nullptr);
    return std::max(0.0, std::min(drawn.maxY(), shown.maxY()) - std::max(drawn.minY(), shown.minY()));
  }
};

class PullAnswerClosesHeaderTest : public PulledTabTest, public ::testing::WithParamInterface<Case> {};


TEST_P(PullAnswerClosesHeaderTest, ALateAnswerClosesTheHeader) {
  const Case& c = GetParam();
  PulledList pulled;
  ASSERT_NO_FATAL_FAILURE(openTabWithRequestHeld(c.path, c.refused, pulled));
  auto& table = *pulled.table;

  // A finger presses on the rows, pulls them down past the threshold and lets go.
  {
    FingerPull finger(table);
    ASSERT_LT(table.contentOffset().y, -90) << "the pull did not reach past the threshold";
    finger.release();
  }
  ASSERT_TRUE(pulled.busy()) << "letting go refreshes";
  // The rows come to rest under the open header long before the answer.
  realTime.advance(platform::ui::ScrollView::kDecelerationDuration + 0.1);
  ASSERT_TRUE(pulled.busy()) << "the answer came before the rows came to rest";
  EXPECT_EQ(headerOf(table)->state(), PullHeaderLoading);
  EXPECT_GT(headerShown(table), 50) << "the header is not open while the refresh runs";

  ASSERT_TRUE(realTime.runUntil([&] { return !pulled.busy(); }, 30));
  realTime.advance(5.1);  // the slowest way back of the inset
  EXPECT_EQ(headerOf(table)->state(), PullHeaderNormal);
  EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
  EXPECT_EQ(headerShown(table), 0) << "the header stays open above the first row";
  EXPECT_GE(table.contentOffset().y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, PullAnswerClosesHeaderTest,
    ::testing::Values(Case{"HomeLate", "/1/statuses/home_timeline.json", false},
                      Case{"HomeRefused", "/1/statuses/home_timeline.json", true},
                      Case{"MentionsLate", "/1/statuses/mentions.json", false},
                      Case{"MentionsRefused", "/1/statuses/mentions.json", true},
                      Case{"FavoritesLate", "/1/favorites.json", false},
                      Case{"FavoritesRefused", "/1/favorites.json", true},
                      Case{"SearchLate", "/search.json", false},
                      Case{"SearchRefused", "/search.json", true},
                      Case{"MessagesLate", "/1/direct_messages.json", false},
                      Case{"MessagesRefused", "/1/direct_messages.json", true}),
    [](const auto& info) { return std::string(info.param.name); });

// When the person turns to another tab in the middle of a pull.
// With the finger still down, or with the refresh still out; and the person comes back after the answer
// or before it.
enum class TabChange { FingerDown, RefreshOut, FingerDownBackEarly, RefreshOutBackEarly };

struct TabChangeCase {
  const char* name;
  const char* path;  // the request the pull makes
  TabChange when;
};

class PullAcrossTabChangeTest : public PulledTabTest, public ::testing::WithParamInterface<TabChangeCase> {};

TEST_P(PullAcrossTabChangeTest, TheHeaderIsClosedOnComingBack) {
  const TabChangeCase& c = GetParam();
  PulledList pulled;
  ASSERT_NO_FATAL_FAILURE(openTabWithRequestHeld(c.path, false, pulled));
  auto& table = *pulled.table;

  const int pulledTab = tabs().selectedIndex();
  const int otherTab = pulledTab == 0 ? 1 : 0;
  {
    FingerPull finger(table);
    ASSERT_LT(table.contentOffset().y, -90) << "the pull did not reach past the threshold";
    if (c.when == TabChange::FingerDown || c.when == TabChange::FingerDownBackEarly) {
      ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), otherTab));
    }
    if (c.when == TabChange::FingerDownBackEarly) {
      ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), pulledTab));
    }
    finger.release();
  }
  if (c.when == TabChange::RefreshOut || c.when == TabChange::RefreshOutBackEarly) {
    ASSERT_TRUE(pulled.busy()) << "letting go refreshes";
    ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), otherTab));
  }
  if (c.when == TabChange::RefreshOutBackEarly) {
    realTime.advance(platform::ui::ScrollView::kDecelerationDuration + 0.1);
    ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), pulledTab));
  }
  ASSERT_TRUE(realTime.runUntil([&] { return !pulled.busy(); }, 30));
  realTime.advance(5.1);  // the slowest way back of the inset

  ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), pulledTab));
  realTime.advance(0.5);
  EXPECT_EQ(headerOf(table)->state(), PullHeaderNormal);
  EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
  EXPECT_EQ(headerShown(table), 0) << "the header stays open above the first row";
  EXPECT_GE(table.contentOffset().y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, PullAcrossTabChangeTest,
    ::testing::Values(TabChangeCase{"HomeFingerDown", "/1/statuses/home_timeline.json", TabChange::FingerDown},
                      TabChangeCase{"HomeRefreshOut", "/1/statuses/home_timeline.json", TabChange::RefreshOut},
                      TabChangeCase{"MentionsFingerDown", "/1/statuses/mentions.json", TabChange::FingerDown},
                      TabChangeCase{"MentionsRefreshOut", "/1/statuses/mentions.json", TabChange::RefreshOut},
                      TabChangeCase{"FavoritesFingerDown", "/1/favorites.json", TabChange::FingerDown},
                      TabChangeCase{"FavoritesRefreshOut", "/1/favorites.json", TabChange::RefreshOut},
                      TabChangeCase{"SearchFingerDown", "/search.json", TabChange::FingerDown},
                      TabChangeCase{"SearchRefreshOut", "/search.json", TabChange::RefreshOut},
                      TabChangeCase{"MessagesFingerDown", "/1/direct_messages.json", TabChange::FingerDown},
                      TabChangeCase{"MessagesRefreshOut", "/1/direct_messages.json", TabChange::RefreshOut},
                      TabChangeCase{"HomeFingerDownBackEarly", "/1/statuses/home_timeline.json", TabChange::FingerDownBackEarly},
                      TabChangeCase{"HomeRefreshOutBackEarly", "/1/statuses/home_timeline.json", TabChange::RefreshOutBackEarly},
                      TabChangeCase{"MentionsFingerDownBackEarly", "/1/statuses/mentions.json", TabChange::FingerDownBackEarly},
                      TabChangeCase{"MentionsRefreshOutBackEarly", "/1/statuses/mentions.json", TabChange::RefreshOutBackEarly},
                      TabChangeCase{"FavoritesFingerDownBackEarly", "/1/favorites.json", TabChange::FingerDownBackEarly},
                      TabChangeCase{"FavoritesRefreshOutBackEarly", "/1/favorites.json", TabChange::RefreshOutBackEarly},
                      TabChangeCase{"SearchFingerDownBackEarly", "/search.json", TabChange::FingerDownBackEarly},
                      TabChangeCase{"SearchRefreshOutBackEarly", "/search.json", TabChange::RefreshOutBackEarly},
                      TabChangeCase{"MessagesFingerDownBackEarly", "/1/direct_messages.json", TabChange::FingerDownBackEarly},
                      TabChangeCase{"MessagesRefreshOutBackEarly", "/1/direct_messages.json", TabChange::RefreshOutBackEarly}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::testing
