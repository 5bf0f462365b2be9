/*
 * Wraps one SQLite connection: it opens and closes it, prepares and binds statements, and runs
 * queries, updates and scripts. executeQuery and executeUpdate share prepare, which can reuse a
 * cached statement, while executeKeptUpdate holds statements of its own. A query's result set
 * stays registered until it closes, so that close() can shut it before the connection. Public
 * operations take lock_ and then call methods that take it again, so the lock has to be recursive.
 * As such a lock lets its own thread back in, a thread-local marker refuses re-entry into guarded
 * operations.
 */
#include "Classes/store/SQLDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Classes/store/SQLResultSet.h"
#include "Classes/store/SQLStatement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Error;
using platform::foundation::log;
using platform::foundation::text::format;

namespace {

// Both codes mean a conflict that may pass, so callers retry on them: BUSY comes from another
// connection, LOCKED from within this one or a shared cache.
bool isBusy(int code) { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

// Which thread is inside a guarded operation, so a re-entry from that same thread is refused as before
// while other threads wait on the lock.
thread_local const SQLDatabase* tInside = nullptr;

// Marks the database as in use for one operation, on every way out of it. The former marker is put
// back, so using a second database inside an operation on the first leaves the first still marked
// afterwards.
class GuardScope {
 public:
  GuardScope(const SQLDatabase* db, bool& inUse) : previous_(tInside), inUse_(inUse) {
    tInside = db;
    inUse_ = true;
  }
  ~GuardScope() {
    inUse_ = false;
    tInside = previous_;
  }

 private:
  const SQLDatabase* previous_;
  bool& inUse_;
};

}  // namespace

SQLDatabase::SQLDatabase(std::string path) : databasePath_(std::move(path)) {}

std::unique_ptr<SQLDatabase> SQLDatabase::databaseWithPath(std::string path) {
  return std::make_unique<SQLDatabase>(std::move(path));
}

SQLDatabase::~SQLDatabase() { close(); }

std::string SQLDatabase::sqliteLibVersion() { return format("%s", sqlite3_libversion()); }

// The check for an open connection is made here alone; openWithFlags overwrites db_, so call that
// one only while closed.
bool SQLDatabase::open() {
  if (db_ != nullptr) return true;
  return openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SQLDatabase::openWithFlags(int flags) {
  const char* path = databasePath_.empty() ? ":memory:" : databasePath_.c_str();
  // A file made here is the person's alone, whatever the umask: SQLite would make it 0644 less the umask,
  // and its log and index take the file's mode.
  if (!databasePath_.empty() && (flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_URI)) {
    // O_EXCL makes this fail on an existing file, whose mode is thus left as it was. The failure
    // is not reported, because the SQLite call below gives the real answer. URI names are skipped
    // since they are not plain file paths.
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  int code = sqlite3_open_v2(path, &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    log(format("error opening!: %d", code));
    // SQLite usually hands out a handle even when opening fails, and that handle must be closed as
    // well.
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

// Statements and result sets go first, because sqlite3_close answers SQLITE_BUSY while any
// statement is unfinalized. False is returned only when the retries run out; db_ then stays set,
// so closing can be tried again.
bool SQLDatabase::close() {
  std::lock_guard guard(lock_);
  clearCachedStatements();
  keptStatements_.clear();
  closeOpenResultSets();
  if (db_ == nullptr) return true;

  bool triedFinalizingOpenStatements = false;
  int retries = 0;
  for (;;) {
    int code = sqlite3_close(db_);
    if (code == SQLITE_OK) break;
    if (isBusy(code)) {
      usleep(20);
      if (busyRetryTimeout_ != 0 && retries++ > busyRetryTimeout_) {
        log(format("%s:%d", "-[SQLDatabase close]", 106));
        log("Database busy, unable to close");
        return false;
      }
      if (!triedFinalizingOpenStatements) {
        triedFinalizingOpenStatements = true;
        // Finalizing removes a statement from the connection's list, so asking for the first one
        // each time walks through them all. This is done once, after the first busy answer.
        while (sqlite3_stmt* leaked = sqlite3_next_stmt(db_, nullptr)) {
          log("Closing leaked statement");
          sqlite3_finalize(leaked);
        }
      }
      continue;
    }
    log(format("error closing!: %d", code));
    break;
  }
  db_ = nullptr;
  return true;
}

void SQLDatabase::closeOpenResultSets() {
  std::lock_guard guard(lock_);
  // Closing removes a set from the collection, so work on a copy.
  std::set<SQLResultSet*> open = openResultSets_;
  for (SQLResultSet* resultSet : open) resultSet->close();
  openResultSets_.clear();
}

// The collection holds bare pointers, so a result set must be taken out before it is destroyed, or
// closeOpenResultSets would call into freed memory.
void SQLDatabase::resultSetDidClose(SQLResultSet* resultSet) {
  std::lock_guard guard(lock_);
  openResultSets_.erase(resultSet);
}

bool SQLDatabase::databaseExists() const {
  if (db_ == nullptr) {
    log(format("The SQLDatabase %p is not open.", static_cast<const void*>(this)));
    return false;
  }
  return true;
}

void SQLDatabase::warnInUse() const {
  log(format("The SQLDatabase %p is currently in use.", static_cast<const void*>(this)));
}

// Only checks; GuardScope sets the marker afterwards. Callers already hold lock_, so other threads
// are waiting there and just the owning thread can be refused.
bool SQLDatabase::enterGuarded() {
  if (tInside == this) {
    warnInUse();
    return false;
  }
  return true;
}

// Decides whether a busy call is tried again. The limit counts tries, not time: with
// busyRetryTimeout_ at 2 the calls see 0, 1 and 2 and return true, and the fourth returns false.
// Zero means no limit, and then giveUpWhen_ is the one way to stop. The sleep is 20 microseconds.
bool SQLDatabase::waitWhileBusy(int& retries) const {
  if (giveUpWhen_ && giveUpWhen_()) return false;
  usleep(20);
  return !(busyRetryTimeout_ != 0 && retries++ > busyRetryTimeout_);
}

// SQLite integers are signed, so values above 9223372036854775807 keep their bits but are stored
// as negative numbers: 18446744073709551615 becomes -1.
bool SQLDatabase::bindUnsignedLongLong(unsigned long long value, int column, sqlite3_stmt* statement) {
  return sqlite3_bind_int64(statement, column, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
}

// Binds one value by its type; columns count from 1. Blobs and texts are bound as
// SQLITE_TRANSIENT, so SQLite copies them. This matters because a result set steps the statement
// after the caller's arguments, and the local text below, may be gone.
bool SQLDatabase::bindObject(const Value& value, int column, sqlite3_stmt* statement) {
  using Type = Value::Type;
  switch (value.type()) {
    case Type::Null:
      return sqlite3_bind_null(statement, column) == SQLITE_OK;
    case Type::Data: {
      const auto& bytes = *value.asData();
      // A zero-length blob still binds as a blob, not as NULL.
      static const std::uint8_t empty = 0;
      // SQLite reads a null pointer as NULL, and data() of an empty vector may be null, so the
      // address of a dummy byte is passed with length 0.
      return sqlite3_bind_blob64(statement, column, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case Type::Date:
      return sqlite3_bind_double(statement, column, value.asDate()->seconds) == SQLITE_OK;
    case Type::Bool:
      return sqlite3_bind_int64(statement, column, value.boolValue() ? 1 : 0) == SQLITE_OK;
    case Type::Int:
      return sqlite3_bind_int64(statement, column, value.longLongValue()) == SQLITE_OK;
    case Type::Real:
    case Type::Decimal:
      return sqlite3_bind_double(statement, column, value.doubleValue()) == SQLITE_OK;
    default: {
      std::string text = value.isString() ? value.asString()->str() : value.stringValue();
      return sqlite3_bind_text64(statement, column, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
             SQLITE_OK;
    }
  }
}

// Returns a statement with all its parameters bound, or nullptr when preparing or binding fails or
// the number of arguments does not match. `prepareCode` is written only when preparing fails, so a
// mismatch leaves the caller's value as it was.
std::shared_ptr<SQLStatement> SQLDatabase::prepare(const std::string& sql, const std::vector<Value>& args,
                                                   const std::vector<std::string>& unsignedLLArgs,
                                                   int* prepareCode) {
  std::shared_ptr<SQLStatement> cached;
  if (shouldCacheStatements_) cached = cachedStatementForQuery(sql);

  sqlite3_stmt* handle = cached ? cached->statement() : nullptr;
  if (handle == nullptr) {
    int retries = 0;
    for (;;) {
      int code = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &handle, nullptr);
      if (code == SQLITE_OK) break;
      sqlite3_finalize(handle);
      handle = nullptr;
      if (isBusy(code) && waitWhileBusy(retries)) continue;
      if (prepareCode != nullptr) *prepareCode = code;
      return nullptr;
    }
  }

  int index = 0;
  bool bound = true;
  // The bind call stands before "&& bound" so that it runs, and `index` advances, even after an
  // earlier failure.
  for (const Value& value : args) bound = bindObject(value, ++index, handle) && bound;
  // These follow the ordinary arguments in column order. Base 0 lets the prefix choose the base:
  // "0x10" is 16 and "010" is 8.
  for (const std::string& text : unsignedLLArgs) bound = bindUnsignedLongLong(std::strtoull(text.c_str(), nullptr, 0), ++index, handle) && bound;
  if (!bound || index != sqlite3_bind_parameter_count(handle)) {
    // A cached statement that cannot be bound leaves the cache, so the next call prepares a new
    // one. A new handle has no owner yet and is finalized directly.
    if (cached) {
      cachedStatements_.erase(sql);
      cached->close();
    } else {
      sqlite3_finalize(handle);
    }
    return nullptr;
  }

  if (cached) return cached;
  auto statement = std::make_shared<SQLStatement>(handle);
  if (shouldCacheStatements_) setCachedStatement(statement, sql);
  return statement;
}

// Prepares and binds, but steps no row itself; the guard ends on return, before the caller reads
// the rows. The caller owns the result set, while the database keeps a bare pointer to it. Returns
// nullptr when the database is closed, on re-entry or when prepare fails.
std::shared_ptr<SQLResultSet> SQLDatabase::executeQuery(const std::string& sql, const std::vector<Value>& args,
                                                        const std::vector<std::string>& unsignedLLArgs) {
  std::lock_guard guard(lock_);
  if (!databaseExists() || !enterGuarded()) return nullptr;
  GuardScope scope(this, inUse_);

  auto statement = prepare(sql, args, unsignedLLArgs, nullptr);
  if (!statement) return nullptr;
  auto resultSet = SQLResultSet::resultSetWithStatement(statement, this);
  resultSet->setQuery(sql);
  openResultSets_.insert(resultSet.get());
  statement->setUseCount(statement->useCount() + 1);
  return resultSet;
}

// Runs one statement to its end. `error` is filled only when preparing fails with something other
// than busy or locked; a failed step or a wrong number of arguments shows just in the result.
bool SQLDatabase::executeUpdate(const std::string& sql, Error* error, const std::vector<Value>& args,
                                const std::vector<std::string>& unsignedLLArgs) {
  std::lock_guard guard(lock_);
  if (!databaseExists() || !enterGuarded()) return false;
  GuardScope scope(this, inUse_);

  int prepareCode = SQLITE_OK;
  auto statement = prepare(sql, args, unsignedLLArgs, &prepareCode);
  if (!statement) {
    if (error != nullptr && prepareCode != SQLITE_OK && !isBusy(prepareCode))
      *error = Error(sqlite3_errmsg(db_), prepareCode, std::string());
    return false;
  }

  sqlite3_stmt* handle = statement->statement();
  int code = stepUpdate(handle);
  // Only statements without rows belong here; one that yields a row fails cleanly.
  bool yieldedRow = code == SQLITE_ROW;

  bool cached = shouldCacheStatements_ && cachedStatementForQuery(sql) == statement;
  int finishCode;
  // A cached statement is reset so that it can run again and holds no lock. Any other is finalized
  // now, and its pointer cleared so that the wrapper does not keep a dead handle.
  if (cached) {
    statement->setUseCount(statement->useCount() + 1);
    finishCode = sqlite3_reset(handle);
  } else {
    finishCode = sqlite3_finalize(handle);
    statement->setStatement(nullptr);
  }
  return finishCode == SQLITE_OK && !yieldedRow && code == SQLITE_DONE;
}

// Turns a printf-like format into SQL with "?" placeholders and collects the arguments in the same
// order. "id=%d and name=%@" with 5 and "x" becomes "id=? and name=?" with the values 5 and "x".
// Arguments that run out are replaced by empty values, and a "%" at the very end is dropped.
void SQLDatabase::extractSQL(const std::string& format, const std::vector<Value>& arguments, std::string& sql,
                             std::vector<Value>& values) {
  std::size_t next = 0;
  auto take = [&]() -> Value { return next < arguments.size() ? arguments[next++] : Value(); };
  auto starts = [&](std::size_t at, std::string_view prefix) { return format.compare(at, prefix.size(), prefix) == 0; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      if (format[i] != '%') sql.push_back(format[i]);
      continue;
    }
    std::size_t at = i + 1;
    std::size_t length = 0;
    Value value;
    if (starts(at, "lld") || starts(at, "llu")) {
      length = 3;
      Value given = take();
      value = format[at + 2] == 'u' ? Value(given.unsignedLongLongValue()) : Value(given.longLongValue());
    } else if (starts(at, "qi") || starts(at, "qu") || starts(at, "hi") || starts(at, "hu") || starts(at, "ld") ||
               starts(at, "lu")) {
      length = 2;
      Value given = take();
      char kind = format[at + 1];
      if (format[at] == 'h') value = Value(static_cast<std::int32_t>(given.longLongValue()));
      else if (kind == 'u') value = Value(given.unsignedLongLongValue());
      else value = Value(given.longLongValue());
    } else {
      char c = format[at];
      length = 1;
      switch (c) {
        case '@': value = take(); break;
        case 'c': value = Value(std::string(1, static_cast<char>(take().longLongValue()))); break;
        case 's': value = Value(take().stringValue()); break;
        case 'd': case 'D': case 'i': value = Value(static_cast<std::int32_t>(take().longLongValue())); break;
        case 'u': case 'U': value = Value(static_cast<std::uint32_t>(take().unsignedLongLongValue())); break;
        case 'f': case 'g': value = Value(take().doubleValue()); break;
        // An unknown letter takes no argument and adds no placeholder, so "%%" comes out as a
        // single "%".
        default:
          sql.push_back(c);  // "%" dropped, the character kept
          i = at;
          continue;
      }
    }
    sql.push_back('?');
    values.push_back(std::move(value));
    // Stops on the specifier's last character, as the loop adds one: "%lld" at 0 has `at` 1 and
    // length 3, so i becomes 3 and reading goes on at 4.
    i = at + length - 1;
  }
}

// Steps until the statement is done, yields a row, fails or the retries end, and returns the last
// code. A locked statement is reset before the next try, and a reset keeps the bindings. Resetting
// or finalizing afterwards is left to the caller.
int SQLDatabase::stepUpdate(sqlite3_stmt* handle) {
  int code;
  int retries = 0;
  for (;;) {
    code = sqlite3_step(handle);
    if (code == SQLITE_BUSY) {
      if (waitWhileBusy(retries)) continue;
    } else if (code == SQLITE_LOCKED) {
      sqlite3_reset(handle);
      if (waitWhileBusy(retries)) continue;
    }
    break;
  }
  if (code != SQLITE_DONE && code != SQLITE_ROW && logsErrors_)
    log(format("Error calling sqlite3_step (%d: %s) eu", code, sqlite3_errmsg(db_)));
  return code;
}

// Runs an update whose statement is prepared once and then kept, whether or not caching is on.
// Texts are bound without copying, so the caller's strings must live until this returns.
bool SQLDatabase::executeKeptUpdate(const char* sql, std::span<const SQLArgument> args) {
  std::lock_guard guard(lock_);
  if (!databaseExists() || !enterGuarded()) return false;
  GuardScope scope(this, inUse_);

  // The lookup creates an empty slot for new SQL, which is why a failed prepare below erases it
  // again.
  std::unique_ptr<SQLStatement>& kept = keptStatements_[sql];
  if (!kept || kept->statement() == nullptr) {
    sqlite3_stmt* handle = nullptr;
    int retries = 0;
    for (;;) {
      int code = sqlite3_prepare_v2(db_, sql, -1, &handle, nullptr);
      if (code == SQLITE_OK) break;
      sqlite3_finalize(handle);
      handle = nullptr;
      if (isBusy(code) && waitWhileBusy(retries)) continue;
      keptStatements_.erase(sql);
      return false;
    }
    kept = std::make_unique<SQLStatement>(handle);
    kept->setQuery(sql);
  }

  sqlite3_stmt* handle = kept->statement();
  if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(handle)) return false;
  bool bound = true;
  int column = 0;
  for (const SQLArgument& argument : args) {
    ++column;
    int code = argument.kind == SQLArgument::Kind::Text
                   ? sqlite3_bind_text64(handle, column, argument.text->data(), argument.text->size(), SQLITE_STATIC,
                                         SQLITE_UTF8)
                   : sqlite3_bind_int64(handle, column, argument.integer);
    bound = bound && code == SQLITE_OK;
  }
  // After a failed bind the statement is not run, but control still reaches the reset and the
  // clearing, so no pointer to the caller's texts stays behind.
  int code = bound ? stepUpdate(handle) : SQLITE_MISUSE;
  // The texts were bound in place: let go of them before the caller's strings go.
  int resetCode = sqlite3_reset(handle);
  sqlite3_clear_bindings(handle);
  kept->setUseCount(kept->useCount() + 1);
  return code == SQLITE_DONE && resetCode == SQLITE_OK;
}

// Runs a script that may hold several statements. SQLite stops at the first one that fails, and
// those before it stay in effect unless a transaction surrounds them.
bool SQLDatabase::doExec(const std::string& script) {
  std::lock_guard guard(lock_);
  if (db_ == nullptr) return false;
  if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    log("Updated database scripts");
    return true;
  }
  log("Failed to execute database scripts");
  return false;
}

// An exclusive transaction takes its locks at once, so waiting for other connections happens here
// and not at the first write. inTransaction_ changes only when the statement succeeds.
bool SQLDatabase::beginTransaction() {
  bool ok = executeUpdate("BEGIN EXCLUSIVE TRANSACTION;");
  if (ok) inTransaction_ = true;
  return ok;
}

// Takes no lock until the first read or write, so a busy answer can still come from a later
// statement.
bool SQLDatabase::beginDeferredTransaction() {
  bool ok = executeUpdate("BEGIN DEFERRED TRANSACTION;");
  if (ok) inTransaction_ = true;
  return ok;
}

// A failed commit leaves inTransaction_ set, so the caller can try again or roll back.
bool SQLDatabase::commit() {
  bool ok = executeUpdate("COMMIT TRANSACTION;");
  if (ok) inTransaction_ = false;
  return ok;
}

bool SQLDatabase::rollback() {
  bool ok = executeUpdate("ROLLBACK TRANSACTION;");
  if (ok) inTransaction_ = false;
  return ok;
}

// Zero also stands for a closed database or a refused re-entry, so it does not prove that nothing
// was inserted.
std::int64_t SQLDatabase::lastInsertRowId() {
  std::lock_guard guard(lock_);
  if (db_ == nullptr || !enterGuarded()) return 0;
  return sqlite3_last_insert_rowid(db_);
}

int SQLDatabase::changes() {
  std::lock_guard guard(lock_);
  if (db_ == nullptr || !enterGuarded()) return 0;
  return sqlite3_changes(db_);
}

// SQLite can open a file without reading it. Preparing this query makes it load the schema, so a
// file that is not a database fails here.
bool SQLDatabase::goodConnection() {
  if (db_ == nullptr) return false;
  auto resultSet = executeQuery("select name from sqlite_master where type='table'");
  if (!resultSet) return false;
  resultSet->close();
  return true;
}

std::string SQLDatabase::lastErrorMessage() const { return db_ != nullptr ? sqlite3_errmsg(db_) : "not open"; }

// A closed database answers SQLITE_MISUSE, which makes hadError true for it as well.
int SQLDatabase::lastErrorCode() const { return db_ != nullptr ? sqlite3_errcode(db_) : SQLITE_MISUSE; }

bool SQLDatabase::hadError() const {
  int code = lastErrorCode();
  // SQLITE_ROW (100) and SQLITE_DONE (101) report progress, so the range ends below them.
  return code > SQLITE_OK && code < SQLITE_ROW;
}

void SQLDatabase::setShouldCacheStatements(bool value) {
  std::lock_guard guard(lock_);
  shouldCacheStatements_ = value;
  if (!value) cachedStatements_.clear();
}

// Each statement is closed explicitly, because a shared pointer held elsewhere would keep it alive
// after the map is emptied and sqlite3_close would stay busy.
void SQLDatabase::clearCachedStatements() {
  std::lock_guard guard(lock_);
  for (auto& [sql, statement] : cachedStatements_) statement->close();
  cachedStatements_.clear();
}

std::shared_ptr<SQLStatement> SQLDatabase::cachedStatementForQuery(const std::string& sql) const {
  std::lock_guard guard(lock_);
  auto found = cachedStatements_.find(sql);
  return found != cachedStatements_.end() ? found->second : nullptr;
}

// The map is a copy but its statements are shared, so closing one of them affects the cache too.
std::map<std::string, std::shared_ptr<SQLStatement>> SQLDatabase::cachedStatements() const {
  std::lock_guard guard(lock_);
  return cachedStatements_;
}

void SQLDatabase::setCachedStatements(std::map<std::string, std::shared_ptr<SQLStatement>> statements) {
  std::lock_guard guard(lock_);
  for (auto& [sql, statement] : statements) statement->setQuery(sql);
  cachedStatements_.swap(statements);
}

// Replaces an entry already stored for the same SQL; the statement's query text is set to match
// its key.
void SQLDatabase::setCachedStatement(const std::shared_ptr<SQLStatement>& statement, const std::string& sql) {
  std::lock_guard guard(lock_);
  statement->setQuery(sql);
  cachedStatements_[sql] = statement;
}

}  // namespace veltrin
