// A draft save that cannot store its draft says why in the log, in the files' own words, and never
// with what the draft holds.
#include <filesystem>
#include <fstream>
#include <functional>

#include "DBHandlerTestSupport.h"
#include "DraftSaveWatch.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

// The -wal and -shm files go first, since SQLite could otherwise still take valid pages from the
// log. The 4096 x characters lack the header of a database file, which makes SQLite report that it
// is not a database.
void overwriteWithText(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
}

TEST_F(DBHandlerTest, AFailedSaveNamesItsCauseInTheLog) {
  // Declared outside the cases because the lock lasts only as long as this connection, which must
  // stay open until the save has been tried.
  sqlite3* keeper = nullptr;
  const struct {
    const char* name;
    std::function<void()> spoil;
    std::vector<std::string> said;  // what the log line holds
  } cases[] = {
      {"the accounts file is not a database", [] { overwriteWithText(DBHandlerUpdate::accountsFilePath()); },
       {"accounts file", "file is not a database"}},
      {"another connection keeps the accounts file to itself",
       [&] {
         ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &keeper), SQLITE_OK);
         // In exclusive locking mode SQLite keeps the file lock after the COMMIT, so the file
         // stays locked with no transaction open.
         ASSERT_EQ(sqlite3_exec(keeper, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       {"accounts file", "database is locked"}},
      {"the drafts table is gone",
       [] {
         sqlite3* file = nullptr;
         ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &file), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(file, "DROP TABLE drafts", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(file);
       },
       {"accounts file", "no such table: drafts"}},
      {"the cache file is gone", [] { fs::remove(DBHandlerUpdate::cacheFilePath()); }, {"cache file"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // The fixture is torn down and set up by hand inside a new home, so a file spoiled in one case
    // does not reach the next.
    TearDown();
    TempHome caseHome;
    SetUp();
    each.spoil();

    ::testing::internal::CaptureStderr();
    const long long id =
        handler->storeDraftForAccount(0, "words meant for nobody else", std::nullopt, 0, {solid(4, 1)}, {}, "ann");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // 0 is the answer for a draft that was not stored.
    EXPECT_EQ(id, 0);
    EXPECT_NE(log.find("Draft not saved: "), std::string::npos) << log;
    for (const auto& words : each.said) EXPECT_NE(log.find(words), std::string::npos) << words << " in:\n" << log;
    EXPECT_EQ(log.find("words meant for nobody else"), std::string::npos) << log;
    if (keeper) sqlite3_close(keeper);
    // Cleared so that the next case does not close the same connection again.
    keeper = nullptr;
  }
}

}  // namespace
}  // namespace veltrin::testing
