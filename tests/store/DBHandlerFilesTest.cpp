// The two database files: first launch, the move from the older place, purged caches, unreadable cache
// files and cache clearing.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "DBHandlerTestSupport.h"
#include "support/DatabaseFiles.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

int mode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}


TEST_F(DBHandlerTest, FirstLaunchPlacesTheTemplateAndAPrivateAccountsFile) {
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('storedtweets', "
                        "'storedmentions', 'storedfaves', 'storedDMs', 'storedDMsSent', 'friends', "
                        "'ImageAttachments', 'VideoAttachments')"),
            8);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM sqlite_master WHERE name = 'friends_account_screenname'"), 1);
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM sqlite_master WHERE name IN ('accounts', 'drafts')"), 2);
  EXPECT_EQ(mode(DBHandlerUpdate::accountsFilePath()), 0600);
  EXPECT_EQ(mode(fs::path(DBHandlerUpdate::accountsFilePath()).parent_path()), 0700);
  EXPECT_TRUE(handler->db()->goodConnection());
}

class DBHandlerMigrationTest : public DBHandlerTest {
 protected:
  // An older cache file in the documents folder, still holding an account and a draft.
  void writeOldCacheFile() {
    handler.reset();
    fs::remove(DBHandlerUpdate::cacheFilePath());
    std::string old = DBHandlerUpdate::oldCacheFilePath();
    fs::copy_file(platform::foundation::Paths::resourcePath("veltrin13.sql"), old);
    databaseExecute(old,
         "CREATE TABLE accounts (aID INTEGER PRIMARY KEY, username TEXT, name TEXT, pImage TEXT, bio TEXT, "
         "website TEXT, password TEXT, image BLOB, oauth_enabled INTEGER, token_info TEXT, location TEXT, "
         "createdAt TEXT, statusCount INTEGER, friendCount INTEGER, followerCount INTEGER, faveCount INTEGER, "
         "userid INTEGER);"
         "INSERT INTO accounts VALUES (1, 'olduser', 'Old', 'http://a', 'bio', 'w', ' ', x'0102', 1, "
         "'oauth_token=t&oauth_token_secret=s', 'loc', 'c', 1, 2, 3, 4, 4611686018427387909);"
         "CREATE TABLE drafts (dID INTEGER PRIMARY KEY, account TEXT, tweetType INTEGER, sentTo TEXT, "
         "tweetText TEXT, inReplyToID INTEGER, extra INTEGER);"
         "INSERT INTO drafts VALUES (7, 'olduser', 1, NULL, 'draft text', -9223372036854775801, 0);"
         "INSERT INTO storedtweets (id, accountusername, status_text, favorited) VALUES (5, 'olduser', 'kept', 0);");
  }
};

TEST_F(DBHandlerMigrationTest, AnOldCacheFileMovesWithItsAccountsAndDrafts) {
  writeOldCacheFile();
  handler = std::make_unique<DBHandlerUpdate>();
  EXPECT_FALSE(fs::exists(DBHandlerUpdate::oldCacheFilePath()));
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 1);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM accounts"), 0);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM drafts"), 0);
  EXPECT_EQ(accountsScalar("SELECT userid FROM accounts WHERE username = 'olduser'"), 4611686018427387909LL);

  auto drafts = handler->getDraftsForAccount("olduser");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0]->draftID(), 7);
  EXPECT_EQ(drafts[0]->sentToUsername(), "");
  EXPECT_EQ(drafts[0]->inReplyToID(), 9223372036854775815ull);  // 2^63 + 7
  // A new draft after the move gets a new ID.
  EXPECT_GT(handler->storeDraftForAccount(0, "new", std::nullopt, 0, {}, {}, "olduser"), 7);
}

TEST_F(DBHandlerMigrationTest, WithACacheFileInPlaceTheOldOneIsOnlyDeleted) {
  writeOldCacheFile();
  fs::copy_file(platform::foundation::Paths::resourcePath("veltrin13.sql"), DBHandlerUpdate::cacheFilePath());
  handler = std::make_unique<DBHandlerUpdate>();
  EXPECT_FALSE(fs::exists(DBHandlerUpdate::oldCacheFilePath()));
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 0);
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts"), 0);
}

TEST_F(DBHandlerTest, PurgedCachesAreMadeAgainAndTheAccountsStay) {
  handler->saveAccount(Value(Dictionary{{"id", 42}, {"screen_name", "bob"}}), " ", 0);
  handler->storeTweet("bob", MyStatus(serviceStatus(1, "hello")));
  handler.reset();
  fs::remove(DBHandlerUpdate::cacheFilePath());
  handler = std::make_unique<DBHandlerUpdate>();
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets"), 0);
  EXPECT_EQ(accountsScalar("SELECT userid FROM accounts WHERE username = 'bob'"), 42);
}

