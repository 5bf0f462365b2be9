// The SQLite wrapper against real files: binding, typed getters, result-set lifetimes, busy waits against
// a second connection, sharing one connection between threads, and a write killed half way.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "Classes/store/SQLDatabase.h"
#include "Classes/store/SQLResultSet.h"
#include "Classes/store/SQLStatement.h"
#include "support/ChildRole.h"
#include "support/ScopedLocale.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::foundation::Error;
using platform::foundation::Value;

// Gives each test an open connection to a new file in its own temporary home, with one empty
// table.
class SQLDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = home.path() + "/test.db";
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (id INTEGER, name TEXT, data BLOB, real REAL)"));
  }

  // The order matters: db is built from home's path, so home must come first. Members are
  // destroyed in reverse, so the connection goes before the directory that holds its file.
  testing::TempHome home;
  std::string path;
  SQLDatabase db{home.path() + "/test.db"};
};

TEST_F(SQLDatabaseTest, InsertAnswersItsRowIdAndValuesComeBackByKind) {
  // This is 2^64 - 59. SQLite integers are signed 64-bit, so the value has to survive being stored
  // as -59 and read back as unsigned.
  const std::uint64_t bigID = 18446744073709551557ull;  // above 2^63
  const std::string odd = "quote ' \" back\\slash; DROP TABLE t; -- é 漢字 🎉 \u200f";
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (name, data, real, id) VALUES (?, ?, ?, ?)", nullptr,
                               {Value(odd), Value(Data{0, 1, 2, 255}), Value(1.5)}, {std::to_string(bigID)}));
  // The id column is not declared PRIMARY KEY, so it is no alias for the rowid. The rowid counts
  // 1, 2 while id holds the big number.
  EXPECT_EQ(db.lastInsertRowId(), 1);
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (name, id) VALUES (?, ?)", nullptr, {Value(), Value(true)}));
  EXPECT_EQ(db.lastInsertRowId(), 2);

  auto rows = db.executeQuery("SELECT id, name, data, real FROM t ORDER BY rowid");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->unsignedLongLongIntForColumnIndex(0), bigID);
  EXPECT_EQ(rows->stringForColumnIndex(1), odd);
  EXPECT_EQ(rows->dataForColumnIndex(2), (Data{0, 1, 2, 255}));
  EXPECT_DOUBLE_EQ(rows->doubleForColumn("REAL"), 1.5);
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->intForColumnIndex(0), 1);  // a boolean binds as 1
  EXPECT_FALSE(rows->stringForColumnIndex(1).has_value());
  EXPECT_TRUE(rows->objectForColumnIndex(1).isNull());
  EXPECT_EQ(rows->columnIndexForName("missing"), -1);
  // An unknown column gives 0 or no value instead of an error, so a misspelt name looks like a
  // NULL column. columnIndexForName, with its -1, can tell the two apart.
  EXPECT_EQ(rows->intForColumn("missing"), 0);
  EXPECT_FALSE(rows->stringForColumn("missing").has_value());
  EXPECT_FALSE(rows->next());
  EXPECT_FALSE(rows->next());  // closed itself; stepping again is harmless
  rows->close();
}

TEST_F(SQLDatabaseTest, ArgumentCountMismatchFailsAndLeavesTheConnectionUsable) {
  EXPECT_FALSE(db.executeUpdate("INSERT INTO t (id, name, real) VALUES (?, ?, ?)", nullptr, {Value(1), Value("a")}));
  EXPECT_EQ(db.executeQuery("SELECT * FROM t WHERE id = ? AND name = ?", {Value(1)}), nullptr);
  Error error;
  EXPECT_FALSE(db.executeUpdate("INSERT INTO nowhere VALUES (1)", &error));
  EXPECT_EQ(error.code, SQLITE_ERROR);
  EXPECT_FALSE(db.executeUpdate("SELECT 1"));  // a statement with rows is no update
  EXPECT_TRUE(db.executeUpdate("INSERT INTO t (id) VALUES (?)", nullptr, {Value(7)}));
  // Checked after the failures and the success above: a failing path that kept the connection
  // marked as in use would show here.
  EXPECT_FALSE(db.inUse());
}

