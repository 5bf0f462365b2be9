// The home timeline of the real program against the real stand-in service, across runs of the program:
// a refresh of more than a page and its gap, quitting and relaunching, the service dying mid-refresh,
// a service that answers 500, and a cache file that is not a database.
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <iterator>
#include <filesystem>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

class TimelineEndToEndTest : public EndToEndFixture {
 protected:
  void expectStrictlyNewestFirst(const std::vector<CachedRow>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i - 1].id, rows[i].id) << "row " << i;
  }
  // The rows after a refresh that finds `posted` (oldest first, more than a page) above `before`: the
  // newest page less one, a gap row whose ID is the oldest of them + 1, then the old list.
  void expectGapAfterRefresh(const std::vector<CachedRow>& rows, const std::vector<std::uint64_t>& posted,
                             const std::vector<CachedRow>& before, std::size_t pageSize = 50) {
    const std::size_t inserted = pageSize - 1;
    ASSERT_GT(posted.size(), pageSize);
    ASSERT_EQ(rows.size(), inserted + 1 + before.size());
    for (std::size_t i = 0; i < inserted; ++i) {
      EXPECT_EQ(rows[i].id, posted[posted.size() - 1 - i]) << "row " << i;
      EXPECT_FALSE(rows[i].gap) << "row " << i;
    }
    EXPECT_TRUE(rows[inserted].gap);
    EXPECT_EQ(rows[inserted].id, posted[posted.size() - inserted] + 1);
    EXPECT_EQ(std::vector<CachedRow>(rows.begin() + static_cast<long>(inserted) + 1, rows.end()), before);
  }
  // The list after its gap closed: newest first, no gap, each once, the service's newest in order.
  void expectMatchesService(const std::vector<CachedRow>& rows) {
    for (const auto& row : rows) EXPECT_FALSE(row.gap) << row.id;
    expectStrictlyNewestFirst(rows);
    EXPECT_EQ(statusIDs(rows), serviceHome(static_cast<int>(rows.size())));
  }
};

TEST_F(TimelineEndToEndTest, ARefreshOfMoreThanAPageLeavesAGapThatItsTapCloses) {
  startService();
  auto before = firstRun();
  auto posted = post(60, "gap");

  auto child = startChild("refresh-load-gap", kPagesOf50);
  auto refreshed = parseRows(expectLine(*child, "rows "));
  expectGapAfterRefresh(refreshed, posted, before);
  auto loaded = parseRows(expectLine(*child, "gap loaded "));
  EXPECT_EQ(loaded.size(), 110u);
  expectMatchesService(loaded);
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  expectCleanExit(*child);

  expectFilesWhole();
  auto cached = cachedRows();
  for (const auto& row : cached) EXPECT_FALSE(row.gap) << "a closed gap leaves no row in the cache: " << row.id;
  for (std::uint64_t id : posted)
    EXPECT_NE(std::find(cached.begin(), cached.end(), CachedRow{id, false}), cached.end()) << id;
}

TEST_F(TimelineEndToEndTest, ARelaunchRestoresTheRowsTheOffsetAndAGapThatStillLoads) {
  // Pages of 20: the gap a refresh leaves lies inside the newest 50 rows, which a launch restores.
  const std::string settings = "tweetsToLoad=20,refreshMode=5";
  startService();
  auto before = firstRun(20, settings);
  auto posted = post(30, "left gap");

  auto scroller = startChild("refresh-scroll", settings);
  auto refreshed = parseRows(expectLine(*scroller, "rows "));
  expectGapAfterRefresh(refreshed, posted, before, 20);
  std::string place = expectLine(*scroller, "place ");
  expectCleanExit(*scroller);
  EXPECT_EQ(place.rfind("offset 600 top ", 0), 0u) << place;
  expectFilesWhole();

  auto relaunched = startChild("relaunch-load-gap", settings);
  // Where the list stands as soon as it shows, and again after the launch refresh found nothing new.
  EXPECT_EQ(expectLine(*relaunched, "place "), place);
  EXPECT_EQ(parseRows(expectLine(*relaunched, "rows ")), refreshed);
  EXPECT_EQ(expectLine(*relaunched, "place "), place);
  auto loaded = parseRows(expectLine(*relaunched, "gap loaded "));
  EXPECT_EQ(loaded.size(), 50u);
  expectMatchesService(loaded);
  EXPECT_EQ(expectLine(*relaunched, "activity "), "0");
  expectCleanExit(*relaunched);
  expectFilesWhole();
}

TEST_F(TimelineEndToEndTest, AGapThatIsTheOldestRestoredRowIsLeftOutAndTheOlderPageReachesTheHole) {
  startService();
  auto before = firstRun();
  auto posted = post(60, "hole");
  auto refreshed = runRefresh(kPagesOf50);
  expectGapAfterRefresh(refreshed, posted, before);

  // The newest 50 rows end with the gap row, which a launch does not restore.
  auto child = startChild("relaunch-load-older", kPagesOf50);
  EXPECT_EQ(parseRows(expectLine(*child, "rows ")), std::vector<CachedRow>(refreshed.begin(), refreshed.begin() + 49));
  auto older = parseRows(expectLine(*child, "older "));
  EXPECT_EQ(older.size(), 49u + 40u);
  expectMatchesService(older);
  for (std::uint64_t id : posted)
    EXPECT_NE(std::find(older.begin(), older.end(), CachedRow{id, false}), older.end()) << id;
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  expectCleanExit(*child);
  expectFilesWhole();
}

