// The launch with one stored account (50 home, 50 mention and 100 message rows) to the end of
// did-finish-launching, against the floor: the same database handler work alone (opening the cache,
// reading the accounts, loading the four lists). The launch should stay within 1.2× of the floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/shell/MainInterface.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ShellBenchSetup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "tests/store/FakeAppDelegate.h"

using namespace veltrin;

namespace {

// A data home with the account "ann" and its stored rows, as a signed-in program leaves it.
struct Home : bench::ShellBenchHome {
  Home() : ShellBenchHome("veltrin-bench-shell", [](DBHandlerUpdate& handler) {
    bench::storeSignedInAccount(handler, "ann");
    bench::storeAccountRows(handler, "ann", "bob", 50, false);
  }) {}
};

void BM_LaunchToEndOfDidFinishLaunching(benchmark::State& state) {
  platform::foundation::RunLoop::makeMainThread();
  Home home;
  std::size_t loaded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::ui::Application::shared().reset();
    auto delegate = MainInterface::load();
    state.ResumeTiming();
    delegate->didFinishLaunching(platform::ui::Application::shared(), {});
    state.PauseTiming();
    loaded = delegate->statuses().size() + delegate->mentions().size() + delegate->activeAccountDMs().size() +
             delegate->activeAccountDMsSent().size();
    platform::ui::Application::shared().reset();
    delegate.reset();
    platform::foundation::RunLoop::main().runUntil([] { return false; }, 0);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(loaded);
}
BENCHMARK(BM_LaunchToEndOfDidFinishLaunching)->Unit(benchmark::kMillisecond);

void BM_DatabaseLoadsAlone(benchmark::State& state) {
  Home home;
  std::size_t loaded = 0;
  for (auto _ : state) {
    veltrin::testing::FakeAppDelegate lists;
    StoreAppServices::setDelegate(&lists);
    DBHandlerUpdate handler;
    handler.getAccounts();
    handler.getStoredTweets("ann");
    handler.getStoredMentions("ann");
    handler.getStoredDMs("ann");
    handler.getStoredDMsSent("ann");
    loaded = lists.home.size() + lists.mentionList.size() + lists.received.size() + lists.sent.size();
    StoreAppServices::setDelegate(nullptr);
  }
  state.counters["rows"] = static_cast<double>(loaded);
}
BENCHMARK(BM_DatabaseLoadsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
