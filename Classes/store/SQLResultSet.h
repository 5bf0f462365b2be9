#pragma once
// A cursor over the rows of one query, with typed column getters. It owns its statement and points at its
// connection without owning it; destroying it closes it. Getters read the current row (after next()
// answered true); index getters take 0-based columns, name getters compare names in lower case.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Value.h"

typedef struct sqlite3_stmt sqlite3_stmt;

namespace veltrin {

class SQLDatabase;
class SQLStatement;

class SQLResultSet {
 public:
  using Value = platform::foundation::Value;
  using Data = platform::foundation::Data;

  SQLResultSet(std::shared_ptr<SQLStatement> statement, SQLDatabase* parentDB);
  static std::shared_ptr<SQLResultSet> resultSetWithStatement(std::shared_ptr<SQLStatement> statement,
                                                              SQLDatabase* parentDB);
  ~SQLResultSet();
  SQLResultSet(const SQLResultSet&) = delete;
  SQLResultSet& operator=(const SQLResultSet&) = delete;

  // true when a row is current; false at the end or on an error, after which the set has closed itself.
  bool next();
  // true when next() ended on an error (the file stayed busy, say) rather than after the last row: the
  // rows read so far are not the whole answer.
  bool failed() const { return failed_; }
  // Harmless when already closed.
  void close();
  bool hasAnotherRow() const;

  int columnCount() const;
  std::string columnNameForIndex(int column) const;
  // -1 (after a logged warning) when there is no such column.
  int columnIndexForName(const std::string& name);

  int intForColumnIndex(int column) const;
  long longForColumnIndex(int column) const;  // cut to 32 bits
  std::int64_t longLongIntForColumnIndex(int column) const;
  std::uint64_t unsignedLongLongIntForColumnIndex(int column) const;
  bool boolForColumnIndex(int column) const;
  double doubleForColumnIndex(int column) const;
  // nullopt for NULL or a negative index.
  std::optional<std::string> stringForColumnIndex(int column) const;
  std::optional<double> dateForColumnIndex(int column) const;  // seconds since 1970
  std::optional<Data> dataForColumnIndex(int column) const;
  // The library's own bytes, valid until the next step or close; nullopt for NULL or a negative index.
  std::optional<std::span<const std::uint8_t>> dataNoCopyForColumnIndex(int column) const;
  // The library's own UTF-8 text (zero-terminated), valid until the next step or close; null for NULL or a
  // negative index.
  const char* UTF8StringForColumnIndex(int column) const;
  bool columnIndexIsNull(int column) const;
  // An integer or a real as a number, a blob as data, text as text, NULL as the null value.
  Value objectForColumnIndex(int column) const;

  int intForColumn(const std::string& name) { return intForColumnIndex(columnIndexForName(name)); }
  long longForColumn(const std::string& name) { return longForColumnIndex(columnIndexForName(name)); }
  std::int64_t longLongIntForColumn(const std::string& name) { return longLongIntForColumnIndex(columnIndexForName(name)); }
  bool boolForColumn(const std::string& name) { return boolForColumnIndex(columnIndexForName(name)); }
  double doubleForColumn(const std::string& name) { return doubleForColumnIndex(columnIndexForName(name)); }
  std::optional<std::string> stringForColumn(const std::string& name) { return stringForColumnIndex(columnIndexForName(name)); }
  std::optional<double> dateForColumn(const std::string& name) { return dateForColumnIndex(columnIndexForName(name)); }
  std::optional<Data> dataForColumn(const std::string& name) { return dataForColumnIndex(columnIndexForName(name)); }
  std::optional<std::span<const std::uint8_t>> dataNoCopyForColumn(const std::string& name) {
    return dataNoCopyForColumnIndex(columnIndexForName(name));
  }
  const char* UTF8StringForColumnName(const std::string& name) { return UTF8StringForColumnIndex(columnIndexForName(name)); }
  bool columnIsNull(const std::string& name) { return columnIndexIsNull(columnIndexForName(name)); }
  Value objectForColumnName(const std::string& name) { return objectForColumnIndex(columnIndexForName(name)); }
  // Lower-case column name to value for the current row; nullopt (logged) when the row has no columns.
  std::optional<platform::foundation::Dictionary> resultDict();
  // For each column whose text is not NULL, sets the object's value for the column's name (as the query
  // wrote it) to that text.
  template <class KeyValueObject>
  void kvcMagic(KeyValueObject& object) const {
    int count = columnCount();
    for (int i = 0; i < count; ++i) {
      if (auto text = stringForColumnIndex(i)) object.setValueForKey(columnNameForIndex(i), Value(std::move(*text)));
    }
  }

  const std::string& query() const { return query_; }
  void setQuery(std::string query) { query_ = std::move(query); }
  const std::shared_ptr<SQLStatement>& statement() const { return statement_; }
  // The next step reads the given statement from where it stands.
  void setStatement(std::shared_ptr<SQLStatement> statement) { statement_ = std::move(statement); }
  SQLDatabase* parentDB() const { return parentDB_; }
  void setParentDB(SQLDatabase* db) { parentDB_ = db; }
  // Every column's lower-case name to its index; built on the first lookup by name.
  void setupColumnNames();
  bool columnNamesSetup() const { return columnNamesSetup_; }
  const std::map<std::string, int>& columnNameToIndexMap() const { return columnNameToIndexMap_; }
  // A map set from outside counts as built: lookups by name use it as it is.
  void setColumnNameToIndexMap(std::map<std::string, int> map) {
    columnNameToIndexMap_ = std::move(map);
    columnNamesSetup_ = true;
  }

 private:
  sqlite3_stmt* handle() const;
  bool validColumn(int column) const;

  SQLDatabase* parentDB_ = nullptr;
  std::shared_ptr<SQLStatement> statement_;
  std::string query_;
  std::map<std::string, int> columnNameToIndexMap_;
  bool columnNamesSetup_ = false;
  bool failed_ = false;
};

}  // namespace veltrin
