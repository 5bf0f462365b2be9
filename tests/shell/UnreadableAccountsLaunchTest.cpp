// A launch whose stored accounts cannot be read tells the person so. A damaged file is kept aside with
// every byte, and the start goes on as with no account: account management for a first sign-in follows
// the alert. A file another connection keeps to itself is not taken for none: it stays where it is and no
// first sign-in opens over it.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ShellTestSupport.h"
#include "support/controls/AlertDrawing.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ShellTest, ALaunchWithUnreadableAccountsSaysSoAndKeepsADamagedFileAside) {
  sqlite3* keeper = nullptr;
  const std::string damaged = "not an accounts file " + std::string(4096, 'x');
  const struct {
    const char* name;
    std::function<void()> spoil;
    bool keptAside;
  } cases[] = {
      {"another connection keeps the accounts file to itself",
       [&] {
         ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &keeper), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(keeper, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       false},
      {"the accounts file is damaged",
       [&] {
         const std::string path = DBHandlerUpdate::accountsFilePath();
         for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
       },
       true},
      {"the accounts file is damaged, and one was kept aside before",
       [&] {
         const std::string path = DBHandlerUpdate::accountsFilePath();
         std::ofstream(path + ".unreadable", std::ios::binary) << "kept before";
         for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
       },
       true},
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
    const std::string path = DBHandlerUpdate::accountsFilePath();
    const bool keptBefore = fs::exists(path + ".unreadable");
    const std::string aside = path + (keptBefore ? ".unreadable-2" : ".unreadable");

    launch();

    EXPECT_EQ(presented(), nullptr) << "the alert comes first";
    EXPECT_FALSE(tabs().view()->isHidden());
    EXPECT_EQ(delegate->activeUser(), nullptr);
    EXPECT_TRUE(delegate->accountsInfo().empty());
    EXPECT_EQ(defaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff), 1);
    auto alerts = platform::ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(AlertDrawing::shows(*alerts[0], "Notice", "Your stored accounts could not be read.", {"OK"}));
    EXPECT_TRUE(ControlFinder::byTitle(*delegate->window(), "OK").tap());
    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());

    if (each.keptAside) {
      PlaceholderScreen* shown = presented();
      EXPECT_TRUE(shown != nullptr && shown->title() == "AccountsViewController") << "no first sign-in follows";
      EXPECT_TRUE(delegate->noAccountsSet());
      EXPECT_EQ(bytesOf(aside), damaged) << "the damaged file is not kept whole at " << aside;
      struct stat st {};
      ASSERT_EQ(::stat(aside.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      if (keptBefore) {
        EXPECT_EQ(bytesOf(path + ".unreadable"), "kept before");
      }
      // In its place an empty accounts file, that reads without fault.
      platform::foundation::Error error;
      EXPECT_TRUE(delegate->dbHandler()->loadAccounts(&error).empty());
      EXPECT_EQ(error.code, 0) << error.localizedDescription();
    } else {
      EXPECT_EQ(presented(), nullptr) << "no first sign-in over accounts that are only held elsewhere";
      EXPECT_FALSE(fs::exists(path + ".unreadable")) << "a file held elsewhere is not moved";
    }

    if (keeper) sqlite3_close(keeper);
    keeper = nullptr;
  }
}

}  // namespace
}  // namespace veltrin::testing