TEST_F(DBHandlerTest, AnUnreadableCacheFileIsSetAsideAndMadeAgainFromTheTemplate) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> spoil;
  } cases[] = {
      {"garbage", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, '\x5a'); }},
      {"empty file", [](const std::string& path) { std::ofstream(path, std::ios::trunc); }},
      {"foreign database", [](const std::string& path) { databaseExecute(path, "CREATE TABLE other (a);"); }},
      {"folder in its place", [](const std::string& path) { fs::create_directory(path); }},
  };
  handler->saveAccount(Value(Dictionary{{"id", 1}, {"screen_name", "carol"}}), "pw", 0);
  for (const auto& spoilt : cases) {
    SCOPED_TRACE(spoilt.what);
    handler.reset();
    std::string path = DBHandlerUpdate::cacheFilePath();
    fs::remove_all(path);
    fs::remove_all(path + ".unreadable");
    spoilt.spoil(path);
    std::string accountsBefore = fileBytes(DBHandlerUpdate::accountsFilePath());

    handler = std::make_unique<DBHandlerUpdate>();
    EXPECT_TRUE(fs::exists(path + ".unreadable"));
    handler->storeTweet("carol", MyStatus(serviceStatus(9, "after recovery")));
    EXPECT_EQ(handler->loadStoredTweets("carol").size(), 1u);
    EXPECT_EQ(fileBytes(DBHandlerUpdate::accountsFilePath()), accountsBefore);
  }
}

TEST_F(DBHandlerTest, ACacheFileKeptAsideBeforeIsNotWrittenOverByTheNextOne) {
  const std::string path = DBHandlerUpdate::cacheFilePath();
  for (const char* spoilt : {"first spoilt cache", "second spoilt cache"}) {
    handler.reset();
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << spoilt << std::string(4000, '\x5a');
    handler = std::make_unique<DBHandlerUpdate>();
  }
  EXPECT_EQ(fileBytes(path + ".unreadable").rfind("first spoilt cache", 0), 0u);
  EXPECT_EQ(fileBytes(path + ".unreadable-2").rfind("second spoilt cache", 0), 0u);
  handler->storeTweet("carol", MyStatus(serviceStatus(9, "after recovery")));
  EXPECT_EQ(handler->loadStoredTweets("carol").size(), 1u);
}

// The accounts file keeps a write-ahead log, so readers see the last commit while another connection
// writes; the log and its index are as private as the file.
TEST_F(DBHandlerTest, TheAccountsFileLogsAheadInFilesAsPrivateAsItself) {
  handler->saveAccount(Value(Dictionary{{"id", 1}, {"screen_name", "erin"}}), " ", 0);
  const std::string path = DBHandlerUpdate::accountsFilePath();
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN; UPDATE accounts SET name = 'pending'", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_EQ(mode(path + suffix), 0600) << suffix;
  EXPECT_EQ(mode(path), 0600);
  EXPECT_EQ(mode(fs::path(path).parent_path()), 0700);
  auto accounts = handler->loadAccounts();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0]->name().text(), "");
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(handler->loadAccounts()[0]->name().text(), "pending");
}

