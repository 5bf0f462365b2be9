// A launch whose stored accounts cannot be read tells the person so, and does not take them for none:
// no first sign-in opens and nothing marks the accounts as signed in afresh.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ShellTestSupport.h"
#include "support/controls/AlertDrawing.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

TEST_F(ShellTest, ALaunchWithUnreadableAccountsSaysSoInsteadOfAFirstSignIn) {
  sqlite3* keeper = nullptr;
  const struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"another connection keeps the accounts file to itself",
       [&] {
         ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &keeper), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(keeper, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       }},
      {"the accounts file is damaged",
       [] {
         const std::string path = DBHandlerUpdate::accountsFilePath();
         for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    TearDown();
    TempHome caseHome;
    SetUp();
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    defaults().synchronize();
    each.spoil();

    launch();

    EXPECT_EQ(presented(), nullptr) << "no first sign-in over accounts that could not be read";
    EXPECT_FALSE(tabs().view()->isHidden());
    EXPECT_EQ(delegate->activeUser(), nullptr);
    EXPECT_TRUE(delegate->accountsInfo().empty());
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff), 1);
    auto alerts = platform::ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(AlertDrawing::shows(*alerts[0], "Notice", "Your stored accounts could not be read.", {"OK"}));
    EXPECT_TRUE(ControlFinder::byTitle(*delegate->window(), "OK").tap());
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(presented(), nullptr);

    if (keeper) sqlite3_close(keeper);
    keeper = nullptr;
  }
}

}  // namespace
}  // namespace veltrin::testing
