/*
 * Finalizes, resets and describes one prepared statement; close() forgets the handle after
 * finalizing it, so closing again does nothing and a later reset() answers SQLITE_OK.
 */
#include "Classes/store/SQLStatement.h"

#include <sqlite3.h>

#include <cstdio>

namespace veltrin {

SQLStatement::~SQLStatement() { close(); }

void SQLStatement::close() {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
  statement_ = nullptr;
}

int SQLStatement::reset() { return statement_ != nullptr ? sqlite3_reset(statement_) : SQLITE_OK; }

std::string SQLStatement::description() const {
  char head[64];
  std::snprintf(head, sizeof head, "<SQLStatement: %p> %d hit(s) for query ", static_cast<const void*>(this), useCount_);
  return head + query_;
}

}  // namespace veltrin
