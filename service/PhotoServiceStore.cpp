/*
 * Keeps photos, comments, favourites, votes, settings and service links in SQLite tables on the
 * connection owned by the Store it is given. The constructor creates the tables, so it must run
 * before the queries. A method gets its statement through prepare(), which caches by SQL text,
 * then binds values, steps through rows or runs the change, and copies the results into plain
 * records. Writes that must report whether a row was touched read sqlite3_changes straight after a
 * successful run, since that count belongs to the connection and the next change overwrites it.
 */
#include "PhotoServiceStore.h"

#include <sqlite3.h>

#include "Store.h"

namespace veltrin::service {
namespace {

// The two-column primary keys allow one favourite, one vote and one link per pair, and the OR
// IGNORE and OR REPLACE inserts below depend on them. IF NOT EXISTS leaves an existing table as it
// is, so a column added here does not reach a database that already has the table.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS tp_photos(id INTEGER PRIMARY KEY, user_id INTEGER, code TEXT, message TEXT, tags TEXT,
  latitude REAL, longitude REAL, views INTEGER DEFAULT 0, created_at INTEGER);
CREATE TABLE IF NOT EXISTS tp_comments(id INTEGER PRIMARY KEY, photo_id INTEGER, user_id INTEGER, message TEXT,
  created_at INTEGER);
CREATE TABLE IF NOT EXISTS tp_favorites(user_id INTEGER, photo_id INTEGER, created_at INTEGER, PRIMARY KEY(user_id, photo_id));
CREATE TABLE IF NOT EXISTS tp_votes(user_id INTEGER, photo_id INTEGER, kind TEXT, PRIMARY KEY(user_id, photo_id));
CREATE TABLE IF NOT EXISTS tp_settings(user_id INTEGER PRIMARY KEY, email TEXT DEFAULT '', maptype INTEGER DEFAULT 0,
  pin INTEGER DEFAULT 0, shortenurl INTEGER DEFAULT 0, donottweetfavoritephoto INTEGER DEFAULT 0,
  hideviewingpatterns INTEGER DEFAULT 0, hidevotes INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS tp_links(user_id INTEGER, service TEXT, token TEXT, secret TEXT, PRIMARY KEY(user_id, service));
)";

// The order is shared by three places: the positions photoFrom() reads, the nine placeholders and
// binds in insertPhoto(), and the column list spelled out in favorites(). Change them together.
const char* const kPhotoColumns = "id, user_id, code, message, tags, latitude, longitude, views, created_at";

// Reads nine consecutive columns beginning at first, in kPhotoColumns order. A query may add its
// own columns after them, as favorites() does at index 9.
TweetPhotoRecord photoFrom(const Statement& s, int first = 0) {
  TweetPhotoRecord p;
  p.id = s.int64(first);
  p.userId = s.int64(first + 1);
  p.code = s.text(first + 2);
  p.message = s.text(first + 3);
  p.tags = s.text(first + 4);
  p.latitude = s.optionalReal(first + 5);
  p.longitude = s.optionalReal(first + 6);
  p.views = s.int64(first + 7);
  p.createdAt = s.int64(first + 8);
  return p;
}

}  // namespace

PhotoServiceStore::PhotoServiceStore(Store& store) : store_(store) {
  sqlite3_exec(store_.handle(), kSchema, nullptr, nullptr, nullptr);
}

// The map owns the statements, and a returned reference stays valid as other texts are added
// because the map holds pointers. Asking for the same text again returns the same object, reset,
// so finish reading one result before preparing that text anew. Values are bound rather than
// joined into the SQL, which keeps the number of cached texts small.
Statement& PhotoServiceStore::prepare(const std::string& sql) {
  auto& statement = statements_[sql];
  if (!statement) statement = std::make_unique<Statement>(store_.handle(), sql);
  return statement->reset();
}