// A read that cannot get the file (another connection keeps it to itself) answers nothing and says so.
TEST_F(DBHandlerTest, AReadThatCannotGetTheAccountsFileSaysSo) {
  handler->saveAccount(Value(Dictionary{{"id", 1}, {"screen_name", "erin"}}), " ", 0);
  ASSERT_GT(handler->storeDraftForAccount(0, "kept", std::nullopt, 0, {}, {}, "erin"), 0);
  sqlite3* keeper = nullptr;
  ASSERT_EQ(sqlite3_open(DBHandlerUpdate::accountsFilePath().c_str(), &keeper), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(keeper, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const struct {
    const char* read;
    std::function<std::size_t(platform::foundation::Error*)> count;
  } reads[] = {
      {"accounts", [&](platform::foundation::Error* error) { return handler->loadAccounts(error).size(); }},
      {"drafts", [&](platform::foundation::Error* error) { return handler->getDraftsForAccount("erin", error).size(); }},
  };
  for (const auto& each : reads) {
    SCOPED_TRACE(each.read);
    platform::foundation::Error error;
    EXPECT_EQ(each.count(&error), 0u);
    EXPECT_EQ(error.domain, DBHandlerUpdate::kErrorDomain);
    EXPECT_EQ(error.code, DBHandlerUpdate::kUnreadable);
  }
  sqlite3_close(keeper);
  for (const auto& each : reads) {
    SCOPED_TRACE(each.read);
    platform::foundation::Error error;
    EXPECT_EQ(each.count(&error), 1u);
    EXPECT_EQ(error.code, 0);
  }
}

// An accounts file that will not read better later is told from one that is only held elsewhere; kept
// aside, it keeps every byte and its log under a name no earlier one has, and a new file takes accounts.
TEST_F(DBHandlerTest, ADamagedAccountsFileIsKeptAsideWholeAndANewOneTakesItsPlace) {
  const std::string path = DBHandlerUpdate::accountsFilePath();
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"garbage", [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(5000, '\x5a'); }},
      {"cut short", [&] { fs::resize_file(path, 4096); }},
  };
  int kept = 0;
  for (const auto& spoilt : cases) {
    SCOPED_TRACE(spoilt.what);
    for (int i = 0; i < 40; ++i)
      handler->saveAccount(Value(Dictionary{{"id", i + 1}, {"screen_name", "user" + std::to_string(i)}}),
                           std::string(200, 'p'), 0);
    spoilt.spoil();

    platform::foundation::Error damaged;
    EXPECT_TRUE(handler->loadAccounts(&damaged).empty());
    EXPECT_EQ(damaged.domain, DBHandlerUpdate::kErrorDomain);
    EXPECT_EQ(damaged.code, DBHandlerUpdate::kDamaged);
    const std::string bytes = fileBytes(path);

    std::ofstream(path + "-wal", std::ios::binary | std::ios::trunc) << "a log of its own";
    const auto keptAside = handler->keepAccountsFileAside();
    EXPECT_EQ(keptAside.outcome, DBHandlerUpdate::KeptAccountsFile::Outcome::Kept);
    const std::string aside = keptAside.path;
    EXPECT_EQ(aside, path + (kept++ == 0 ? ".unreadable" : ".unreadable-" + std::to_string(kept)));
    EXPECT_TRUE(fileBytes(aside) == bytes) << "the file kept aside is not the file as it was";
    EXPECT_EQ(fileBytes(aside + "-wal"), "a log of its own");
    EXPECT_EQ(mode(aside), 0600);
    EXPECT_EQ(mode(aside + "-wal"), 0600);

    handler->saveAccount(Value(Dictionary{{"id", 99}, {"screen_name", "fresh"}}), " ", 0);
    platform::foundation::Error error;
    auto accounts = handler->loadAccounts(&error);
    EXPECT_EQ(error.code, 0);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->username().text(), "fresh");
    EXPECT_EQ(mode(path), 0600);
  }
  EXPECT_EQ(fileBytes(path + ".unreadable-2").size(), 4096u) << "an earlier one kept aside is not written over";
}

// Starts that find the same damaged file at the same moment keep it aside once: no copy is written over,
// the one that comes second finds the new file in its place and moves nothing.
TEST_F(DBHandlerTest, StartsThatKeepTheSameFileAsideAtOnceNeverWriteOverAKeptCopy) {
  using Outcome = DBHandlerUpdate::KeptAccountsFile::Outcome;
  const std::string path = DBHandlerUpdate::accountsFilePath();
  std::ofstream(path + ".unreadable", std::ios::binary) << "kept before";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::string damaged = "damaged " + std::to_string(round) + std::string(5000, 'z');
    for (const char* part : {"-wal", "-shm"}) fs::remove(path + part);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    DBHandlerUpdate::KeptAccountsFile outcomes[2];
    {
      std::thread first([&] { outcomes[0] = DBHandlerUpdate().keepAccountsFileAside(); });
      std::thread second([&] { outcomes[1] = DBHandlerUpdate().keepAccountsFileAside(); });
      first.join();
      second.join();
    }
    const int kept = (outcomes[0].outcome == Outcome::Kept) + (outcomes[1].outcome == Outcome::Kept);
    ASSERT_EQ(kept, 1);
    const auto& keeper = outcomes[0].outcome == Outcome::Kept ? outcomes[0] : outcomes[1];
    const auto& other = outcomes[0].outcome == Outcome::Kept ? outcomes[1] : outcomes[0];
    EXPECT_EQ(other.outcome, Outcome::NotNeeded);
    EXPECT_EQ(keeper.path, path + ".unreadable-" + std::to_string(round + 2));
    EXPECT_EQ(fileBytes(keeper.path), damaged);
    platform::foundation::Error error;
    EXPECT_TRUE(handler->loadAccounts(&error).empty());
    EXPECT_EQ(error.code, 0) << "a new file is in place";
  }
  EXPECT_EQ(fileBytes(path + ".unreadable"), "kept before");
}

