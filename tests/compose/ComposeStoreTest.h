#pragma once
// The set-up of the compose screens that read or store rows: a temporary home whose cache file serves the
// compose shell for the account "ann", on the virtual clock; and friends stored in that cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/compose/AllContacts.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "FakeComposeApp.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

// A friend row as the store keeps it: one row per user ID, the ID made from the screen name.
inline UserAccount storedFriend(const std::string& screenName, const std::string& name = "") {
  const std::string id = std::to_string(std::hash<std::string>{}(screenName) % 1000000000);
  return UserAccount(platform::foundation::Value(platform::foundation::Decimal{id}), screenName,
                     name.empty() ? screenName + " N" : name, "", "", "", platform::graphics::Image(), "", 0, "", "",
                     1, 2, 3, 4, "", 0);
}

class ComposeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<DBHandlerUpdate>();
    app.store = store.get();
    app.username = "ann";
  }
  void TearDown() override {
    // The shown alerts are the platform's, kept past the case: a picker's "Loading Contacts" left up would
    // take the next case's taps.
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    store.reset();
  }

  // `names` stored as the account's friends, with the friends' cursor at its end: the list is complete.
  void storeFriends(const std::vector<std::string>& names) {
    platform::foundation::UserDefaults::standardUserDefaults().setInteger(0, AllContacts::cursorKey(app.username));
    for (const auto& name : names) store->storeContact(storedFriend(name), app.username);
  }

  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
  std::unique_ptr<DBHandlerUpdate> store;
};

}  // namespace veltrin::testing
