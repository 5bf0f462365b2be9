// What each child does once the program has launched. Every child reports the home list as it finds it
// after the launch refresh, then its own steps; the parent judges the lines against the service and files.
#include <sqlite3.h>
#include <strings.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScenarioChild.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;

int firstGapRow(ScenarioChild& child) {
  const auto& list = child.delegate().statuses();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->isFave() == -1) return static_cast<int>(i);
  return -1;
}

// The launch refresh has ended: its reply has been handled (the request is gone) and nothing is in flight.
bool awaitLaunchRefresh(ScenarioChild& child) {
  if (!child.awaitHomeIdle()) {
    child.report("failed: the launch refresh did not end");
    return false;
  }
  child.report("rows " + child.homeRows());
  return true;
}

void reportIdleActivity(ScenarioChild& child) {
  // Other tabs' launch requests may still be out; the counter must come back to 0 once they end.
  bool idle = child.runUntil([] { return platform::net::NetworkActivity::count() == 0; }, 120);
  child.report("activity " + std::to_string(platform::net::NetworkActivity::count()) + (idle ? "" : " (busy)"));
}

// Taps the first gap row and waits for its load to end; false when there is none or it never ends.
bool loadFirstGap(ScenarioChild& child) {
  int gap = firstGapRow(child);
  if (gap < 0) {
    child.report("failed: no gap row");
    return false;
  }
  TimeLineView& home = child.home();
  const std::uint64_t gapID = child.delegate().statuses()[static_cast<std::size_t>(gap)]->ID();
  TestDriver::selectRow(*home.tableView, IndexPath::forRow(gap, 0));
  bool closed = child.runUntil(
      [&] {
        if (home.twitterClient) return false;
        for (const auto& status : child.delegate().statuses())
          if (status->isFave() == -1 && status->ID() == gapID) return false;
        return true;
      },
      120);
  child.report("gap loaded " + child.homeRows());
  return closed;
}

// The top row on screen and the list's offset.
void reportPlace(ScenarioChild& child) {
  TimeLineView& home = child.home();
  auto visible = home.tableView->indexPathsForVisibleRows();
  std::string top = "none";
  if (!visible.empty()) top = std::to_string(child.delegate().statuses()[static_cast<std::size_t>(visible.front().row)]->ID());
  child.report("place offset " + std::to_string(static_cast<long long>(std::trunc(home.tableView->contentOffset().y))) +
               " top " + top);
}

int refreshOnly(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  child.report("notice " + child.noticeText());
  reportIdleActivity(child);
  return 0;
}

int refreshAndLoadGap(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  if (!loadFirstGap(child)) return 1;
  reportIdleActivity(child);
  return 0;
}

// Refreshes, scrolls the list by hand to the offset the parent names, and quits.
int refreshAndScroll(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  const char* offset = std::getenv("VELTRIN_E2E_OFFSET");
  TimeLineView& home = child.home();
  TestDriver::drag(*home.tableView, {0, offset ? std::atof(offset) : 600.0});
  reportPlace(child);
  return 0;
}

// After a relaunch: where the list stands, then the gap left in it loads.
int relaunchAndLoadGap(ScenarioChild& child) {
  reportPlace(child);
  if (!awaitLaunchRefresh(child)) return 1;
  reportPlace(child);
  if (!loadFirstGap(child)) return 1;
  reportIdleActivity(child);
  return 0;
}

// After a relaunch whose restored list ends where a gap was: the older page reaches the hole.
int relaunchAndLoadOlder(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  TimeLineView& home = child.home();
  const std::size_t before = child.delegate().statuses().size();
  // What reaching the end of the list does.
  home.footerAction();
  child.runUntil([&] { return child.delegate().statuses().size() > before && !home.twitterClient; }, 120);
  child.report("older " + child.homeRows());
  reportIdleActivity(child);
  return 0;
}

// Reports each transaction on the cache file: "store begins" when it starts, "store committed" once its
// COMMIT has finished (the batch is then on disk).
int reportTransaction(unsigned kind, void* context, void* statement, void*) {
  auto* child = static_cast<ScenarioChild*>(context);
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (!sql) return 0;
  if (kind == SQLITE_TRACE_STMT && strncasecmp(sql, "BEGIN", 5) == 0) child->report("store begins");
  if (kind == SQLITE_TRACE_PROFILE && strncasecmp(sql, "COMMIT", 6) == 0) child->report("store committed");
  return 0;
}

// A launch whose refresh stores a large batch, watched transaction by transaction (the parent may kill
// it at any moment while it stores).
int launchAndStore(ScenarioChild& child) {
  child.report("restored " + child.homeRows());
  DBHandlerUpdate* handler = child.delegate().dbHandler();
  if (!handler || !handler->db()) {
    child.report("failed: no cache file");
    return 1;
  }
  sqlite3_trace_v2(handler->db()->sqliteHandle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, reportTransaction, &child);
  if (!awaitLaunchRefresh(child)) return 1;
  sqlite3_trace_v2(handler->db()->sqliteHandle(), 0, nullptr, nullptr);
  return 0;
}

