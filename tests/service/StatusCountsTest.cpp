// Authors' status counts are kept as statuses come and go, and a data folder made before they were kept
// is counted when it is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "service/Store.h"

namespace veltrin::service {
namespace {

// These tests run a real store on a SQLite file in a temporary folder and check each author's
// number of statuses. Both start from the same small set of users and statuses. One follows the
// counts through inserts and a deletion; the other strips the counting tables and triggers from
// the file with plain SQLite, then opens it again to see the counts rebuilt.
class StatusCountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("veltrin-counts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "service.sqlite").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static StatusRecord status(uint64_t id, int64_t userId) {
    StatusRecord s;
    s.id = id;
    s.userId = userId;
    s.text = "status " + std::to_string(id);
    s.createdAt = 1288000000 + static_cast<int64_t>(id);
    return s;
  }
  static void fill(Store& store) {
    for (int64_t id : {1, 2}) {
      UserRecord u;
      u.id = id;
      u.screenName = "user" + std::to_string(id);
      ASSERT_TRUE(store.insertUser(u));
    }
    // Ids 10, 11 and 12 go to user 1, ids 13 and 14 to user 2, hence the 3 and 2 expected below.
    for (uint64_t id = 10; id < 15; ++id) ASSERT_TRUE(store.insertStatus(status(id, id < 13 ? 1 : 2), {}));
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(StatusCountsTest, CountsFollowInsertsAndDeletions) {
  Store store;
  std::string error;
  ASSERT_TRUE(store.open(path_, &error)) << error;
  fill(store);
  EXPECT_EQ(store.countsOf(1).statuses, 3);
  EXPECT_EQ(store.countsOfUsers({1, 2, 3})[2].statuses, 2);
  EXPECT_EQ(store.countsOfUsers({1, 2, 3})[3].statuses, 0) << "an author without statuses";
  ASSERT_TRUE(store.deleteStatus(11));
  EXPECT_EQ(store.countsOf(1).statuses, 2);
  EXPECT_EQ(store.countsOf(2).statuses, 2);
}

TEST_F(StatusCountsTest, AFolderFromBeforeTheCountsIsCountedOnOpening) {
  {
    // The inner block destroys this store before plain SQLite changes the same file.
    Store store;
    std::string error;
    ASSERT_TRUE(store.open(path_, &error)) << error;
    fill(store);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // The statuses themselves stay, so the numbers after reopening must come from counting them.
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER status_counts_after_insert; DROP TRIGGER status_counts_after_delete; "
                             "DROP TABLE status_counts;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  Store reopened;
  std::string error;
  ASSERT_TRUE(reopened.open(path_, &error)) << error;
  EXPECT_EQ(reopened.countsOf(1).statuses, 3);
  EXPECT_EQ(reopened.countsOf(2).statuses, 2);
  // Counting must also go on after the rebuild: this takes user 2 from 2 to 3.
  ASSERT_TRUE(reopened.insertStatus(status(20, 2), {}));
  EXPECT_EQ(reopened.countsOf(2).statuses, 3);
}

}  // namespace
}  // namespace veltrin::service
