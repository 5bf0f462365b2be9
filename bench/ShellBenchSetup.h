#pragma once
// What the shell benchmarks share: messages as the service sends them (statuses are the timeline
// benchmarks' own), and a data home with stored accounts that the program launches into.
#include <cstdint>
#include <optional>
#include <string>

#include "BenchHome.h"
#include "Classes/shell/MainInterface.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "TimelineBenchSetup.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"

namespace veltrin::bench {

// A direct message from `sender` to `recipient`.
inline platform::foundation::Value shellMessage(std::uint64_t id, const std::string& sender,
                                                const std::string& recipient) {
  using platform::foundation::Dictionary;
  Dictionary from{{"screen_name", sender}, {"name", sender}, {"profile_image_url", "http://img/" + sender + ".png"}};
  Dictionary to{{"screen_name", recipient}, {"profile_image_url", "http://img/" + recipient + ".png"}};
  return platform::foundation::Value(
      Dictionary{{"id_str", std::to_string(id)}, {"text", "Message " + std::to_string(id) + " with a link http://example.com"},
                 {"sender", std::move(from)}, {"recipient", std::move(to)},
                 {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"sender_screen_name", sender},
                 {"recipient_screen_name", recipient}});
}

// Saves `name` as an account signed in with OAuth.
inline void storeSignedInAccount(DBHandlerUpdate& handler, const std::string& name) {
  handler.saveAccount(platform::foundation::Value(platform::foundation::Dictionary{{"screen_name", name}}), "", 1);
  handler.updateAccountTokenInfo("oauth_token=t&oauth_token_secret=s", name);
}

// Stores for `account` 50 home statuses and 50 mentions (and 50 favourites when `favourites`, each status
// marked so), then `messages` messages received from `other` and as many sent.
inline void storeAccountRows(DBHandlerUpdate& handler, const std::string& account, const std::string& other,
                             int messages, bool favourites) {
  handler.startTransaction();
  for (int i = 1; i <= 50; ++i) {
    const std::string n = std::to_string(i);
    handler.storeTweet(account, MyStatus(benchStatus(1000 + i, "Home status with @friend and #tag " + n, favourites)));
    handler.storeMention(account, MyStatus(benchStatus(5000 + i, "@" + account + " mention number " + n, favourites)));
    if (favourites) handler.storeFave(account, MyStatus(benchStatus(8000 + i, "A favourite " + n, true)));
  }
  handler.commitTransaction();
  for (int i = 1; i <= messages; ++i) {
    handler.storeDM(account, shellMessage(20000 + i, other, account));
    handler.storeDMSent(account, shellMessage(30000 + i, other, account));
  }
}

// A data home named after `prefix` whose cache `fill` stocks (no avatar is fetched), with the settings a
// signed-in program leaves and the main interface registered. The application goes before the home: what
// it holds may still save settings as it is released.
class ShellBenchHome {
 public:
  template <class Fill>
  ShellBenchHome(const std::string& prefix, Fill fill) : home_(prefix) {
    {
      DBHandlerUpdate handler;
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      fill(handler);
    }
    auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
    defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults.setInteger(6, SettingsKeys::refreshMode);
    defaults.synchronize();
    MainInterface::registerFile();
  }
  ~ShellBenchHome() { platform::ui::Application::shared().reset(); }
  ShellBenchHome(const ShellBenchHome&) = delete;
  ShellBenchHome& operator=(const ShellBenchHome&) = delete;

 private:
  BenchHome home_;
};

}  // namespace veltrin::bench
