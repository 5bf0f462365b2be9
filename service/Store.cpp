/*
 * Keeps the service's data in one SQLite database and returns it as plain records. Queries go
 * through prepare, which caches statements by their SQL text, and readers turn rows into records
 * by column position. Shared query builders append the paging bounds, so the timeline, list and
 * message methods supply only a condition and its arguments. Changes to users, statuses,
 * relations, lists and messages also call changed(). A successful open must come first, and
 * methods of several statements apply as one only inside the caller's begin and commit, except
 * moveTimesBy, which runs its own transaction.
 */
#include "Store.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

namespace veltrin::service {
namespace {

// Run on each open, so the statements must be repeatable. IF NOT EXISTS leaves an existing table
// as it is: a column added here does not reach older data folders. The status_counts fill adds
// rows only while that table is empty, and from then on the triggers follow inserts and deletes;
// changing a status's user_id would not move the count. Screen names are unique without regard to
// ASCII case.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY, screen_name TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT, location TEXT,
  description TEXT, url TEXT, created_at INTEGER, verified INTEGER, geo_enabled INTEGER,
  avatar_version INTEGER, avatar_type TEXT, password_salt TEXT, password_hash TEXT);
CREATE TABLE IF NOT EXISTS statuses(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, text TEXT NOT NULL, created_at INTEGER, source TEXT,
  in_reply_to_status_id INTEGER, in_reply_to_user_id INTEGER, in_reply_to_screen_name TEXT,
  retweeted_status_id INTEGER, lat REAL, lon REAL, place_id TEXT);
CREATE INDEX IF NOT EXISTS statuses_by_user ON statuses(user_id, id);
CREATE INDEX IF NOT EXISTS statuses_by_retweeted ON statuses(retweeted_status_id);
-- Each author's number of statuses, kept as statuses come and go, so a page's authors cost the same
-- however many statuses they have written. A data folder from before the table is counted once.
CREATE TABLE IF NOT EXISTS status_counts(user_id INTEGER PRIMARY KEY, count INTEGER NOT NULL);
INSERT INTO status_counts(user_id, count)
  SELECT user_id, COUNT(*) FROM statuses WHERE NOT EXISTS (SELECT 1 FROM status_counts) GROUP BY user_id;
CREATE TRIGGER IF NOT EXISTS status_counts_after_insert AFTER INSERT ON statuses BEGIN
  INSERT INTO status_counts(user_id, count) VALUES (NEW.user_id, 1)
    ON CONFLICT(user_id) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER IF NOT EXISTS status_counts_after_delete AFTER DELETE ON statuses BEGIN
  UPDATE status_counts SET count = count - 1 WHERE user_id = OLD.user_id;
END;
CREATE TABLE IF NOT EXISTS mentions(status_id INTEGER, user_id INTEGER, PRIMARY KEY(user_id, status_id));
CREATE INDEX IF NOT EXISTS mentions_by_status ON mentions(status_id);
CREATE TABLE IF NOT EXISTS follows(follower_id INTEGER, followee_id INTEGER, created_at INTEGER,
  PRIMARY KEY(follower_id, followee_id));
CREATE INDEX IF NOT EXISTS follows_by_followee ON follows(followee_id);
CREATE TABLE IF NOT EXISTS favorites(user_id INTEGER, status_id INTEGER, created_at INTEGER,
  PRIMARY KEY(user_id, status_id));
CREATE INDEX IF NOT EXISTS favorites_by_status ON favorites(status_id);
CREATE TABLE IF NOT EXISTS blocks(user_id INTEGER, blocked_id INTEGER, PRIMARY KEY(user_id, blocked_id));
CREATE TABLE IF NOT EXISTS spam_reports(user_id INTEGER, reported_id INTEGER, created_at INTEGER);
CREATE TABLE IF NOT EXISTS lists(id INTEGER PRIMARY KEY, owner_id INTEGER, name TEXT, slug TEXT,
  description TEXT, mode TEXT, created_at INTEGER, UNIQUE(owner_id, slug));
CREATE TABLE IF NOT EXISTS list_members(list_id INTEGER, user_id INTEGER, created_at INTEGER,
  PRIMARY KEY(list_id, user_id));
CREATE INDEX IF NOT EXISTS list_members_by_user ON list_members(user_id);
CREATE TABLE IF NOT EXISTS list_subscribers(list_id INTEGER, user_id INTEGER, created_at INTEGER,
  PRIMARY KEY(list_id, user_id));
CREATE INDEX IF NOT EXISTS list_subscribers_by_user ON list_subscribers(user_id);
CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, sender_id INTEGER, recipient_id INTEGER,
  text TEXT, created_at INTEGER, sender_deleted INTEGER DEFAULT 0, recipient_deleted INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS messages_by_recipient ON messages(recipient_id, id);
CREATE INDEX IF NOT EXISTS messages_by_sender ON messages(sender_id, id);
CREATE TABLE IF NOT EXISTS saved_searches(id INTEGER PRIMARY KEY, user_id INTEGER, query TEXT,
  created_at INTEGER);
CREATE TABLE IF NOT EXISTS places(id TEXT PRIMARY KEY, name TEXT, full_name TEXT, country TEXT,
  country_code TEXT, place_type TEXT, lat REAL, lon REAL);
CREATE TABLE IF NOT EXISTS uploads(host TEXT, code TEXT, kind TEXT, user_id INTEGER, message TEXT,
  content_type TEXT, file TEXT, size INTEGER, created_at INTEGER, upload_token TEXT, PRIMARY KEY(host, code));
CREATE TABLE IF NOT EXISTS short_links(service TEXT, code TEXT, long_url TEXT, created_at INTEGER,
  PRIMARY KEY(service, code));
CREATE INDEX IF NOT EXISTS short_links_by_url ON short_links(service, long_url);
CREATE TABLE IF NOT EXISTS long_texts(id TEXT PRIMARY KEY, user_id INTEGER, text TEXT, created_at INTEGER);
CREATE TABLE IF NOT EXISTS saved_links(service TEXT, account TEXT, url TEXT, title TEXT, created_at INTEGER);
CREATE INDEX IF NOT EXISTS saved_links_by_account ON saved_links(service, account);
CREATE TABLE IF NOT EXISTS tokens(token TEXT PRIMARY KEY, secret TEXT, consumer_key TEXT, kind TEXT,
  user_id INTEGER, callback TEXT, verifier TEXT, created_at INTEGER);
)SQL";

// The order is a contract with readUser and with the binds in insertUser; a column inserted in the
// middle shifts the numbers in both.
constexpr const char* kUserColumns =
    "id, screen_name, name, location, description, url, created_at, verified, geo_enabled, avatar_version, "
    "avatar_type, password_salt, password_hash";
// The s. prefix is needed because a condition may bring in a second statuses table, as retweetsOf
// does with r.
constexpr const char* kStatusColumns =
    "s.id, s.user_id, s.text, s.created_at, s.source, s.in_reply_to_status_id, s.in_reply_to_user_id, "
    "s.in_reply_to_screen_name, s.retweeted_status_id, s.lat, s.lon, s.place_id";
