/*
 * Drives the service's API as the demo accounts and reads the SQLite files that child processes
 * leave behind. Each request first goes through actAs, which signs the accounts in if needed and
 * returns a shell that makes one of them active. The request is then sent, and the main run loop
 * is turned until the reply callback sets a flag or the time runs out. The free functions below
 * share no state with the class: each opens its own database connection and closes it before
 * returning, or converts rows to and from text.
 */
#include "ServiceAccounts.h"

#include <sqlite3.h>

#include <memory>

#include "Classes/api/TwitterClient.h"
#include "Classes/shell/XAuthSignIn.h"
#include "api/FakeAppShell.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin::endtoend {

using platform::foundation::RunLoop;

namespace {

// The longest wait for one sign-in or one run-loop wait; post starts it afresh for each status,
// while setWebAddress spends it on its read and update together.
constexpr double kReplySeconds = 120;

}  // namespace

// An index outside the demo accounts throws std::out_of_range; a negative one does too, as the
// cast makes it huge.
const std::string& ServiceAccounts::screenName(int index) const {
  return service_.demoAccounts().at(static_cast<std::size_t>(index)).screenName;
}

bool ServiceAccounts::signIn(std::string* error) {
  if (!tokens_.empty()) return true;
  for (const auto& demo : service_.demoAccounts()) {
    XAuthSignIn::Outcome outcome = XAuthSignIn::exchange(demo.screenName, demo.password, kReplySeconds);
    if (!outcome.succeeded()) {
      *error = "cannot sign @" + demo.screenName + " in: " + outcome.errorMessage + " " + outcome.errorDetail;
      // Dropping the tokens already gained keeps tokens_ either empty or complete, so the check at
      // the top can trust a non-empty list and tokens_[i] belongs to demo account i.
      tokens_.clear();
      return false;
    }
    tokens_.push_back(outcome.tokenText);
  }
  return true;
}

// Callers keep the returned shell in a local until their wait is over, since the account is active
// only while it lives.
std::unique_ptr<testing::FakeAppShell> ServiceAccounts::actAs(int index, std::string* error) {
  if (!signIn(error)) return nullptr;
  auto shell = std::make_unique<testing::FakeAppShell>();
  shell->account = AppShellServices::ActiveAccount{true, tokens_.at(static_cast<std::size_t>(index))};
  shell->username = screenName(index);
  return shell;
}

// Sends one status at a time and waits for its ID before the next, which puts the IDs in posting
// order. With prefix "note" and count 2 the texts are "note 1" and "note 2". A failure ends the
// loop, so the list may be shorter than count.
std::vector<std::uint64_t> ServiceAccounts::post(int index, int count, const std::string& prefix,
                                                 std::string* error) {
  std::vector<std::uint64_t> ids;
  auto shell = actAs(index, error);
  if (!shell) return ids;
  auto holder = std::make_shared<int>();
  for (int i = 0; i < count; ++i) {
    bool done = false;
    std::uint64_t id = 0;
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result result) {
      if (c.hasError()) *error = "posting failed: " + c.errorMessage() + " " + c.errorDetail();
      else if (result && result->isDictionary()) id = (*result)["id"].unsignedLongLongValue();
      done = true;
    });
    client->post(prefix + " " + std::to_string(i + 1), 0);
    // An ID still 0 after the callback means an error or a reply that was no dictionary, so it
    // ends the run as a time-out does.
    if (!RunLoop::main().runUntil([&] { return done; }, kReplySeconds) || id == 0) {
      if (error->empty()) *error = "no reply to a post";
      return ids;
    }
    ids.push_back(id);
  }
  return ids;
}

