// The timeline cache: storing and restoring the home timeline, the mentions and the favourites, their read
// and favourite marks, deletions and house cleaning.
#include <algorithm>
#include <array>
#include <span>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLResultSet.h"

namespace veltrin {

using platform::foundation::Value;

namespace {

// Twenty-nine columns, filled by position from statusArguments. A change here needs the same
// change there, in kStoreFave and in the size of the argument arrays.
constexpr const char* kStoreTweet =
    "REPLACE INTO storedtweets (accountusername, status_date, profile_image_url, status_text, screen_name, "
    "user_name, user_url, favorited, user_location, protected, followers_count, friends_count, created_at, "
    "statuses_count, verified, favorites_count, geo_enabled, geolocation, status_source, in_reply_to_screen_name, "
    "bio, rt_screen_name, isRT, rtImageUrl, lat, longt, isread, id, in_reply_to_status_id) values (?, ?, "
    "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Twenty-six columns: those of kStoreTweet without rt_screen_name, isRT and rtImageUrl.
// statusArguments recognises this statement by its address, so pass the constant itself and not a
// copy of its text.
constexpr const char* kStoreMention =
    "REPLACE INTO storedmentions (accountusername, status_date, profile_image_url, status_text, screen_name, "
    "user_name, user_url, favorited, user_location, protected, followers_count, friends_count, created_at, "
    "statuses_count, verified, favorites_count, geo_enabled, geolocation, status_source, in_reply_to_screen_name, "
    "bio, lat, longt, isread, id, in_reply_to_status_id) values "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The column order is that of kStoreTweet; only the table differs.
constexpr const char* kStoreFave =
    "REPLACE INTO storedfaves (accountusername, status_date, profile_image_url, status_text, screen_name, "
    "user_name, user_url, favorited, user_location, protected, followers_count, friends_count, created_at, "
    "statuses_count, verified, favorites_count, geo_enabled, geolocation, status_source, in_reply_to_screen_name, "
    "bio, rt_screen_name, isRT, rtImageUrl, lat, longt, isread, id, in_reply_to_status_id) values (?, ?, "
    "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Read by index in readStatusRows. The limit takes the 50 rows with the highest ids, and gap rows
// count towards it.
constexpr const char* kSelectTweets =
    "SELECT id, status_date, profile_image_url, status_text, screen_name, user_name, user_url, favorited, "
    "friends_count, followers_count, statuses_count, verified, favorites_count, bio, user_location, created_at, "
    "geo_enabled, geolocation, status_source, in_reply_to_status_id, in_reply_to_screen_name, rt_screen_name, "
    "isRT, rtImageUrl, lat, longt, isread FROM storedtweets where accountusername = ?  ORDER BY id DESC limit 50";
// Columns 0 to 20 are those of kSelectTweets. Without the three retweet columns, lat, longt and
// isread move up from 24, 25 and 26 to 21, 22 and 23.
constexpr const char* kSelectMentions =
    "SELECT id, status_date, profile_image_url, status_text, screen_name, user_name, user_url, favorited, "
    "friends_count, followers_count, statuses_count, verified, favorites_count, bio, user_location, created_at, "
    "geo_enabled, geolocation, status_source, in_reply_to_status_id, in_reply_to_screen_name, lat, longt, isread "
    "FROM storedmentions where accountusername = ? ORDER BY id DESC limit 50";
// The columns of kSelectTweets, but with no limit and in rowid order instead of id order.
constexpr const char* kSelectFaves =
    "SELECT id, status_date, profile_image_url, status_text, screen_name, user_name, user_url, favorited, "
    "friends_count, followers_count, statuses_count, verified, favorites_count, bio, user_location, created_at, "
    "geo_enabled, geolocation, status_source, in_reply_to_status_id, in_reply_to_screen_name, rt_screen_name, "
    "isRT, rtImageUrl, lat, longt, isread FROM storedfaves where accountusername = ?  ORDER BY rowid";

std::string idText(std::uint64_t id) { return std::to_string(id); }

// A gap row is made with the id of the status above which the gap was found plus one, so ordering by id
// puts it above that status; it belongs directly below it. Then a gap at either end is dropped: there is
// nothing to load into it.
void arrangeGapRows(std::vector<StatusColumns>& rows) {
  std::vector<StatusColumns> gaps;
  std::vector<StatusColumns> statuses;
  // Splitting keeps the order within each group, so the statuses stay sorted by descending id. The
  // rows are moved out, which is why the vector is replaced right after.
  for (auto& row : rows) (row.isGapRow() ? gaps : statuses).push_back(std::move(row));
  rows = std::move(statuses);
  for (auto& gap : gaps) {
    // With statuses 100, 90 and 80 and a gap 91, the query gives 100, 91, 90, 80. The gap was made
    // from 90, so it is put back behind it: 100, 90, gap, 80.
    auto above = std::find_if(rows.begin(), rows.end(), [&](const StatusColumns& row) {
      // Gaps placed earlier in this loop are already in rows, and one of them may have the id
      // looked for; only a status counts as the row above.
      return !row.isGapRow() && row.id == gap.id - 1;
    });
    if (above != rows.end()) {
      rows.insert(above + 1, std::move(gap));
    } else {
      // Where id order puts it: before the first row with a smaller id.
      auto position = std::find_if(rows.begin(), rows.end(), [&](const StatusColumns& row) { return row.id < gap.id; });
      // With statuses 100 and 80 and a gap 91, status 90 is not among the rows and the gap goes
      // before 80. If no row has a smaller id, the gap goes to the end, where the check below
      // drops it.
      rows.insert(position, std::move(gap));
    }
  }
  if (!rows.empty() && rows.front().isGapRow()) rows.erase(rows.begin());
  // Emptiness is tested again because a list of a single gap has just been emptied by the line
  // before.
  if (!rows.empty() && rows.back().isGapRow()) rows.pop_back();
}

}  // namespace

namespace {

// A tweet object's columns read where they are, under the names StatusColumns gives them, so one binding
// serves stored rows and tweet objects without copying the texts.
struct StatusFieldsOf {
  // The text members are references, so this object is for use during one store call and must not
  // outlive the status. Gap rows do not come here: storeStatusRow sends them through StatusColumns
  // first.
  explicit StatusFieldsOf(const StatusRecord& status)
      : id(status.ID()),
        status_date(status.sinceTime().text()),
        profile_image_url(status.pImageURL().text()),
        status_text(status.tweetText().text()),
        screen_name(status.screenname().text()),
        user_name(status.name().text()),
        user_url(status.userUrl().text()),
        favorited(status.isFave()),
        user_location(status.userLocation().text()),
        followers_count(status.followerNumber()),
        friends_count(status.followingNumber()),
        created_at(status.userCreatedAt().text()),
        statuses_count(status.statusNumber()),
        verified(status.isVerified()),
        favorites_count(status.favesCount()),
        geo_enabled(status.geoEnabled()),
        status_source(status.statSource().text()),
        in_reply_to_screen_name(status.inreplyToUser().text()),
        in_reply_to_status_id(status.inreplyToID()),
        bio(status.user_bio().text()),
        rt_screen_name(status.retweetedBy().text()),
        isRT(status.isRT() ? 1 : 0),
        rtImageUrl(status.rtImageUrl().text()),
        lat(status.lat().text()),
        longt(status.longt().text()),
        isread((status.isRead() || status.r_c() == 1) ? 1 : 0) {}
  std::uint64_t id;
  const std::string& status_date;
  const std::string& profile_image_url;
  const std::string& status_text;
  const std::string& screen_name;
  const std::string& user_name;
  const std::string& user_url;
  int favorited;
  const std::string& user_location;
  int followers_count;
  int friends_count;
  const std::string& created_at;
  int statuses_count;
  int verified;
  int favorites_count;
  int geo_enabled;
  const std::string& status_source;
  const std::string& in_reply_to_screen_name;
  std::uint64_t in_reply_to_status_id;
  const std::string& bio;
  const std::string& rt_screen_name;
  int isRT;
  const std::string& rtImageUrl;
  const std::string& lat;
  const std::string& longt;
  // 1 when either read mark of the status is set. buildTimeline sets both marks from this column,
  // so a restored status that is stored again keeps its state.
  int isread;
};

// The arguments of one of the three REPLACE statements, in their column order; the count bound.
template <typename Row>
std::size_t statusArguments(std::array<SQLArgument, 29>& args, const char* sql, const std::string& account,
                            const Row& row) {
  // Static because the argument made from it is used after this function has returned; a local
  // string would be gone by then.
  static const std::string kNoGeolocation;
  std::size_t n = 0;
  // The twenty-one columns that the three tables begin with, in statement order.
  for (SQLArgument argument : {SQLArgument(account), SQLArgument(row.status_date), SQLArgument(row.profile_image_url),
                               SQLArgument(row.status_text), SQLArgument(row.screen_name), SQLArgument(row.user_name),
                               SQLArgument(row.user_url), SQLArgument(row.favorited), SQLArgument(row.user_location),
                               SQLArgument(0),  // protected
                               SQLArgument(row.followers_count), SQLArgument(row.friends_count),
                               SQLArgument(row.created_at), SQLArgument(row.statuses_count), SQLArgument(row.verified),
                               SQLArgument(row.favorites_count), SQLArgument(row.geo_enabled),
                               SQLArgument(kNoGeolocation), SQLArgument(row.status_source),
                               SQLArgument(row.in_reply_to_screen_name), SQLArgument(row.bio)})
    args[n++] = argument;
  // Compares addresses, not texts: sql must be one of the three constants above. With the retweet
  // columns the count comes to 21 + 3 + 5 = 29, for mentions to 21 + 5 = 26.
  if (sql != kStoreMention) {
    args[n++] = SQLArgument(row.rt_screen_name);
    args[n++] = SQLArgument(row.isRT);
    args[n++] = SQLArgument(row.rtImageUrl);
  }
  args[n++] = SQLArgument(row.lat);
  args[n++] = SQLArgument(row.longt);
  // Favourites are stored as read whatever the status says, which matches loadStoredFaves, where
  // every entry is restored as read.
  args[n++] = SQLArgument(sql == kStoreFave ? 1 : row.isread);
  args[n++] = SQLArgument(row.id);
  args[n++] = SQLArgument(row.in_reply_to_status_id);
  // The caller binds just this many; for mentions the last three places of the array stay unused.
  return n;
}

}  // namespace

// Pages arrive a few hundred rows at a time in one transaction: the statement stays prepared and the texts
// are bound where they are.
void DBHandlerUpdate::storeStatusRow(const char* sql, const std::string& account, const StatusColumns& row) {
  // Without an open database, storing does nothing and reports nothing.
  if (!db_) return;
  std::array<SQLArgument, 29> args;
  // The pointer may be taken before statusArguments has filled the array: the storage of a
  // std::array does not move, so the order in which the two are evaluated does not matter.
  db_->executeKeptUpdate(sql, std::span(args.data(), statusArguments(args, sql, account, row)));
}

void DBHandlerUpdate::storeStatusRow(const char* sql, const std::string& account, const StatusRecord& status) {
  if (!db_) return;
  // An isFave of -1 marks a gap, and the row is then built as StatusColumns and stored by the
  // overload above.
  if (status.isFave() == -1) return storeStatusRow(sql, account, StatusColumns::of(status));  // a gap row
  std::array<SQLArgument, 29> args;
  // Refers to the status, which the caller keeps alive through the update below.
  StatusFieldsOf row(status);
  db_->executeKeptUpdate(sql, std::span(args.data(), statusArguments(args, sql, account, row)));
}

void DBHandlerUpdate::storeTweet(const std::string& account, const StatusColumns& row) {
  storeStatusRow(kStoreTweet, account, row);
}
void DBHandlerUpdate::storeMention(const std::string& account, const StatusColumns& row) {
  storeStatusRow(kStoreMention, account, row);
}
void DBHandlerUpdate::storeFave(const std::string& account, const StatusColumns& row) {
  storeStatusRow(kStoreFave, account, row);
}
void DBHandlerUpdate::storeTweet(const std::string& account, const StatusRecord& status) {
  storeStatusRow(kStoreTweet, account, status);
}
void DBHandlerUpdate::storeMention(const std::string& account, const StatusRecord& status) {
  storeStatusRow(kStoreMention, account, status);
}
void DBHandlerUpdate::storeFave(const std::string& account, const StatusRecord& status) {
  storeStatusRow(kStoreFave, account, status);
}

// Reads the rows in the order the query gives them. hasRetweetColumns must agree with sql, or the
// last columns are read from the wrong places. A missing database or a failed query gives an empty
// list.
std::vector<StatusColumns> DBHandlerUpdate::readStatusRows(const std::string& sql, const std::string& account,
                                                           bool hasRetweetColumns) {
  std::vector<StatusColumns> rows;
  if (!db_) return rows;
  auto result = db_->executeQuery(sql, {Value(account)});
  if (!result) return rows;
  // A null column becomes an empty text.
  auto text = [&](int column) { return result->stringForColumnIndex(column).value_or(std::string()); };
  while (result->next()) {
    StatusColumns row;
    row.id = result->unsignedLongLongIntForColumnIndex(0);
    row.status_date = text(1);
    row.profile_image_url = text(2);
    row.status_text = text(3);
    row.screen_name = text(4);
    row.user_name = text(5);
    row.user_url = text(6);
    row.favorited = result->intForColumnIndex(7);
    row.friends_count = result->intForColumnIndex(8);
    row.followers_count = result->intForColumnIndex(9);
    row.statuses_count = result->intForColumnIndex(10);
    row.verified = result->intForColumnIndex(11);
    row.favorites_count = result->intForColumnIndex(12);
    row.bio = text(13);
    row.user_location = text(14);
    row.created_at = text(15);
    row.geo_enabled = result->intForColumnIndex(16);
    // Column 17, geolocation, is selected but not read, hence the step from 16 to 18.
    row.status_source = text(18);
    row.in_reply_to_status_id = result->unsignedLongLongIntForColumnIndex(19);
    row.in_reply_to_screen_name = text(20);
    // The first column whose place depends on the table: lat is 21 for mentions and 24 where the
    // retweet columns come first.
    int next = 21;
    if (hasRetweetColumns) {
      row.rt_screen_name = text(21);
      row.isRT = result->intForColumnIndex(22);
      row.rtImageUrl = text(23);
      next = 24;
    }
    row.lat = text(next);
    row.longt = text(next + 1);
    row.isread = result->intForColumnIndex(next + 2);
    rows.push_back(std::move(row));
  }
  result->close();
  return rows;
}

// arrangeGapRows relies on the descending id order of the query. It runs after the limit, so
// dropping a gap at an end can leave fewer than 50 rows.
std::vector<StatusColumns> DBHandlerUpdate::storedTweetRows(const std::string& account) {
  auto rows = readStatusRows(kSelectTweets, account, true);
  arrangeGapRows(rows);
  return rows;
}

// Passes false because kSelectMentions has no retweet columns; the gaps are arranged as for
// tweets.
std::vector<StatusColumns> DBHandlerUpdate::storedMentionRows(const std::string& account) {
  auto rows = readStatusRows(kSelectMentions, account, false);
  arrangeGapRows(rows);
  return rows;
}

// Rows stay in rowid order and no gaps are arranged, as that step needs rows sorted by id.
std::vector<StatusColumns> DBHandlerUpdate::storedFaveRows(const std::string& account) {
  return readStatusRows(kSelectFaves, account, true);
}

// Makes one entry per row, in the same order. With allRead, the stored marks are ignored and a gap
// row gets no special treatment.
TimelineList DBHandlerUpdate::buildTimeline(const std::vector<StatusColumns>& rows, bool retweetShape, bool allRead) {
  TimelineList list;
  list.reserve(rows.size());
  for (const StatusColumns& row : rows) {
    if (!allRead && row.isGapRow()) {
      // The gap keeps its stored id, the one deleteGapTweet and deleteGapMention look for.
      list.push_back(std::make_shared<MyStatus>(MyStatus::initForGap(row.id)));
      continue;
    }
    auto status = std::make_shared<MyStatus>(row.attributes(retweetShape));
    bool read = allRead || row.isread != 0;
    status->setToRead(read);
    // Both marks are set together because StatusFieldsOf treats either of them as read; leaving
    // one behind could store an unread status as read.
    status->setR_c(read ? 1 : 0);
    list.push_back(std::move(status));
  }
  return list;
}

// Returns the list without touching the shared one; getStoredTweets is the variant that adds it to
// the delegate's statuses.
TimelineList DBHandlerUpdate::loadStoredTweets(const std::string& account) {
  return buildTimeline(storedTweetRows(account), true, false);
}

TimelineList DBHandlerUpdate::loadStoredMentions(const std::string& account) {
  return buildTimeline(storedMentionRows(account), false, false);
}

TimelineList DBHandlerUpdate::loadStoredFaves(const std::string& account) {
  return buildTimeline(storedFaveRows(account), true, true);
}

namespace {
// Adds behind what the list already holds, so loading the same account twice without clearing the
// list doubles its entries. Taking loaded by value lets the pointers be moved out of it.
void appendTo(TimelineList& list, TimelineList loaded) {
  list.insert(list.end(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
}
}  // namespace

void DBHandlerUpdate::getStoredTweets(const std::string& account) {
  // Without a delegate the database is not read at all.
  if (StoreAppServices* delegate = StoreAppServices::getDelegate()) appendTo(delegate->statuses(), loadStoredTweets(account));
}

void DBHandlerUpdate::getStoredMentions(const std::string& account) {
  if (StoreAppServices* delegate = StoreAppServices::getDelegate()) appendTo(delegate->mentions(), loadStoredMentions(account));
}

void DBHandlerUpdate::getStoredFaves(const std::string& account) {
  if (StoreAppServices* delegate = StoreAppServices::getDelegate()) appendTo(delegate->favorites(), loadStoredFaves(account));
}

// --- Marks and deletions

void DBHandlerUpdate::markTweetAsRead(const StatusRecord& status, const std::string& account) {
  // The plain values are listed before the id text, so the placeholder for the id has to stay last
  // in the statement.
  update("UPDATE storedtweets SET isread = 1 WHERE accountusername = ? AND id = ?", {Value(account)}, {idText(status.ID())});
}

// Takes the id as text and names no account, so the status is marked in the rows of all accounts
// that hold it; markTweetAsRead is limited to one.
void DBHandlerUpdate::markTweetAsRead2(const std::string& statusIDText) {
  update("UPDATE storedtweets SET isread = 1 WHERE id = ?", {}, {statusIDText});
}

void DBHandlerUpdate::markAllTweetsRead(const std::string& account) {
  update("UPDATE storedtweets SET isread = 1 WHERE accountusername = ?", {Value(account)});
}

void DBHandlerUpdate::markMentionAsRead(const StatusRecord& status, const std::string& account) {
  update("UPDATE storedmentions SET isread = 1 WHERE accountusername = ? AND id = ?", {Value(account)}, {idText(status.ID())});
}

// Like markTweetAsRead2, this reaches the mention under every account.
void DBHandlerUpdate::markMentionAsRead2(const std::string& statusIDText) {
  update("UPDATE storedmentions SET isread = 1 WHERE id = ?", {}, {statusIDText});
}

void DBHandlerUpdate::markAllMentionsRead(const std::string& account) {
  update("UPDATE storedmentions SET isread = 1 WHERE accountusername = ?", {Value(account)});
}

// The mark goes to the active account's rows; no account is passed in.
void DBHandlerUpdate::markAsFaved(const StatusRecord& status) { setFavorite(status.ID(), 1); }

namespace {

// A favourite is the mark of the account that made it, the active one: other accounts that hold the same
// status keep theirs. Without an active account there is no favourite to keep.
std::optional<Value> favouritesAccount() {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  // Having no delegate and having no active account end the same way, with no value, and the
  // callers then leave the database alone.
  std::optional<std::string> active = delegate ? delegate->activeUsername() : std::nullopt;
  if (!active) return std::nullopt;
  return Value(*active);
}

}  // namespace

// Updates both tables because one status can be in the timeline and among the mentions. The rows
// of storedfaves are not touched here.
void DBHandlerUpdate::setFavorite(std::uint64_t statusID, int favorited) {
  auto account = favouritesAccount();
  if (!account) return;
  // Gap rows keep their -1.
  Value mark(favorited != 0 ? 1 : 0);
  update("UPDATE storedtweets SET favorited = ? WHERE accountusername = ? AND id = ? AND favorited <> -1",
         {mark, *account}, {idText(statusID)});
  update("UPDATE storedmentions SET favorited = ? WHERE accountusername = ? AND id = ? AND favorited <> -1",
         {mark, *account}, {idText(statusID)});
}

void DBHandlerUpdate::deleteGapTweet(const StatusRecord& gap) { deleteGapTweet(gap.ID()); }
void DBHandlerUpdate::deleteGapMention(const StatusRecord& gap) { deleteGapMention(gap.ID()); }

// A gap's id is a status id plus one and may equal the id of a real status. The test for -1 keeps
// such a status from being deleted in place of the gap. Accounts are not told apart.
void DBHandlerUpdate::deleteGapTweet(std::uint64_t gapID) {
  update("DELETE FROM storedtweets WHERE id = ? AND favorited = -1", {}, {idText(gapID)});
}

void DBHandlerUpdate::deleteGapMention(std::uint64_t gapID) {
  update("DELETE FROM storedmentions WHERE id = ? AND favorited = -1", {}, {idText(gapID)});
}

// Removes the row under every account, in contrast to deleteFave, which is limited to the active
// one.
void DBHandlerUpdate::deleteTweet(std::uint64_t statusID) {
  update("DELETE from storedtweets where id = ?", {}, {idText(statusID)});
}

// Without an active account nothing is deleted.
void DBHandlerUpdate::deleteFave(std::uint64_t statusID) {
  if (auto account = favouritesAccount())
    update("DELETE from storedfaves where accountusername = ? AND id = ?", {*account}, {idText(statusID)});
}

void DBHandlerUpdate::deleteMention(std::uint64_t statusID) {
  update("DELETE from storedmentions where id = ?", {}, {idText(statusID)});
}

// Selects by id, not by account: only rows whose id equals number go.
void DBHandlerUpdate::clearOldAccountTweets(std::int64_t number) {
  update("DELETE from storedtweets where id = ?", {Value(number)});
}

// Trims the timeline and the mentions of one account; stored favourites are left as they are.
void DBHandlerUpdate::houseCleaning(const std::string& account) {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  if (delegate == nullptr) return;
  // The ranking is of the account's own rows: other accounts' rows neither take its places nor go.
  Value who(account);
  // A table is trimmed only while its list in memory has entries. A limit of -1 means no limit in
  // SQLite, so the inner query returns everything after the 300 highest ids: of 320 rows the 20
  // lowest go, of 300 none.
  if (!delegate->statuses().empty())
    update("DELETE from storedtweets where accountusername = ? AND id IN (SELECT id FROM storedtweets WHERE "
           "accountusername = ? ORDER BY id DESC limit -1 offset 300)",
           {who, who});
  if (!delegate->mentions().empty())
    update("DELETE from storedmentions where accountusername = ? AND id IN (SELECT id FROM storedmentions WHERE "
           "accountusername = ? ORDER BY id DESC limit -1 offset 300)",
           {who, who});
}

}  // namespace veltrin
