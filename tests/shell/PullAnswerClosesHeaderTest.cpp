// A pull on each tab list with a pull header, by a finger on the program's window, that the service
// answers late (after the rows came to rest under the open header) or refuses late: the answer, whatever
// it is, closes the header and the first row comes back to the top of the list.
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

class PullAnswerClosesHeaderTest : public DemoShellTest, public ::testing::WithParamInterface<Case> {
 protected:
  static constexpr int kLateMilliseconds = 2500;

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

TEST_P(PullAnswerClosesHeaderTest, ALateAnswerClosesTheHeader) {
  const Case& c = GetParam();
  launchAsDemo();
  PulledList pulled = openTab(c.path);
  ASSERT_TRUE(pulled.table) << "the tab did not load";
  auto& table = *pulled.table;
  ASSERT_NE(headerOf(table), nullptr) << "the list has no pull header";
  ASSERT_EQ(headerShown(table), 0);

  std::vector<std::string> rules{"--slow", std::string(c.path) + "=" + std::to_string(kLateMilliseconds)};
  if (c.refused) rules.insert(rules.end(), {"--fail", std::string(c.path) + "=500"});
  std::string error;
  ASSERT_TRUE(service.restart(&error, rules)) << error;
  // Connections kept open to the service before its restart lead nowhere now.
  platform::net::ConnectionPool::current().closeAll();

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

}  // namespace
}  // namespace veltrin::testing
