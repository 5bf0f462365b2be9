// The accounts store: the signed-in accounts with their tokens and avatars in the accounts-and-drafts
// file, kept in step with the delegate's accountsInfo. Tokens and passwords are bound, never logged.
#include <sqlite3.h>

#include <algorithm>

#include "Classes/store/AvatarURL.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLResultSet.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/URLConnection.h"

namespace veltrin {

using platform::foundation::Decimal;
using platform::foundation::Value;
using platform::graphics::GraphicsContext;
using platform::graphics::Image;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;

namespace {

// A NULL column gives a default DecodedText, not one built from an empty string.
DecodedText columnText(const std::optional<std::string>& text) { return text ? DecodedText(*text) : DecodedText(); }

// The first in-memory account whose screen name is `screenName` without surrounding white space.
std::ptrdiff_t accountIndex(const AccountList& accounts, const std::string& screenName) {
  // The argument alone is trimmed, and the match is exact: " bob " finds "bob", but "Bob" does
  // not.
  std::string wanted = platform::foundation::text::trimWhitespaceAndNewlines(screenName);
  for (std::size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i] && accounts[i]->username().text() == wanted) return static_cast<std::ptrdiff_t>(i);
  // The index is signed so that -1 can mean no match; callers test for >= 0 before they use it.
  return -1;
}

// Gives the delegate's own list, not a copy, so changes through the pointer are seen by the whole
// program. Null without a delegate.
AccountList* delegateAccounts() {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  return delegate ? &delegate->accountsInfo() : nullptr;
}

// The delegate's in-memory account for `screenName`, to change in place; null when there is none.
std::shared_ptr<UserAccount>* loadedAccount(const std::string& screenName) {
  AccountList* accounts = delegateAccounts();
  if (accounts == nullptr) return nullptr;
  // The result points into the list itself: an insert or erase may leave it dangling, so use it at
  // once and do not keep it.
  std::ptrdiff_t index = accountIndex(*accounts, screenName);
  return index >= 0 ? &(*accounts)[index] : nullptr;
}

// A member's text, the empty text for null or absent.
std::string memberText(const Value& user, const char* key) { return user[key].stringValue(); }

}  // namespace

// Scales the image to fill a square of `side` and crops what sticks out evenly at both ends. An
// image that already fits within `side` both ways comes back untouched, so the result can be
// smaller than the square.
Image DBHandlerUpdate::resizeImage(const Image& image, double side) {
  Size size = image.isNull() ? Size{0, 0} : image.size();
  double w = size.width, h = size.height;
  if (w == 0 || h == 0 || (w <= side && h <= side)) return image;
  // Scaling by the shorter side leaves no empty strip in the square; the longer side overflows
  // instead.
  double shorter = h < w ? h : w;
  double scale = side / shorter;
  double scaledW = w * scale, scaledH = h * scale;
  GraphicsContext context(Size{side, side});
  // A 200x100 image with side 50 has scale 0.5 and becomes 100x50, drawn at x = -25, y = 0: 25
  // units are lost on the left and on the right.
  context.drawImage(image, Rect(-(scaledW - side) / 2, -(scaledH - side) / 2, scaledW, scaledH));
  return context.makeImage();
}

// Draws the image through a square mask with rounded corners. It does no scaling: a larger image
// is cut off at `side`, a smaller one leaves the rest unpainted, and a null one gives a blank
// square.
Image DBHandlerUpdate::convertImage(const Image& image, double side) {
  const double half = side / 2, radius = 3;
  GraphicsContext context(Size{side, side});
  // The path starts halfway down one edge so that each of the four arcs can round a full corner:
  // each call names the corner and then the middle of the next edge.
  context.moveToPoint(side, half);
  context.addArcToPoint(side, side, half, side, radius);
  context.addArcToPoint(0, side, 0, half, radius);
  context.addArcToPoint(0, 0, half, 0, radius);
  context.addArcToPoint(side, 0, side, half, radius);
  context.closePath();
  // The clip affects later drawing alone, so it has to be set before the image is drawn.
  context.clip();
  if (!image.isNull()) context.drawImage(image, Point{0, 0});
  return context.makeImage();
}

// Blocks the calling thread until the request ends. A malformed address, an error or a status
// other than 200 gives nullopt, so the body of an error page is not taken for an avatar.
std::optional<DBHandlerUpdate::Data> DBHandlerUpdate::downloadAvatar(const std::string& url) {
  auto address = platform::foundation::URL::parse(url);
  if (!address) return std::nullopt;
  platform::net::URLRequest request(*address);
  // The cap is the image decoder's default byte limit, so the download is held to the size the
  // decoder is set up for.
  request.setMaximumResponseBytes(Image::Limits{}.maxBytes);
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  auto body = platform::net::URLConnection::sendSynchronousRequest(request, &response, &error);
  if (!body || error || !response || response->statusCode() != 200) return std::nullopt;
  return body;
}

