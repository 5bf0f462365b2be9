// The direct-message cache: received and sent messages kept as rows and restored as dictionaries shaped
// like the service's, with the read marks of the received ones.
#include <cstdlib>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLResultSet.h"

namespace veltrin {

using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// The placeholders are filled by position, so this column order must stay in step with the
// argument list in storeMessage. The last column, readornot, exists only for received messages; it
// is the twentieth value.
constexpr const char* kStoreDM =
    "REPLACE INTO storedDMs (id, accountusername, status_date, profile_image_url, status_text,sender_screen_name,"
    "recipient_screen_name, sender_name, user_url, user_location, protected, followers_count, friends_count, "
    "created_at, favorites_count, statuses_count, verified,bio, rpURL, readornot) values "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// The same first nineteen columns as kStoreDM, without readornot.
constexpr const char* kStoreDMSent =
    "REPLACE INTO storedDMsSent (id, accountusername, status_date, profile_image_url, status_text,"
    "sender_screen_name,recipient_screen_name, sender_name, user_url, user_location, protected, followers_count, "
    "friends_count, created_at, favorites_count, statuses_count, verified,bio,rpURL) values "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// loadMessages reads these columns by index, and their order differs from the one in kStoreDM:
// friends_count is 8 and followers_count 9 here. A column added in the middle shifts all the
// indexes after it.
constexpr const char* kSelectDMs =
    "SELECT id, status_date, profile_image_url, status_text, sender_screen_name, recipient_screen_name, "
    "sender_name, user_url, friends_count, followers_count, statuses_count, verified, favorites_count, bio, "
    "user_location, created_at, rpURL, readornot FROM storedDMs where accountusername = ?  ORDER BY id DESC";
// Columns 0 to 16 match kSelectDMs, so one reader serves both tables; there is no column 17 here.
constexpr const char* kSelectDMsSent =
    "SELECT id, status_date, profile_image_url, status_text, sender_screen_name, recipient_screen_name, "
    "sender_name, user_url, friends_count, followers_count, statuses_count, verified, favorites_count, bio, "
    "user_location, created_at, rpURL FROM storedDMsSent where accountusername = ?  ORDER BY id DESC";

// "id_str" as an unsigned 64-bit decimal number; 0 when null or absent.
std::uint64_t messageID(const Value& message) {
  const Value& id = message["id_str"];
  if (id.isNull()) return 0;
  // Parsing stops at the first character that is no digit, so a text without leading digits also
  // gives 0.
  return std::strtoull(id.stringValue().c_str(), nullptr, 10);
}

// The id column holds the 64-bit integer with the id's bits, so text and integer arguments compare alike
// and ids above 2^63 come back exactly.
Value storedID(std::uint64_t id) { return Value(static_cast<long long>(id)); }

// A string value is read directly; other kinds go through their text form.
std::string textOf(const Value& value) { return value.isString() ? value.asString()->str() : value.stringValue(); }

}  // namespace

// Writes one message to the table that sql names. The flag received must agree with sql, because
// it decides whether nineteen or twenty arguments are bound.
void DBHandlerUpdate::storeMessage(const char* sql, const std::string& account, const Value& message, bool received) {
  const Value& sender = message["sender"];
  const Value& recipient = message["recipient"];
  // Follows the column order of the two REPLACE statements. The sender supplies the profile
  // columns, while the recipient gives only its screen name and, at the end, its image address for
  // rpURL. The protected column gets a fixed 0.
  std::vector<Value> args{
      storedID(messageID(message)),
      Value(account),
      Value(textOf(message["created_at"])),
      Value(textOf(sender["profile_image_url"])),
      Value(textOf(message["text"])),
      Value(textOf(sender["screen_name"])),
      Value(textOf(recipient["screen_name"])),
      Value(textOf(sender["name"])),
      Value(textOf(sender["url"])),
      Value(textOf(sender["location"])),
      Value(0),
      Value(sender["followers_count"].intValue()),
      Value(sender["friends_count"].intValue()),
      Value(textOf(sender["created_at"])),
      Value(sender["favourites_count"].intValue()),
      Value(sender["statuses_count"].intValue()),
      Value(sender["verified"].intValue()),
      Value(textOf(sender["description"])),
      Value(textOf(recipient["profile_image_url"])),
  };
  // readornot starts at 1, which means unread; markDMAsRead and markAllDMsRead turn it to 0.
  if (received) args.emplace_back(1);
  update(sql, args);
}

void DBHandlerUpdate::storeDM(const std::string& account, const Value& message) {
  storeMessage(kStoreDM, account, message, true);
}

void DBHandlerUpdate::storeDMSent(const std::string& account, const Value& message) {
  storeMessage(kStoreDMSent, account, message, false);
}