// A journal of the kind SQLite leaves while a write is under way: played back by any connection that finds
// it beside its file's name with nobody writing that file.
std::string hotJournal(const fs::path& folder) {
  fs::create_directories(folder);
  const std::string scratch = (folder / "scratch.db").string();
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  // A one-page cache spills the write into the file at once, so the journal is written through and whole.
  sqlite3_exec(db, "PRAGMA cache_size=1; CREATE TABLE t(x); BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  for (int i = 0; i < 200; ++i)
    sqlite3_exec(db, "INSERT INTO t VALUES (zeroblob(300))", nullptr, nullptr, nullptr);
  std::string journal = fileBytes(scratch + "-journal");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  fs::remove_all(folder);
  return journal;
}

// Another start that opened the damaged file before this one kept it aside still holds that file, and plays
// back into it a journal it finds beside the name (the new file's own while it is made): the copy kept
// aside is never the file it holds.
TEST_F(DBHandlerTest, AConnectionOpenedOnTheDamagedFileBeforehandCannotSpoilTheCopyKeptAside) {
  const std::string path = DBHandlerUpdate::accountsFilePath();
  const std::string journal = hotJournal(fs::path(path).parent_path() / "journal-source");
  ASSERT_GT(journal.size(), 4096u);
  const std::string damaged = "damaged" + std::string(5000, 'z');
  for (const char* part : {"-wal", "-shm"}) fs::remove(path + part);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);  // nothing read yet

  const auto kept = handler->keepAccountsFileAside();
  ASSERT_EQ(kept.outcome, DBHandlerUpdate::KeptAccountsFile::Outcome::Kept);
  std::ofstream(path + "-journal", std::ios::binary) << journal;
  sqlite3_exec(other, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  fs::remove(path + "-journal");  // the new file is not the one it was played back into

  EXPECT_TRUE(fileBytes(kept.path) == damaged) << "the copy kept aside is " << fileBytes(kept.path).size() << " bytes";
  platform::foundation::Error error;
  EXPECT_TRUE(handler->loadAccounts(&error).empty());
  EXPECT_EQ(error.code, 0) << "a new file is in place";
}

// The cache file, its log and index are made the person's alone whatever the umask, and so is one an
// older run left open to others.
TEST_F(DBHandlerTest, TheCacheFilesAreThePersonsAloneWhateverTheUmask) {
  handler.reset();
  const std::string cache = DBHandlerUpdate::cacheFilePath();
  const mode_t previous = ::umask(0);
  for (const bool leftOpen : {false, true}) {
    SCOPED_TRACE(leftOpen ? "a cache file left open to others" : "a new cache file");
    handler.reset();
    if (leftOpen) {
      for (const char* part : {"", "-wal", "-shm"}) ::chmod((cache + part).c_str(), 0666);
    } else {
      for (const char* part : {"", "-wal", "-shm"}) fs::remove(cache + part);
    }
    handler = std::make_unique<DBHandlerUpdate>();
    handler->storeTweet("ann", MyStatus(serviceStatus(1, "hello")));
    for (const char* part : {"", "-wal", "-shm"}) {
      ASSERT_TRUE(fs::exists(cache + part)) << part;
      EXPECT_EQ(mode(cache + part), 0600) << part;
    }
    EXPECT_EQ(mode(fs::path(cache).parent_path()), 0700);
  }
  ::umask(previous);
}

TEST_F(DBHandlerTest, ClearingTheCacheDropsAvatarsAndImagesNothingElseHolds) {
  handler->saveAccount(Value(Dictionary{{"id", 1}, {"screen_name", "dave"}}), " ", 0);
  databaseExecute(DBHandlerUpdate::accountsFilePath(), "UPDATE accounts SET image = x'00'");
  auto held = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(2, 2));
  delegate.images["http://held"] = held;
  delegate.images["http://cached"] = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(2, 2));
  handler->doVacuum();
  EXPECT_EQ(accountsScalar("SELECT count(*) FROM accounts WHERE image IS NULL"), 1);
  EXPECT_EQ(delegate.images.size(), 1u);
  EXPECT_TRUE(delegate.images.contains("http://held"));
}

}  // namespace
}  // namespace veltrin::testing
