/*
 * Steps a prepared statement row by row and reads the current row's columns as typed values.
 * next() waits out busy and locked answers and closes the set on anything but a row; close()
 * resets the statement, lets go of it and tells the connection. The value getters check the
 * statement and column first, so after closing, or for a column out of range, they answer 0,
 * false, null or nothing without asking SQLite. Lookups by name use a lower-case map, and a
 * missing name becomes -1, which that check turns into an empty answer.
 */
#include "Classes/store/SQLResultSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Classes/store/SQLDatabase.h"
#include "Classes/store/SQLStatement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/AsciiText.h"

namespace veltrin {

using platform::foundation::log;
using platform::foundation::text::format;

SQLResultSet::SQLResultSet(std::shared_ptr<SQLStatement> statement, SQLDatabase* parentDB)
    : parentDB_(parentDB), statement_(std::move(statement)) {}

std::shared_ptr<SQLResultSet> SQLResultSet::resultSetWithStatement(std::shared_ptr<SQLStatement> statement,
                                                                   SQLDatabase* parentDB) {
  return std::make_shared<SQLResultSet>(std::move(statement), parentDB);
}

SQLResultSet::~SQLResultSet() { close(); }

sqlite3_stmt* SQLResultSet::handle() const { return statement_ ? statement_->statement() : nullptr; }

// Each pointer is cleared as it is handled, so a second call, such as the destructor's after
// next() reached the end, finds nothing to do.
void SQLResultSet::close() {
  if (statement_) {
    // The statement may be shared with the connection's cache and outlive this set, so it is left
    // ready to run again; dropping the pointer finalizes it only when this was the last owner.
    statement_->reset();
    statement_.reset();
  }
  if (parentDB_ != nullptr) {
    SQLDatabase* parent = parentDB_;
    parentDB_ = nullptr;
    parent->resultSetDidClose(this);
  }
}

bool SQLResultSet::next() {
  sqlite3_stmt* statement = handle();
  if (statement == nullptr || parentDB_ == nullptr) return false;
  int code;
  {
    // Held through the retries and the logging, so sqlite3_errmsg still describes this step and
    // not a guarded call from another thread.
    std::lock_guard guard(parentDB_->lock());
    int retries = 0;
    for (;;) {
      code = sqlite3_step(statement);
      if (code == SQLITE_ROW || code == SQLITE_DONE) break;
      if (code == SQLITE_BUSY) {
        if (parentDB_->waitWhileBusy(retries)) continue;
      } else if (code == SQLITE_LOCKED) {
        // A locked statement is reset before the next step, a busy one is simply stepped again.
        // sqlite3_reset repeats the code of the failed step, so SQLITE_LOCKED is the expected
        // answer here.
        int resetCode = sqlite3_reset(statement);
        if (resetCode != SQLITE_LOCKED) log(format("Unexpected result from sqlite3_reset (%d) rs", resetCode));
        if (parentDB_->waitWhileBusy(retries)) continue;
      }
      if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        log(format("%s:%d Database busy (%s)", "-[SQLResultSet next]", 147, parentDB_->databasePath().c_str()));
        log("Database busy");
      } else if (code == SQLITE_ERROR || code == SQLITE_MISUSE) {
        log(format("Error calling sqlite3_step (%d: %s) rs", code, sqlite3_errmsg(parentDB_->sqliteHandle())));
      } else {
        log(format("Unknown error calling sqlite3_step (%d: %s) rs", code, sqlite3_errmsg(parentDB_->sqliteHandle())));
      }
      break;
    }
  }
  // Survives close(), so the caller can still tell an error from the end of the rows; later calls
  // return early and leave it unchanged.
  failed_ = code != SQLITE_ROW && code != SQLITE_DONE;
  if (code != SQLITE_ROW) close();
  return code == SQLITE_ROW;
}

// Goes by the connection's last error code, so ask right after next(), before another call on the
// connection replaces it.
bool SQLResultSet::hasAnotherRow() const {
  return parentDB_ != nullptr && parentDB_->lastErrorCode() == SQLITE_ROW;
}

int SQLResultSet::columnCount() const { return handle() ? sqlite3_column_count(handle()) : 0; }

std::string SQLResultSet::columnNameForIndex(int column) const {
  const char* name = handle() ? sqlite3_column_name(handle(), column) : nullptr;
  return name ? name : "";
}