// Rebuilds the nested sender and recipient dictionaries from the flat row. A missing database or a
// failed query gives an empty result, the same as an account without messages. Pass received as
// true only with kSelectDMs, which has the extra column.
DBHandlerUpdate::StoredMessages DBHandlerUpdate::loadMessages(const char* sql, const std::string& account, bool received) {
  StoredMessages stored;
  if (!db_) return stored;
  auto rows = db_->executeQuery(sql, {Value(account)});
  if (!rows) return stored;
  // Reads from the row the result currently stands on, so it is of use only inside the loop below.
  // A null column becomes an empty text.
  auto text = [&](int column) { return Value(rows->stringForColumnIndex(column).value_or(std::string())); };
  while (rows->next()) {
    Dictionary sender;
    sender.reserve(12);
    sender.append("screen_name", text(4));
    sender.append("name", text(6));
    sender.append("profile_image_url", text(2));
    sender.append("url", text(7));
    sender.append("location", text(14));
    sender.append("followers_count", rows->intForColumnIndex(9));
    sender.append("friends_count", rows->intForColumnIndex(8));
    sender.append("description", text(13));
    sender.append("statuses_count", rows->intForColumnIndex(10));
    sender.append("verified", rows->intForColumnIndex(11));
    // The key has the service's spelling, the one storeMessage looks up, while the column is
    // spelled favorites_count.
    sender.append("favourites_count", rows->intForColumnIndex(12));
    sender.append("created_at", text(15));
    Dictionary recipient;
    recipient.append("screen_name", text(5));
    recipient.append("profile_image_url", text(16));

    Dictionary message;
    message.append("text", text(3));
    // The sender is moved away here, so sender_screen_name below is read from the row again and
    // not from the dictionary.
    message.append("sender", std::move(sender));
    message.append("recipient", std::move(recipient));
    message.append("created_at", text(1));
    // Produces the decimal text that messageID parses, so a restored message can be handed to
    // markDMAsRead and finds its own row. An id of 18446744073709551615 is stored as -1 and read
    // back unsigned.
    message.append("id_str", std::to_string(rows->unsignedLongLongIntForColumnIndex(0)));
    message.append("sender_screen_name", text(4));
    message.append("recipient_screen_name", text(5));
    if (received) {
      // Despite its key, isread carries readornot unchanged: 1 is unread, 0 is read. The same
      // number goes into readFlags, one entry per message in the same order.
      int unread = rows->intForColumnIndex(17);
      message.append("isread", unread);
      stored.readFlags.push_back(unread);
    }
    stored.messages.emplace_back(std::move(message));
  }
  rows->close();
  return stored;
}

DBHandlerUpdate::StoredMessages DBHandlerUpdate::loadStoredDMs(const std::string& account) {
  return loadMessages(kSelectDMs, account, true);
}

DBHandlerUpdate::StoredMessages DBHandlerUpdate::loadStoredDMsSent(const std::string& account) {
  return loadMessages(kSelectDMsSent, account, false);
}

// Clears the shared flags but appends to the shared message list. Call it before getStoredDMsSent,
// since the clearing would also drop the entries added there for sent messages.
void DBHandlerUpdate::getStoredDMs(const std::string& account) {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  if (delegate == nullptr) return;
  delegate->DMsReadOrNot().clear();
  StoredMessages stored = loadStoredDMs(account);
  auto& messages = delegate->activeAccountDMs();
  messages.insert(messages.end(), std::make_move_iterator(stored.messages.begin()),
                  std::make_move_iterator(stored.messages.end()));
  auto& flags = delegate->DMsReadOrNot();
  flags.insert(flags.end(), stored.readFlags.begin(), stored.readFlags.end());
}

void DBHandlerUpdate::getStoredDMsSent(const std::string& account) {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  if (delegate == nullptr) return;
  StoredMessages stored = loadStoredDMsSent(account);
  auto& messages = delegate->activeAccountDMsSent();
  // Sent messages have no read mark, so each gets a 0, which is read: three sent messages add
  // three zeros.
  delegate->DMsReadOrNot().insert(delegate->DMsReadOrNot().end(), stored.messages.size(), 0);
  messages.insert(messages.end(), std::make_move_iterator(stored.messages.begin()),
                  std::make_move_iterator(stored.messages.end()));
}

// The id goes through storedID as it did when the row was written. The account in the condition
// leaves another account's row with this id alone.
void DBHandlerUpdate::markDMAsRead(const Value& message, const std::string& account) {
  update("UPDATE storedDMs SET readornot = 0 WHERE id = ? AND accountusername = ?",
         {storedID(messageID(message)), Value(account)});
}

void DBHandlerUpdate::markAllDMsRead(const std::string& account) {
  update("UPDATE storedDMs SET readornot = 0 WHERE accountusername = ?", {Value(account)});
}

// Works on the table of sent messages; deleteDMReceived is the one for received messages. The
// condition is the id alone, whichever account the row belongs to.
void DBHandlerUpdate::deleteDM(std::uint64_t messageID) {
  update("DELETE from storedDMsSent where id = ?", {}, {std::to_string(messageID)});
}

void DBHandlerUpdate::deleteDMReceived(std::uint64_t messageID) {
  update("DELETE from storedDMs where id = ?", {}, {std::to_string(messageID)});
}

}  // namespace veltrin
