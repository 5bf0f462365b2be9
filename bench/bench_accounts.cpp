// Switching accounts on the accounts screen to "bob" (50 home, 50 mention, 50 favourite and 200 message
// rows stored), from choosing the row to the swapped-in lists, against the floor: the five load calls alone
// on one thread. The switch should stay within 1.2× of the floor, and no main-thread step of it should take
// over 2 ms (counter max_main_step_ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/MainInterface.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "platform/foundation/Paths.h"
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

Value status(std::uint64_t id, const std::string& text) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://a0.example/profile_images/1/a_normal.png"},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", text}, {"user", std::move(user)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", true},
                          {"source", "web"}, {"in_reply_to_status_id_str", nullptr}});
}

Value message(std::uint64_t id) {
  Dictionary sender{{"screen_name", "ann"}, {"name", "Ann"}, {"profile_image_url", "http://img/a.png"}};
  Dictionary recipient{{"screen_name", "bob"}, {"profile_image_url", "http://img/b.png"}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", "Message " + std::to_string(id) + " http://example.com"},
                          {"sender", std::move(sender)}, {"recipient", std::move(recipient)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"sender_screen_name", "ann"},
                          {"recipient_screen_name", "bob"}});
}

// A data home with "ann" (active, nothing stored) and "bob" with his stored rows.
struct Home {
  Home() {
    char folder[] = "/tmp/veltrin-bench-accounts-XXXXXX";
    path = mkdtemp(folder);
    setenv("VELTRIN_HOME", path.c_str(), 1);
    setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    platform::foundation::Paths::reset();
    UserDefaults::resetStandardUserDefaults();
    {
      DBHandlerUpdate handler;
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      Dictionary verified;
      for (const char* name : {"ann", "bob"}) {
        handler.saveAccount(Value(Dictionary{{"screen_name", name}}), "", 1);
        handler.updateAccountTokenInfo("oauth_token=t&oauth_token_secret=s", name);
        verified.set(name, 1);
      }
      handler.startTransaction();
      for (int i = 1; i <= 50; ++i) {
        handler.storeTweet("bob", MyStatus(status(1000 + i, "Home status with @friend and #tag " + std::to_string(i))));
        handler.storeMention("bob", MyStatus(status(5000 + i, "@bob mention number " + std::to_string(i))));
        handler.storeFave("bob", MyStatus(status(8000 + i, "A favourite " + std::to_string(i))));
      }
      handler.commitTransaction();
      for (int i = 1; i <= 100; ++i) {
        handler.storeDM("bob", message(20000 + i));
        handler.storeDMSent("bob", message(30000 + i));
      }
      UserDefaults& defaults = UserDefaults::standardUserDefaults();
      defaults.setObject(Value(std::move(verified)), SettingsKeys::accUnver);
      defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
      defaults.setInteger(6, SettingsKeys::refreshMode);
      defaults.synchronize();
    }
    MainInterface::registerFile();
  }
  ~Home() {
    platform::ui::Application::shared().reset();
    UserDefaults::resetStandardUserDefaults();
    std::filesystem::remove_all(path);
  }
  std::string path;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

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
    delegate->setRecentDataBelongsTo("ann");
    auto screen = std::make_shared<AccountsViewController>();
    screen->view();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    screen->didSelectRow(*screen->tableView(), platform::ui::IndexPath::forRow(1, 0));
    double begin = millisecondsSince(start);
    maxBegin = std::max(maxBegin, begin);
    maxStep = std::max(maxStep, begin);
    while (screen->isSwitching()) {
      auto step = std::chrono::steady_clock::now();
      if (RunLoop::main().runOnce(0)) maxStep = std::max(maxStep, millisecondsSince(step));
    }
    state.PauseTiming();
    loaded = delegate->statuses().size() + delegate->mentions().size() + delegate->favorites().size() +
             delegate->activeAccountDMs().size() + delegate->activeAccountDMsSent().size();
    screen.reset();
    RunLoop::main().discardPendingWork();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(loaded);
  state.counters["max_main_step_ms"] = maxStep;
  state.counters["max_first_step_ms"] = maxBegin;
  platform::ui::Application::shared().terminate();
  platform::ui::Application::shared().reset();
}
BENCHMARK(BM_SwitchAccount)->Unit(benchmark::kMillisecond);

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