// The order must match readList, and queries using it must name the table l.
constexpr const char* kListColumns = "l.id, l.owner_id, l.name, l.slug, l.description, l.mode, l.created_at";
// The deletion flags are left out, so a MessageRecord does not show whether a side has deleted the
// message.
constexpr const char* kMessageColumns = "m.id, m.sender_id, m.recipient_id, m.text, m.created_at";

// IDs above the signed range cannot exist here; clamp them so the comparisons stay right.
int64_t clampId(uint64_t id) {
  // Cast directly, 9223372036854775808 would become the lowest negative number, and a test such as
  // id <= ? would match nothing.
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(id > kMax ? kMax : id);
}

// As in the other readers, NULL text arrives as an empty string and a NULL integer as 0.
UserRecord readUser(const Statement& s) {
  UserRecord u;
  u.id = s.int64(0);
  u.screenName = s.text(1);
  u.name = s.text(2);
  u.location = s.text(3);
  u.description = s.text(4);
  u.url = s.text(5);
  u.createdAt = s.int64(6);
  u.verified = s.int64(7) != 0;
  u.geoEnabled = s.int64(8) != 0;
  u.avatarVersion = static_cast<int>(s.int64(9));
  u.avatarType = s.text(10);
  u.passwordSalt = s.text(11);
  u.passwordHash = s.text(12);
  return u;
}

// The position is read as optional, because 0 is a real coordinate; for the reply and retweet ids
// 0 means none.
StatusRecord readStatus(const Statement& s) {
  StatusRecord r;
  r.id = s.uint64(0);
  r.userId = s.int64(1);
  r.text = s.text(2);
  r.createdAt = s.int64(3);
  r.source = s.text(4);
  r.inReplyToStatusId = s.uint64(5);
  r.inReplyToUserId = s.int64(6);
  r.inReplyToScreenName = s.text(7);
  r.retweetedStatusId = s.uint64(8);
  r.latitude = s.optionalReal(9);
  r.longitude = s.optionalReal(10);
  r.placeId = s.text(11);
  return r;
}

ListRecord readList(const Statement& s) {
  ListRecord l;
  l.id = s.int64(0);
  l.ownerId = s.int64(1);
  l.name = s.text(2);
  l.slug = s.text(3);
  l.description = s.text(4);
  l.mode = s.text(5);
  l.createdAt = s.int64(6);
  return l;
}

MessageRecord readMessage(const Statement& s) {
  MessageRecord m;
  m.id = s.uint64(0);
  m.senderId = s.int64(1);
  m.recipientId = s.int64(2);
  m.text = s.text(3);
  m.createdAt = s.int64(4);
  return m;
}

// The token queries spell out their own column lists, so each must keep this order.
TokenRecord readToken(const Statement& s) {
  TokenRecord t;
  t.token = s.text(0);
  t.secret = s.text(1);
  t.consumerKey = s.text(2);
  t.kind = s.text(3);
  t.userId = s.int64(4);
  t.callback = s.text(5);
  t.verifier = s.text(6);
  t.createdAt = s.int64(7);
  return t;
}

// A JSON array of the values, bound to one "json_each(?)" parameter so that a batch query is one
// prepared statement whatever its length.
template <typename T>
std::string jsonArray(const std::vector<T>& values) {
  // Ids 3 and 7 give [3,7]; no values give [].
  std::string out = "[";
  for (const auto& v : values) {
    if (out.size() > 1) out += ',';
    if constexpr (std::is_same_v<T, std::string>) {
      // The JSON writer quotes and escapes the string. Invalid UTF-8 is replaced, since the
      // default handler would throw.
      out += nlohmann::json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
      out += std::to_string(v);
    }
  }
  return out + "]";
}

// Filled by position, so the members of PlaceRecord and the columns of the place queries must stay
// in the same order.
PlaceRecord readPlace(const Statement& s) {
  return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.real(6), s.real(7)};
}

// Page 3 of 20 skips 40 rows; pages 0 and 1 both start at the first. The cast comes before the
// multiplication so that a large page number does not overflow an int.
int64_t offsetOf(const Paging& paging) {
  return static_cast<int64_t>(paging.page > 1 ? paging.page - 1 : 0) * paging.count;
}

}  // namespace

Store::~Store() { close(); }

bool Store::open(const std::string& path, std::string* error) {
  // Reopening first drops the old connection and its cached statements.
  close();
  // Full mutex mode lets threads share the connection, but not a cached Statement, whose bindings
  // and current row are shared state.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed,
    // so the message is read first.
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
    close();
    return false;
  }
  // Waits up to two seconds for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // Write-ahead logging lets readers continue during a write. A setting that fails here or below
  // does not fail the open.
  exec("PRAGMA journal_mode=WAL");
  // With write-ahead logging this syncs at checkpoints rather than at each commit: a power cut can
  // lose the latest commits but does not corrupt the file.
  exec("PRAGMA synchronous=NORMAL");
  // Pages are read through the mapping and kept in a cache that holds a large data set, so a page of
  // statuses costs the same whatever else is stored.
  exec("PRAGMA mmap_size=268435456");
  // A negative size is in KiB, so this is 32 MiB; the mapping above is 256 MiB.
  exec("PRAGMA cache_size=-32768");
  if (!exec(kSchema)) {
    // Read before close, which gives up the connection that holds the message.
    if (error) *error = sqlite3_errmsg(db_);
    close();
    return false;
  }
  return true;
}

void Store::close() {
  // Cached statements are finalised first, as they belong to the connection. References returned
  // by prepare end here too.
  statements_.clear();
  // Statements that other tables' keepers still hold are finalised later; the connection goes with the last.
  if (db_) sqlite3_close_v2(db_);
  // Null makes a second close do nothing and makes exec return false on a closed store.
  db_ = nullptr;
}

bool Store::exec(const std::string& sql) {
  return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The write lock is taken at once, so waiting for another writer happens here and not at a later
// insert. Transactions do not nest: a begin inside another fails.
bool Store::begin() { return exec("BEGIN IMMEDIATE"); }
bool Store::commit() { return exec("COMMIT"); }
void Store::rollback() { exec("ROLLBACK"); }

// The SQL text is the cache key, so values belong in binds; building them into the text would add
// an entry per value. The reference stays good until close, but the next prepare of the same text
// resets it: finish reading a query before calling a method that runs the same one.
Statement& Store::prepare(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
  return it->second->reset();
}

std::optional<std::string> Store::meta(const std::string& key) {
  auto& s = prepare("SELECT value FROM meta WHERE key = ?").bind(1, key);
  if (s.step()) return s.text(0);
  return std::nullopt;
}

void Store::setMeta(const std::string& key, const std::string& value) {
  prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)").bind(1, key).bind(2, value).run();
}

// The tables are named one by one, so a new table in the schema must be added here or its rows
// survive the clearing. The tables themselves stay.
void Store::clearAll() {
  for (const char* table : {"meta", "users", "statuses", "status_counts", "mentions", "follows", "favorites", "blocks",
                            "spam_reports", "lists", "list_members", "list_subscribers", "messages",
                            "saved_searches", "places", "tokens", "uploads", "short_links", "long_texts",
                            "saved_links"}) {
    exec(std::string("DELETE FROM ") + table);
  }
  changed();
}

