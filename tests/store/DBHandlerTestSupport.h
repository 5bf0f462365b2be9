#pragma once
// Shared pieces of the database handler tests: status dictionaries as the service sends them, an
// application delegate with the shared lists, and a fixture with a fresh data home and an open handler.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "Classes/api/StringUtils.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/StoreAppServices.h"
#include "FakeAppDelegate.h"
#include "platform/foundation/Paths.h"
#include "support/DatabaseFiles.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

namespace veltrin::testing {

using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// A status dictionary as the service sends it.
inline Value serviceStatus(std::uint64_t id, std::string text, std::string author = "alice") {
  Dictionary user{{"screen_name", author}, {"name", "Alice A."}, {"profile_image_url", "http://img/a_bigger.png"},
                  {"url", nullptr}, {"location", "Paris"}, {"followers_count", 10}, {"friends_count", 20},
                  {"description", "bio"}, {"statuses_count", 30}, {"verified", true}, {"favourites_count", 40},
                  {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"geo_enabled", 1}};
  Dictionary status{{"id_str", std::to_string(id)}, {"text", std::move(text)}, {"user", std::move(user)},
                    {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false},
                    {"source", "<a href=\"http://x\">web</a>"}, {"in_reply_to_status_id_str", nullptr},
                    {"in_reply_to_screen_name", nullptr},
                    {"geo", Dictionary{{"coordinates", Array{Value(48.5), Value(2.25)}}}}};
  return Value(std::move(status));
}

inline Value serviceRetweet(std::uint64_t id, const Value& inner, std::string retweeter) {
  Dictionary outer{{"id_str", std::to_string(id)},
                   {"retweeted_status", inner},
                   {"user", Dictionary{{"screen_name", std::move(retweeter)}, {"profile_image_url", "http://img/rt.png"}}}};
  return Value(std::move(outer));
}

// A fresh data home, the fake delegate installed, and a handler with its files placed.
class DBHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    StoreAppServices::setDelegate(&delegate);
    handler = std::make_unique<DBHandlerUpdate>();
  }
  void TearDown() override {
    handler.reset();
    StoreAppServices::setDelegate(nullptr);
    veltrin::testing::followDataHome();
  }

  // One value of the cache (or accounts) file through a separate connection.
  static long long scalar(const std::string& path, const std::string& sql) { return databaseScalar(path, sql); }
  long long cacheScalar(const std::string& sql) const { return scalar(DBHandlerUpdate::cacheFilePath(), sql); }
  long long accountsScalar(const std::string& sql) const { return scalar(DBHandlerUpdate::accountsFilePath(), sql); }

  TempHome home;
  FakeAppDelegate delegate;
  std::unique_ptr<DBHandlerUpdate> handler;
};

// What a test's child (ChildRole) needs for a handler of its own on the test's data home, which it finds in
// the environment it was handed: the fake delegate installed, as the fixture installs it.
class ChildRoleStore {
 public:
  ChildRoleStore() { StoreAppServices::setDelegate(&delegate_); }
  ~ChildRoleStore() { StoreAppServices::setDelegate(nullptr); }
  ChildRoleStore(const ChildRoleStore&) = delete;
  ChildRoleStore& operator=(const ChildRoleStore&) = delete;

 private:
  FakeAppDelegate delegate_;
};

}  // namespace veltrin::testing