// Returns the bytes as fetched, not the shaped picture: the file stores them raw, and shapeAvatar
// is applied whenever an account is built from them.
std::optional<DBHandlerUpdate::Data> DBHandlerUpdate::fetchAvatar(const std::string& url) const {
  if (url.empty()) return std::nullopt;
  // A fetcher that has been set replaces the network download entirely.
  auto bytes = avatarFetcher_ ? avatarFetcher_(url) : downloadAvatar(url);
  // A body that is not an image counts as a failed fetch.
  if (!bytes || Image::decode(*bytes).isNull()) return std::nullopt;
  return bytes;
}

// Missing or undecodable bytes give a null image, so an account can still be built without its
// avatar.
Image DBHandlerUpdate::shapeAvatar(const std::optional<Data>& bytes) {
  if (!bytes) return Image();
  Image image = Image::decode(*bytes);
  if (image.isNull()) return Image();
  // Resizing comes first because convertImage draws at the image's own size and would otherwise
  // show just one corner of a large picture.
  return convertImage(resizeImage(image));
}

// Reads all accounts or none: each failure reports through `error` and returns an empty list, so
// callers must look at `error` to tell a failure from a file without accounts.
AccountList DBHandlerUpdate::loadAccounts(platform::foundation::Error* error) {
  AccountList accounts;
  // Only what the file holds makes it damaged; a file another connection keeps to itself, or one the
  // system does not give now (no room, an I/O fault, no access), may be had later.
  auto unreadable = [error](int code) {
    // Extended SQLite codes keep the primary code in the low byte: SQLITE_IOERR_READ, 266, becomes
    // 10, SQLITE_IOERR.
    const int primary = code & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
    reportUnreadable(error, "accounts", damaged ? kDamaged : kUnreadable);
  };
  // Holds the reason when the file does not open, since there is then no connection to ask for its
  // last error.
  int failure = SQLITE_OK;
  auto file = openAccountsDB(accountsFilePath(), nullptr, &failure);
  // Kept as a lambda because it may run twice, again after the schema is made. The rows are read
  // by position below, so the column order here is fixed.
  auto query = [&file] {
    return file->executeQuery(
        "SELECT username, name, pImage, bio, website, password, image, oauth_enabled, token_info,"
        "location,createdAt,statusCount,friendCount,followerCount,faveCount,userid from accounts");
  };
  auto rows = file ? query() : nullptr;
  // A file without the table is not damaged: a first start ended before its schema, or is making it now.
  if (!rows && file && (file->lastErrorCode() & 0xff) == SQLITE_ERROR) {
    // Three outcomes: true means the query is worth repeating, false is reported as unreadable for
    // now, and an empty answer leaves `rows` null for the check below to report by the last error
    // code.
    if (std::optional<bool> given = giveAccountsSchema(*file)) {
      if (!*given) {
        reportUnreadable(error, "accounts", kUnreadable);
        return accounts;
      }
      rows = query();
    }
  }
  if (!rows) {
    unreadable(file ? file->lastErrorCode() : failure);
    return accounts;
  }
  while (rows->next()) {
    // The constructor's order differs from the SELECT's: faveCount (14) comes before friendCount
    // (12) and followerCount (13). Column 2, pImage, is the avatar's address, while column 6,
    // image, holds its bytes. The user ID passes through decimal text, so a 64-bit ID keeps all
    // its digits.
    accounts.push_back(std::make_shared<UserAccount>(
        Value(Decimal{std::to_string(rows->longLongIntForColumnIndex(15))}), columnText(rows->stringForColumnIndex(0)),
        columnText(rows->stringForColumnIndex(1)), columnText(rows->stringForColumnIndex(2)),
        columnText(rows->stringForColumnIndex(3)), columnText(rows->stringForColumnIndex(4)),
        shapeAvatar(rows->dataForColumnIndex(6)), columnText(rows->stringForColumnIndex(5)), rows->intForColumnIndex(7),
        columnText(rows->stringForColumnIndex(8)), columnText(rows->stringForColumnIndex(9)), rows->intForColumnIndex(11),
        rows->intForColumnIndex(14), rows->intForColumnIndex(12), rows->intForColumnIndex(13),
        columnText(rows->stringForColumnIndex(10)), 0));
  }
  // Part of the list would shift every account after the missing ones under the saved account's index.
  if (rows->failed()) {
    // The loop ends the same way after the last row and after a failure, so this check must follow
    // it.
    unreadable(file->lastErrorCode());
    return AccountList();
  }
  rows->close();
  return accounts;
}

