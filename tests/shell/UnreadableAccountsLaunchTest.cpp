// A launch whose stored accounts cannot be read tells the person so. A damaged file is kept aside with
// every byte, and the start goes on as with no account: account management for a first sign-in follows
// the alert. A file another connection keeps to itself is not taken for none: it stays where it is and no
// first sign-in opens over it.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ShellTestSupport.h"
#include "support/DatabaseFiles.h"
#include "support/controls/AlertDrawing.h"
#include "support/controls/ControlFinder.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

// The accounts file's bytes spoilt, as a disk fault leaves them (its log and index gone with it).
void spoilAccountsFile(const std::string& bytes) {
  const std::string path = DBHandlerUpdate::accountsFilePath();
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

platform::graphics::Image aPhoto() {
  platform::graphics::GraphicsContext context(platform::graphics::Size{8, 6});
  context.setFillColor(platform::graphics::Color(0.2, 0.5, 0.8));
  context.fillRect(platform::graphics::Rect(0, 0, 8, 6));
  return context.makeImage();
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
      EXPECT_EQ(fileBytes(aside), damaged) << "the damaged file is not kept whole at " << aside;
      struct stat st {};
      ASSERT_EQ(::stat(aside.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      if (keptBefore) {
        EXPECT_EQ(fileBytes(path + ".unreadable"), "kept before");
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

// The drafts of a file kept aside keep their photos: the next starts' sweep of orphans leaves them in the
// cache, and once the kept file is put back in place (as the README tells), its accounts sign in again and
// its drafts come back with their photos.
TEST_F(ShellTest, AKeptAsideFileKeepsItsDraftsWholeUntilItIsPutBack) {
  seedAccounts({"ann"});
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(6, SettingsKeys::refreshMode);
  defaults().synchronize();
  long long draftID = 0;
  {
    DBHandlerUpdate handler;
    draftID = handler.storeDraftForAccount(0, "with a photo", std::nullopt, 0, {aPhoto()}, {}, "ann");
  }
  ASSERT_GT(draftID, 0);
  const std::string path = DBHandlerUpdate::accountsFilePath();
  const std::string whole = home.path() + "/accounts-as-it-was.db";
  databaseExecute(path, "VACUUM INTO '" + whole + "'");
  const std::string photos = "SELECT count(*) FROM ImageAttachments WHERE dID = " + std::to_string(draftID);
  ASSERT_EQ(databaseScalar(DBHandlerUpdate::cacheFilePath(), photos), 1);
  spoilAccountsFile("not an accounts file " + std::string(4096, 'x'));

  // The start that keeps it aside, then one more with nothing kept: the sweeps of both pass the photo by.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    launch();
    auto alerts = platform::ui::AlertView::visibleAlerts();
    if (start == 1) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_TRUE(ControlFinder::byTitle(*delegate->window(), "OK").tap());
    } else {
      EXPECT_TRUE(alerts.empty());
    }
    PlaceholderScreen* shown = presented();
    EXPECT_TRUE(shown != nullptr && shown->title() == "AccountsViewController") << "the first sign-in";
    EXPECT_EQ(databaseScalar(DBHandlerUpdate::cacheFilePath(), photos), 1) << "the kept draft's photo was swept";
    TearDown();
    SetUp();
  }
  EXPECT_TRUE(fs::exists(path + ".unreadable"));

  // Put back as the README says (the program closed, the repaired file in the accounts file's place).
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
  fs::copy_file(whole, path, fs::copy_options::overwrite_existing);
  launch();
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
  ASSERT_NE(delegate->activeUser(), nullptr);
  EXPECT_EQ(delegate->activeUser()->username().text(), "ann");
  auto drafts = delegate->dbHandler()->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0]->tweetText(), "with a photo");
  ASSERT_EQ(drafts[0]->imageAttachments()->size(), 1u);
  EXPECT_EQ((*drafts[0]->imageAttachments())[0].size().width, 8);
}

// An accounts file without the accounts table is one a first start left before its schema, or is still
// making: it is given the schema where it is, and the start goes on to the first sign-in with no alert.
TEST_F(ShellTest, AnAccountsFileWithoutItsTableGetsTheSchemaInsteadOfBeingKeptAside) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> leave;
  } cases[] = {
      {"an empty file", [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc); }},
      {"a database with no table", [](const std::string& path) { databaseExecute(path, "PRAGMA user_version = 1"); }},
      {"a database with another table", [](const std::string& path) { databaseExecute(path, "CREATE TABLE other (a)"); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    TearDown();
    TempHome caseHome;
    SetUp();
    { DBHandlerUpdate placesTheCache; }
    const std::string path = DBHandlerUpdate::accountsFilePath();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    each.leave(path);

    launch();

    EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
    PlaceholderScreen* shown = presented();
    EXPECT_TRUE(shown != nullptr && shown->title() == "AccountsViewController") << "the first sign-in";
    EXPECT_FALSE(fs::exists(path + ".unreadable"));
    EXPECT_EQ(databaseScalar(path, "SELECT count(*) FROM sqlite_master WHERE name IN ('accounts', 'drafts')"), 2);
    EXPECT_GT(delegate->dbHandler()->storeDraftForAccount(0, "stored", std::nullopt, 0, {}, {}, "ann"), 0);
  }
}

// With no room for a new accounts file, the damaged one stays where it was, whole, the alert says so, and
// nobody is asked to sign in (a sign-in could not be stored).
TEST_F(ShellTest, AKeepAsideWithNoRoomForANewFileSaysSoAndSignsNobodyIn) {
  seedAccounts({"ann"});
  {
    DBHandlerUpdate handler;
    ASSERT_GT(handler.storeDraftForAccount(0, "with a photo", std::nullopt, 0, {aPhoto()}, {}, "ann"), 0);
  }
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(6, SettingsKeys::refreshMode);
  defaults().synchronize();
  const std::string damaged = "not an accounts file " + std::string(4096, 'x');
  spoilAccountsFile(damaged);
  const std::string path = DBHandlerUpdate::accountsFilePath();

  // Every file is full: no write may make a file longer.
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit full = previous;
  full.rlim_cur = 0;
  auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  launch();
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);

  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(AlertDrawing::shows(*alerts[0], "Notice", VeltrinHDAppDelegate::kAccountsNoNewFileMessage, {"OK"}));
  EXPECT_TRUE(ControlFinder::byTitle(*delegate->window(), "OK").tap());
  EXPECT_EQ(presented(), nullptr) << "nobody signs in where no sign-in can be stored";
  EXPECT_EQ(delegate->activeUser(), nullptr);
  EXPECT_EQ(fileBytes(path), damaged) << "the damaged file is back in its place, whole";
  for (const char* left : {".unreadable", ".unreadable.drafts", ".unreadable-2"})
    EXPECT_FALSE(fs::exists(path + left)) << left;
}

}  // namespace
}  // namespace veltrin::testing
