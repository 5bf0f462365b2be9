// The database files: placing the cache file, moving accounts and drafts out of an old one, opening and
// recovering the main connection, transactions and cache clearing.
#include "Classes/store/DBHandlerUpdate.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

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

// The parts of an SQLite file: its write-ahead log and index, a journal were one left, and the file itself
// last: once it has gone, whatever another start opens in its place is a new file, log and all.
const std::vector<std::string>& fileParts() {
  static const std::vector<std::string> parts = {"-wal", "-shm", "-journal", ""};
  return parts;
}

// The cache file and its log and index are the person's alone, whatever made them before.
void makePrivate(const std::string& path) {
  for (const auto& part : fileParts()) ::chmod((path + part).c_str(), 0600);
}

// Copies `from` to a new file `to` (0600), written through to the disk; nothing is written over: 0, or
// the errno (EEXIST when `to` is taken). A copy that fails is removed.
int copyWithoutReplacing(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int failure = errno;
    ::close(in);
    return failure;
  }
  int failure = 0;
  char buffer[1 << 16];
  while (failure == 0) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) failure = errno;
      continue;
    }
    for (ssize_t done = 0; done < got && failure == 0;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put >= 0) done += put;
      else if (errno != EINTR) failure = errno;
    }
  }
  if (failure == 0 && (::fchmod(out, 0600) != 0 || ::fsync(out) != 0)) failure = errno;
  ::close(in);
  if (::close(out) != 0 && failure == 0) failure = errno;
  if (failure != 0) ::unlink(to.c_str());
  return failure;
}

void removeParts(const std::string& base, const std::vector<std::string>& parts) {
  for (const auto& part : parts) ::unlink((base + part).c_str());
}

// Renames `from` to `to` unless `to` exists, in one step: two starts that keep a file aside at the same
// moment never write one over the other. 0, or the errno (EEXIST when `to` is taken).
int moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a link refuses a taken name just as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

enum class Keeping { Move, Copy };

// Moves or copies the parts of the file at `path` to the first kept-aside name, "<path>.unreadable", then
// ".unreadable-2", "-3", ..., that none of the `guarded` parts takes, so that a file kept aside earlier is
// never written over. The name, the parts kept in `kept`; empty when a part would not go for another
// reason than a name taken meanwhile, that reason's errno in `failure` (what had moved is back then, what
// was copied is gone).
std::string keepUnderFreeName(const std::string& path, const std::vector<std::string>& guarded, Keeping how,
                              std::vector<std::string>* kept, int* failed = nullptr) {
  auto taken = [&](const std::string& base) {
    struct stat st {};
    for (const auto& part : guarded)
      if (::lstat((base + part).c_str(), &st) == 0) return true;
    return false;
  };
  auto undo = [&](const std::string& candidate) {
    for (const auto& part : *kept) {
      // A name taken meanwhile keeps what it holds.
      if (how == Keeping::Move) moveWithoutReplacing(candidate + part, path + part);
      else ::unlink((candidate + part).c_str());
    }
    kept->clear();
  };
  for (int n = 1;; ++n) {
    const std::string candidate = path + (n == 1 ? ".unreadable" : ".unreadable-" + std::to_string(n));
    if (taken(candidate)) continue;
    kept->clear();
    int failure = 0;
    for (const auto& part : fileParts()) {
      if (!exists(path + part)) continue;
      if (how == Keeping::Copy) {
        failure = copyWithoutReplacing(path + part, candidate + part);
        if (failure == ENOENT && !exists(path + part)) continue;  // a log its connection removed meanwhile
      } else {
        failure = moveWithoutReplacing(path + part, candidate + part);
        if (failure == 0) ::chmod((candidate + part).c_str(), 0600);
      }
      if (failure != 0) break;
      kept->push_back(part);
    }
    if (failure == 0) return candidate;
    undo(candidate);
    if (failure != EEXIST) {
      if (failed) *failed = failure;
      return {};
    }
  }
}

// Whether the accounts file at `path` is still one that will not read, looked at without touching it or its
// log (a connection of the usual kind would read the log in, or remove it): a start that comes second
// finds here the new file the first one made, whose schema may still be in its log only.
bool stillDamaged(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    } else {
      uri += static_cast<char>(c);
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  // Only what the file holds counts: a file that cannot be looked at this way (a new one in WAL mode
  // whose schema is still in its log) is left to the usual read.
  auto answers = [&db](const char* sql, long long* value) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(statement);
      if (code == SQLITE_ROW && value) *value = sqlite3_column_int64(statement, 0);
      if (code == SQLITE_ROW || code == SQLITE_DONE) code = SQLITE_OK;
    }
    if (code != SQLITE_OK) code = sqlite3_extended_errcode(db) & 0xff;
    sqlite3_finalize(statement);
    return code;
  };
  bool damaged = false;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    long long tables = 0;
    const int found = answers("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'accounts'", &tables);
    if (found == SQLITE_NOTADB || found == SQLITE_CORRUPT) {
      damaged = true;
    } else if (found == SQLITE_OK && tables > 0) {
      const int read = answers(
          "SELECT username, name, pImage, bio, website, password, image, oauth_enabled, token_info,"
          "location,createdAt,statusCount,friendCount,followerCount,faveCount,userid from accounts",
          nullptr);
      damaged = read == SQLITE_NOTADB || read == SQLITE_CORRUPT || read == SQLITE_ERROR;
    }
  }
  sqlite3_close(db);
  return damaged;
}