int64_t PhotoServiceStore::insertPhoto(TweetPhotoRecord photo) {
  Statement& top = prepare("SELECT MAX(id) FROM tp_photos");
  // MAX over an empty table still yields one row, holding NULL, hence the isNull test. The first
  // photo then gets 5000000000 + 1 = 5000000001 and the next one 5000000002. Any id set by the
  // caller is overwritten.
  int64_t last = top.step() && !top.isNull(0) ? top.int64(0) : kFirstPhotoId - 1;
  photo.id = last + 1;
  Statement& s = prepare("INSERT INTO tp_photos(" + std::string(kPhotoColumns) + ") VALUES(?,?,?,?,?,?,?,?,?)");
  s.bind(1, photo.id).bind(2, photo.userId).bind(3, photo.code).bind(4, photo.message).bind(5, photo.tags);
  s.bind(6, photo.latitude).bind(7, photo.longitude).bind(8, photo.views).bind(9, photo.createdAt);
  // Ids start far above zero, so 0 is free to mean that the insert failed.
  return s.run() ? photo.id : 0;
}

std::optional<TweetPhotoRecord> PhotoServiceStore::photo(int64_t id) {
  Statement& s = prepare("SELECT " + std::string(kPhotoColumns) + " FROM tp_photos WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return photoFrom(s);
}

std::vector<TweetPhotoRecord> PhotoServiceStore::photos(int64_t userId, int64_t offset, int64_t limit, const std::string& order) {
  // `order` comes from a fixed table of the caller, never from the request.
  Statement& s = prepare("SELECT " + std::string(kPhotoColumns) + " FROM tp_photos WHERE (? = 0 OR user_id = ?) ORDER BY " +
                         order + " LIMIT ? OFFSET ?");
  // The user id is bound twice: with 0 the first test is true for all rows, otherwise the second
  // test picks that user's photos. photoCount() uses the same condition, so its total matches the
  // unpaged list.
  s.bind(1, userId).bind(2, userId).bind(3, limit).bind(4, offset);
  std::vector<TweetPhotoRecord> out;
  while (s.step()) out.push_back(photoFrom(s));
  return out;
}

int64_t PhotoServiceStore::photoCount(int64_t userId) {
  Statement& s = prepare("SELECT COUNT(*) FROM tp_photos WHERE (? = 0 OR user_id = ?)");
  s.bind(1, userId).bind(2, userId);
  return s.step() ? s.int64(0) : 0;
}

// Finds the nearest photo by the same owner, by id and not by creation time. With ids 5, 8 and 9
// of one user, next from 5 gives 8 and previous from 5 gives nothing. An unknown id also gives
// nothing, as the owner is taken from the current photo.
std::optional<TweetPhotoRecord> PhotoServiceStore::neighbour(int64_t id, bool next) {
  auto current = photo(id);
  if (!current) return std::nullopt;
  Statement& s = prepare(next ? "SELECT " + std::string(kPhotoColumns) +
                                    " FROM tp_photos WHERE user_id = ? AND id > ? ORDER BY id ASC LIMIT 1"
                              : "SELECT " + std::string(kPhotoColumns) +
                                    " FROM tp_photos WHERE user_id = ? AND id < ? ORDER BY id DESC LIMIT 1");
  s.bind(1, current->userId).bind(2, id);
  if (!s.step()) return std::nullopt;
  return photoFrom(s);
}

// Dependent rows go along with the photo because insertPhoto() takes the highest id plus one: the
// number of a deleted newest photo is handed out again, and leftover comments or votes would
// attach to the new photo.
bool PhotoServiceStore::deletePhoto(int64_t id) {
  for (const char* sql : {"DELETE FROM tp_comments WHERE photo_id = ?", "DELETE FROM tp_favorites WHERE photo_id = ?",
                          "DELETE FROM tp_votes WHERE photo_id = ?", "DELETE FROM tp_photos WHERE id = ?"}) {
    if (!prepare(sql).bind(1, id).run()) return false;
  }
  // The photo's own DELETE has to stay last in the list, since the count read here is that of the
  // latest statement. False therefore also covers an id that had no photo.
  return sqlite3_changes(store_.handle()) > 0;
}

bool PhotoServiceStore::addView(int64_t id) {
  // The increment happens inside SQL, so no earlier read of the counter can be written back over a
  // newer one.
  return prepare("UPDATE tp_photos SET views = views + 1 WHERE id = ?").bind(1, id).run() && sqlite3_changes(store_.handle()) > 0;
}

bool PhotoServiceStore::setLocation(int64_t id, std::optional<double> latitude, std::optional<double> longitude) {
  Statement& s = prepare("UPDATE tp_photos SET latitude = ?, longitude = ? WHERE id = ?");
  // SQLite counts a matched row as changed even when the new values equal the old, so repeating
  // the same location still succeeds.
  return s.bind(1, latitude).bind(2, longitude).bind(3, id).run() && sqlite3_changes(store_.handle()) > 0;
}

int64_t PhotoServiceStore::insertComment(const TweetPhotoComment& comment) {
  Statement& s = prepare("INSERT INTO tp_comments(photo_id, user_id, message, created_at) VALUES(?,?,?,?)");
  s.bind(1, comment.photoId).bind(2, comment.userId).bind(3, comment.message).bind(4, comment.createdAt);
  return s.run() ? sqlite3_last_insert_rowid(store_.handle()) : 0;
}

bool PhotoServiceStore::deleteComment(int64_t id, int64_t photoId, int64_t userId) {
  // All three ids must match, so a comment is removed only for its author and under the photo it
  // belongs to.
  Statement& s = prepare("DELETE FROM tp_comments WHERE id = ? AND photo_id = ? AND user_id = ?");
  return s.bind(1, id).bind(2, photoId).bind(3, userId).run() && sqlite3_changes(store_.handle()) > 0;
}

namespace {

// Picks the condition by which comments are selected. Any word other than "photo" or "author"
// falls through to the owner of the photos. Each variant has exactly one placeholder, which lets
// both callers bind the id at position 1.
std::string commentFilter(const std::string& of) {
  if (of == "photo") return "c.photo_id = ?";
  if (of == "author") return "c.user_id = ?";
  return "p.user_id = ?";  // comments on a user's photos
}

}  // namespace

std::vector<TweetPhotoComment> PhotoServiceStore::comments(const std::string& of, int64_t id, int64_t offset, int64_t limit,
                                                          bool ascending) {
  Statement& s = prepare("SELECT c.id, c.photo_id, c.user_id, c.message, c.created_at FROM tp_comments c JOIN tp_photos p ON "
                         "p.id = c.photo_id WHERE " + commentFilter(of) + " ORDER BY c.id " + (ascending ? "ASC" : "DESC") +
                         " LIMIT ? OFFSET ?");
  s.bind(1, id).bind(2, limit).bind(3, offset);
  std::vector<TweetPhotoComment> out;
  while (s.step()) out.push_back({s.int64(0), s.int64(1), s.int64(2), s.text(3), s.int64(4)});
  return out;
}

int64_t PhotoServiceStore::commentCount(const std::string& of, int64_t id) {
  // Uses the same join and filter as comments(), so the count and the list cover the same rows.
  Statement& s = prepare("SELECT COUNT(*) FROM tp_comments c JOIN tp_photos p ON p.id = c.photo_id WHERE " + commentFilter(of));
  s.bind(1, id);
  return s.step() ? s.int64(0) : 0;
}

// Adding twice succeeds and keeps the first created_at, because the duplicate insert is ignored.
// Removing returns false when there was no favourite to remove.
bool PhotoServiceStore::setFavorite(int64_t userId, int64_t photoId, bool on, int64_t at) {
  if (!on) {
    return prepare("DELETE FROM tp_favorites WHERE user_id = ? AND photo_id = ?").bind(1, userId).bind(2, photoId).run() &&
           sqlite3_changes(store_.handle()) > 0;
  }
  Statement& s = prepare("INSERT OR IGNORE INTO tp_favorites(user_id, photo_id, created_at) VALUES(?,?,?)");
  return s.bind(1, userId).bind(2, photoId).bind(3, at).run();
}

std::vector<std::pair<TweetPhotoRecord, int64_t>> PhotoServiceStore::favorites(int64_t userId, int64_t offset, int64_t limit,
                                                                              bool ascending) {
  // Favourites are ordered by when they were marked, not by photo age. The p.id tie-break keeps
  // pages stable when several share a timestamp. The pair's second value is that marking time.
  Statement& s = prepare("SELECT p.id, p.user_id, p.code, p.message, p.tags, p.latitude, p.longitude, p.views, p.created_at, "
                         "f.created_at FROM tp_favorites f JOIN tp_photos p ON p.id = f.photo_id WHERE f.user_id = ? "
                         "ORDER BY f.created_at " + std::string(ascending ? "ASC" : "DESC") + ", p.id LIMIT ? OFFSET ?");
  s.bind(1, userId).bind(2, limit).bind(3, offset);
  std::vector<std::pair<TweetPhotoRecord, int64_t>> out;
  while (s.step()) out.emplace_back(photoFrom(s), s.int64(9));
  return out;
}

int64_t PhotoServiceStore::favoriteCount(int64_t userId) {
  // Counts without joining the photos. This agrees with favorites() as long as the photo rows
  // exist, which deletePhoto() upholds by clearing a photo's favourites.
  Statement& s = prepare("SELECT COUNT(*) FROM tp_favorites WHERE user_id = ?");
  s.bind(1, userId);
  return s.step() ? s.int64(0) : 0;
}

bool PhotoServiceStore::vote(int64_t userId, int64_t photoId, const std::string& kind) {
  // A second vote replaces the first, so changing its kind lowers one voteCount() and raises the
  // other.
  Statement& s = prepare("INSERT OR REPLACE INTO tp_votes(user_id, photo_id, kind) VALUES(?,?,?)");
  return s.bind(1, userId).bind(2, photoId).bind(3, kind).run();
}

std::optional<std::string> PhotoServiceStore::voteOf(int64_t userId, int64_t photoId) {
  Statement& s = prepare("SELECT kind FROM tp_votes WHERE user_id = ? AND photo_id = ?");
  s.bind(1, userId).bind(2, photoId);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

int64_t PhotoServiceStore::voteCount(int64_t photoId, const std::string& kind) {
  Statement& s = prepare("SELECT COUNT(*) FROM tp_votes WHERE photo_id = ? AND kind = ?");
  s.bind(1, photoId).bind(2, kind);
  return s.step() ? s.int64(0) : 0;
}

TweetPhotoSettings PhotoServiceStore::settings(int64_t userId) {
  Statement& s = prepare("SELECT email, maptype, pin, shortenurl, donottweetfavoritephoto, hideviewingpatterns, hidevotes "
                         "FROM tp_settings WHERE user_id = ?");
  s.bind(1, userId);
  // A user without a row gets the struct's defaults, which equal the column defaults; reading does
  // not create a row.
  TweetPhotoSettings settings;
  if (s.step()) {
    settings = {s.text(0), s.int64(1), s.int64(2), s.int64(3) != 0, s.int64(4) != 0, s.int64(5) != 0, s.int64(6) != 0};
  }
  return settings;
}

// A column name cannot be bound as a value, so the name is checked against this list and the
// list's own text goes into the SQL. Unknown names, and "email", return false.
bool PhotoServiceStore::setSetting(int64_t userId, const std::string& name, int64_t value) {
  static const char* const kNames[] = {"maptype", "pin", "shortenurl", "donottweetfavoritephoto", "hideviewingpatterns",
                                       "hidevotes"};
  for (const char* known : kNames) {
    if (name != known) continue;
    // The UPDATE needs a row to act on. The insert creates one with defaults for a first setting
    // and leaves an existing row untouched.
    prepare("INSERT OR IGNORE INTO tp_settings(user_id) VALUES(?)").bind(1, userId).run();
    return prepare(std::string("UPDATE tp_settings SET ") + known + " = ? WHERE user_id = ?").bind(1, value).bind(2, userId).run();
  }
  return false;
}

bool PhotoServiceStore::link(int64_t userId, const std::string& service, const std::string& token, const std::string& secret) {
  // Linking a service again overwrites its stored token and secret.
  Statement& s = prepare("INSERT OR REPLACE INTO tp_links(user_id, service, token, secret) VALUES(?,?,?,?)");
  return s.bind(1, userId).bind(2, service).bind(3, token).bind(4, secret).run();
}

bool PhotoServiceStore::unlink(int64_t userId, const std::string& service) {
  return prepare("DELETE FROM tp_links WHERE user_id = ? AND service = ?").bind(1, userId).bind(2, service).run() &&
         sqlite3_changes(store_.handle()) > 0;
}

std::vector<std::string> PhotoServiceStore::linkedServices(int64_t userId) {
  Statement& s = prepare("SELECT service FROM tp_links WHERE user_id = ? ORDER BY service");
  s.bind(1, userId);
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

}  // namespace veltrin::service