TEST_F(TimelineEndToEndTest, TheServiceDyingMidRefreshChangesNothingAndAPullAfterItsReturnCatchesUp) {
  // Every home timeline reply waits long enough for the service to be killed while one is pending.
  startService({"--slow", "/1/statuses/home_timeline.json=15000"});
  auto child = startChild("service-dies", kPagesOf50);
  auto before = parseRows(expectLine(*child, "rows "));
  ASSERT_EQ(before.size(), 50u);
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  auto cachedBefore = cachedRows();
  auto posted = post(5, "while away");

  child->send("refresh");
  ASSERT_EQ(expectLine(*child, "refresh sent"), "");
  service_.kill();
  EXPECT_EQ(expectLine(*child, "refresh ended"), "");
  std::string notice = expectLine(*child, "notice ");
  EXPECT_TRUE(notice == "The network connection was lost." || notice == "Could not connect to the server.") << notice;
  EXPECT_EQ(parseRows(expectLine(*child, "rows ")), before);
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  EXPECT_EQ(expectLine(*child, "notice hidden"), "");
  EXPECT_EQ(cachedRows(), cachedBefore);

  std::string error;
  ASSERT_TRUE(service_.restart(&error)) << error;
  child->send("restarted");
  EXPECT_EQ(expectLine(*child, "pull sent"), "");
  auto pulled = parseRows(expectLine(*child, "pulled "));
  ASSERT_EQ(pulled.size(), before.size() + 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(pulled[i], (CachedRow{posted[4 - i], false}));
  EXPECT_EQ(std::vector<CachedRow>(pulled.begin() + 5, pulled.end()), before);
  EXPECT_EQ(expectLine(*child, "second notice "), "");
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  expectCleanExit(*child);
  expectFilesWhole();
}

TEST_F(TimelineEndToEndTest, ARefreshAnswered500ShowsTheServiceDownTextAndChangesNothing) {
  startService();
  auto before = firstRun();
  auto cachedBefore = cachedRows();
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {"--fail", "/1/statuses/home_timeline.json=500"})) << error;
  post(3, "unseen");

  auto child = startChild("refresh", kPagesOf50);
  EXPECT_EQ(parseRows(expectLine(*child, "rows ")), before);
  EXPECT_EQ(expectLine(*child, "notice "), "Twitter is Down or being upgraded");
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  expectCleanExit(*child);
  EXPECT_EQ(cachedRows(), cachedBefore);
  expectFilesWhole();
}

TEST_F(TimelineEndToEndTest, ACacheFileThatIsNoDatabaseIsSetAsideAndTheListRefills) {
  startService();
  firstRun();
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string accountsBefore = readAll(accountsPath());
  ASSERT_FALSE(accountsBefore.empty());
  {
    std::ofstream damaged(cachePath(), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 512; ++i) damaged << "not a database at all ";
  }

  auto child = startChild("refresh", kPagesOf50);
  auto rows = parseRows(expectLine(*child, "rows "));
  EXPECT_EQ(statusIDs(rows), serviceHome(50));
  EXPECT_EQ(expectLine(*child, "notice "), "");
  expectCleanExit(*child);

  EXPECT_TRUE(std::filesystem::exists(cachePath() + ".unreadable"));
  expectFilesWhole();
  EXPECT_EQ(cachedRows(), rows);
  EXPECT_EQ(readAll(accountsPath()), accountsBefore) << "the accounts file is left as it was";
}

TEST_F(TimelineEndToEndTest, AKillWhileTheLaunchReadsTheCacheLeavesItForTheNextLaunch) {
  startService();
  auto before = firstRun();
  // How long a start takes up to the launched screens, whose making reads the cache.
  auto measured = startChild("launch-store", kPagesOf50);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(parseRows(expectLine(*measured, "restored ")), before);
  const double launchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  expectCleanExit(*measured);

  std::mt19937 random(3407u);
  std::uniform_real_distribution<double> moment(0, launchSeconds);
  for (int trial = 0; trial < 5; ++trial) {
    auto child = startChild("launch-store", kPagesOf50);
    const double delay = moment(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));  // the moment of the crash
    child->kill();
    SCOPED_TRACE("killed " + std::to_string(delay) + " s after its start");
    expectFilesWhole();
    EXPECT_EQ(cachedRows(), before);
  }

  auto last = startChild("launch-store", kPagesOf50);
  EXPECT_EQ(parseRows(expectLine(*last, "restored ")), before);
  EXPECT_EQ(parseRows(expectLine(*last, "rows ")), before);
  expectCleanExit(*last);
  expectFilesWhole();
}

}  // namespace
}  // namespace veltrin::endtoend