// A kept statement runs again with fresh arguments (texts bound in place must not leak from one row into
// the next), refuses a wrong count without running, and is prepared anew after the connection reopens.
TEST_F(SQLDatabaseTest, KeptStatementsRunRepeatedlyAndSurviveReopening) {
  static constexpr const char* kInsert = "INSERT INTO t (id, name) VALUES (?, ?)";
  const std::uint64_t bigID = 18446744073709551557ull;
  // The second round runs the kept statement again with an id above 2^63 and another text, so an
  // argument left over from the first round would show in the rows.
  for (std::uint64_t id : {std::uint64_t(1), bigID}) {
    std::string name = "row " + std::to_string(id) + " 漢字";
    // The argument refers to the text of name, so name has to stay alive and unchanged until the
    // update returns.
    std::vector<SQLArgument> args{SQLArgument(id), SQLArgument(name)};
    ASSERT_TRUE(db.executeKeptUpdate(kInsert, args));
    name.assign(name.size(), 'x');  // the caller's text changes after the call: the row keeps what was bound
  }
  std::vector<SQLArgument> tooFew{SQLArgument(3)};
  EXPECT_FALSE(db.executeKeptUpdate(kInsert, tooFew));
  EXPECT_FALSE(db.executeKeptUpdate("INSERT INTO nowhere VALUES (?)", tooFew));
  EXPECT_FALSE(db.inUse());

  // Closing ends the statements prepared on this connection, so the same SQL text must be prepared
  // again instead of being found as kept.
  ASSERT_TRUE(db.close());
  ASSERT_TRUE(db.open());
  std::string name = "after reopening";
  std::vector<SQLArgument> args{SQLArgument(4), SQLArgument(name)};
  ASSERT_TRUE(db.executeKeptUpdate(kInsert, args));

  auto rows = db.executeQuery("SELECT id, name FROM t ORDER BY rowid");
  ASSERT_TRUE(rows);
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  while (rows->next()) seen.emplace_back(rows->unsignedLongLongIntForColumnIndex(0), *rows->stringForColumnIndex(1));
  // Exactly three rows: the two refused updates wrote nothing, and no row with id 3 exists.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::string>>{
                      {1, "row 1 漢字"}, {bigID, "row " + std::to_string(bigID) + " 漢字"}, {4, "after reopening"}}));
}

// Needs no fixture, because extractSQL only turns a format and its arguments into SQL text and
// values, without a connection.
TEST(SQLDatabaseFormat, PrintfFormatsBecomePlaceholdersWithTheirValues) {
  struct Case {
    const char* format;
    std::vector<Value> arguments;
    const char* sql;
    std::vector<Value> values;
  };
  const std::uint64_t big = 18446744073709551557ull;
  // Values take the width of their conversion: %d cuts 4294967297, which is 2^32 + 1, to 1, and %u
  // reads -1 as 4294967295. The h forms are not cut to 16 bits, so 65541 stays as it is. %c turns
  // 65 into "A". An unknown conversion such as %x loses its percent sign but keeps its letter, and
  // uses up no argument.
  const Case cases[] = {
      {"SELECT * FROM t WHERE a = %@ AND b = %s", {Value(7), Value("x")}, "SELECT * FROM t WHERE a = ? AND b = ?",
       {Value(7), Value("x")}},
      {"%d %i %D %hi %hu", {Value(4294967297ll), Value(-1), Value(2), Value(3), Value(65536 + 5)}, "? ? ? ? ?",
       {Value(1), Value(-1), Value(2), Value(3), Value(65541)}},
      {"%u %U", {Value(-1), Value(5)}, "? ?", {Value(4294967295u), Value(5u)}},
      {"%qi %lld %qu %llu %ld %lu", {Value(-5), Value(-6), Value(big), Value(big), Value(-7), Value(8)},
       "? ? ? ? ? ?", {Value(-5), Value(-6), Value(big), Value(big), Value(-7), Value(8u)}},
      {"%f %g %c", {Value(1.5), Value(2), Value(65)}, "? ? ?", {Value(1.5), Value(2.0), Value("A")}},
      {"100%% of %x and a trailing %", {}, "100% of x and a trailing ", {}},
      {"%@ %@", {Value(1)}, "? ?", {Value(1), Value()}},  // a missing argument is null
  };
  for (const Case& c : cases) {
    std::string sql;
    std::vector<Value> values;
    SQLDatabase::extractSQL(c.format, c.arguments, sql, values);
    EXPECT_EQ(sql, c.sql) << c.format;
    EXPECT_EQ(values, c.values) << c.format;
  }
}

