// kill -9 while the launch refresh stores a large batch: the program is started again and again, each
// time finding 200 new statuses, and killed at a random moment between the start of its store and twice
// the time a whole store takes. Before every relaunch both files are whole, a batch reported committed is
// all in the cache, any other batch all or nothing, and the relaunched list shows what the cache restores.
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

constexpr const char* kSettings = "tweetsToLoad=200,refreshMode=5";
constexpr int kTrialsPerCase = 10;

class KillDuringStoreTest : public EndToEndFixture, public ::testing::WithParamInterface<int> {
 protected:
  // How much of the batch a launch refresh stores for `posted` (oldest first, a full page of new ones):
  // every status but the oldest, and a gap row below them.
  struct Batch {
    std::size_t statuses = 0;
    bool gap = false;
  };
  Batch storedOf(const std::vector<std::uint64_t>& posted) {
    Batch batch;
    for (const auto& row : cachedRows()) {
      if (row.gap && row.id == posted[1] + 1) batch.gap = true;
      if (!row.gap && std::find(posted.begin() + 1, posted.end(), row.id) != posted.end()) ++batch.statuses;
    }
    return batch;
  }
  // Drains what a killed child said before it died.
  static void drain(ChildProcess& child) {
    std::string line;
    while (child.nextLine(&line, 30)) {
    }
  }
  static bool said(const ChildProcess& child, const std::string& line) {
    return std::find(child.lines().begin(), child.lines().end(), line) != child.lines().end();
  }
};

TEST_P(KillDuringStoreTest, EveryBatchIsWholeOrAbsentAfterAKill) {
  startService();
  ASSERT_FALSE(runRefresh(kSettings).empty());

  // One store left to finish: how long a whole batch takes here and now.
  auto posted = post(200, "measure");
  auto measured = startChild("launch-store", kSettings);
  EXPECT_EQ(parseRows(expectLine(*measured, "restored ")), restoredFromCache());
  expectLine(*measured, "store begins");
  auto began = std::chrono::steady_clock::now();
  expectLine(*measured, "store committed");
  const double storeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  expectCleanExit(*measured);
  Batch whole = storedOf(posted);
  EXPECT_EQ(whole.statuses, 199u);
  EXPECT_TRUE(whole.gap);

  std::mt19937 random(34000u + static_cast<unsigned>(GetParam()));
  std::uniform_real_distribution<double> moment(0, 2 * storeSeconds);
  for (int trial = 0; trial < kTrialsPerCase; ++trial) {
    const std::string name = "trial " + std::to_string(GetParam()) + "." + std::to_string(trial);
    posted = post(200, name);
    auto child = startChild("launch-store", kSettings);
    EXPECT_EQ(parseRows(expectLine(*child, "restored ")), restoredFromCache()) << name;
    ASSERT_EQ(expectLine(*child, "store begins"), "") << name;
    const double delay = moment(random);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));  // the moment of the crash
    child->kill();
    drain(*child);

    expectFilesWhole(name);
    Batch batch = storedOf(posted);
    const bool committed = said(*child, "store committed");
    SCOPED_TRACE(name + ", killed " + std::to_string(delay) + " s after the store began" +
                 (committed ? " (committed)" : ""));
    if (committed) {
      EXPECT_EQ(batch.statuses, 199u);
      EXPECT_TRUE(batch.gap);
    } else {
      EXPECT_TRUE((batch.statuses == 0 && !batch.gap) || (batch.statuses == 199 && batch.gap))
          << batch.statuses << " statuses, gap row " << batch.gap;
    }
  }

  // The last relaunch runs to its end.
  auto last = startChild("launch-store", kSettings);
  EXPECT_EQ(parseRows(expectLine(*last, "restored ")), restoredFromCache());
  expectLine(*last, "rows ");
  expectCleanExit(*last);
  expectFilesWhole("after the last run");
}

// Ten cases of ten trials each, so each stays well under CTest's limit even in a sanitized build.
INSTANTIATE_TEST_SUITE_P(Trials, KillDuringStoreTest, ::testing::Range(0, 10));

}  // namespace
}  // namespace veltrin::endtoend
