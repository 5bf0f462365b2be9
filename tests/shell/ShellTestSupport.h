/*
 * Builds values shaped like the service's answers and carries the shell through a whole program
 * life inside one test. SetUp clears the platform's process-wide state and empties the screen
 * makers; a test then seeds accounts or rows through the store's own handler, launches, and works
 * through the tab bar controller. TearDown closes what is left, ends the application and clears
 * the shared state again. Seeding belongs before the launch if the launch is to find it, and
 * helpers that go through the delegate work only after it.
 */
#pragma once
// A fresh program for each test: a temporary data home with real cache, accounts and settings files, the
// virtual clock, the main interface with placeholder tabs, and helpers to seed accounts and stored rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/shell/MainInterface.h"
#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/PlaceholderTabScreen.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/MyStatus.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/TestDriver.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::ui::Application;

// The display name is derived from the screen name: "ann" becomes "ann N". The four counts all
// differ, so a mix-up between them shows in a test.
inline Value serviceUser(const std::string& screenName, long long id) {
  return Value(Dictionary{{"id", platform::foundation::Decimal{std::to_string(id)}}, {"screen_name", screenName},
                          {"name", screenName + " N"}, {"profile_image_url", ""}, {"description", ""}, {"url", ""},
                          {"location", ""}, {"friends_count", 1}, {"followers_count", 2}, {"statuses_count", 3},
                          {"favourites_count", 4}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}});
}

// The author's id_str is "42" whatever name is passed, so two authors differ by name and not by
// ID. The status ID is written as text: 9 becomes "9".
inline Value serviceStatus(std::uint64_t id, const std::string& text, const std::string& author = "alice") {
  Dictionary user{{"screen_name", author}, {"name", author + " A."}, {"profile_image_url", "http://img/a.png"},
                  {"id_str", "42"}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", text}, {"user", std::move(user)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
                          {"source", "web"}, {"in_reply_to_status_id_str", nullptr}});
}

