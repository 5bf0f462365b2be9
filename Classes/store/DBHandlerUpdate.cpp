// The database files: placing the cache file, moving accounts and drafts out of an old one, opening and
// recovering the main connection, transactions and cache clearing.
#include "Classes/store/DBHandlerUpdate.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/store/SQLResultSet.h"
#include "Classes/store/UnheldImages.h"
#include "platform/foundation/Paths.h"

namespace veltrin {

namespace fs = std::filesystem;
using platform::foundation::Paths;

namespace {

std::optional<std::string> readResource(const char* name) {
  std::string path = Paths::resourcePath(name);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

}  // namespace

DBHandlerUpdate::DBHandlerUpdate() {
  createEditableCopyOfDatabaseIfNeeded();
  openDB();
  removeOrphanedAttachments();
}

DBHandlerUpdate::~DBHandlerUpdate() = default;

std::string DBHandlerUpdate::cacheFilePath() { return (fs::path(Paths::cachesDirectory()) / kCacheFileName).string(); }

std::string DBHandlerUpdate::oldCacheFilePath() {
  return (fs::path(Paths::documentsDirectory()) / kCacheFileName).string();
}

std::string DBHandlerUpdate::accountsFilePath() {
  return (fs::path(Paths::documentsDirectory()) / kAccountsFileName).string();
}

void DBHandlerUpdate::createEditableCopyOfDatabaseIfNeeded() {
  std::string oldPath = oldCacheFilePath();
  std::string newPath = cacheFilePath();
  std::error_code error;
  if (exists(oldPath)) {
    if (!exists(newPath) && fs::copy_file(oldPath, newPath, error)) {
      executeIndexingScripts(newPath);
      moveAccountsAndDrafts(newPath);
    }
    fs::remove(oldPath, error);
  } else if (!exists(newPath)) {
    placeFromTemplate(newPath);
    moveAccountsAndDrafts(newPath);
  }
}

void DBHandlerUpdate::placeFromTemplate(const std::string& path) {
  std::string templatePath = Paths::resourcePath(kCacheFileName);
  std::error_code error;
  if (templatePath.empty() || !fs::copy_file(templatePath, path, fs::copy_options::overwrite_existing, error)) return;
  executeIndexingScripts(path);
}

void DBHandlerUpdate::executeIndexingScripts(const std::string& path) {
  SQLDatabase cache(path);
  if (!cache.open()) return;
  if (auto script = readResource(kIndexingScript)) cache.doExec(*script);
}

std::unique_ptr<SQLDatabase> DBHandlerUpdate::openAccountsDB() { return openAccountsDB(accountsFilePath()); }

std::unique_ptr<SQLDatabase> DBHandlerUpdate::openAccountsDB(const std::string& path, std::string* failure,
                                                             int* failureCode) {
  // Tokens and passwords live here: the folder is 0700 and the file 0600 before SQLite first touches it
  // (its journal takes the file's mode).
  ::chmod(fs::path(path).parent_path().c_str(), 0700);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  auto accounts = SQLDatabase::databaseWithPath(path);
  if (!accounts->open()) {
    if (failure) *failure = "it does not open";
    if (failureCode) *failureCode = SQLITE_CANTOPEN;
    return nullptr;
  }
  accounts->setBusyRetryTimeout(10000);
  // Readers see the last commit while a draft's row or an account is being written, instead of waiting
  // for the writer; the log and its index take the file's mode. Kept in the file, so after the first
  // open this only reads the mode back. A file that stays busy even for that (another connection keeps
  // it to itself) is not to be had now: the caller hears so without waiting a second time.
  auto mode = accounts->executeQuery("PRAGMA journal_mode=WAL");
  if (!mode || (!mode->next() && mode->failed())) {
    if (failure) *failure = accounts->lastErrorMessage();
    if (failureCode) *failureCode = accounts->lastErrorCode();
    return nullptr;
  }
  mode->close();
  return accounts;
}

void DBHandlerUpdate::reportUnreadable(platform::foundation::Error* error, const std::string& what, int code) {
  if (error) *error = platform::foundation::Error(kErrorDomain, code, "The " + what + " could not be read.");
}

std::string DBHandlerUpdate::keepAccountsFileAside() {
  const std::string path = accountsFilePath();
  if (!exists(path)) return {};
  // The file with its write-ahead log and index (and a journal, were one left): kept together, since a log
  // left behind would be read into the new file.
  const std::vector<std::string> parts = {"", "-wal", "-shm", "-journal"};
  auto taken = [&](const std::string& base) {
    struct stat st {};
    for (const auto& part : parts)
      if (::lstat((base + part).c_str(), &st) == 0) return true;
    return false;
  };
  std::string aside = path + ".unreadable";
  for (int n = 2; taken(aside); ++n) aside = path + ".unreadable-" + std::to_string(n);
  std::vector<std::string> moved;
  for (const auto& part : parts) {
    if (!exists(path + part)) continue;
    if (::rename((path + part).c_str(), (aside + part).c_str()) != 0) {
      for (const auto& back : moved) ::rename((aside + back).c_str(), (path + back).c_str());
      return {};
    }
    ::chmod((aside + part).c_str(), 0600);
    moved.push_back(part);
  }
  if (auto fresh = openAccountsDB())
    if (auto script = readResource(kAccountsScript)) fresh->doExec(*script);
  return aside;
}

void DBHandlerUpdate::moveAccountsAndDrafts(const std::string& path) {
  auto accounts = openAccountsDB();
  if (!accounts) return;
  if (auto script = readResource(kAccountsScript)) accounts->doExec(*script);

  SQLDatabase cache(path);
  if (!cache.open()) return;

  // Rows leave the cache file only once every one of them has arrived in the accounts file.
  auto moveTable = [&](const char* select, const char* insert, const char* remove, int columns, int emptyTextAt) {
    auto rows = cache.executeQuery(select);
    if (!rows) return;
    bool allMoved = true;
    while (rows->next()) {
      std::vector<Value> values;
      values.reserve(columns);
      for (int i = 0; i < columns; ++i) {
        Value value = rows->objectForColumnIndex(i);
        if (i == emptyTextAt && (value.isNull() || (value.isString() && value.asString()->empty()))) value = Value("");
        values.push_back(std::move(value));
      }
      if (rows->columnCount() != columns || !accounts->executeUpdate(insert, nullptr, values)) allMoved = false;
    }
    rows->close();
    if (allMoved) cache.executeUpdate(remove);
  };
  moveTable("SELECT * FROM accounts", "REPLACE INTO accounts VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            "DELETE FROM accounts", 17, -1);
  moveTable("SELECT * FROM drafts", "REPLACE INTO drafts VALUES (?,?,?,?,?,?,?)", "DELETE FROM drafts", 7, 3);
}

bool DBHandlerUpdate::isUsableCacheFile() {
  auto rows = db_->executeQuery("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'storedtweets'");
  if (!rows) {
    int code = db_->lastErrorCode();
    // A file that is busy elsewhere is fine; one that is not a database (or is damaged) is not.
    return code == 5 || code == 6;
  }
  bool found = rows->next() && rows->intForColumnIndex(0) == 1;
  rows->close();
  return found;
}

void DBHandlerUpdate::moveAsideAndRecreate(const std::string& path) {
  db_->close();
  std::error_code error;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::string file = path + suffix;
    if (exists(file)) fs::rename(file, path + ".unreadable" + suffix, error);
  }
  placeFromTemplate(path);
}

bool DBHandlerUpdate::openDB() {
  std::string path = cacheFilePath();
  if (!db_) db_ = SQLDatabase::databaseWithPath(path);
  db_->setBusyRetryTimeout(10000);
  if (!db_->open() || !isUsableCacheFile()) {
    moveAsideAndRecreate(path);
    if (!db_->open() || !isUsableCacheFile()) return false;
  }
  db_->executeUpdate("PRAGMA CACHE_SIZE=50");
  // A cache: write-ahead logging with syncs at checkpoints keeps a page commit from waiting on the disk,
  // and a commit cut short still leaves a consistent file.
  if (auto mode = db_->executeQuery("PRAGMA journal_mode=WAL")) {
    mode->next();
    mode->close();
  }
  db_->executeUpdate("PRAGMA synchronous=NORMAL");
  db_->setShouldCacheStatements(false);
  db_->setBusyRetryTimeout(10000);
  return true;
}

void DBHandlerUpdate::closeDB() {
  if (!db_) return;
  db_->closeOpenResultSets();
  db_->close();
}

void DBHandlerUpdate::startTransaction() {
  if (db_) db_->beginTransaction();
}

void DBHandlerUpdate::commitTransaction() {
  if (db_) db_->commit();
}

bool DBHandlerUpdate::update(const std::string& sql, const std::vector<Value>& args,
                             const std::vector<std::string>& unsignedArgs) {
  return db_ && db_->executeUpdate(sql, nullptr, args, unsignedArgs);
}

void DBHandlerUpdate::doVacuum() {
  if (auto accounts = openAccountsDB()) accounts->executeUpdate("UPDATE accounts SET image = NULL");
  update("VACUUM");
  if (StoreAppServices* delegate = StoreAppServices::getDelegate()) UnheldImages::purge(delegate->imageStore());
}

}  // namespace veltrin