// Success is judged by error staying empty, so it must be empty on entry.
bool ServiceAccounts::setWebAddress(int index, const std::string& url, std::string* error) {
  auto shell = actAs(index, error);
  if (!shell) return false;
  auto holder = std::make_shared<int>();
  bool done = false;
  std::string name, bio;
  // Created before the reader because the reader's callback sends the update through it.
  auto set = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result) {
    if (c.hasError()) *error = "updating the profile failed: " + c.errorMessage() + " " + c.errorDetail();
    done = true;
  });
  auto read = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result result) {
    if (c.hasError() || !result || !result->isDictionary()) {
      *error = "reading the profile failed: " + c.errorMessage() + " " + c.errorDetail();
      done = true;
      return;
    }
    // The name, description and location just read are sent back unchanged beside the new address.
    // The flag stays unset here, so the wait goes on until the update's own reply.
    set->updateUserProfile((*result)["name"].stringValue(), (*result)["description"].stringValue(), url,
                           (*result)["location"].stringValue());
  });
  read->getUser(screenName(index));
  if (!RunLoop::main().runUntil([&] { return done; }, kReplySeconds)) *error = "no reply to the profile update";
  return error->empty();
}

std::vector<std::uint64_t> ServiceAccounts::homeTimeline(int index, int count, std::string* error,
                                                         std::uint64_t maxID) {
  std::vector<std::uint64_t> ids;
  auto shell = actAs(index, error);
  if (!shell) return ids;
  auto holder = std::make_shared<int>();
  bool done = false;
  auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result result) {
    if (c.hasError()) *error = "reading the timeline failed: " + c.errorMessage() + " " + c.errorDetail();
    else if (result && result->asArray())
      for (const auto& status : *result->asArray()) ids.push_back(status["id"].unsignedLongLongValue());
    done = true;
  });
  TwitterClient::Params params;
  params.set("count", std::to_string(count));
  // A maxID of 0 leaves the limit out, and the list starts at the newest status.
  if (maxID) params.set("max_id", std::to_string(maxID));
  client->getTimeline(0, params);
  if (!RunLoop::main().runUntil([&] { return done; }, kReplySeconds)) *error = "no reply to the timeline";
  return ids;
}

std::vector<std::string> column(const std::string& path, const std::string& query) {
  std::vector<std::string> values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails, so it is closed here too.
    sqlite3_close(db);
    return {"error: cannot open " + path};
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    values.push_back(std::string("error: ") + sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      // A NULL value becomes an empty string, so the list keeps one entry per row.
      values.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return values;
}

std::string integrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Opened for writing so that SQLite can roll back a journal left by a killed process before the
  // check; without the create flag, a missing file is an error and is not made.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
      result.clear();
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // The check gives one row per problem found, joined here into one line.
        if (!result.empty()) result += "; ";
        result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      }
    } else {
      result = sqlite3_errmsg(db);
    }
    // The statement has to go before the connection, as sqlite3_close refuses while one is open.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// A row whose favorited column holds -1 is a gap row. A file that cannot be read gives an empty
// list, just as an account without rows does.
std::vector<CachedRow> cachedHomeRows(const std::string& cachePath, const std::string& account) {
  std::vector<CachedRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(cachePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT id, favorited FROM storedtweets WHERE accountusername = ? ORDER BY id DESC";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, account.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(statement) == SQLITE_ROW)
        rows.push_back({static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0)), sqlite3_column_int(statement, 1) == -1});
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

std::string rowsText(const std::vector<CachedRow>& rows) {
  std::string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += ',';
    text += (row.gap ? "gap:" : "") + std::to_string(row.id);
  }
  return text;
}

// Reverses rowsText. For "7,gap:5" the first item is "7"; the second starts at 2, finds no comma
// and runs to the end, giving row 5 with gap set; at then becomes 8, past the size of 7, and the
// loop stops. Empty text gives no rows, and an item without a leading number makes stoull throw.
std::vector<CachedRow> parseRows(const std::string& text) {
  std::vector<CachedRow> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    CachedRow row;
    if (item.rfind("gap:", 0) == 0) {
      row.gap = true;
      item = item.substr(4);
    }
    row.id = std::stoull(item);
    rows.push_back(row);
    at = end + 1;
  }
  return rows;
}

}  // namespace veltrin::endtoend