// The ID is stored under id_str just as given, so a caller can pass a value that is not text. The
// message runs from bob to ann, whichever account it is later stored for.
inline Value serviceMessage(const Value& id, const std::string& text) {
  Dictionary sender{{"screen_name", "bob"}, {"name", "Bob"}, {"profile_image_url", "http://img/b.png"}};
  // Unlike the sender, the recipient has no "name" entry.
  Dictionary recipient{{"screen_name", "ann"}, {"profile_image_url", "http://img/a.png"}};
  return Value(Dictionary{{"id_str", id}, {"text", text}, {"sender", std::move(sender)},
                          {"recipient", std::move(recipient)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                          {"sender_screen_name", "bob"}, {"recipient_screen_name", "ann"}});
}

class ShellTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so the temporary home and the virtual clock
  // already exist here.
  void SetUp() override {
    platform::ui::TestDriver::reset();
    veltrin::testing::followDataHome();
    platform::ui::SystemSound::clearPlayedSounds();
    platform::ui::AnimationLog::clear();
    platform::ui::Pasteboard::reset();
    platform::net::NetworkActivity::reset();
    // Drops makers another test installed. A derived fixture has to install its own after calling
    // this SetUp.
    ShellScreens::current() = ShellScreens{};
    MainInterface::registerFile();
  }
  void TearDown() override {
    // Alerts, sheets and popovers are the platform's own lists: close what a test left up, without answering.
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) {
      alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    for (const auto& sheet : platform::ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
    for (const auto& popover : platform::ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
    // The delegate is null in a test that never launched, and then there is nothing to terminate.
    if (delegate) Application::shared().terminate();
    Application::shared().reset();
    // Released only after the application has terminated and been reset, so it is still alive
    // while the program shuts down.
    delegate.reset();
    ShellScreens::current() = ShellScreens{};
    // The temporary home still exists at this point, since members are destroyed after TearDown.
    veltrin::testing::followDataHome();
  }

  UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

  // Accounts as a sign-in stores them, in this order.
  void seedAccounts(const std::vector<std::string>& names) {
    DBHandlerUpdate handler;
    // Gives no avatar, so seeding does not depend on fetching a picture.
    handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
    long long id = 1000;
    for (const auto& name : names) {
      // The ID is raised before use: the first account gets 1001, the second 1002.
      handler.saveAccount(serviceUser(name, ++id), "secret", 1);
      // For "ann" this stores oauth_token=t-ann&oauth_token_secret=s-ann. The name is not escaped,
      // so one containing & or = would break the pairs.
      handler.updateAccountTokenInfo("oauth_token=t-" + name + "&oauth_token_secret=s-" + name, name);
      handler.updateOauthStatus(name);
    }
  }
  // Home rows 1..count (newest has the largest ID), two mentions and a received and a sent message.
  void seedStoredRows(const std::string& account, int homeCount) {
    DBHandlerUpdate handler;
    handler.startTransaction();
    // A count of 3 stores IDs 1, 2 and 3; a count of 0 stores none. The mentions start at 5001, so
    // they stay apart from the home rows up to a count of 5000.
    for (int i = 1; i <= homeCount; ++i) handler.storeTweet(account, MyStatus(serviceStatus(i, "home " + std::to_string(i))));
    handler.storeMention(account, MyStatus(serviceStatus(5001, "@" + account + " one")));
    handler.storeMention(account, MyStatus(serviceStatus(5002, "@" + account + " two")));
    handler.commitTransaction();
    // Both messages have the same sender and recipient; only the store call tells received from
    // sent.
    handler.storeDM(account, serviceMessage(Value("70"), "hello"));
    handler.storeDMSent(account, serviceMessage(Value("71"), "hi back"));
  }

  // Loads the main interface and launches, as the program does.
  void launch(const platform::ui::LaunchOptions& options = {}) {
    delegate = MainInterface::load();
    ASSERT_NE(delegate, nullptr);
    Application::shared().launch(options);
  }
  // Launches with `names` signed in, the first active, and the refresh timer off.
  void launchSignedIn(const std::vector<std::string>& names) {
    // Accounts and settings are written first, because launch() runs the program's start at once.
    seedAccounts(names);
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    launch();
  }
  // Seeds nothing itself: a test that needs an account calls seedAccounts before this.
  void launchWithURL(const std::string& text) {
    platform::ui::LaunchOptions options;
    options.url = platform::foundation::URL::parse(text);
    // An address that does not parse ends the helper here, before anything is launched.
    ASSERT_TRUE(options.url) << text;
    launch(options);
  }

  platform::ui::TabBarController& tabs() { return *delegate->tabBarController(); }
  // A tab that is no PlaceholderTabScreen throws std::bad_cast, so this suits tests that keep the
  // placeholder tabs.
  PlaceholderTabScreen& tab(int index) {
    return dynamic_cast<PlaceholderTabScreen&>(*tabs().viewControllers().at(index));
  }
  void clearTabCalls() {
    for (int i = 0; i < VeltrinHDAppDelegate::kTabCount; ++i) tab(i).clearCalls();
  }
  int countCalls(int index, const std::string& call) {
    int n = 0;
    // Adds one for each entry equal to the whole text: with calls a, b, a, asking for "a" gives 2.
    for (const auto& c : tab(index).calls()) n += c == call;
    return n;
  }
  // What the tab bar controller presents now; null when nothing.
  PlaceholderScreen* presented() {
    auto screen = tabs().modalViewController();
    if (!screen) return nullptr;
    // A placeholder may be presented bare or inside a container. In a container only the first
    // child is looked at, and a screen of any other class also gives null.
    if (auto* direct = dynamic_cast<PlaceholderScreen*>(screen.get())) return direct;
    auto children = screen->childViewControllers();
    return children.empty() ? nullptr : dynamic_cast<PlaceholderScreen*>(children.front().get());
  }

  // Declared first and so destroyed last: the clock and the delegate are gone before the temporary
  // home is.
  TempHome home;
  VirtualClock clock;
  std::shared_ptr<VeltrinHDAppDelegate> delegate;
};

}  // namespace veltrin::testing