// Appends to the delegate's list without clearing it, so a second call would add the same accounts
// again. A failed load adds nothing.
void DBHandlerUpdate::getAccounts(platform::foundation::Error* error) {
  AccountList* accounts = delegateAccounts();
  if (accounts == nullptr) return;
  AccountList loaded = loadAccounts(error);
  accounts->insert(accounts->end(), loaded.begin(), loaded.end());
}

// Adds an account or replaces the one with the same screen name, first in memory and then in the
// file. The avatar is fetched before either is touched, and a failed fetch still saves the
// account, without a picture.
void DBHandlerUpdate::saveAccount(const Value& user, const std::string& password, int oauthEnabled) {
  std::string screenName = memberText(user, "screen_name");
  std::string avatarURL = biggerAvatarURL(std::string_view(memberText(user, "profile_image_url")));
  std::optional<Data> avatarBytes = fetchAvatar(avatarURL);

  if (AccountList* accounts = delegateAccounts()) {
    std::ptrdiff_t index = accountIndex(*accounts, screenName);
    if (index >= 0) {
      // Copied before the erase, which may destroy the account object that owns the name.
      std::string storedName = (*accounts)[index]->username().text();
      accounts->erase(accounts->begin() + index);
      // Passing true removes just the account's row; its drafts and cached timelines stay for the
      // account that is signed in again.
      deleteAccount(storedName, true);
    }
    // The new entry goes to the end, so a replaced account changes its index and those after it
    // move down by one.
    accounts->push_back(std::make_shared<UserAccount>(
        user["id"], DecodedText::fromMember(user, "screen_name"), DecodedText::fromMember(user, "name"),
        DecodedText(avatarURL), DecodedText::fromMember(user, "description"), DecodedText::fromMember(user, "url"),
        shapeAvatar(avatarBytes), DecodedText(password), oauthEnabled, DecodedText(""),
        DecodedText::fromMember(user, "location"), user["statuses_count"].intValue(),
        user["favourites_count"].intValue(), user["friends_count"].intValue(), user["followers_count"].intValue(),
        DecodedText::fromMember(user, "created_at"), 0));
  }

  auto file = openAccountsDB();
  if (!file) return;
  // The values follow the column list, not the constructor's order above. REPLACE writes a whole
  // new row and token_info is not listed, so a token stored earlier is lost and has to be stored
  // after this call.
  file->executeUpdate(
      "REPLACE INTO accounts (userid, username, password, name, pImage, bio, website, image, oauth_enabled, location, "
      "statusCount, createdAt, friendCount, followerCount, faveCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?)",
      nullptr,
      {Value(user["id"].longLongValue()), Value(screenName), Value(password), Value(memberText(user, "name")),
       Value(avatarURL), Value(memberText(user, "description")), Value(memberText(user, "url")),
       avatarBytes ? Value(*avatarBytes) : Value(), Value(oauthEnabled), Value(memberText(user, "location")),
       Value(user["statuses_count"].intValue()), Value(memberText(user, "created_at")),
       Value(user["friends_count"].intValue()), Value(user["followers_count"].intValue()),
       Value(user["favourites_count"].intValue())});
}

// Refreshes the profile fields and leaves the password, the token and the OAuth flag alone. Memory
// and file are updated independently: an account that is not loaded still gets its row changed.
void DBHandlerUpdate::updateAccount(const Value& user) {
  std::string screenName = memberText(user, "screen_name");
  std::string avatarURL = biggerAvatarURL(std::string_view(memberText(user, "profile_image_url")));
  std::optional<Data> avatarBytes = fetchAvatar(avatarURL);

  if (std::shared_ptr<UserAccount>* loaded = loadedAccount(screenName)) {
    // The changes go into a copy that then replaces the list's pointer, so code still holding the
    // old account sees it unchanged, not half updated.
    auto updated = std::make_shared<UserAccount>(**loaded);
    updated->setID(user["id"]);
    updated->setName(DecodedText::fromMember(user, "name"));
    updated->setProfileImageURL(DecodedText(avatarURL));
    updated->setBio(DecodedText(memberText(user, "description")));
    updated->setWebsite(DecodedText(memberText(user, "url")));
    updated->setStatusCount(user["statuses_count"].intValue());
    updated->setFriends(user["friends_count"].intValue());
    updated->setFollowers(user["followers_count"].intValue());
    updated->setFavesCount(user["favourites_count"].intValue());
    updated->setLocation(DecodedText(memberText(user, "location")));
    updated->setCreatedAt(DecodedText::fromMember(user, "created_at"));
    // A failed fetch keeps the avatar the account had.
    if (avatarBytes) updated->setPImage(shapeAvatar(avatarBytes));
    *loaded = std::move(updated);
  }

  auto file = openAccountsDB();
  if (!file) return;
  // With no new avatar the image parameter is NULL, and COALESCE keeps the stored bytes, matching
  // what is done in memory.
  file->executeUpdate(
      "UPDATE accounts set name = ?, pImage = ?, bio = ?, website = ?, image = COALESCE(?, image), location=?, "
      "createdAt=?,  statusCount=?, friendCount=?, followerCount=?, faveCount=?, userid=? WHERE username = ?",
      nullptr,
      {Value(memberText(user, "name")), Value(avatarURL), Value(memberText(user, "description")),
       Value(memberText(user, "url")), avatarBytes ? Value(*avatarBytes) : Value(), Value(memberText(user, "location")),
       Value(memberText(user, "created_at")), Value(user["statuses_count"].intValue()),
       Value(user["friends_count"].intValue()), Value(user["followers_count"].intValue()),
       Value(user["favourites_count"].intValue()), Value(user["id"].longLongValue()), Value(screenName)});
}