void SQLResultSet::setupColumnNames() {
  int count = columnCount();
  // When two names are equal in lower case the later column wins: "ID" at 0 and "id" at 2 give 2.
  for (int i = 0; i < count; ++i) columnNameToIndexMap_[platform::net::ascii::lowercase(columnNameForIndex(i))] = i;
  columnNamesSetup_ = true;
}

int SQLResultSet::columnIndexForName(const std::string& name) {
  if (!columnNamesSetup_) setupColumnNames();
  std::string key = platform::net::ascii::lowercase(name);
  auto found = columnNameToIndexMap_.find(key);
  if (found != columnNameToIndexMap_.end()) return found->second;
  log("Warning: I could not find the column named '" + key + "'.");
  return -1;
}

bool SQLResultSet::validColumn(int column) const { return handle() != nullptr && column >= 0 && column < columnCount(); }

int SQLResultSet::intForColumnIndex(int column) const {
  return validColumn(column) ? sqlite3_column_int(handle(), column) : 0;
}

long SQLResultSet::longForColumnIndex(int column) const {
  // Keeps the low 32 bits as a signed number, even where long has 64: 4294967297 reads as 1 and
  // 2147483648 as -2147483648.
  return validColumn(column) ? static_cast<long>(static_cast<std::int32_t>(sqlite3_column_int64(handle(), column))) : 0;
}

std::int64_t SQLResultSet::longLongIntForColumnIndex(int column) const {
  return validColumn(column) ? sqlite3_column_int64(handle(), column) : 0;
}

std::uint64_t SQLResultSet::unsignedLongLongIntForColumnIndex(int column) const {
  return static_cast<std::uint64_t>(longLongIntForColumnIndex(column));
}

bool SQLResultSet::boolForColumnIndex(int column) const { return intForColumnIndex(column) != 0; }

double SQLResultSet::doubleForColumnIndex(int column) const {
  return validColumn(column) ? sqlite3_column_double(handle(), column) : 0;
}

bool SQLResultSet::columnIndexIsNull(int column) const {
  return !validColumn(column) || sqlite3_column_type(handle(), column) == SQLITE_NULL;
}

std::optional<std::string> SQLResultSet::stringForColumnIndex(int column) const {
  if (columnIndexIsNull(column)) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(handle(), column);
  if (text == nullptr) return std::nullopt;
  // The length is asked for after the text, since fetching the text may convert the value and
  // change its byte count. Passing it keeps zero bytes inside the text.
  return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(handle(), column));
}

std::optional<double> SQLResultSet::dateForColumnIndex(int column) const {
  if (columnIndexIsNull(column)) return std::nullopt;
  return sqlite3_column_double(handle(), column);
}

std::optional<SQLResultSet::Data> SQLResultSet::dataForColumnIndex(int column) const {
  if (columnIndexIsNull(column)) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle(), column));
  int length = sqlite3_column_bytes(handle(), column);
  // SQLite gives a null pointer for a blob of length zero, so that becomes empty data; NULL has
  // already answered nullopt above.
  return bytes ? Data(bytes, bytes + length) : Data();
}

std::optional<std::span<const std::uint8_t>> SQLResultSet::dataNoCopyForColumnIndex(int column) const {
  if (columnIndexIsNull(column)) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle(), column));
  auto length = static_cast<std::size_t>(sqlite3_column_bytes(handle(), column));
  if (bytes == nullptr) return std::span<const std::uint8_t>();
  return std::span<const std::uint8_t>(bytes, length);
}

const char* SQLResultSet::UTF8StringForColumnIndex(int column) const {
  if (columnIndexIsNull(column)) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(handle(), column));
}

SQLResultSet::Value SQLResultSet::objectForColumnIndex(int column) const {
  if (!validColumn(column)) return Value();
  // The type is read before the value is fetched, because SQLite leaves it undefined once a fetch
  // has converted the value.
  switch (sqlite3_column_type(handle(), column)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(handle(), column)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(handle(), column));
    case SQLITE_BLOB: return Value(*dataForColumnIndex(column));
    case SQLITE_TEXT: return Value(*stringForColumnIndex(column));
    default: return Value();
  }
}

std::optional<platform::foundation::Dictionary> SQLResultSet::resultDict() {
  int count = columnCount();
  if (count <= 0) {
    log("Warning: There seem to be no columns in this set.");
    return std::nullopt;
  }
  platform::foundation::Dictionary row;
  for (int i = 0; i < count; ++i) row.set(platform::net::ascii::lowercase(columnNameForIndex(i)), objectForColumnIndex(i));
  return row;
}

}  // namespace veltrin