bool Store::copyFrom(const std::string& path) {
  sqlite3* source = nullptr;
  // Read-only without the create flag, so a wrong path fails instead of making an empty file.
  bool ok = sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
    // A page count of -1 copies everything in one step, replacing the whole content of this
    // database, schema included.
    ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    // Finish must run even after a failed step, as it frees the backup; hence its place before ok
    // in the test.
    if (backup) ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
  }
  // A failed open can leave a handle as well, and closing null does nothing.
  sqlite3_close(source);
  changed();
  return ok;
}

bool Store::moveTimesBy(int64_t seconds) {
  // Tables are found by their created_at column, so a new table with one is moved without a change
  // here.
  std::vector<std::string> timed;
  {
    // The names are gathered and the query is finalised before the updates begin, so nothing is
    // still reading the catalogue while tables change.
    Statement tables(db_, "SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                          "WHERE m.type = 'table' AND c.name = 'created_at'");
    while (tables.step()) timed.push_back(tables.text(0));
    if (!tables.ok()) return false;
  }
  if (!begin()) return false;
  bool ok = true;
  for (const auto& table : timed) {
    std::string quoted = "\"";
    // Names cannot be bound as parameters, so they are quoted, with an inner quote doubled: a"b
    // becomes "a""b".
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    // This statement bypasses prepare, so it is finalised at the end of each round and not kept in
    // the cache.
    Statement move(db_, "UPDATE " + quoted + " SET created_at = created_at + ? WHERE created_at IS NOT NULL");
    // After the first failure the remaining updates are skipped.
    ok = ok && move.valid() && move.bind(1, seconds).run();
  }
  // Either the whole set of tables moves or none does; a half-moved set would put statuses and
  // follows on different clocks.
  if (!ok) {
    rollback();
    return false;
  }
  changed();
  return commit();
}

// ---- users

bool Store::insertUser(const UserRecord& u) {
  changed();
  // Fails when the id or the screen name is taken, and names differing only in ASCII case count as
  // the same.
  return prepare(std::string("INSERT INTO users(") + kUserColumns + ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(1, u.id).bind(2, u.screenName).bind(3, u.name).bind(4, u.location).bind(5, u.description)
      .bind(6, u.url).bind(7, u.createdAt).bind(8, u.verified).bind(9, u.geoEnabled).bind(10, u.avatarVersion)
      .bind(11, u.avatarType).bind(12, u.passwordSalt).bind(13, u.passwordHash)
      .run();
}

// Screen name, creation time and password are not written, even if they differ in the record
// passed. An id with no row changes nothing and still returns true.
bool Store::updateUser(const UserRecord& u) {
  changed();
  return prepare("UPDATE users SET name=?, location=?, description=?, url=?, verified=?, geo_enabled=?, "
                 "avatar_version=?, avatar_type=? WHERE id=?")
      .bind(1, u.name).bind(2, u.location).bind(3, u.description).bind(4, u.url).bind(5, u.verified)
      .bind(6, u.geoEnabled).bind(7, u.avatarVersion).bind(8, u.avatarType).bind(9, u.id)
      .run();
}

std::optional<UserRecord> Store::userById(int64_t id) {
  return firstRow(prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?").bind(1, id), readUser);
}

// The column's collation makes the match ignore ASCII case.
std::optional<UserRecord> Store::userByScreenName(const std::string& screenName) {
  return firstRow(
      prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE screen_name = ?").bind(1, screenName),
      readUser);
}

std::vector<UserRecord> Store::allUsers() {
  return allRows(prepare(std::string("SELECT ") + kUserColumns + " FROM users ORDER BY id"), readUser);
}

// The SQL must have exactly one parameter and give an integer in its first column. No row and a
// failed query both give 0.
int64_t Store::scalar(const std::string& sql, int64_t arg) {
  auto& s = prepare(sql).bind(1, arg);
  return s.step() ? s.int64(0) : 0;
}

// In follows, followee_id is the person followed: rows with the user there give the followers, and
// rows with the user as follower_id give the friends. Statuses come from the trigger-kept table,
// where someone who never posted has no row and COALESCE supplies 0.
UserCounts Store::countsOf(int64_t userId) {
  UserCounts c;
  c.followers = scalar("SELECT COUNT(*) FROM follows WHERE followee_id = ?", userId);
  c.friends = scalar("SELECT COUNT(*) FROM follows WHERE follower_id = ?", userId);
  c.statuses = scalar("SELECT COALESCE((SELECT count FROM status_counts WHERE user_id = ?), 0)", userId);
  c.favourites = scalar("SELECT COUNT(*) FROM favorites WHERE user_id = ?", userId);
  c.listed = scalar("SELECT COUNT(*) FROM list_members WHERE user_id = ?", userId);
  return c;
}

// Rows come in no promised order, unknown ids are missing and a repeated id gives one row, so
// results must be matched by id and not by position.
std::vector<UserRecord> Store::usersByIds(const std::vector<int64_t>& ids) {
  if (ids.empty()) return {};
  return allRows(
      prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id IN (SELECT value FROM json_each(?))")
          .bind(1, jsonArray(ids)),
      readUser);
}

// The comparison takes the collation of screen_name, so ANN in the list finds ann; the returned
// name has the stored spelling.
std::vector<UserRecord> Store::usersByScreenNames(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  return allRows(prepare(std::string("SELECT ") + kUserColumns +
                         " FROM users WHERE screen_name IN (SELECT value FROM json_each(?))")
                     .bind(1, jsonArray(names)),
                 readUser);
}

// Gets the same numbers as countsOf with five queries in total instead of five per user.
std::map<int64_t, UserCounts> Store::countsOfUsers(const std::vector<int64_t>& ids) {
  std::map<int64_t, UserCounts> counts;
  if (ids.empty()) return counts;
  // Touching each id creates its entry, since the queries return no row for a user with nothing to
  // count.
  for (int64_t id : ids) counts[id];
  const std::string list = jsonArray(ids);
  // Pairs a query with the field it fills; the query must return the user id first and the number
  // second.
  struct Count {
    const char* sql;
    int64_t UserCounts::*field;
  };
  static const Count kCounts[] = {
      {"SELECT followee_id, COUNT(*) FROM follows WHERE followee_id IN (SELECT value FROM json_each(?)) GROUP BY followee_id",
       &UserCounts::followers},
      {"SELECT follower_id, COUNT(*) FROM follows WHERE follower_id IN (SELECT value FROM json_each(?)) GROUP BY follower_id",
       &UserCounts::friends},
      {"SELECT user_id, count FROM status_counts WHERE user_id IN (SELECT value FROM json_each(?))",
       &UserCounts::statuses},
      {"SELECT user_id, COUNT(*) FROM favorites WHERE user_id IN (SELECT value FROM json_each(?)) GROUP BY user_id",
       &UserCounts::favourites},
      {"SELECT user_id, COUNT(*) FROM list_members WHERE user_id IN (SELECT value FROM json_each(?)) GROUP BY user_id",
       &UserCounts::listed},
  };
  for (const auto& count : kCounts) {
    // The same id list is bound to each query, so a row can only belong to an id already in the
    // map.
    auto& s = prepare(count.sql).bind(1, list);
    while (s.step()) counts[s.int64(0)].*count.field = s.int64(1);
  }
  return counts;
}

// Returns the subset of statusIds that the user has marked: given 5 and 9 with only 9 marked, just
// 9. The order is SQLite's, not the caller's.
std::vector<uint64_t> Store::favoritedAmong(int64_t userId, const std::vector<uint64_t>& statusIds) {
  std::vector<uint64_t> out;
  if (statusIds.empty()) return out;
  auto& s = prepare("SELECT status_id FROM favorites WHERE user_id = ? AND status_id IN (SELECT value FROM json_each(?))")
                .bind(1, userId).bind(2, jsonArray(statusIds));
  while (s.step()) out.push_back(s.uint64(0));
  return out;
}

// DISTINCT keeps an id from appearing twice if the user has more than one retweet of it.
std::vector<uint64_t> Store::retweetedAmong(int64_t userId, const std::vector<uint64_t>& statusIds) {
  std::vector<uint64_t> out;
  if (statusIds.empty()) return out;
  auto& s = prepare("SELECT DISTINCT retweeted_status_id FROM statuses WHERE user_id = ? AND retweeted_status_id IN "
                    "(SELECT value FROM json_each(?))")
                .bind(1, userId).bind(2, jsonArray(statusIds));
  while (s.step()) out.push_back(s.uint64(0));
  return out;
}

// A status without retweets gets no entry, unlike in countsOfUsers, so a missing key means 0.
std::map<uint64_t, int64_t> Store::retweetCounts(const std::vector<uint64_t>& statusIds) {
  std::map<uint64_t, int64_t> out;
  if (statusIds.empty()) return out;
  auto& s = prepare("SELECT retweeted_status_id, COUNT(*) FROM statuses WHERE retweeted_status_id IN "
                    "(SELECT value FROM json_each(?)) GROUP BY retweeted_status_id")
                .bind(1, jsonArray(statusIds));
  while (s.step()) out[s.uint64(0)] = s.int64(1);
  return out;
}

// Gives those of userIds whom follower follows; whether they follow back is a separate question.
std::vector<int64_t> Store::followedAmong(int64_t follower, const std::vector<int64_t>& userIds) {
  std::vector<int64_t> out;
  if (userIds.empty()) return out;
  auto& s = prepare("SELECT followee_id FROM follows WHERE follower_id = ? AND followee_id IN (SELECT value FROM json_each(?))")
                .bind(1, follower).bind(2, jsonArray(userIds));
  while (s.step()) out.push_back(s.int64(0));
  return out;
}

// An unknown place id is left out without an error.
std::vector<PlaceRecord> Store::placesByIds(const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  return allRows(
      prepare("SELECT id, name, full_name, country, country_code, place_type, lat, lon FROM places WHERE id IN "
              "(SELECT value FROM json_each(?))")
          .bind(1, jsonArray(ids)),
      readPlace);
}

// Latest means highest id, which the index on user_id and id finds without a sort. Retweets count
// too.
std::optional<StatusRecord> Store::latestStatusOf(int64_t userId) {
  return firstRow(prepare(std::string("SELECT ") + kStatusColumns +
                          " FROM statuses s WHERE s.user_id = ? ORDER BY s.id DESC LIMIT 1")
                      .bind(1, userId),
                  readStatus);
}

// ---- statuses

bool Store::insertStatus(const StatusRecord& r, const std::vector<int64_t>& mentionedUserIds) {
  changed();
  // The insert trigger raises the author's count as part of this statement, so a failed insert
  // leaves it alone.
  bool ok = prepare(std::string("INSERT INTO statuses(") +
                    "id, user_id, text, created_at, source, in_reply_to_status_id, in_reply_to_user_id, "
                    "in_reply_to_screen_name, retweeted_status_id, lat, lon, place_id) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)")
                .bind(1, r.id).bind(2, r.userId).bind(3, r.text).bind(4, r.createdAt).bind(5, r.source)
                .bind(6, r.inReplyToStatusId).bind(7, r.inReplyToUserId).bind(8, r.inReplyToScreenName)
                .bind(9, r.retweetedStatusId).bind(10, r.latitude).bind(11, r.longitude).bind(12, r.placeId)
                .run();
  if (!ok) return false;
  for (int64_t userId : mentionedUserIds) {
    // A user named twice keeps one row, because the pair is the primary key. The return value
    // speaks for the status row, not for these.
    prepare("INSERT OR IGNORE INTO mentions(status_id, user_id) VALUES(?, ?)").bind(1, r.id).bind(2, userId).run();
  }
  return true;
}

std::optional<StatusRecord> Store::statusById(uint64_t id) {
  return firstRow(
      prepare(std::string("SELECT ") + kStatusColumns + " FROM statuses s WHERE s.id = ?").bind(1, clampId(id)),
      readStatus);
}

// As with usersByIds, results must be matched by id.
std::vector<StatusRecord> Store::statusesByIds(const std::vector<uint64_t>& ids) {
  if (ids.empty()) return {};
  std::vector<int64_t> clamped;
  for (uint64_t id : ids) clamped.push_back(clampId(id));
  return allRows(prepare(std::string("SELECT ") + kStatusColumns +
                         " FROM statuses s WHERE s.id IN (SELECT value FROM json_each(?))")
                     .bind(1, jsonArray(clamped)),
                 readStatus);
}

// Deletes the status with its retweets. Their marks and mentions must go first, because the
// subselects find the retweets through rows the last step removes. With status 10 retweeted as 12,
// favourites and mentions of both go, then both rows, and the triggers lower both authors' counts.
// An id with no row still returns true.
bool Store::deleteStatus(uint64_t id) {
  changed();
  int64_t sid = clampId(id);
  bool ok = prepare("DELETE FROM favorites WHERE status_id = ? OR status_id IN "
                    "(SELECT id FROM statuses WHERE retweeted_status_id = ?)").bind(1, sid).bind(2, sid).run();
  ok = ok && prepare("DELETE FROM mentions WHERE status_id = ? OR status_id IN "
                     "(SELECT id FROM statuses WHERE retweeted_status_id = ?)").bind(1, sid).bind(2, sid).run();
  ok = ok && prepare("DELETE FROM statuses WHERE id = ? OR retweeted_status_id = ?").bind(1, sid).bind(2, sid).run();
  return ok;
}

// MAX over an empty table gives one row holding NULL, which reads as 0.
uint64_t Store::maxStatusId() {
  auto& s = prepare("SELECT MAX(id) FROM statuses");
  return s.step() ? s.uint64(0) : 0;
}

int64_t Store::retweetCount(uint64_t statusId) {
  return scalar("SELECT COUNT(*) FROM statuses WHERE retweeted_status_id = ?", clampId(statusId));
}

// statusId must not be 0: ordinary statuses store 0 as their retweeted id, so one of the user's
// own would match.
std::optional<StatusRecord> Store::retweetBy(int64_t userId, uint64_t statusId) {
  return firstRow(prepare(std::string("SELECT ") + kStatusColumns +
                          " FROM statuses s WHERE s.user_id = ? AND s.retweeted_status_id = ? LIMIT 1")
                      .bind(1, userId)
                      .bind(2, clampId(statusId)),
                  readStatus);
}

// The condition is put into the SQL as text, with one parameter per entry in args. An OR at its
// top level needs parentheses, since the id bounds are joined on with AND, which binds tighter.
std::vector<StatusRecord> Store::statusQuery(const std::string& where, const std::vector<int64_t>& args,
                                             const Paging& paging) {
  std::vector<StatusRecord> out;
  auto& s = prepare(std::string("SELECT ") + kStatusColumns + " FROM statuses s WHERE " + where +
                    " AND s.id > ? AND s.id <= ? ORDER BY s.id DESC LIMIT ? OFFSET ?");
  // The condition stands before the bounds in the SQL, so its arguments take the first positions
  // and the paging values follow.
  int index = 1;
  for (int64_t arg : args) s.bind(index++, arg);
  // sinceId is excluded and maxId included: with 100 and 200, the ids 100, 150 and 200 give 200
  // and 150.
  s.bind(index++, clampId(paging.sinceId));
  // A maxId of 0 means no upper bound, so the largest possible id stands in for it.
  s.bind(index++, paging.maxId ? clampId(paging.maxId) : std::numeric_limits<int64_t>::max());
  s.bind(index++, static_cast<int64_t>(paging.count));
  s.bind(index++, offsetOf(paging));
  while (s.step()) out.push_back(readStatus(s));
  return out;
}

// The user's own statuses come in through the first half of the UNION ALL, so userId is bound
// twice.
std::vector<StatusRecord> Store::homeTimeline(int64_t userId, const Paging& paging) {
  // The unary plus keeps SQLite from gathering every followed status through the user index and
  // sorting them: walking the statuses newest first and stopping at the page's end is far cheaper.
  return statusQuery("+s.user_id IN (SELECT ? UNION ALL SELECT followee_id FROM follows WHERE follower_id = ?)",
                     {userId, userId}, paging);
}

// Reads the pairs stored when a status was posted; the text is not searched, so a name registered
// later does not gain older mentions.
std::vector<StatusRecord> Store::mentions(int64_t userId, const Paging& paging) {
  return statusQuery("s.id IN (SELECT status_id FROM mentions WHERE user_id = ?)", {userId}, paging);
}

std::vector<StatusRecord> Store::userTimeline(int64_t userId, const Paging& paging) {
  return statusQuery("s.user_id = ?", {userId}, paging);
}

// Ordinary statuses must store 0 and not NULL: a NULL would match neither this test nor the != 0
// ones.
std::vector<StatusRecord> Store::publicTimeline(const Paging& paging) {
  return statusQuery("s.retweeted_status_id = 0", {}, paging);
}

// Membership is looked up at query time, so a new member's older statuses appear at once.
std::vector<StatusRecord> Store::listTimeline(int64_t listId, const Paging& paging) {
  return statusQuery("s.user_id IN (SELECT user_id FROM list_members WHERE list_id = ?)", {listId}, paging);
}

std::vector<StatusRecord> Store::retweetedBy(int64_t userId, const Paging& paging) {
  return statusQuery("s.user_id = ? AND s.retweeted_status_id != 0", {userId}, paging);
}

// Unlike homeTimeline, this leaves out the user's own retweets.
std::vector<StatusRecord> Store::retweetedTo(int64_t userId, const Paging& paging) {
  return statusQuery("s.retweeted_status_id != 0 AND s.user_id IN "
                     "(SELECT followee_id FROM follows WHERE follower_id = ?)",
                     {userId}, paging);
}

// Selects the user's originals that have at least one retweet; EXISTS stops at the first one
// found.
std::vector<StatusRecord> Store::retweetsOf(int64_t userId, const Paging& paging) {
  return statusQuery("s.user_id = ? AND s.retweeted_status_id = 0 AND EXISTS "
                     "(SELECT 1 FROM statuses r WHERE r.retweeted_status_id = s.id)",
                     {userId}, paging);
}

// Ordered by status id, not by when the mark was made.
std::vector<StatusRecord> Store::favoritesOf(int64_t userId, const Paging& paging) {
  return statusQuery("s.id IN (SELECT status_id FROM favorites WHERE user_id = ?)", {userId}, paging);
}

// Uses the condition of publicTimeline with plain bounds in place of a Paging. limit has to fit an
// int.
std::vector<StatusRecord> Store::originalStatuses(uint64_t sinceId, uint64_t maxId, size_t limit) {
  Paging paging;
  paging.sinceId = sinceId;
  paging.maxId = maxId;
  paging.count = static_cast<int>(limit);
  return statusQuery("s.retweeted_status_id = 0", {}, paging);
}

// ---- follows, favourites, blocks

bool Store::pairChange(const std::string& sql, int64_t a, int64_t b) {
  changed();
  auto& s = prepare(sql).bind(1, a).bind(2, b);
  // sqlite3_changes speaks of the write that just ran, so it must be read before another one.
  // Inserting a pair that exists with OR IGNORE, or deleting one that does not, gives 0 and so
  // false, though nothing went wrong.
  return s.run() && sqlite3_changes(db_) > 0;
}

bool Store::pairChangeAt(const std::string& sql, int64_t a, int64_t b, int64_t at) {
  changed();
  auto& s = prepare(sql).bind(1, a).bind(2, b).bind(3, at);
  // With INSERT OR IGNORE a pair already present is left as it is, so its first time stays.
  return s.run() && sqlite3_changes(db_) > 0;
}

bool Store::pairExists(const std::string& sql, int64_t a, int64_t b) {
  auto& s = prepare(sql).bind(1, a).bind(2, b);
  // A failed query also reads as false.
  return s.step();
}

bool Store::follow(int64_t follower, int64_t followee, int64_t at) {
  return pairChangeAt("INSERT OR IGNORE INTO follows(follower_id, followee_id, created_at) VALUES(?,?,?)",
                      follower, followee, at);
}
bool Store::unfollow(int64_t follower, int64_t followee) {
  return pairChange("DELETE FROM follows WHERE follower_id = ? AND followee_id = ?", follower, followee);
}
bool Store::isFollowing(int64_t follower, int64_t followee) {
  return pairExists("SELECT 1 FROM follows WHERE follower_id = ? AND followee_id = ?", follower, followee);
}

// The SQL has LIMIT before OFFSET, so limit is bound second although it is the last argument.
// Swapping the binds would still compile but page wrongly.
std::vector<int64_t> Store::idQuery(const std::string& sql, int64_t arg, int64_t offset, int64_t limit) {
  std::vector<int64_t> out;
  auto& s = prepare(sql).bind(1, arg).bind(2, limit).bind(3, offset);
  while (s.step()) out.push_back(s.int64(0));
  return out;
}

// Newest follows come first; the id breaks ties, so pages do not overlap when many follows share
// one second.
std::vector<int64_t> Store::followeeIds(int64_t userId, int64_t offset, int64_t limit) {
  return idQuery("SELECT followee_id FROM follows WHERE follower_id = ? ORDER BY created_at DESC, followee_id "
                 "LIMIT ? OFFSET ?",
                 userId, offset, limit);
}
// Keeps the order of followeeIds, seen from the other side of the pair.
std::vector<int64_t> Store::followerIds(int64_t userId, int64_t offset, int64_t limit) {
  return idQuery("SELECT follower_id FROM follows WHERE followee_id = ? ORDER BY created_at DESC, follower_id "
                 "LIMIT ? OFFSET ?",
                 userId, offset, limit);
}

// True only for a new mark; a second one returns false, which the create handler answers as
// already favorited.
bool Store::addFavorite(int64_t userId, uint64_t statusId, int64_t at) {
  return pairChangeAt("INSERT OR IGNORE INTO favorites(user_id, status_id, created_at) VALUES(?,?,?)", userId,
                      clampId(statusId), at);
}
bool Store::removeFavorite(int64_t userId, uint64_t statusId) {
  return pairChange("DELETE FROM favorites WHERE user_id = ? AND status_id = ?", userId, clampId(statusId));
}
bool Store::isFavorite(int64_t userId, uint64_t statusId) {
  return pairExists("SELECT 1 FROM favorites WHERE user_id = ? AND status_id = ?", userId, clampId(statusId));
}
// Changes the blocks table alone: existing follows in either direction stay.
bool Store::block(int64_t userId, int64_t blockedId) {
  return pairChange("INSERT OR IGNORE INTO blocks(user_id, blocked_id) VALUES(?,?)", userId, blockedId);
}
bool Store::unblock(int64_t userId, int64_t blockedId) {
  return pairChange("DELETE FROM blocks WHERE user_id = ? AND blocked_id = ?", userId, blockedId);
}
bool Store::isBlocking(int64_t userId, int64_t blockedId) {
  return pairExists("SELECT 1 FROM blocks WHERE user_id = ? AND blocked_id = ?", userId, blockedId);
}
// spam_reports has no key, so a repeated report adds another row and returns true again.
bool Store::reportSpam(int64_t userId, int64_t reportedId, int64_t at) {
  return pairChangeAt("INSERT INTO spam_reports(user_id, reported_id, created_at) VALUES(?,?,?)", userId,
                      reportedId, at);
}

// ---- lists

bool Store::insertList(const ListRecord& l) {
  changed();
  // Fails when the id is taken or when the owner already has a list with this slug.
  return prepare("INSERT INTO lists(id, owner_id, name, slug, description, mode, created_at) VALUES(?,?,?,?,?,?,?)")
      .bind(1, l.id).bind(2, l.ownerId).bind(3, l.name).bind(4, l.slug).bind(5, l.description).bind(6, l.mode)
      .bind(7, l.createdAt)
      .run();
}

// The id, owner and creation time stay. Changing to a slug that another list of the same owner
// uses breaks the unique pair and returns false.
bool Store::updateList(const ListRecord& l) {
  changed();
  return prepare("UPDATE lists SET name = ?, slug = ?, description = ?, mode = ? WHERE id = ?")
      .bind(1, l.name).bind(2, l.slug).bind(3, l.description).bind(4, l.mode).bind(5, l.id)
      .run();
}

// The list's own row goes last, so a failure on the way leaves the list in place and the call can
// be repeated.
bool Store::deleteList(int64_t listId) {
  changed();
  bool ok = prepare("DELETE FROM list_members WHERE list_id = ?").bind(1, listId).run();
  ok = ok && prepare("DELETE FROM list_subscribers WHERE list_id = ?").bind(1, listId).run();
  return ok && prepare("DELETE FROM lists WHERE id = ?").bind(1, listId).run();
}

std::optional<ListRecord> Store::listById(int64_t listId) {
  return firstRow(prepare(std::string("SELECT ") + kListColumns + " FROM lists l WHERE l.id = ?").bind(1, listId),
                  readList);
}

// A slug is unique only per owner, so both are needed. The match is case-sensitive, unlike that of
// screen names.
std::optional<ListRecord> Store::listBySlug(int64_t ownerId, const std::string& slug) {
  return firstRow(prepare(std::string("SELECT ") + kListColumns + " FROM lists l WHERE l.owner_id = ? AND l.slug = ?")
                      .bind(1, ownerId)
                      .bind(2, slug),
                  readList);
}

// Works like statusQuery but with one argument and a plain offset and limit. The highest list id
// comes first.
std::vector<ListRecord> Store::listQuery(const std::string& where, int64_t arg, int64_t offset, int64_t limit) {
  return allRows(prepare(std::string("SELECT ") + kListColumns + " FROM lists l WHERE " + where +
                         " ORDER BY l.id DESC LIMIT ? OFFSET ?")
                     .bind(1, arg)
                     .bind(2, limit)
                     .bind(3, offset),
                 readList);
}

std::vector<ListRecord> Store::listsOwnedBy(int64_t ownerId, int64_t offset, int64_t limit) {
  return listQuery("l.owner_id = ?", ownerId, offset, limit);
}
std::vector<ListRecord> Store::listsSubscribedBy(int64_t userId, int64_t offset, int64_t limit) {
  return listQuery("l.id IN (SELECT list_id FROM list_subscribers WHERE user_id = ?)", userId, offset, limit);
}
// Finds the lists the user is on, whoever owns them; subscribing does not put a user here.
std::vector<ListRecord> Store::listsWithMember(int64_t userId, int64_t offset, int64_t limit) {
  return listQuery("l.id IN (SELECT list_id FROM list_members WHERE user_id = ?)", userId, offset, limit);
}

// IFNULL turns the NULL of an empty table into 0, so a new id can be derived by adding to the
// result.
int64_t Store::maxListId() {
  auto& s = prepare("SELECT IFNULL(MAX(id), 0) FROM lists");
  return s.step() ? s.int64(0) : 0;
}

bool Store::addListMember(int64_t listId, int64_t userId, int64_t at) {
  return pairChangeAt("INSERT OR IGNORE INTO list_members(list_id, user_id, created_at) VALUES(?,?,?)", listId,
                      userId, at);
}
bool Store::removeListMember(int64_t listId, int64_t userId) {
  return pairChange("DELETE FROM list_members WHERE list_id = ? AND user_id = ?", listId, userId);
}
bool Store::isListMember(int64_t listId, int64_t userId) {
  return pairExists("SELECT 1 FROM list_members WHERE list_id = ? AND user_id = ?", listId, userId);
}
// Subscribers and members are separate tables, so subscribing does not change what listTimeline
// returns.
bool Store::subscribeList(int64_t listId, int64_t userId, int64_t at) {
  return pairChangeAt("INSERT OR IGNORE INTO list_subscribers(list_id, user_id, created_at) VALUES(?,?,?)",
                      listId, userId, at);
}
bool Store::unsubscribeList(int64_t listId, int64_t userId) {
  return pairChange("DELETE FROM list_subscribers WHERE list_id = ? AND user_id = ?", listId, userId);
}
bool Store::isListSubscriber(int64_t listId, int64_t userId) {
  return pairExists("SELECT 1 FROM list_subscribers WHERE list_id = ? AND user_id = ?", listId, userId);
}
// The most recently added members come first, with the user id as tie-breaker.
std::vector<int64_t> Store::listMemberIds(int64_t listId, int64_t offset, int64_t limit) {
  return idQuery("SELECT user_id FROM list_members WHERE list_id = ? ORDER BY created_at DESC, user_id LIMIT ? OFFSET ?",
                 listId, offset, limit);
}
std::vector<int64_t> Store::listSubscriberIds(int64_t listId, int64_t offset, int64_t limit) {
  return idQuery("SELECT user_id FROM list_subscribers WHERE list_id = ? ORDER BY created_at DESC, user_id LIMIT ? OFFSET ?",
                 listId, offset, limit);
}
int64_t Store::listMemberCount(int64_t listId) {
  return scalar("SELECT COUNT(*) FROM list_members WHERE list_id = ?", listId);
}
int64_t Store::listSubscriberCount(int64_t listId) {
  return scalar("SELECT COUNT(*) FROM list_subscribers WHERE list_id = ?", listId);
}

// ---- direct messages

bool Store::insertMessage(const MessageRecord& m) {
  changed();
  // The deletion flags are not named, so both start at their default of 0.
  return prepare("INSERT INTO messages(id, sender_id, recipient_id, text, created_at) VALUES(?,?,?,?,?)")
      .bind(1, m.id).bind(2, m.senderId).bind(3, m.recipientId).bind(4, m.text).bind(5, m.createdAt)
      .run();
}

// Finds a message even if one or both sides have deleted it, and does not ask who is reading.
std::optional<MessageRecord> Store::messageById(uint64_t id) {
  return firstRow(
      prepare(std::string("SELECT ") + kMessageColumns + " FROM messages m WHERE m.id = ?").bind(1, clampId(id)),
      readMessage);
}

// The condition must hold exactly one parameter, which stands first; lower bound, upper bound,
// limit and offset follow in the order of the SQL. The bounds obey the same rules as in
// statusQuery.
std::vector<MessageRecord> Store::messageQuery(const std::string& where, int64_t arg, const Paging& paging) {
  return allRows(prepare(std::string("SELECT ") + kMessageColumns + " FROM messages m WHERE " + where +
                         " AND m.id > ? AND m.id <= ? ORDER BY m.id DESC LIMIT ? OFFSET ?")
                     .bind(1, arg)
                     .bind(2, clampId(paging.sinceId))
                     .bind(3, paging.maxId ? clampId(paging.maxId) : std::numeric_limits<int64_t>::max())
                     .bind(4, static_cast<int64_t>(paging.count))
                     .bind(5, offsetOf(paging)),
                 readMessage);
}

// Each side has its own flag, so a message deleted by its recipient stays in the sender's
// messagesSent.
std::vector<MessageRecord> Store::messagesReceived(int64_t userId, const Paging& paging) {
  return messageQuery("m.recipient_id = ? AND m.recipient_deleted = 0", userId, paging);
}
std::vector<MessageRecord> Store::messagesSent(int64_t userId, const Paging& paging) {
  return messageQuery("m.sender_id = ? AND m.sender_deleted = 0", userId, paging);
}

// Sets flags and keeps the row, so the other side still sees the message. Someone who wrote to
// themselves matches both updates and loses both copies in one call.
bool Store::deleteMessageFor(uint64_t id, int64_t userId) {
  changed();
  int64_t mid = clampId(id);
  bool ok = prepare("UPDATE messages SET sender_deleted = 1 WHERE id = ? AND sender_id = ?").bind(1, mid).bind(2, userId).run();
  // Taken now, because the second update replaces this count.
  int changes = sqlite3_changes(db_);
  ok = ok && prepare("UPDATE messages SET recipient_deleted = 1 WHERE id = ? AND recipient_id = ?")
                 .bind(1, mid).bind(2, userId).run();
  changes += sqlite3_changes(db_);
  // No change means that the message does not exist or the user is on neither side. Repeating a
  // delete still returns true, as SQLite counts matched rows even when the value stays the same.
  return ok && changes > 0;
}

uint64_t Store::maxMessageId() {
  auto& s = prepare("SELECT IFNULL(MAX(id), 0) FROM messages");
  return s.step() ? s.uint64(0) : 0;
}

// ---- saved searches

bool Store::insertSavedSearch(const SavedSearchRecord& r) {
  // The id comes from the caller, and one already taken makes the insert fail.
  return prepare("INSERT INTO saved_searches(id, user_id, query, created_at) VALUES(?,?,?,?)")
      .bind(1, r.id).bind(2, r.userId).bind(3, r.query).bind(4, r.createdAt)
      .run();
}

std::vector<SavedSearchRecord> Store::savedSearchesOf(int64_t userId) {
  std::vector<SavedSearchRecord> out;
  auto& s = prepare("SELECT id, user_id, query, created_at FROM saved_searches WHERE user_id = ? ORDER BY id").bind(1, userId);
  while (s.step()) out.push_back({s.uint64(0), s.int64(1), s.text(2), s.int64(3)});
  return out;
}

std::optional<SavedSearchRecord> Store::savedSearchById(uint64_t id) {
  auto& s = prepare("SELECT id, user_id, query, created_at FROM saved_searches WHERE id = ?").bind(1, clampId(id));
  if (s.step()) return SavedSearchRecord{s.uint64(0), s.int64(1), s.text(2), s.int64(3)};
  return std::nullopt;
}

// Does not ask who owns the search, and returns true when there was none; a caller that needs
// either must look the record up first.
bool Store::deleteSavedSearch(uint64_t id) {
  return prepare("DELETE FROM saved_searches WHERE id = ?").bind(1, clampId(id)).run();
}

uint64_t Store::maxSavedSearchId() {
  auto& s = prepare("SELECT IFNULL(MAX(id), 0) FROM saved_searches");
  return s.step() ? s.uint64(0) : 0;
}

// ---- places

bool Store::insertPlace(const PlaceRecord& p) {
  // A place with a known id is overwritten whole, so inserting the same place again is not an
  // error.
  return prepare("INSERT OR REPLACE INTO places(id, name, full_name, country, country_code, place_type, lat, lon) "
                 "VALUES(?,?,?,?,?,?,?,?)")
      .bind(1, p.id).bind(2, p.name).bind(3, p.fullName).bind(4, p.country).bind(5, p.countryCode)
      .bind(6, p.placeType).bind(7, p.latitude).bind(8, p.longitude)
      .run();
}

std::optional<PlaceRecord> Store::placeById(const std::string& id) {
  return firstRow(
      prepare("SELECT id, name, full_name, country, country_code, place_type, lat, lon FROM places WHERE id = ?")
          .bind(1, id),
      readPlace);
}

// The fixed order settles ties: when a new status is equally far from two places, the one with the
// lower id is kept.
std::vector<PlaceRecord> Store::allPlaces() {
  return allRows(
      prepare("SELECT id, name, full_name, country, country_code, place_type, lat, lon FROM places ORDER BY id"),
      readPlace);
}

// ---- the outside services

namespace {
// Shared by insert and select; the order must match readUpload and the binds of insertUpload.
constexpr const char* kUploadColumns =
    "host, code, kind, user_id, message, content_type, file, size, created_at, upload_token";

UploadRecord readUpload(const Statement& s) {
  UploadRecord u;
  u.host = s.text(0);
  u.code = s.text(1);
  u.kind = s.text(2);
  u.userId = s.int64(3);
  u.message = s.text(4);
  u.contentType = s.text(5);
  u.file = s.text(6);
  u.size = s.int64(7);
  u.createdAt = s.int64(8);
  u.uploadToken = s.text(9);
  return u;
}
}  // namespace

bool Store::insertUpload(const UploadRecord& u) {
  return prepare(std::string("INSERT INTO uploads(") + kUploadColumns + ") VALUES(?,?,?,?,?,?,?,?,?,?)")
      .bind(1, u.host).bind(2, u.code).bind(3, u.kind).bind(4, u.userId).bind(5, u.message).bind(6, u.contentType)
      .bind(7, u.file).bind(8, u.size).bind(9, u.createdAt).bind(10, u.uploadToken)
      .run();
}

// Codes are unique per host, so the same code may exist at two hosts.
std::optional<UploadRecord> Store::uploadByCode(const std::string& host, const std::string& code) {
  return firstRow(prepare(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE host = ? AND code = ?")
                      .bind(1, host)
                      .bind(2, code),
                  readUpload);
}

// Host and code pick the row; the kind, user, message and creation time keep their first values.
// No matching row still returns true.
bool Store::updateUpload(const UploadRecord& u) {
  return prepare("UPDATE uploads SET content_type = ?, file = ?, size = ?, upload_token = ? WHERE host = ? AND code = ?")
      .bind(1, u.contentType).bind(2, u.file).bind(3, u.size).bind(4, u.uploadToken).bind(5, u.host).bind(6, u.code)
      .run();
}

bool Store::insertShortLink(const ShortLinkRecord& l) {
  // Service and code form the key, so a taken code returns false instead of overwriting; shorten
  // relies on that when it retries.
  return prepare("INSERT INTO short_links(service, code, long_url, created_at) VALUES(?,?,?,?)")
      .bind(1, l.service).bind(2, l.code).bind(3, l.longUrl).bind(4, l.createdAt)
      .run();
}

std::optional<ShortLinkRecord> Store::shortLinkByCode(const std::string& service, const std::string& code) {
  auto& s = prepare("SELECT service, code, long_url, created_at FROM short_links WHERE service = ? AND code = ?")
                .bind(1, service).bind(2, code);
  if (s.step()) return ShortLinkRecord{s.text(0), s.text(1), s.text(2), s.int64(3)};
  return std::nullopt;
}

std::optional<ShortLinkRecord> Store::shortLinkByUrl(const std::string& service, const std::string& longUrl) {
  // Nothing in the table makes service and long_url unique, so LIMIT 1 picks one if there are
  // several.
  auto& s = prepare("SELECT service, code, long_url, created_at FROM short_links WHERE service = ? AND long_url = ? LIMIT 1")
                .bind(1, service).bind(2, longUrl);
  if (s.step()) return ShortLinkRecord{s.text(0), s.text(1), s.text(2), s.int64(3)};
  return std::nullopt;
}

bool Store::insertLongText(const LongTextRecord& t) {
  // A taken id returns false and leaves the stored text alone.
  return prepare("INSERT INTO long_texts(id, user_id, text, created_at) VALUES(?,?,?,?)")
      .bind(1, t.id).bind(2, t.userId).bind(3, t.text).bind(4, t.createdAt)
      .run();
}

std::optional<LongTextRecord> Store::longTextById(const std::string& id) {
  auto& s = prepare("SELECT id, user_id, text, created_at FROM long_texts WHERE id = ?").bind(1, id);
  if (s.step()) return LongTextRecord{s.text(0), s.int64(1), s.text(2), s.int64(3)};
  return std::nullopt;
}

bool Store::insertSavedLink(const SavedLinkRecord& l) {
  // The table has no key, so saving the same link twice gives two entries.
  return prepare("INSERT INTO saved_links(service, account, url, title, created_at) VALUES(?,?,?,?,?)")
      .bind(1, l.service).bind(2, l.account).bind(3, l.url).bind(4, l.title).bind(5, l.createdAt)
      .run();
}

std::vector<SavedLinkRecord> Store::savedLinksOf(const std::string& service, const std::string& account) {
  std::vector<SavedLinkRecord> out;
  // A new row gets a higher rowid than those present, so the newest come first even among links
  // saved in the same second.
  auto& s = prepare("SELECT service, account, url, title, created_at FROM saved_links WHERE service = ? AND account = ? "
                    "ORDER BY rowid DESC")
                .bind(1, service).bind(2, account);
  while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.int64(4)});
  return out;
}

// ---- tokens

bool Store::insertToken(const TokenRecord& t) {
  return prepare("INSERT INTO tokens(token, secret, consumer_key, kind, user_id, callback, verifier, created_at) "
                 "VALUES(?,?,?,?,?,?,?,?)")
      .bind(1, t.token).bind(2, t.secret).bind(3, t.consumerKey).bind(4, t.kind).bind(5, t.userId)
      .bind(6, t.callback).bind(7, t.verifier).bind(8, t.createdAt)
      .run();
}

// The record is returned whatever its kind or age, so the caller has to check both.
std::optional<TokenRecord> Store::tokenByKey(const std::string& token) {
  return firstRow(
      prepare("SELECT token, secret, consumer_key, kind, user_id, callback, verifier, created_at FROM tokens "
              "WHERE token = ?")
          .bind(1, token),
      readToken);
}

// The kind test keeps request tokens out, even those authorised for the same user and consumer.
std::optional<TokenRecord> Store::accessTokenFor(const std::string& consumerKey, int64_t userId) {
  return firstRow(
      prepare("SELECT token, secret, consumer_key, kind, user_id, callback, verifier, created_at FROM tokens "
              "WHERE consumer_key = ? AND user_id = ? AND kind = 'access' LIMIT 1")
          .bind(1, consumerKey)
          .bind(2, userId),
      readToken);
}

// Writes the user and verifier onto a request token; an access token is not touched. True means
// that the statement ran, not that a token matched.
bool Store::authorizeToken(const std::string& token, int64_t userId, const std::string& verifier) {
  return prepare("UPDATE tokens SET user_id = ?, verifier = ? WHERE token = ? AND kind = 'request'")
      .bind(1, userId).bind(2, verifier).bind(3, token)
      .run();
}

bool Store::deleteToken(const std::string& token) {
  return prepare("DELETE FROM tokens WHERE token = ?").bind(1, token).run();
}

// A token created exactly at the given time is kept, and access tokens stay however old they are.
void Store::deleteRequestTokensOlderThan(int64_t time) {
  prepare("DELETE FROM tokens WHERE kind = 'request' AND created_at < ?").bind(1, time).run();
}

}  // namespace veltrin::service