// An UPDATE on a missing row changes nothing, so the account must have been saved before.
void DBHandlerUpdate::updateOauthStatus(const std::string& screenName) {
  if (auto file = openAccountsDB())
    file->executeUpdate("UPDATE accounts set oauth_enabled = ? WHERE username = ?", nullptr, {Value(1), Value(screenName)});
  // Set on the shared object itself, unlike in updateAccount, so every holder of the pointer sees
  // it, even when the file did not open.
  if (std::shared_ptr<UserAccount>* loaded = loadedAccount(screenName)) (*loaded)->setOauthEnabled(1);
}

void DBHandlerUpdate::updateAccountTokenInfo(const std::string& tokenText, const std::string& screenName) {
  if (auto file = openAccountsDB())
    file->executeUpdate("UPDATE accounts set token_info = ? WHERE username = ?", nullptr,
                        {Value(tokenText), Value(screenName)});
  if (std::shared_ptr<UserAccount>* loaded = loadedAccount(screenName)) (*loaded)->setToken_info(DecodedText(tokenText));
}

// Works on the files and does not touch the delegate's list; saveAccount erases its own entry
// before calling this.
void DBHandlerUpdate::deleteAccount(const std::string& screenName, bool justUpdate) {
  auto file = openAccountsDB();
  Value who(screenName);
  if (file) file->executeUpdate("DELETE from accounts where username = ?", nullptr, {who});
  if (justUpdate) return;

  // The attachments of the account's drafts live in the cache file; they go with the drafts.
  if (file) {
    // The draft IDs must be read before the drafts are deleted below; afterwards nothing would
    // link the attachments to this account.
    if (auto drafts = file->executeQuery("SELECT dID FROM drafts where account = ?", {who})) {
      std::vector<long long> ids;
      while (drafts->next()) ids.push_back(drafts->longLongIntForColumnIndex(0));
      // The IDs are collected and the query closed first, so no read is open on the accounts file
      // during the deletes.
      drafts->close();
      for (long long id : ids) {
        update("DELETE from ImageAttachments where dID = ?", {Value(id)});
        update("DELETE from VideoAttachments where dID = ?", {Value(id)});
      }
    }
  }
  // From here on the cached data goes even if the accounts file did not open.
  update("DELETE from storedtweets where accountusername = ?", {who});
  update("DELETE from storedmentions where accountusername = ?", {who});
  update("DELETE from storedDMs where accountusername = ?", {who});
  update("DELETE from storedDMsSent where accountusername = ?", {who});
  if (file) file->executeUpdate("DELETE from drafts where account = ?", nullptr, {who});
  update("DELETE from friends where account = ?", {who});
  update("DELETE from storedfaves where accountusername = ?", {who});
}

// Writes the active account's row and leaves the in-memory account as it is. Without a delegate or
// an active user nothing happens.
void DBHandlerUpdate::doProfileUpdates(const DecodedText& name, const DecodedText& bio, const DecodedText& url,
                                       const DecodedText& location) {
  StoreAppServices* delegate = StoreAppServices::getDelegate();
  std::optional<std::string> active = delegate ? delegate->activeUsername() : std::nullopt;
  if (!active) return;
  auto file = openAccountsDB();
  if (!file) return;
  // Used for the name alone: a missing name is stored as NULL, while the other fields are stored
  // as whatever text they give.
  auto text = [](const DecodedText& value) { return value.isMissing() ? Value() : Value(value.text()); };
  file->executeUpdate("UPDATE accounts set name = ?, bio = ?, website = ?, location=? WHERE username = ?", nullptr,
                      {text(name), Value(bio.text()), Value(url.text()), Value(location.text()), Value(*active)});
}

}  // namespace veltrin