long long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Scrolls the whole list from the top to the bottom a screen at a time, as a finger would, noting the
// cells it sees; the avatars it asks for are awaited at the end.
struct CellWatch {
  std::vector<std::weak_ptr<platform::ui::TableViewCell>> seen;
  std::set<const platform::ui::TableViewCell*> known;
  std::size_t mostVisible = 0;
  std::size_t alive() const {
    std::size_t count = 0;
    for (const auto& cell : seen) count += !cell.expired();
    return count;
  }
};

void scrollThrough(ScenarioChild& child, double from, CellWatch& watch) {
  TimeLineView& home = child.home();
  auto& table = *home.tableView;
  const double screen = table.frame().size.height;
  for (double y = from; y <= table.contentSize().height - screen; y += screen) {
    TestDriver::drag(table, {0, y});
    auto cells = table.visibleCells();
    watch.mostVisible = std::max(watch.mostVisible, cells.size());
    for (const auto& cell : cells)
      if (watch.known.insert(cell.get()).second) watch.seen.push_back(cell);
  }
  // The avatars asked for on the way arrive before the pass counts as done.
  child.runUntil([] { return platform::net::NetworkActivity::count() == 0; }, 120);
}

// Memory while the list grows to thousands of rows through older pages, and a second pass over them.
int scrollMemory(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  const char* wanted = std::getenv("VELTRIN_E2E_ROWS");
  const std::size_t target = wanted ? static_cast<std::size_t>(std::atoll(wanted)) : 5000;
  TimeLineView& home = child.home();
  auto& list = child.delegate().statuses();
  CellWatch watch;
  const long long start = residentBytes();
  const std::size_t firstRows = list.size();
  double scrolled = 0;
  while (list.size() < target) {
    scrollThrough(child, scrolled, watch);
    scrolled = std::max(0.0, home.tableView->contentSize().height - home.tableView->frame().size.height);
    const std::size_t before = list.size();
    home.getOlderTweets();
    child.runUntil([&] { return !home.twitterClient; }, 120);
    if (list.size() == before) break;
  }
  scrollThrough(child, scrolled, watch);
  const long long firstPass = residentBytes();
  const std::size_t rows = list.size();
  scrollThrough(child, 0, watch);
  const long long secondPass = residentBytes();
  long long avatarBytes = 0;
  for (const auto& [url, image] : child.delegate().imageStore())
    if (image) avatarBytes += 4LL * image->pixelWidth() * image->pixelHeight();
  child.report("memory rows " + std::to_string(rows) + " first " + std::to_string(firstRows) + " start " +
               std::to_string(start) + " firstPass " + std::to_string(firstPass) + " secondPass " +
               std::to_string(secondPass) + " cellsAlive " + std::to_string(watch.alive()) + " mostVisible " +
               std::to_string(watch.mostVisible) + " avatars " + std::to_string(child.delegate().imageStore().size()) +
               " avatarBytes " + std::to_string(avatarBytes));
  return 0;
}

// The service goes away while a refresh waits for its reply; after it is back a pull brings the news.
int refreshWhileServiceDies(ScenarioChild& child) {
  if (!awaitLaunchRefresh(child)) return 1;
  reportIdleActivity(child);
  if (!child.awaitCommand("refresh")) {
    child.report("failed: no refresh command");
    return 1;
  }
  TimeLineView& home = child.home();
  home.getTimeline();
  child.report("refresh sent");
  std::string notice;
  bool ended = child.runUntil(
      [&] {
        if (notice.empty()) notice = child.noticeText();
        return !home.twitterClient;
      },
      180);
  if (notice.empty()) notice = child.noticeText();
  child.report(std::string(ended ? "refresh ended" : "failed: the refresh did not end"));
  child.report("notice " + notice);
  child.report("rows " + child.homeRows());
  reportIdleActivity(child);
  bool hidden = child.runUntil([&] { return child.noticeText().empty(); }, 60);
  child.report(hidden ? "notice hidden" : "failed: the notice stays");

  if (!child.awaitCommand("restarted")) {
    child.report("failed: no restarted command");
    return 1;
  }
  std::string second;
  TestDriver::drag(*home.tableView, {0, TimeLineView::kPullThreshold - 20});
  child.report(home.twitterClient ? "pull sent" : "failed: the pull sent nothing");
  child.runUntil(
      [&] {
        if (second.empty()) second = child.noticeText();
        return !home.twitterClient;
      },
      180);
  child.report("pulled " + child.homeRows());
  child.report("second notice " + second);
  reportIdleActivity(child);
  return 0;
}

[[maybe_unused]] const bool childScenariosRegistered = [] {
  ScenarioChild::add("refresh", refreshOnly);
  ScenarioChild::add("refresh-load-gap", refreshAndLoadGap);
  ScenarioChild::add("refresh-scroll", refreshAndScroll);
  ScenarioChild::add("relaunch-load-gap", relaunchAndLoadGap);
  ScenarioChild::add("relaunch-load-older", relaunchAndLoadOlder);
  ScenarioChild::add("launch-store", launchAndStore);
  ScenarioChild::add("scroll-memory", scrollMemory);
  ScenarioChild::add("service-dies", refreshWhileServiceDies);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