TEST_F(SQLDatabaseTest, ColumnNamesMapIsBuiltOnFirstUseOrTakenAsGiven) {
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a')"));
  auto rows = db.executeQuery("SELECT id, Name FROM t");
  ASSERT_TRUE(rows && rows->next());
  // Reading rows by index does not need the map, so it is not built until the first lookup by
  // name.
  EXPECT_FALSE(rows->columnNamesSetup());
  EXPECT_EQ(rows->stringForColumn("NAME"), "a");
  EXPECT_EQ(rows->columnNameToIndexMap(), (std::map<std::string, int>{{"id", 0}, {"name", 1}}));
  rows->setColumnNameToIndexMap({{"alias", 1}});
  EXPECT_EQ(rows->stringForColumn("Alias"), "a");
  // The given map replaces the built one entirely, so "id" is no longer found although the query
  // returns that column.
  EXPECT_EQ(rows->columnIndexForName("id"), -1);
  rows->close();
}

// Column names are found in any ASCII case in every locale (a Turkish one keeps "I" and "i" apart).
TEST_F(SQLDatabaseTest, ColumnNamesAreFoundInAnyAsciiCaseInEveryLocale) {
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id, name) VALUES (7, 'a')"));
  for (const std::string& name : testing::ScopedLocale::people()) {
    testing::ScopedLocale locale(name);
    // A locale that is not installed on the machine is skipped, so the test passes there without
    // having tried it.
    if (!locale.active()) continue;
    SCOPED_TRACE(name);
    auto rows = db.executeQuery("SELECT ID, name AS Title FROM t");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->columnIndexForName("id"), 0);
    EXPECT_EQ(rows->columnIndexForName("ID"), 0);
    EXPECT_EQ(rows->stringForColumn("TITLE"), "a");
    auto row = rows->resultDict();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->contains("id") && row->contains("title")) << "a row's keys are its column names in lower case";
    rows->close();
  }
}

// The cache can be read and replaced whole: a query finds the statement the cache holds for its text, and
// a result set steps the statement it was given.
TEST_F(SQLDatabaseTest, TheStatementCacheIsReplacedWholeAndAResultSetStepsTheStatementItIsGiven) {
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id, name) VALUES (1, 'a'), (2, 'b')"));
  const std::string sql = "SELECT name FROM t ORDER BY id";
  EXPECT_TRUE(db.cachedStatements().empty()) << "nothing is cached while caching is off";
  db.setShouldCacheStatements(true);
  db.executeQuery(sql)->close();
  // A copy of the map, so it still holds the statement after the cache is emptied and can be put
  // back later.
  const auto cached = db.cachedStatements();
  ASSERT_EQ(cached.size(), 1u);
  const auto first = cached.at(sql);

  db.setCachedStatements({});
  EXPECT_TRUE(db.cachedStatements().empty());
  auto fresh = db.executeQuery(sql);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->statement(), first) << "an emptied cache prepares the text again";
  fresh->close();

  // Storing a statement under another text changes what its query() answers. Putting the saved map
  // back afterwards restores the first text, so the next query finds this statement again.
  db.setCachedStatements({{"SELECT id FROM t ORDER BY id", first}});
  EXPECT_EQ(first->query(), "SELECT id FROM t ORDER BY id") << "a statement answers to its key";
  db.setCachedStatements(cached);
  auto reused = db.executeQuery(sql);
  ASSERT_TRUE(reused && reused->next());
  EXPECT_EQ(reused->statement(), first);
  EXPECT_EQ(reused->stringForColumnIndex(0), "a");

  auto other = db.executeQuery("SELECT id, name FROM t WHERE id = 2");
  ASSERT_TRUE(other);
  // The original query has a single column, so reading index 1 afterwards can only succeed on the
  // other statement. That one selects a single row, which is why the second step ends.
  reused->setStatement(other->statement());
  ASSERT_TRUE(reused->next());
  EXPECT_EQ(reused->stringForColumnIndex(1), "b") << "the given statement's row";
  EXPECT_FALSE(reused->next());
  other->close();
}

