// The friends cache: each account's followed users for the contact pickers, grouped by letter, searched,
// and picked at random for the Follow-Friday line. The avatar store keeps nothing.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <set>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLResultSet.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::Decimal;
using platform::foundation::Value;

namespace {

// Ends in an open WHERE clause so that callers can append a limit or further conditions; the
// account is always the first parameter. contactFromRow reads these columns by position, so the
// two must change together.
constexpr const char* kContactColumns =
    "SELECT screenname, name, imageurl, bio, user_url,user_location,created_at,statuses_count,friends_count,"
    "followers_count,favorites_count, userID, verified from friends where account = ?";

std::shared_ptr<UserAccount> contactFromRow(SQLResultSet& row) {
  auto text = [&](int column) {
    auto value = row.stringForColumnIndex(column);
    return value ? DecodedText(*value) : DecodedText();
  };
  // Favourites (column 10) are passed before friends (8) and followers (9), as the constructor
  // expects. The picture is left null and the sign-in fields empty, since a contact has just an
  // image address here.
  return std::make_shared<UserAccount>(Value(Decimal{std::to_string(row.longLongIntForColumnIndex(11))}), text(0),
                                       text(1), text(2), text(3), text(4), platform::graphics::Image(), DecodedText(), 0,
                                       DecodedText(), text(5), row.intForColumnIndex(7), row.intForColumnIndex(10),
                                       row.intForColumnIndex(8), row.intForColumnIndex(9), text(6),
                                       row.intForColumnIndex(12));
}

// The first character, upper-cased.
std::string indexLetter(const std::string& name) {
  // An empty name gives an empty key, so such contacts share a group of their own.
  if (name.empty()) return name;
  int32_t offset = 0;
  UChar32 c;
  // Reads a whole code point, not a byte: "élan" starts with C3 A9, which is U+00E9, becomes
  // U+00C9 and is written back as C3 89.
  U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), offset, static_cast<int32_t>(name.size()), c);
  // Malformed UTF-8 makes `c` negative; the raw first byte then serves as the key.
  if (c < 0) return name.substr(0, 1);
  c = u_toupper(c);
  char out[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(out), length, U8_MAX_LENGTH, c, error);
  return error ? name.substr(0, 1) : std::string(out, length);
}

// The term between wildcards, its own % and _ (and the escape character) taken literally.
std::string containsPattern(const std::string& term) {
  std::string pattern = "%";
  for (char c : term) {
    // The backslash must match the ESCAPE character in returnFilteredContacts. The term 50%_a
    // becomes %50\%\_a%, and an empty term becomes %%, which matches any text.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

// False also covers a cache that is not open and a query that fails, so it does not prove that the
// contact is absent.
bool DBHandlerUpdate::containsContact(const std::string& screenName, const std::string& account) {
  if (!db_) return false;
  auto rows = db_->executeQuery("select screenname from friends WHERE account = ? AND screenname = ?",
                                {Value(account), Value(screenName)});
  if (!rows) return false;
  bool found = rows->next();
  rows->close();
  return found;
}

void DBHandlerUpdate::storeContact(const UserAccount& contact, const std::string& account) {
  // The values follow the column list one for one, 14 of each. The contact's image address is
  // stored, not its picture.
  update("REPLACE INTO friends (account,screenname, name, imageurl, bio, user_url,user_location,created_at,"
         "statuses_count,friends_count,followers_count,favorites_count, userID, verified) VALUES(?, ?, ?, "
         "?,?,?,?,?,?,?,?,?,?,?)",
         {Value(account), Value(contact.username().text()), Value(contact.name().text()),
          Value(contact.profileImageURL().text()), Value(contact.bio().text()), Value(contact.website().text()),
          Value(contact.location().text()), Value(contact.createdAt().text()), Value(contact.statusCount()),
          Value(contact.friends()), Value(contact.followers()), Value(contact.favesCount()),
          Value(contact.idValue()), Value(contact.verified())});
}

void DBHandlerUpdate::removeContact(const UserAccount& contact, const std::string& account) {
  // Matched by user ID, so a contact whose screen name has changed since it was stored is still
  // removed.
  update("DELETE from friends WHERE account = ? AND userID = ?", {Value(account), Value(contact.idValue())});
}

// Uses the same function as getContacts, so a caller can find the group a contact was filed under.
std::string DBHandlerUpdate::contactGroupKey(const std::string& screenName) { return indexLetter(screenName); }

DBHandlerUpdate::ContactGroups DBHandlerUpdate::getContacts(const std::string& account) {
  ContactGroups groups;
  if (!db_) return groups;
  // There is no ORDER BY: the order within a group is whatever SQLite returns, and past 2000
  // contacts so is the choice of rows.
  auto rows = db_->executeQuery(std::string(kContactColumns) + " limit 2000", {Value(account)});
  if (!rows) return groups;
  while (rows->next()) {
    auto contact = contactFromRow(*rows);
    groups[indexLetter(contact->username().text())].push_back(std::move(contact));
  }
  rows->close();
  return groups;
}

std::vector<std::shared_ptr<UserAccount>> DBHandlerUpdate::returnFilteredContacts(const std::string& term,
                                                                                 const std::string& account) {
  std::vector<std::shared_ptr<UserAccount>> contacts;
  if (!db_) return contacts;
  Value pattern(containsPattern(term));
  // The parentheses matter: AND binds tighter than OR, so without them a match on the name would
  // bring in other accounts' contacts. The one pattern is bound twice, for the screen name and for
  // the name.
  auto rows = db_->executeQuery(std::string(kContactColumns) +
                                    " AND (screenname LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\') ORDER BY "
                                    "UPPER(screenname) limit 2000",
                                {Value(account), pattern, pattern});
  if (!rows) return contacts;
  while (rows->next()) contacts.push_back(contactFromRow(*rows));
  rows->close();
  return contacts;
}

// The names are drawn by the store in one pass over the account's part of the (account, screenname)
// index: every name equally likely, none twice, at most as many as the account has. Draws of row ids
// that repeat on holes (other accounts' rows, replaced ones) could run to thousands of queries on the
// main thread.
std::string DBHandlerUpdate::randomContacts(const std::string& account, int count) {
  // The saved text opens the line and is returned alone when there is no cache, no positive count
  // or no result. With "#FF" saved and the names ann and bob drawn, the line is "#FF @ann @bob".
  std::string line = platform::foundation::UserDefaults::standardUserDefaults().stringForKey("followfriday");
  if (!db_ || count <= 0) return line;
  auto rows = db_->executeQuery(
      "SELECT screenname FROM friends WHERE account = ? GROUP BY screenname ORDER BY random() LIMIT ?;",
      {Value(account), Value(count)});
  if (!rows) return line;
  while (rows->next()) line += " @" + rows->stringForColumnIndex(0).value_or("");
  rows->close();
  return line;
}

}  // namespace veltrin
