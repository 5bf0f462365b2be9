#pragma once
// One connection to one SQLite file: statements from SQL text with positional arguments, busy retries,
// transactions and scripts. Failures answer nothing, false or 0 and are logged (codes only, never the
// bound values); nothing is thrown.
//
// The connection may be used from several threads: every guarded operation (query, update, stepping a
// result set, scripts, the row id and change counters) holds the connection's lock, so a call that starts
// while another thread is inside one waits for it instead of failing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace veltrin {

class SQLResultSet;
class SQLStatement;

// One argument of a kept statement, bound without a copy: the text must outlive the call.
struct SQLArgument {
  enum class Kind { Text, Integer };
  SQLArgument() : kind(Kind::Integer) {}
  SQLArgument(const std::string& value) : kind(Kind::Text), text(&value) {}
  SQLArgument(std::int64_t value) : kind(Kind::Integer), integer(value) {}
  SQLArgument(int value) : kind(Kind::Integer), integer(value) {}
  // Unsigned 64-bit values are stored with the same bits, as the unsigned arguments of executeUpdate are.
  SQLArgument(std::uint64_t value) : kind(Kind::Integer), integer(static_cast<std::int64_t>(value)) {}
  Kind kind;
  const std::string* text = nullptr;
  std::int64_t integer = 0;
};

class SQLDatabase {
 public:
  using Value = platform::foundation::Value;

  // No path means an in-memory database.
  explicit SQLDatabase(std::string path = {});
  static std::unique_ptr<SQLDatabase> databaseWithPath(std::string path);
  ~SQLDatabase();
  SQLDatabase(const SQLDatabase&) = delete;
  SQLDatabase& operator=(const SQLDatabase&) = delete;

  static std::string sqliteLibVersion();

  // true when open; opens (read-write, created when missing) unless already open.
  bool open();
  // Opens with the library's flags without checking whether the connection is open.
  bool openWithFlags(int flags);
  // false only when the database stayed busy beyond the retries.
  bool close();
  void closeOpenResultSets();

  // A result set before its first row, or nullptr. `args` bind to the placeholders in order, then each
  // text of `unsignedLLArgs` (strtoull with automatic base) as the 64-bit integer with the same bits.
  std::shared_ptr<SQLResultSet> executeQuery(const std::string& sql, const std::vector<Value>& args = {},
                                             const std::vector<std::string>& unsignedLLArgs = {});
  // true when the statement ran to completion. `error` receives a failed prepare's message and code.
  bool executeUpdate(const std::string& sql, platform::foundation::Error* error = nullptr,
                     const std::vector<Value>& args = {}, const std::vector<std::string>& unsignedLLArgs = {});
  // The same as executeUpdate for a statement that runs many times in a row (a page of rows in one
  // transaction): it is prepared once and kept until the connection closes, apart from the statement cache.
  // The statement is known by the address of its text, so callers pass a string constant.
  bool executeKeptUpdate(const char* sql, std::span<const SQLArgument> args);
  // A printf-like format turned into SQL with "?" placeholders and the values they stand for, taken in
  // order from `arguments` (what a variable argument list held). After "%": @ takes the value as it is;
  // c a one-character text; s a text; d, D, i, hi, hu a 32-bit integer; u, U an unsigned 32-bit one;
  // qi, lld a 64-bit integer; qu, llu an unsigned 64-bit one; ld a long; lu an unsigned long; f, g a
  // double. "%" before any other character is dropped and the character copied ("%%" gives "%"). A
  // conversion with no argument left takes null. Nothing in the program calls it.
  static void extractSQL(const std::string& format, const std::vector<Value>& arguments, std::string& sql,
                         std::vector<Value>& values);
  // Runs a whole script of statements.
  bool doExec(const std::string& script);

  bool beginTransaction();
  bool beginDeferredTransaction();
  bool commit();
  bool rollback();

  std::int64_t lastInsertRowId();
  int changes();

