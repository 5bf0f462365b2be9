// The drafts list whose drafts cannot be read says so, instead of showing an empty list as if there
// were none; a list read whole says nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Classes/compose/DraftsViewController.h"
#include "ComposeStoreTest.h"
#include "platform/ui/TableView.h"
#include "support/controls/AlertDrawing.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

// Picks do not matter here, so the required callback does nothing.
class NoOpener : public DraftsViewControllerDelegate {
 public:
  void composeDraft(const std::shared_ptr<MyDraft>&) override {}
};

TEST_F(ComposeStoreTest, ADraftsListThatCannotReadItsDraftsSaysSo) {
  sqlite3* keeper = nullptr;
  const struct {
    const char* name;
    // Runs after one draft is stored, so an empty list afterwards can only mean a failed read and
    // not a lack of drafts.
    std::function<void()> spoil;
    bool readable;
  } cases[] = {
      {"the drafts are read", [] {}, true},
      {"another connection keeps the accounts file to itself",
       [&] {
         ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &keeper), SQLITE_OK);
         // In exclusive locking mode SQLite keeps its lock after the COMMIT, so the file stays
         // shut to the store until `keeper` is closed.
         ASSERT_EQ(sqlite3_exec(keeper, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       false},
      {"the accounts file is damaged",
       [] {
         const std::string path = DBHandlerUpdate::accountsFilePath();
         // The write-ahead log goes too, since SQLite could otherwise still read good pages from
         // it despite the damaged main file.
         for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
       },
       false},
  };
  auto opener = std::make_shared<NoOpener>();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Each case gets its own home: the open store is let go first, then a new one is made inside
    // the new directory, so a spoiled file does not reach the next case.
    TearDown();
    TempHome caseHome;
    SetUp();
    ASSERT_GT(store->storeDraftForAccount(0, "kept", std::nullopt, 0, {}, {}, "ann"), 0);
    each.spoil();

    auto screen = DraftsViewController::initWithDelegate(opener);
    ScreenWindow shown(screen);
    ASSERT_TRUE(screen->tableView());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), each.readable ? 1 : 0);
    auto alerts = platform::ui::AlertView::visibleAlerts();
    if (each.readable) {
      EXPECT_TRUE(alerts.empty());
    } else {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_TRUE(AlertDrawing::shows(*alerts[0], "Notice", "Your drafts could not be read.", {"OK"}));
      EXPECT_TRUE(shown.tap(ControlFinder::Query::title("OK")));
      EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
    }
    if (keeper) sqlite3_close(keeper);
    // Cleared so that the next case does not close the same connection twice.
    keeper = nullptr;
  }
}

}  // namespace
}  // namespace veltrin::testing
