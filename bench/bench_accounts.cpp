// Switching accounts on the accounts screen to "bob" (50 home, 50 mention, 50 favourite and 200 message
// rows stored), from choosing the row to the swapped-in lists, against the floor: the five load calls alone
// on one thread. The switch should stay within 1.2× of the floor, and no main-thread step of it should take
// over 2 ms (counter max_main_step_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/MainInterface.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ShellBenchSetup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"

using namespace veltrin;
using platform::foundation::Dictionary;
using platform::foundation::RunLoop;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

namespace {

// A data home with "ann" (active, nothing stored) and "bob" with his stored rows.
struct Home : bench::ShellBenchHome {
  // The base class is handed this callback to fill the store. Both names get the value 1 in one
  // dictionary, which is saved to the user defaults under a single key after the rows are in.
  Home() : ShellBenchHome("veltrin-bench-accounts", [](DBHandlerUpdate& handler) {
    Dictionary verified;
    for (const char* name : {"ann", "bob"}) {
      bench::storeSignedInAccount(handler, name);
      verified.set(name, 1);
    }
    bench::storeAccountRows(handler, "bob", "ann", 100, true);
    UserDefaults::standardUserDefaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  }) {}
};

// Keeps fractions of a millisecond, which the 2 ms limit needs; the steady clock cannot jump when
// the system time is set.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Drives the switch by hand on this thread: it chooses the row, then turns the main run loop
// itself until the screen reports that it is done. The two maxima cover every iteration of the
// run, so one slow step anywhere shows in the counters.
void BM_SwitchAccount(benchmark::State& state) {
  RunLoop::makeMainThread();
  Home home;
  auto delegate = MainInterface::load();
  platform::ui::Application::shared().launch({});
  std::size_t loaded = 0;
  double maxStep = 0;
  double maxBegin = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Goes back to "ann" off the clock. Without this, each iteration after the first would choose
    // the account that is already active and measure no real switch.
    delegate->setRecentDataBelongsTo("ann");
    auto screen = std::make_shared<AccountsViewController>();
    screen->view();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    // Rows count from 0, so row 1 is the second account, "bob".
    screen->didSelectRow(*screen->tableView(), platform::ui::IndexPath::forRow(1, 0));
    double begin = millisecondsSince(start);
    maxBegin = std::max(maxBegin, begin);
    // Choosing the row also runs on the main thread, so its time counts as a step like the run
    // loop passes below.
    maxStep = std::max(maxStep, begin);
    while (screen->isSwitching()) {
      auto step = std::chrono::steady_clock::now();
      // Only passes that report having done something are measured; empty polls while waiting are
      // left out of the maximum.
      if (RunLoop::main().runOnce(0)) maxStep = std::max(maxStep, millisecondsSince(step));
    }
    state.PauseTiming();
    // With the row counts given at the top, a full switch gives 50 + 50 + 50 + 200 = 350, the
    // figure to compare with the floor's "rows" counter.
    loaded = delegate->statuses().size() + delegate->mentions().size() + delegate->favorites().size() +
             delegate->activeAccountDMs().size() + delegate->activeAccountDMsSent().size();
    screen.reset();
    // Drops what is still queued once the screen is gone, so leftovers of this switch cannot run
    // inside the next iteration's timing.
    RunLoop::main().discardPendingWork();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(loaded);
  state.counters["max_main_step_ms"] = maxStep;
  state.counters["max_first_step_ms"] = maxBegin;
  // The library may call this function several times while it settles on an iteration count, and
  // each call launches the shared application again, so it is shut down and reset here.
  platform::ui::Application::shared().terminate();
  platform::ui::Application::shared().reset();
}
BENCHMARK(BM_SwitchAccount)->Unit(benchmark::kMillisecond);

// Needs neither the application nor a run loop. The handler is built inside the loop, so its setup
// is part of the floor's time.
void BM_FiveLoadsAlone(benchmark::State& state) {
  Home home;
  std::size_t loaded = 0;
  for (auto _ : state) {
    DBHandlerUpdate reader;
    auto statuses = reader.loadStoredTweets("bob");
    auto mentions = reader.loadStoredMentions("bob");
    auto received = reader.loadStoredDMs("bob");
    auto sent = reader.loadStoredDMsSent("bob");
    auto favorites = reader.loadStoredFaves("bob");
    loaded = statuses.size() + mentions.size() + favorites.size() + received.messages.size() + sent.messages.size();
  }
  state.counters["rows"] = static_cast<double>(loaded);
}
BENCHMARK(BM_FiveLoadsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