  bool goodConnection();
  bool databaseExists() const;
  std::string lastErrorMessage() const;
  int lastErrorCode() const;
  bool hadError() const;
  bool rekey(const platform::foundation::Data&) { return false; }
  bool setKey(const platform::foundation::Data&) { return false; }

  const std::string& databasePath() const { return databasePath_; }
  sqlite3* sqliteHandle() const { return db_; }
  bool logsErrors() const { return logsErrors_; }
  void setLogsErrors(bool value) { logsErrors_ = value; }
  bool crashOnErrors() const { return crashOnErrors_; }
  void setCrashOnErrors(bool value) { crashOnErrors_ = value; }
  bool inUse() const { return inUse_ || inTransaction_; }
  void setInUse(bool value) { inUse_ = value; }
  bool inTransaction() const { return inTransaction_; }
  void setInTransaction(bool value) { inTransaction_ = value; }
  bool traceExecution() const { return traceExecution_; }
  void setTraceExecution(bool value) { traceExecution_ = value; }
  bool checkedOut() const { return checkedOut_; }
  void setCheckedOut(bool value) { checkedOut_ = value; }
  // Busy retries before an operation gives up (20 µs apart); 0 retries for ever.
  int busyRetryTimeout() const { return busyRetryTimeout_; }
  void setBusyRetryTimeout(int retries) { busyRetryTimeout_ = retries; }
  // Once `stop` answers true, a busy file is waited for no longer: the operation gives up as if its
  // retries were used up (a worker's write that the end of the program cuts short). Empty: never.
  void setGiveUpWhen(std::function<bool()> stop) { giveUpWhen_ = std::move(stop); }
  bool shouldCacheStatements() const { return shouldCacheStatements_; }
  void setShouldCacheStatements(bool value);
  void clearCachedStatements();
  std::shared_ptr<SQLStatement> cachedStatementForQuery(const std::string& sql) const;
  void setCachedStatement(const std::shared_ptr<SQLStatement>& statement, const std::string& sql);
  // The statement cache by SQL text; empty while caching is off.
  std::map<std::string, std::shared_ptr<SQLStatement>> cachedStatements() const;
  // Replaces the cache whole; each statement answers to its key. A statement left out is finalized once no
  // result set uses it.
  void setCachedStatements(std::map<std::string, std::shared_ptr<SQLStatement>> statements);

  // Called by a result set when it closes.
  void resultSetDidClose(SQLResultSet* resultSet);

  // One busy answer: sleeps and counts it; false once the retries are used up.
  bool waitWhileBusy(int& retries) const;
  // The lock every guarded operation holds; result sets step under it.
  std::recursive_mutex& lock() { return lock_; }

 private:
  friend class SQLResultSet;
  // Prepares and binds; nullptr on failure (the in-use flag is left to the caller).
  std::shared_ptr<SQLStatement> prepare(const std::string& sql, const std::vector<Value>& args,
                                        const std::vector<std::string>& unsignedLLArgs, int* prepareCode);
  bool bindObject(const Value& value, int column, sqlite3_stmt* statement);
  bool bindUnsignedLongLong(unsigned long long value, int column, sqlite3_stmt* statement);
  // Steps an update statement through busy and locked answers; the library's last result code.
  int stepUpdate(sqlite3_stmt* handle);
  // Logs and refuses a call re-entering the connection from the thread that is already inside it.
  bool enterGuarded();
  void warnInUse() const;

  sqlite3* db_ = nullptr;
  std::string databasePath_;
  bool logsErrors_ = false;
  bool crashOnErrors_ = false;
  bool inUse_ = false;
  bool inTransaction_ = false;
  bool traceExecution_ = false;
  bool checkedOut_ = false;
  int busyRetryTimeout_ = 0;
  std::function<bool()> giveUpWhen_;
  bool shouldCacheStatements_ = false;
  std::map<std::string, std::shared_ptr<SQLStatement>> cachedStatements_;
  std::map<const char*, std::unique_ptr<SQLStatement>> keptStatements_;
  std::set<SQLResultSet*> openResultSets_;
  mutable std::recursive_mutex lock_;
};

}  // namespace veltrin
