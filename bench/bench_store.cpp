// The database handler on a real cache file: a received page of 200 statuses stored in one transaction,
// the newest 50 of 100,000 stored rows restored (rows alone, and as tweet objects with their text laid
// out), and house cleaning of 50,000 rows down to each account's newest 300.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "platform/foundation/Paths.h"
#include "tests/store/FakeAppDelegate.h"

using namespace veltrin;
using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// A fresh data home with a placed cache file, for one benchmark.
struct Fixture {
  Fixture() {
    char folder[] = "/tmp/veltrin-bench-store-XXXXXX";
    home = mkdtemp(folder);
    setenv("VELTRIN_HOME", home.c_str(), 1);
    setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    platform::foundation::Paths::reset();
    delegate.active = "ann";
    delegate.home.push_back(std::make_shared<MyStatus>(MyStatus::initForGap(1)));
    delegate.mentionList = delegate.home;
    StoreAppServices::setDelegate(&delegate);
    handler = std::make_unique<DBHandlerUpdate>();
  }
  ~Fixture() {
    handler.reset();
    StoreAppServices::setDelegate(nullptr);
    std::filesystem::remove_all(home);
  }
  std::string home;
  veltrin::testing::FakeAppDelegate delegate;
  std::unique_ptr<DBHandlerUpdate> handler;
};

Value status(std::uint64_t id) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://a0.twimg.com/profile_images/1/a_normal.png"}, {"url", nullptr},
                  {"location", "Somewhere"}, {"followers_count", 1234}, {"friends_count", 321},
                  {"description", "A line about me"}, {"statuses_count", 4567}, {"verified", false},
                  {"favourites_count", 89}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"geo_enabled", 0}};
  return Value(Dictionary{
      {"id_str", std::to_string(id)},
      {"text", "Reading http://example.com/articles/" + std::to_string(id) + " with @friend about #topic &amp; more"},
      {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
      {"source", "<a href=\"http://client.example\">client</a>"}, {"in_reply_to_status_id_str", nullptr},
      {"in_reply_to_screen_name", nullptr}, {"geo", nullptr}});
}

void fill(DBHandlerUpdate& handler, int rows, int accounts) {
  StatusColumns row = StatusColumns::of(MyStatus(status(1)));
  handler.startTransaction();
  for (int i = 0; i < rows; ++i) {
    row.id = 1000000 + std::uint64_t(i);
    handler.storeTweet(i % accounts == 0 ? "ann" : "bea" + std::to_string(i % accounts), row);
  }
  handler.commitTransaction();
}

void BM_Store200StatusesInOneTransaction(benchmark::State& state) {
  Fixture fixture;
  std::vector<MyStatus> page;
  for (std::uint64_t id = 1; id <= 200; ++id) page.emplace_back(status(id));
  for (auto _ : state) {
    fixture.handler->startTransaction();
    for (const MyStatus& tweet : page) fixture.handler->storeTweet("ann", tweet);
    fixture.handler->commitTransaction();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Store200StatusesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_RestoreNewest50RowsOf100000(benchmark::State& state) {
  Fixture fixture;
  fill(*fixture.handler, 100000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.handler->storedTweetRows("ann"));
}
BENCHMARK(BM_RestoreNewest50RowsOf100000)->Unit(benchmark::kMicrosecond);

void BM_RestoreNewest50TweetsOf100000(benchmark::State& state) {
  Fixture fixture;
  fill(*fixture.handler, 100000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.handler->loadStoredTweets("ann"));
}
BENCHMARK(BM_RestoreNewest50TweetsOf100000)->Unit(benchmark::kMicrosecond);

// 50,000 rows of two accounts; each cleaning removes all but each account's newest 300.
void BM_HouseCleaning50000Rows(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    state.PauseTiming();
    fill(*fixture.handler, 50000, 2);
    state.ResumeTiming();
    fixture.handler->houseCleaning("ann");
    fixture.handler->houseCleaning("bea1");
  }
}
BENCHMARK(BM_HouseCleaning50000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
