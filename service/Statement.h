#pragma once
// A prepared SQLite statement with typed binding and column access; reset on every new use.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace veltrin::service {

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  Statement& reset();
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, uint64_t value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, const std::string& value);
  Statement& bind(int index, const char* value) { return bind(index, std::string(value)); }
  Statement& bindNull(int index);
  Statement& bind(int index, const std::optional<double>& value);

  // true while a row is available; false at the end or on error (see ok()).
  bool step();
  // Runs the statement to its end; false on error.
  bool run();
  bool ok() const { return ok_; }

  int64_t int64(int column) const;
  uint64_t uint64(int column) const { return static_cast<uint64_t>(int64(column)); }
  double real(int column) const;
  bool isNull(int column) const;
  std::string text(int column) const;
  std::optional<double> optionalReal(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = true;
};

// The first row of a query read with `read`, or nothing when it has none.
template <typename Read>
auto firstRow(Statement& s, Read read) -> std::optional<decltype(read(s))> {
  if (s.step()) return read(s);
  return std::nullopt;
}

// Every row of a query read with `read`, in order.
template <typename Read>
auto allRows(Statement& s, Read read) -> std::vector<decltype(read(s))> {
  std::vector<decltype(read(s))> rows;
  while (s.step()) rows.push_back(read(s));
  return rows;
}

}  // namespace veltrin::service
