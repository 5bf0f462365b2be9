// The launch with one stored account (50 home, 50 mention and 100 message rows) to the end of
// did-finish-launching, against the floor: the same database handler work alone (opening the cache,
// reading the accounts, loading the four lists). The launch should stay within 1.2× of the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Classes/shell/MainInterface.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/store/FakeAppDelegate.h"

using namespace veltrin;
using platform::foundation::Dictionary;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

namespace {

Value status(std::uint64_t id, const std::string& text) {
  Dictionary user{{"screen_name", "author" + std::to_string(id % 97)}, {"name", "An Author"},
                  {"profile_image_url", "http://a0.example/profile_images/1/a_normal.png"},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", text}, {"user", std::move(user)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
                          {"source", "web"}, {"in_reply_to_status_id_str", nullptr}});
}

Value message(std::uint64_t id) {
  Dictionary sender{{"screen_name", "bob"}, {"name", "Bob"}, {"profile_image_url", "http://img/b.png"}};
  Dictionary recipient{{"screen_name", "ann"}, {"profile_image_url", "http://img/a.png"}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", "Message " + std::to_string(id) + " with a link http://example.com"},
                          {"sender", std::move(sender)}, {"recipient", std::move(recipient)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"sender_screen_name", "bob"},
                          {"recipient_screen_name", "ann"}});
}

// A data home with the account "ann" and its stored rows, as a signed-in program leaves it.
struct Home {
  Home() {
    char folder[] = "/tmp/veltrin-bench-shell-XXXXXX";
    path = mkdtemp(folder);
    setenv("VELTRIN_HOME", path.c_str(), 1);
    setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    platform::foundation::Paths::reset();
    UserDefaults::resetStandardUserDefaults();
    {
      DBHandlerUpdate handler;
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      handler.saveAccount(Value(Dictionary{{"screen_name", "ann"}}), "", 1);
      handler.updateAccountTokenInfo("oauth_token=t&oauth_token_secret=s", "ann");
      handler.startTransaction();
      for (int i = 1; i <= 50; ++i) {
        handler.storeTweet("ann", MyStatus(status(1000 + i, "Home status with @friend and #tag " + std::to_string(i))));
        handler.storeMention("ann", MyStatus(status(5000 + i, "@ann mention number " + std::to_string(i))));
      }
      handler.commitTransaction();
      for (int i = 1; i <= 50; ++i) {
        handler.storeDM("ann", message(7000 + i));
        handler.storeDMSent("ann", message(9000 + i));
      }
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults.setInteger(6, SettingsKeys::refreshMode);
    defaults.synchronize();
    MainInterface::registerFile();
  }
  ~Home() {
    platform::ui::Application::shared().reset();
    UserDefaults::resetStandardUserDefaults();
    std::filesystem::remove_all(path);
  }
  std::string path;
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
