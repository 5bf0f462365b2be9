#pragma once
// The service's data in one SQLite file: users, statuses, the social graph, lists, messages, searches
// and OAuth tokens. Not thread-safe by itself: the server serialises every request on one lock.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Records.h"
#include "Statement.h"

struct sqlite3;

namespace veltrin::service {

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (creating when missing) the database file and its tables; false with a reason on failure.
  bool open(const std::string& path, std::string* error);
  void close();

  bool begin();
  bool commit();
  void rollback();

  std::optional<std::string> meta(const std::string& key);
  void setMeta(const std::string& key, const std::string& value);
  // Drops every row of every table (before a fresh seed).
  void clearAll();
  // Replaces the whole database with a copy of the one at `path`; false when that cannot be read.
  bool copyFrom(const std::string& path);
  // Moves every time the data keeps (its tables' created_at columns) by `seconds`.
  bool moveTimesBy(int64_t seconds);

  // Bumped by every write that changes what a user or status renders as.
  uint64_t generation() const { return generation_; }
  // The open database, for endpoint groups that keep tables of their own beside these.
  sqlite3* handle() const { return db_; }

  // Users.
  bool insertUser(const UserRecord& user);
  std::optional<UserRecord> userById(int64_t id);
  std::optional<UserRecord> userByScreenName(const std::string& screenName);
  std::vector<UserRecord> allUsers();
  bool updateUser(const UserRecord& user);
  UserCounts countsOf(int64_t userId);
  // Batch forms for rendering a page of statuses: one query each, whatever the page's size.
  std::vector<UserRecord> usersByIds(const std::vector<int64_t>& ids);
  std::vector<UserRecord> usersByScreenNames(const std::vector<std::string>& names);
  std::map<int64_t, UserCounts> countsOfUsers(const std::vector<int64_t>& ids);
  std::vector<uint64_t> favoritedAmong(int64_t userId, const std::vector<uint64_t>& statusIds);
  // The statuses among statusIds that the user has retweeted.
  std::vector<uint64_t> retweetedAmong(int64_t userId, const std::vector<uint64_t>& statusIds);
  std::map<uint64_t, int64_t> retweetCounts(const std::vector<uint64_t>& statusIds);
  std::vector<int64_t> followedAmong(int64_t follower, const std::vector<int64_t>& userIds);
  std::vector<PlaceRecord> placesByIds(const std::vector<std::string>& ids);
  std::optional<StatusRecord> latestStatusOf(int64_t userId);

  // Statuses.
  bool insertStatus(const StatusRecord& status, const std::vector<int64_t>& mentionedUserIds);
  std::optional<StatusRecord> statusById(uint64_t id);
  // The statuses that exist among ids, in no particular order.
  std::vector<StatusRecord> statusesByIds(const std::vector<uint64_t>& ids);
  bool deleteStatus(uint64_t id);  // also its retweets, favourites and mentions
  uint64_t maxStatusId();
  int64_t retweetCount(uint64_t statusId);
  std::optional<StatusRecord> retweetBy(int64_t userId, uint64_t statusId);