// The library's own text and bytes, and filling an object by column name: NULL columns give nothing and
// set nothing, and names keep the case the query wrote them in.
TEST_F(SQLDatabaseTest, UncopiedTextAndBytesAndFillingAnObjectByColumnName) {
  ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id, name, data) VALUES (?, ?, ?)", nullptr,
                               {Value(7), Value("caf\u00e9"), Value(Data{0, 1, 0, 255})}));
  // The alias mixes upper and lower case so the object filled below can show that names arrive as
  // the query wrote them, unlike the lower-case keys of resultDict.
  auto rows = db.executeQuery("SELECT id AS Ident, name, data, real FROM t");
  ASSERT_TRUE(rows && rows->next());
  ASSERT_NE(rows->UTF8StringForColumnIndex(1), nullptr);
  EXPECT_STREQ(rows->UTF8StringForColumnIndex(1), "caf\u00e9");
  EXPECT_STREQ(rows->UTF8StringForColumnName("NAME"), "caf\u00e9");
  EXPECT_STREQ(rows->UTF8StringForColumnIndex(0), "7");
  EXPECT_EQ(rows->UTF8StringForColumnIndex(3), nullptr);  // NULL
  EXPECT_EQ(rows->UTF8StringForColumnIndex(-1), nullptr);
  EXPECT_EQ(rows->UTF8StringForColumnName("missing"), nullptr);

  auto bytes = rows->dataNoCopyForColumnIndex(2);
  ASSERT_TRUE(bytes.has_value());
  // The bytes contain a zero in the middle, so the length has to come from the column and not from
  // a terminator. They belong to SQLite and must be read before the result set steps or closes.
  EXPECT_EQ(Data(bytes->begin(), bytes->end()), (Data{0, 1, 0, 255}));
  auto byName = rows->dataNoCopyForColumn("DATA");
  ASSERT_TRUE(byName.has_value());
  EXPECT_EQ(byName->data(), bytes->data());  // the same bytes of the library, not a copy
  EXPECT_FALSE(rows->dataNoCopyForColumnIndex(3).has_value());
  EXPECT_FALSE(rows->dataNoCopyForColumnIndex(-1).has_value());

  // Stands in for any object to be filled: kvcMagic needs nothing from it but setValueForKey.
  struct Recorder {
    void setValueForKey(std::string_view key, const Value& value) { set.emplace_back(key, value.stringValue()); }
    std::vector<std::pair<std::string, std::string>> set;
  } object;
  rows->kvcMagic(object);
  // Four columns are selected but three are set, because real is NULL in this row. The explicit
  // length 4 keeps the zero bytes in the expected string.
  EXPECT_EQ(object.set, (std::vector<std::pair<std::string, std::string>>{
                            {"Ident", "7"}, {"name", "caf\u00e9"}, {"data", std::string("\0\1\0\xff", 4)}}));
  rows->close();
}

TEST_F(SQLDatabaseTest, ResultSetsOpenSideBySideAndCloseWithTheConnection) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(db.executeUpdate("INSERT INTO t (id) VALUES (?)", nullptr, {Value(i)}));
  auto first = db.executeQuery("SELECT id FROM t ORDER BY id");
  auto second = db.executeQuery("SELECT id FROM t ORDER BY id DESC");
  ASSERT_TRUE(first && second);
  std::string order;
  // The two result sets step independently, one upwards and one downwards, giving the pairs 13, 22
  // and 31. The loop ends on the first set, so the second is never stepped past its last row.
  while (first->next() && second->next())
    order += std::to_string(first->intForColumnIndex(0)) + std::to_string(second->intForColumnIndex(0)) + " ";
  EXPECT_EQ(order, "13 22 31 ");

  auto unfinished = db.executeQuery("SELECT id FROM t");
  ASSERT_TRUE(unfinished && unfinished->next());
  // Closing succeeds although a result set still stands on a row; that set then answers false
  // instead of reading from a closed connection.
  EXPECT_TRUE(db.close());
  EXPECT_FALSE(unfinished->next());
  EXPECT_EQ(db.executeQuery("SELECT id FROM t"), nullptr);  // not open
}

