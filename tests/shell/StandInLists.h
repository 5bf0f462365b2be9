#pragma once
// The lists tab worked against the stand-in: the first list a demo account owns, read before the program
// starts so the service can be started again with a rule on that list's path, and the tab's picker worked
// from its rows.
#include <optional>
#include <string>
#include <string_view>

#include "Classes/api/JSONCategories.h"
#include "Classes/lists/MyLists.h"
#include "Classes/shell/ListsTabScreen.h"
#include "DemoShellTest.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {

struct StandInList {
  long long id = 0;
  std::string owner;
  std::string statusesPath() const { return "/1/" + owner + "/lists/" + std::to_string(id) + "/statuses.json"; }
};

// The first list `screenName` owns on the service at `host`; nullopt when it owns none or the service
// does not answer.
inline std::optional<StandInList> firstListOf(const std::string& host, const std::string& screenName) {
  auto url = platform::foundation::URL::parse("http://" + host + "/1/" + screenName + "/lists.json");
  if (!url) return std::nullopt;
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  auto body = platform::net::URLConnection::sendSynchronousRequest(platform::net::URLRequest(*url), &response, &error);
  if (!body || !response || response->statusCode() != 200) return std::nullopt;
  auto reply = JSONValue(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
  if (!reply) return std::nullopt;
  const auto* lists = (*reply)["lists"].asArray();
  if (!lists || lists->empty()) return std::nullopt;
  const auto& first = lists->front();
  StandInList list;
  list.owner = first["user"]["screen_name"].stringValue();
  list.id = first["id"].longLongValue();
  if (list.id == 0 || list.owner.empty()) return std::nullopt;
  return list;
}

class StandInListsTest : public DemoShellTest {
 protected:
  static constexpr int kListsTab = 4;

  // Starts the service again with `rules` before the program talks to it.
  void restartServiceWith(const std::vector<std::string>& rules) {
    std::string error;
    ASSERT_TRUE(service.restart(&error, rules)) << error;
  }
  // The demo account's first list, with its statuses answered `milliseconds` late.
  std::optional<StandInList> slowFirstList(int milliseconds) {
    auto list = firstListOf(service.host(), service.demoAccounts().at(0).screenName);
    if (!list) return std::nullopt;
    std::string error;
    if (!service.restart(&error, {"--slow", list->statusesPath() + "=" + std::to_string(milliseconds)})) {
      ADD_FAILURE() << error;
      return std::nullopt;
    }
    return list;
  }
  // Taps the lists tab, waits for the picker's lists and picks the first: the tab's load is under way.
  std::shared_ptr<ListsTabScreen> pickFirstList() {
    auto lists = tabScreen<ListsTabScreen>();
    if (!lists) return nullptr;
    realTime.advance(VeltrinHDAppDelegate::kDoubleTapWindow + 0.1);
    if (!platform::ui::ControllerTestDriver::selectTab(tabs(), kListsTab)) return nullptr;
    auto popover = platform::ui::ControllerTestDriver::visiblePopover();
    if (!popover) return nullptr;
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController());
    auto picker = navigation ? std::dynamic_pointer_cast<MyLists>(navigation->topViewController()) : nullptr;
    if (!picker) return nullptr;
    const bool listed = realTime.runUntil(
        [&] { return !picker->twitterClient && picker->tableView->numberOfRowsInSection(0) > 0; }, 30);
    if (!listed) return nullptr;
    if (!platform::ui::TestDriver::selectRow(*picker->tableView, platform::ui::IndexPath::forRow(0, 0))) return nullptr;
    return lists;
  }
};

}  // namespace veltrin::testing
