// A new data folder started from another's seeded data (--seeded-from) holds what seeding it now would: the
// copy is used only when it is the same seed with the same counts and names, and its times are moved to now.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "service/SeedGenerator.h"
#include "service/Server.h"
#include "service/Statement.h"
#include "service/TimeFormat.h"
#include "support/ScopedTemporaryFolder.h"

namespace veltrin::service {
namespace {

constexpr int64_t kThreeDays = 3 * 86400;

ServiceOptions smallSeed(const std::string& folder) {
  ServiceOptions options;
  options.dataFolder = folder;
  options.users = 12;
  options.statuses = 300;
  return options;
}

std::vector<std::string> column(sqlite3* db, const std::string& sql) {
  std::vector<std::string> values;
  Statement s(db, sql);
  while (s.step()) values.push_back(s.text(0));
  return values;
}

// Every row of every table, each time written as its distance from the data's generated_at, so two data sets
// seeded at different moments read alike exactly when they are the same seed.
std::vector<std::string> rowsAgainstGeneratedAt(Server& server) {
  sqlite3* db = server.store().handle();
  std::vector<std::string> rows;
  for (const auto& table : column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::string select;
    for (const auto& name : column(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid")) {
      if (!select.empty()) select += " || '|' || ";
      select += name == "created_at"
                    ? "quote(created_at - (SELECT value FROM meta WHERE key = 'generated_at'))"
                    : "quote(" + name + ")";
    }
    if (table == "meta") select = "key || '=' || CASE key WHEN 'generated_at' THEN '' ELSE value END";
    for (const auto& row : column(db, "SELECT " + select + " FROM " + table))
      rows.push_back(table + ": " + row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

struct CopyCase {
  const char* name;
  // What the folder to copy was seeded with, beside the new folder's own options.
  uint64_t seed = ServiceOptions::kDefaultSeed;
  int users = 12;
  std::vector<std::string> displayNames;
  bool folderExists = true;
};

TEST(SeededCopyTest, ANewFolderStartedFromACopyHoldsWhatSeedingItNowWould) {
  const CopyCase cases[] = {
      {"the same seed, seeded three days ago"},
      {"another seed", 7},
      {"other counts", ServiceOptions::kDefaultSeed, 20},
      {"other names", ServiceOptions::kDefaultSeed, 12, {"Ana", "Bo"}},
      {"no folder to copy", ServiceOptions::kDefaultSeed, 12, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltrin::testing::ScopedTemporaryFolder folder("veltrin-seeded-copy");
    const std::string copied = folder.path() + "/copied";
    if (c.folderExists) {
      // Seeded as the copy would have been, three days before.
      ServiceOptions options = smallSeed(copied);
      Server holder(options);
      std::string error;
      ASSERT_TRUE(holder.openData(&error)) << error;
      SeedGenerator generator(c.seed, TimeFormat::now() - kThreeDays, c.displayNames);
      ASSERT_TRUE(generator.generate(holder.store(), c.users, options.statuses));
    }
    ServiceOptions fromCopy = smallSeed(folder.path() + "/from-copy");
    fromCopy.seededFrom = copied;
    Server started(fromCopy);
    Server fresh(smallSeed(folder.path() + "/fresh"));
    std::string error;
    ASSERT_TRUE(started.openData(&error)) << error;
    ASSERT_TRUE(fresh.openData(&error)) << error;

    const auto rows = rowsAgainstGeneratedAt(started);
    const auto freshRows = rowsAgainstGeneratedAt(fresh);
    EXPECT_GT(rows.size(), 300u);
    EXPECT_EQ(rows.size(), freshRows.size());
    std::vector<std::string> onlyInOne;
    std::set_symmetric_difference(rows.begin(), rows.end(), freshRows.begin(), freshRows.end(),
                                  std::back_inserter(onlyInOne));
    EXPECT_TRUE(onlyInOne.empty()) << onlyInOne.size() << " rows differ, the first: " << onlyInOne.front();
    const int64_t generatedAt = std::stoll(*started.store().meta("generated_at"));
    EXPECT_NEAR(static_cast<double>(generatedAt), static_cast<double>(TimeFormat::now()), 60.0);
  }
}

// A folder that already holds data keeps it: only a new folder starts from the copy.
TEST(SeededCopyTest, AFolderHoldingDataKeepsIt) {
  veltrin::testing::ScopedTemporaryFolder folder("veltrin-seeded-copy");
  std::string error;
  {
    Server holder(smallSeed(folder.path() + "/copied"));
    ASSERT_TRUE(holder.openData(&error)) << error;
  }
  ServiceOptions options = smallSeed(folder.path() + "/own");
  uint64_t posted = 0;
  {
    Server own(options);
    ASSERT_TRUE(own.openData(&error)) << error;
    posted = own.store().maxStatusId() + 1;
    StatusRecord status;
    status.id = posted;
    status.userId = own.store().allUsers().front().id;
    status.text = "kept across the restart";
    status.createdAt = TimeFormat::now();
    ASSERT_TRUE(own.store().insertStatus(status, {}));
  }
  options.seededFrom = folder.path() + "/copied";
  Server restarted(options);
  ASSERT_TRUE(restarted.openData(&error)) << error;
  auto kept = restarted.store().statusById(posted);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->text, "kept across the restart");
}

}  // namespace
}  // namespace veltrin::service
