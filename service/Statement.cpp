/*
 * Wraps one SQLite statement so that callers bind, step and read columns without handling result
 * codes. A statement that failed to prepare stays null: binding then does nothing, step returns
 * false and ok reports the failure. Parameters count from 1 and columns from 0, and columns may be
 * read only while step has just returned true.
 */
#include "Statement.h"

#include <sqlite3.h>

namespace veltrin::service {

Statement::Statement(sqlite3* db, const std::string& sql) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    ok_ = false;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// An error of an earlier run is forgotten here, and dropping the bindings makes parameters that
// are not bound again NULL.
Statement& Statement::reset() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  ok_ = stmt_ != nullptr;
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (stmt_) sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be a temporary that dies
  // before step.
  if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step() {
  if (!stmt_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // Running out of rows and failing both return false; ok_ tells them apart.
  if (rc != SQLITE_DONE) ok_ = false;
  return false;
}

bool Statement::run() {
  while (step()) {
  }
  return ok_;
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
  // The text is fetched before its length, because the fetch may convert the value and the length
  // then belongs to that form. Using the length keeps embedded zero bytes, and NULL becomes an
  // empty string.
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<double> Statement::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return real(column);
}

}  // namespace veltrin::service