TEST_F(SQLDatabaseTest, ScriptsAndTransactions) {
  // One call runs several statements separated by semicolons, which leaves two rows for the
  // rollback below to return to.
  EXPECT_TRUE(db.doExec("CREATE TABLE u (a); INSERT INTO u VALUES (1); INSERT INTO u VALUES (2);"));
  EXPECT_FALSE(db.doExec("INSERT INTO nowhere VALUES (1);"));
  ASSERT_TRUE(db.beginTransaction());
  EXPECT_TRUE(db.inTransaction());
  EXPECT_TRUE(db.executeUpdate("INSERT INTO u VALUES (3)"));
  ASSERT_TRUE(db.rollback());
  EXPECT_FALSE(db.inTransaction());
  auto rows = db.executeQuery("SELECT count(*) FROM u");
  ASSERT_TRUE(rows && rows->next());
  EXPECT_EQ(rows->intForColumnIndex(0), 2);
}

// Another connection holds the file with BEGIN EXCLUSIVE.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    // The inserted row stays uncommitted, so it counts only if commit() is called. ok_ tells a
    // test whether the lock was really taken.
    ok_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE TRANSACTION; INSERT INTO t (id) VALUES (100);", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Closing without a commit rolls the open transaction back and frees the file for the other
  // connection.
  ~ExclusiveHolder() { sqlite3_close(db_); }
  bool ok() const { return ok_; }
  void commit() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

TEST_F(SQLDatabaseTest, BusyBeyondTheRetriesWritesNothing) {
  {
    ExclusiveHolder holder(path);
    ASSERT_TRUE(holder.ok());
    // A limited wait, so the insert gives up while the holder still has the file.
    db.setBusyRetryTimeout(5);
    EXPECT_FALSE(db.executeUpdate("INSERT INTO t (id) VALUES (1)"));
    EXPECT_FALSE(db.inUse());
  }
  auto rows = db.executeQuery("SELECT count(*) FROM t");
  ASSERT_TRUE(rows && rows->next());
  // Neither row is there: the insert was refused, and the holder's row 100 was rolled back when it
  // went out of scope.
  EXPECT_EQ(rows->intForColumnIndex(0), 0);
}

TEST_F(SQLDatabaseTest, BusyWaitsUntilTheOtherConnectionCommits) {
  auto holder = std::make_unique<ExclusiveHolder>(path);
  ASSERT_TRUE(holder->ok());
  db.setBusyRetryTimeout(0);  // for ever
  // The other connection commits once the insert has met the busy file, however quick or slow the machine.
  std::atomic<bool> busy{false}, ended{false};
  // Called while the insert waits on the busy file. Setting the flag tells the other thread that
  // the conflict has happened, and answering false keeps the insert waiting.
  db.setGiveUpWhen([&] {
    busy = true;
    return false;
  });
  std::thread releaser([&] {
    while (!busy && !ended) std::this_thread::yield();
    holder->commit();
  });
  EXPECT_TRUE(db.executeUpdate("INSERT INTO t (id) VALUES (1)"));
  // Lets the releasing thread finish even if the insert returned without meeting the busy file;
  // otherwise join() would wait for ever.
  ended = true;
  releaser.join();
  EXPECT_TRUE(busy);
  auto rows = db.executeQuery("SELECT count(*) FROM t");
  ASSERT_TRUE(rows && rows->next());
  // The holder's committed row 100 and the row inserted after the wait.
  EXPECT_EQ(rows->intForColumnIndex(0), 2);
}