// An exclusive lock on a folder for as long as it lives (none when the folder does not open).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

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
      makePrivate(newPath);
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
  // The copy takes the template's mode; the cache holds the person's timelines and messages.
  makePrivate(path);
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

std::optional<bool> DBHandlerUpdate::giveAccountsSchema(SQLDatabase& file) {
  auto hasTable = [&file]() -> std::optional<bool> {
    auto rows = file.executeQuery("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'accounts'");
    if (!rows || !rows->next()) return std::nullopt;
    const bool found = rows->intForColumnIndex(0) > 0;
    rows->close();
    return found;
  };
  const std::optional<bool> before = hasTable();
  if (!before || *before) return std::nullopt;  // not a database that reads, or the table is there after all
  auto script = readResource(kAccountsScript);
  return script && file.doExec(*script) && hasTable().value_or(false);
}

std::set<long long> DBHandlerUpdate::keptAsideDraftIDs() {
  std::set<long long> ids;
  const fs::path accounts(accountsFilePath());
  const std::string kept = accounts.filename().string() + ".unreadable";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(accounts.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kept) || !name.ends_with(kKeptDraftsSuffix)) continue;
    // Only while the kept file is there: put back in place, its drafts own their attachments again.
    std::string keptFile = entry.path().string();
    keptFile.resize(keptFile.size() - std::string_view(kKeptDraftsSuffix).size());
    if (!exists(keptFile)) continue;
    std::ifstream list(entry.path());
    for (long long id; list >> id;) ids.insert(id);
  }
  return ids;
}

DBHandlerUpdate::KeptAccountsFile DBHandlerUpdate::keepAccountsFileAside() {
  using Outcome = KeptAccountsFile::Outcome;
  const std::string path = accountsFilePath();
  // One start at a time: a start that found the same file damaged finds, when its turn comes, the new
  // file the first one made, and moves nothing.
  FolderLock oneAtATime(fs::path(path).parent_path().string());
  if (!exists(path) || !stillDamaged(path)) return {Outcome::NotNeeded, {}};

  // The drafts' photos and videos live in the cache file under the drafts' IDs; the file kept aside
  // cannot say which are its own, but every one in the cache now is: they are listed beside it.
  std::vector<long long> attached;
  if (db_) {
    if (auto rows = db_->executeQuery("SELECT dID FROM ImageAttachments UNION SELECT dID FROM VideoAttachments")) {
      while (rows->next()) attached.push_back(rows->longLongIntForColumnIndex(0));
      if (rows->failed()) return {Outcome::NotMoved, {}};
      rows->close();
    }
  }

  std::vector<std::string> guarded = fileParts();
  guarded.push_back(kKeptDraftsSuffix);
  // The damaged file is copied aside, not moved: a connection another start opened on it before this one
  // got its turn keeps the file it opened, and may still play back into it a journal it finds beside its
  // name (the new file's own). Whatever it does then reaches the file given up, never the copy kept.
  std::vector<std::string> copied;
  int failure = 0;
  const std::string aside = keepUnderFreeName(path, guarded, Keeping::Copy, &copied, &failure);
  // No room even for the copy leaves none for a new file.
  if (aside.empty())
    return {failure == ENOSPC || failure == EFBIG || failure == EDQUOT ? Outcome::NoNewFile : Outcome::NotMoved, {}};
  const std::string listPath = aside + kKeptDraftsSuffix;
  // The new file is made under a name of its own and takes the damaged one's place in one step, with no
  // journal beside it; without the list or the new file, the copy goes and the file stays where it is, and
  // nobody signs in over it, as no sign-in could be stored.
  const std::string fresh = path + ".new";
  auto giveUp = [&] {
    removeParts(fresh, fileParts());
    ::unlink(listPath.c_str());
    removeParts(aside, copied);
    return KeptAccountsFile{Outcome::NoNewFile, {}};
  };
  {
    int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return giveUp();
    std::string text;
    for (long long id : attached) text += std::to_string(id) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) return giveUp();
  }
  auto script = readResource(kAccountsScript);
  if (!script) return giveUp();
  removeParts(fresh, fileParts());  // what a start cut short left
  {
    auto made = openAccountsDB(fresh);
    // Closed here, its log written into it, so that the file that takes the name holds all of itself.
    if (!made || !made->doExec(*script) || !made->close()) return giveUp();
  }
  std::error_code noLog;
  if (fs::file_size(fresh + "-wal", noLog) > 0 && !noLog) return giveUp();
  // From here on a failure puts the kept copy back in place: the person's file is as it was.
  auto putBack = [&] {
    for (const auto& part : copied) ::rename((aside + part).c_str(), (path + part).c_str());
    ::unlink(listPath.c_str());
    return KeptAccountsFile{Outcome::NoNewFile, {}};
  };
  removeParts(path, {"-wal", "-shm", "-journal"});
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    removeParts(fresh, fileParts());
    return putBack();
  }
  removeParts(fresh, fileParts());
  platform::foundation::Error check;
  loadAccounts(&check);
  if (check.code != 0) {
    removeParts(path, fileParts());
    return putBack();
  }
  return {Outcome::Kept, aside};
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
  // A cache file kept aside before stays as it is. Should nothing move (a folder that refuses), the
  // template goes over the file all the same: the cache holds nothing the service cannot give again.
  std::vector<std::string> moved;
  keepUnderFreeName(path, fileParts(), Keeping::Move, &moved);
  placeFromTemplate(path);
}

bool DBHandlerUpdate::openDB() {
  std::string path = cacheFilePath();
  makePrivate(path);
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
