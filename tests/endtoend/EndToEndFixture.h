#pragma once
// A stand-in service on loopback, a data home the children share (the program's files live there across
// its runs), and the children themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ServiceAccounts.h"
#include "support/DBusFixture.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {

class EndToEndFixture : public ::testing::Test {
 protected:
  // Pages of 50, and a refresh timer too slow to fire during a test.
  static constexpr const char* kPagesOf50 = "tweetsToLoad=50,refreshMode=5";

  void TearDown() override;

  // Starts the service; the parent talks to it as the demo accounts.
  void startService(const std::vector<std::string>& arguments = {});
  // Starts a child on `scenario` as demo account 0 with these integer settings (and more variables).
  std::unique_ptr<ChildProcess> startChild(const std::string& scenario, const std::string& settings,
                                           const std::vector<std::pair<std::string, std::string>>& more = {});
  // The rest of the child's next line starting with `prefix` ("" with a failure when none comes).
  std::string expectLine(ChildProcess& child, const std::string& prefix, double seconds = 300);
  // Waits for the child's end and expects a clean exit through the terminate path.
  void expectCleanExit(ChildProcess& child);
  // A child signed in as demo account `index` that refreshes once and quits cleanly: the account is stored
  // (ahead of demo account 0 when it is the first) and its home is in the cache.
  void refreshAs(int index);
  // A child that refreshes once and quits; its rows.
  std::vector<CachedRow> runRefresh(const std::string& settings);
  // A first run that fills the cache with the newest page, which is what the service has.
  std::vector<CachedRow> firstRun(int pageSize = 50, const std::string& settings = kPagesOf50);
  // Hands `url` to the program running on the children's home the way the desktop does: a second start of
  // the program with it, which hands it over and ends.
  void handOver(const std::string& url);
  // What the real program (build/app/veltrin) is started with: the children's home, the service and demo
  // account 0 to sign in.
  std::vector<std::pair<std::string, std::string>> programEnvironment() const;
  // Both files pass SQLite's integrity check.
  void expectFilesWhole(const std::string& when = "");

  std::vector<std::uint64_t> post(int count, const std::string& prefix);
  std::vector<std::uint64_t> serviceHome(int count, std::uint64_t maxID = 0);

  const std::string& screenName() const { return service_.demoAccounts().at(0).screenName; }
  std::string cachePath() const { return childHome_.path() + "/Caches/veltrin13.sql"; }
  std::string accountsPath() const { return childHome_.path() + "/Documents/accounts_drafts.db"; }
  std::vector<CachedRow> cachedRows() const { return cachedHomeRows(cachePath(), screenName()); }
  // The list a launch restores from the cache: the newest 50 rows, less a gap row at either end.
  std::vector<CachedRow> restoredFromCache() const;

  // The children's home first: the parent's own is made after it, so the parent never reads the
  // children's settings.
  testing::TempHome childHome_;
  testing::TempHome parentHome_;
  testing::ServiceFixture service_;
  std::unique_ptr<ServiceAccounts> accounts_;
  std::string previousCA_;
  bool serviceStarted_ = false;
};

// The same with the service started and a private X server and session bus, for children that show the
// program's window and are worked by hand (xdotool).
class WindowedEndToEndFixture : public EndToEndFixture {
 public:
  // What a child that shows the window is started with.
  static std::vector<std::pair<std::string, std::string>> windowedChild();

 protected:
  void SetUp() override;

  testing::XvfbFixture display_;
  testing::DBusFixture bus_;
};

// IDs of the statuses among `rows` (gap rows left out), in order.
std::vector<std::uint64_t> statusIDs(const std::vector<CachedRow>& rows);

}  // namespace veltrin::endtoend