TEST_F(SQLDatabaseTest, CallsFromTwoThreadsWaitForEachOtherInsteadOfFailing) {
  constexpr int kEach = 300;
  // Spares the 600 small inserts a wait for the disk; the test is about threads, not about
  // surviving a power cut.
  ASSERT_TRUE(db.executeUpdate("PRAGMA synchronous=OFF"));
  std::atomic<int> failures{0};
  // The two writers start at 0 and 100000, so with 300 rows each their ids do not overlap.
  auto writer = [&](int base) {
    for (int i = 0; i < kEach; ++i)
      if (!db.executeUpdate("INSERT INTO t (id) VALUES (?)", nullptr, {Value(base + i)})) ++failures;
  };
  auto reader = [&] {
    for (int i = 0; i < kEach; ++i) {
      // The rows are read to the end in each round, and a result set that runs out closes itself,
      // so the connection is free for the writers.
      auto rows = db.executeQuery("SELECT id FROM t ORDER BY id DESC LIMIT 5");
      if (!rows) ++failures;
      else while (rows->next()) {}
    }
  };
  std::thread a(writer, 0), b(writer, 100000), c(reader);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failures, 0);
  auto rows = db.executeQuery("SELECT count(*) FROM t");
  ASSERT_TRUE(rows && rows->next());
  EXPECT_EQ(rows->intForColumnIndex(0), 2 * kEach);
}

// The writer below: batches of 200 rows into the database VELTRIN_TEST_DATABASE names, for ever; after the
// third it says so on its descriptor.
constexpr const char* kDatabaseVariable = "VELTRIN_TEST_DATABASE";
// The body of a child process, started by name from the last test. It has no normal end: it
// returns only when opening or reporting fails, and otherwise runs until it is killed.
const testing::ChildRole kBatchWriter("batch-writer", [] {
  SQLDatabase writer(std::getenv(kDatabaseVariable));
  if (!writer.open()) return 1;
  writer.setBusyRetryTimeout(0);
  // 200 rows of 2000 bytes make roughly 400 kB a batch, so much of the writer's time is spent
  // inside a transaction, where the kill should be able to land.
  const std::string filler(2000, 'x');
  for (int batch = 0;; ++batch) {
    writer.beginTransaction();
    for (int i = 0; i < 200; ++i)
      writer.executeUpdate("INSERT INTO t (id, name) VALUES (?, ?)", nullptr, {Value(batch * 1000 + i), Value(filler)});
    writer.commit();
    // One byte after the third commit, so the parent knows that at least 600 rows are in the file
    // before it kills the writer.
    if (batch == 2 && write(testing::ChildRole::kDescriptor, "r", 1) != 1) return 1;
  }
});

TEST_F(SQLDatabaseTest, AWriterKilledHalfWayLeavesAnIntactDatabase) {
  // The child is to be the only process with the file open while it writes.
  db.close();
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  const pid_t child = testing::ChildRole::start("batch-writer", {std::string(kDatabaseVariable) + "=" + path}, ready[1]);
  ASSERT_GT(child, 0);
  // The parent must give up its copy of the writing end. Otherwise the read below would not see
  // the end of the pipe if the child died early, and would wait for ever.
  close(ready[1]);
  char signal = 0;
  const bool wrote = read(ready[0], &signal, 1) == 1;
  close(ready[0]);
  // A child that ended by itself is collected here, because the assertion below leaves the test at
  // once.
  if (!wrote) waitpid(child, nullptr, 0);
  ASSERT_TRUE(wrote) << "the writer ended before its third batch";
  // SIGKILL cannot be caught, so the writer gets no chance to commit, roll back or close.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the process is really gone, and its file locks with it, before the file is opened
  // again.
  waitpid(child, &status, 0);

  SQLDatabase reopened(path);
  ASSERT_TRUE(reopened.open());
  auto check = reopened.executeQuery("PRAGMA integrity_check");
  ASSERT_TRUE(check && check->next());
  EXPECT_EQ(check->stringForColumnIndex(0), "ok");
  check->close();
  // Batches are 200 rows, so a remainder shows a torn one: 600 rows give 0, while 650 would give
  // 50. SQLite undoes the unfinished transaction when the file is next read.
  auto count = reopened.executeQuery("SELECT count(*) % 200 FROM t");
  ASSERT_TRUE(count && count->next());
  EXPECT_EQ(count->intForColumnIndex(0), 0);  // whole batches only
}

}  // namespace
}  // namespace veltrin
