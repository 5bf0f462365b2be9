// The 25th older page of a user's tweets: 20 statuses appended to a list of 960 (the models made, the rows
// inserted in one batch the table checks, the table reloaded with every height and the visible cells
// filled), against the floor of reloading the same 980 rows alone. The target is under 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchHome.h"
#include "Classes/profiles/FriendTweetsViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

namespace {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using veltrin::FriendTweetsViewController;
using veltrin::TwitterClient;

constexpr int kFirstPage = 40;
constexpr int kOlderPage = 20;
constexpr int kListed = 960;

Value status(std::uint64_t id) {
  Dictionary user{{"screen_name", "author"}, {"name", "Author Name"}, {"profile_image_url", ""}, {"id_str", "42"}};
  return Value(Dictionary{{"id_str", std::to_string(id)},
                          {"text", "status " + std::to_string(id) + " with a few more words to wrap on the row"},
                          {"user", std::move(user)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                          {"favorited", false}, {"source", "web"}});
}

TwitterClient::Result page(std::uint64_t newest, int count) {
  Array statuses;
  for (int i = 0; i < count; ++i) statuses.push_back(status(newest - static_cast<std::uint64_t>(i)));
  return std::make_shared<Value>(std::move(statuses));
}

struct Fixture {
  Fixture() { platform::foundation::Clock::useVirtualTime(1300000000); }
  veltrin::bench::BenchHome home{"veltrin-bench-profiles"};
};

// A tweets list on its loaded view holding `kListed` statuses, fed as the service would give them.
std::shared_ptr<FriendTweetsViewController> listOf960(TwitterClient& client) {
  auto list = std::make_shared<FriendTweetsViewController>();
  list->setUsername("author");
  list->view();
  list->tableView->reloadData();
  std::uint64_t next = 10000000;
  list->timelineDidReceive(client, page(next, kFirstPage));
  next -= kFirstPage;
  while (static_cast<int>(list->statuses().size()) < kListed) {
    list->olderTweetsDidReceive(client, page(next, kOlderPage));
    next -= kOlderPage;
  }
  return list;
}

void BM_AppendTheTwentyFifthOlderPage(benchmark::State& state) {
  Fixture fixture;
  TwitterClient client(std::weak_ptr<void>(), nullptr);
  const auto older = page(10000000 - kListed, kOlderPage);
  for (auto _ : state) {
    state.PauseTiming();
    auto list = listOf960(client);
    auto reply = std::make_shared<Value>(*older);
    state.ResumeTiming();
    list->olderTweetsDidReceive(client, reply);
    state.PauseTiming();
    if (list->statuses().size() != kListed + kOlderPage) state.SkipWithError("the page was not appended");
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kOlderPage);
}
BENCHMARK(BM_AppendTheTwentyFifthOlderPage)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ReloadOf980RowsAlone(benchmark::State& state) {
  Fixture fixture;
  TwitterClient client(std::weak_ptr<void>(), nullptr);
  auto list = listOf960(client);
  list->olderTweetsDidReceive(client, page(10000000 - kListed, kOlderPage));
  for (auto _ : state) list->tableView->reloadData();
}
BENCHMARK(BM_ReloadOf980RowsAlone)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
