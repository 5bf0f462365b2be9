#pragma once
// One prepared statement. A result set owns the statement it reads (or the connection's statement cache
// keeps it); destroying the object finalizes the handle.
#include <string>

typedef struct sqlite3_stmt sqlite3_stmt;

namespace veltrin {

class SQLStatement {
 public:
  explicit SQLStatement(sqlite3_stmt* statement = nullptr) : statement_(statement) {}
  ~SQLStatement();
  SQLStatement(const SQLStatement&) = delete;
  SQLStatement& operator=(const SQLStatement&) = delete;

  // Finalizes the handle, if any, and forgets it.
  void close();
  // Resets the handle, if any, so it can run again; answers the library's result code.
  int reset();
  std::string description() const;

  sqlite3_stmt* statement() const { return statement_; }
  void setStatement(sqlite3_stmt* statement) { statement_ = statement; }
  const std::string& query() const { return query_; }
  void setQuery(std::string query) { query_ = std::move(query); }
  int useCount() const { return useCount_; }
  void setUseCount(int count) { useCount_ = count; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  std::string query_;
  int useCount_ = 0;
};

}  // namespace veltrin