  std::vector<StatusRecord> homeTimeline(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> mentions(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> userTimeline(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> publicTimeline(const Paging& paging);
  std::vector<StatusRecord> listTimeline(int64_t listId, const Paging& paging);
  std::vector<StatusRecord> retweetedBy(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> retweetedTo(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> retweetsOf(int64_t userId, const Paging& paging);
  std::vector<StatusRecord> favoritesOf(int64_t userId, const Paging& paging);
  // Every original (non-retweet) status, newest first, for the search filter.
  std::vector<StatusRecord> originalStatuses(uint64_t sinceId, uint64_t maxId, size_t limit);

  // Follows, favourites, blocks.
  bool follow(int64_t follower, int64_t followee, int64_t at);
  bool unfollow(int64_t follower, int64_t followee);
  bool isFollowing(int64_t follower, int64_t followee);
  std::vector<int64_t> followeeIds(int64_t userId, int64_t offset, int64_t limit);
  std::vector<int64_t> followerIds(int64_t userId, int64_t offset, int64_t limit);
  bool addFavorite(int64_t userId, uint64_t statusId, int64_t at);
  bool removeFavorite(int64_t userId, uint64_t statusId);
  bool isFavorite(int64_t userId, uint64_t statusId);
  bool block(int64_t userId, int64_t blockedId);
  bool unblock(int64_t userId, int64_t blockedId);
  bool isBlocking(int64_t userId, int64_t blockedId);
  bool reportSpam(int64_t userId, int64_t reportedId, int64_t at);

  // Lists.
  bool insertList(const ListRecord& list);
  bool updateList(const ListRecord& list);
  bool deleteList(int64_t listId);
  std::optional<ListRecord> listById(int64_t listId);
  std::optional<ListRecord> listBySlug(int64_t ownerId, const std::string& slug);
  std::vector<ListRecord> listsOwnedBy(int64_t ownerId, int64_t offset, int64_t limit);
  std::vector<ListRecord> listsSubscribedBy(int64_t userId, int64_t offset, int64_t limit);
  std::vector<ListRecord> listsWithMember(int64_t userId, int64_t offset, int64_t limit);
  int64_t maxListId();
  bool addListMember(int64_t listId, int64_t userId, int64_t at);
  bool removeListMember(int64_t listId, int64_t userId);
  bool isListMember(int64_t listId, int64_t userId);
  bool subscribeList(int64_t listId, int64_t userId, int64_t at);
  bool unsubscribeList(int64_t listId, int64_t userId);
  bool isListSubscriber(int64_t listId, int64_t userId);
  std::vector<int64_t> listMemberIds(int64_t listId, int64_t offset, int64_t limit);
  std::vector<int64_t> listSubscriberIds(int64_t listId, int64_t offset, int64_t limit);
  int64_t listMemberCount(int64_t listId);
  int64_t listSubscriberCount(int64_t listId);

  // Direct messages.
  bool insertMessage(const MessageRecord& message);
  std::optional<MessageRecord> messageById(uint64_t id);
  std::vector<MessageRecord> messagesReceived(int64_t userId, const Paging& paging);
  std::vector<MessageRecord> messagesSent(int64_t userId, const Paging& paging);
  // Hides the message from the given participant; false when the user is neither side.
  bool deleteMessageFor(uint64_t id, int64_t userId);
  uint64_t maxMessageId();

  // Saved searches.
  bool insertSavedSearch(const SavedSearchRecord& search);
  std::vector<SavedSearchRecord> savedSearchesOf(int64_t userId);
  std::optional<SavedSearchRecord> savedSearchById(uint64_t id);
  bool deleteSavedSearch(uint64_t id);
  uint64_t maxSavedSearchId();

  // Places.
  bool insertPlace(const PlaceRecord& place);
  std::optional<PlaceRecord> placeById(const std::string& id);
  std::vector<PlaceRecord> allPlaces();

  // The outside services' data.
  bool insertUpload(const UploadRecord& upload);
  std::optional<UploadRecord> uploadByCode(const std::string& host, const std::string& code);
  bool updateUpload(const UploadRecord& upload);
  bool insertShortLink(const ShortLinkRecord& link);
  std::optional<ShortLinkRecord> shortLinkByCode(const std::string& service, const std::string& code);
  std::optional<ShortLinkRecord> shortLinkByUrl(const std::string& service, const std::string& longUrl);
  bool insertLongText(const LongTextRecord& text);
  std::optional<LongTextRecord> longTextById(const std::string& id);
  bool insertSavedLink(const SavedLinkRecord& link);
  std::vector<SavedLinkRecord> savedLinksOf(const std::string& service, const std::string& account);

  // OAuth tokens.
  bool insertToken(const TokenRecord& token);
  std::optional<TokenRecord> tokenByKey(const std::string& token);
  std::optional<TokenRecord> accessTokenFor(const std::string& consumerKey, int64_t userId);
  bool authorizeToken(const std::string& token, int64_t userId, const std::string& verifier);
  bool deleteToken(const std::string& token);
  void deleteRequestTokensOlderThan(int64_t time);

 private:
  Statement& prepare(const std::string& sql);
  bool exec(const std::string& sql);
  void changed() { ++generation_; }
  std::vector<StatusRecord> statusQuery(const std::string& where, const std::vector<int64_t>& args,
                                        const Paging& paging);
  std::vector<ListRecord> listQuery(const std::string& where, int64_t arg, int64_t offset, int64_t limit);
  std::vector<MessageRecord> messageQuery(const std::string& where, int64_t arg, const Paging& paging);
  std::vector<int64_t> idQuery(const std::string& sql, int64_t arg, int64_t offset, int64_t limit);
  int64_t scalar(const std::string& sql, int64_t arg);
  bool pairChange(const std::string& sql, int64_t a, int64_t b);
  bool pairChangeAt(const std::string& sql, int64_t a, int64_t b, int64_t at);
  bool pairExists(const std::string& sql, int64_t a, int64_t b);

  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Statement>> statements_;
  uint64_t generation_ = 1;
};

}  // namespace veltrin::service
