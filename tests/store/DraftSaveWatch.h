#pragma once
// Pieces of the draft-save tests: plain pictures, a watch on the statements the saves' own connections
// start (to hold a save at a point or take a file's lock there), and a second connection that keeps a
// file's write lock.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Classes/store/DBHandlerUpdate.h"
#include "platform/graphics/Image.h"

namespace veltrin::testing {

inline platform::graphics::Image solid(int side, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
  return platform::graphics::Image::fromRGBA(side, side, rgba.data());
}

// The statements of every connection opened while it lives (the saves' own), in the order they start:
// which connection started what on which file. An action can run on the thread that starts a given
// statement, before the statement does anything: holding a save there, or taking a file's lock.
class StatementWatch {
 public:
  struct Started {
    sqlite3* connection;
    std::string file;  // the file's name
    std::string sql;
  };

  StatementWatch() {
    current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch));
  }
  ~StatementWatch() {
    release();
    sqlite3_reset_auto_extension();
    current() = nullptr;
  }

  // Runs `action` once, on the thread that next starts a statement beginning with `prefix` on `file`.
  void onStart(const std::string& file, const std::string& prefix, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.push_back({file, prefix, std::move(action)});
  }
  // Holds the thread that starts such a statement until release().
  void holdAt(const std::string& file, const std::string& prefix) {
    onStart(file, prefix, [this] {
      std::unique_lock lock(mutex_);
      held_ = true;
      released_.wait(lock, [this] { return !held_; });
    });
  }
  bool holding() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
  }
  std::size_t startedSoFar() {
    std::lock_guard lock(mutex_);
    return started_.size();
  }
  // The connections that, from the `from`th statement on, started one writing `file` (or, with `prefix`,
  // one beginning with it).
  std::size_t writers(const std::string& file, std::size_t from = 0, const std::string& prefix = "") {
    std::lock_guard lock(mutex_);
    std::set<sqlite3*> connections;
    for (std::size_t i = from; i < started_.size(); ++i) {
      const Started& each = started_[i];
      const bool reads = begins(each.sql, "SELECT") || begins(each.sql, "PRAGMA");
      if (each.file == file && (prefix.empty() ? !reads : begins(each.sql, prefix))) connections.insert(each.connection);
    }
    return connections.size();
  }

 private:
  struct Action {
    std::string file, prefix;
    std::function<void()> run;
  };
  static StatementWatch*& current() {
    static StatementWatch* watch = nullptr;
    return watch;
  }
  static bool begins(const std::string& sql, const std::string& prefix) {
    return strncasecmp(sql.c_str(), prefix.c_str(), prefix.size()) == 0;
  }
  static int trace(unsigned, void*, void* statement, void*) {
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(prepared);
    const char* path = sqlite3_db_filename(sqlite3_db_handle(prepared), "main");
    StatementWatch* watch = current();
    if (!watch || !sql || !path) return 0;
    Started started{sqlite3_db_handle(prepared), std::filesystem::path(path).filename().string(), sql};
    std::function<void()> action;
    {
      std::lock_guard lock(watch->mutex_);
      for (auto each = watch->actions_.begin(); each != watch->actions_.end(); ++each) {
        if (each->file == started.file && begins(started.sql, each->prefix)) {
          action = std::move(each->run);
          watch->actions_.erase(each);
          break;
        }
      }
      watch->started_.push_back(std::move(started));
    }
    if (action) action();
    return 0;
  }
  static int watch(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, nullptr);
    return SQLITE_OK;
  }

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::vector<Started> started_;
  std::vector<Action> actions_;
};

inline const std::string kCacheFile = DBHandlerUpdate::kCacheFileName;
inline const std::string kAccountsFile = DBHandlerUpdate::kAccountsFileName;

// A second connection to one of the files that takes its write lock and keeps it until let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
  ~LockHolder() {
    letGo();
    sqlite3_close(db_);
  }
  bool take(const char* write = nullptr) {
    held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    return held_ && (!write || sqlite3_exec(db_, write, nullptr, nullptr, nullptr) == SQLITE_OK);
  }
  void commit() {
    if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    held_ = false;
  }
  void letGo() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

inline std::string pathOf(const std::string& file) {
  return file == kCacheFile ? DBHandlerUpdate::cacheFilePath() : DBHandlerUpdate::accountsFilePath();
}

}  // namespace veltrin::testing
