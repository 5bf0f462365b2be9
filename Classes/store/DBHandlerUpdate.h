#pragma once
// The database handler: every screen reads and writes local data through it. It owns the cache file
// "veltrin13.sql" in the caches folder, kept open for the life of the process, and the accounts-and-drafts
// file "accounts_drafts.db" in the documents folder, opened for each call (0600, in a 0700 folder, since it
// holds tokens and passwords). A failing write writes nothing and reports nothing; a query on a file that
// did not open returns nothing, and the reads of accounts and drafts say so through their error. Both files
// keep a write-ahead log, so a read sees the last commit while another connection writes. Every statement
// binds its values; no SQL is built from text that comes from outside.
//
// The cache connection is shared with the account-switch thread: the connection's lock makes a colliding
// call wait, and the load* operations fill new containers that the main thread swaps in; the get*
// operations append to the shared lists of the application delegate (StoreAppServices).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/store/DecodedText.h"
#include "Classes/store/MyDraft.h"
#include "Classes/store/SQLDatabase.h"
#include "Classes/store/StatusColumns.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UserAccount.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class DBHandlerUpdate {
 public:
  using Value = platform::foundation::Value;
  using Data = platform::foundation::Data;
  using Image = platform::graphics::Image;
  // The whole body at a URL, fetched synchronously; nullopt when the fetch failed.
  using AvatarFetcher = std::function<std::optional<Data>(const std::string& url)>;

  static constexpr const char* kCacheFileName = "veltrin13.sql";
  static constexpr const char* kAccountsFileName = "accounts_drafts.db";
  static constexpr const char* kIndexingScript = "indexingupdate.sql";
  static constexpr const char* kAccountsScript = "accounts_drafts_scripts.sql";
  static constexpr int kRestoredTimelineLimit = 50;
  static constexpr int kKeptAfterCleaning = 300;
  // The error the reads give when a file could not be read: kUnreadable while it is not to be had (busy
  // beyond the retries as another connection keeps it, not opening, an I/O fault), kDamaged for an
  // accounts file whose contents will not read later either (not a database, damaged, without its table).
  static constexpr const char* kErrorDomain = "DBHandlerUpdate";
  static constexpr int kUnreadable = 1;
  static constexpr int kDamaged = 2;

  // Places the cache file when needed (from the template, or moved from the documents folder) and opens it.
  DBHandlerUpdate();
  ~DBHandlerUpdate();
  DBHandlerUpdate(const DBHandlerUpdate&) = delete;
  DBHandlerUpdate& operator=(const DBHandlerUpdate&) = delete;

  static std::string cacheFilePath();
  static std::string oldCacheFilePath();
  static std::string accountsFilePath();

  // --- Files, migration and the main connection
  void createEditableCopyOfDatabaseIfNeeded();
  void executeIndexingScripts(const std::string& path);
  void moveAccountsAndDrafts(const std::string& path);
  // true when the cache file is open. A file that does not open or is not a cache database is moved aside
  // and made again from the template; the accounts-and-drafts file is never touched by that.
  bool openDB();
  void closeDB();
  void startTransaction();
  void commitTransaction();
  // Drops the stored account avatars, compacts the cache file and empties the image cache of every image
  // that nothing else holds.
  void doVacuum();
  SQLDatabase* db() const { return db_.get(); }

  // --- Timeline cache: storing and restoring
  void storeTweet(const std::string& account, const StatusRecord& status);
  void storeMention(const std::string& account, const StatusRecord& status);
  void storeFave(const std::string& account, const StatusRecord& status);
  void storeTweet(const std::string& account, const StatusColumns& row);
  void storeMention(const std::string& account, const StatusColumns& row);
  void storeFave(const std::string& account, const StatusColumns& row);
  // The stored rows as the loaders read them: home and mentions newest first (at most 50, each gap row
  // directly below the status it was made under, no gap row at either end), favourites in stored order.
  std::vector<StatusColumns> storedTweetRows(const std::string& account);
  std::vector<StatusColumns> storedMentionRows(const std::string& account);
  std::vector<StatusColumns> storedFaveRows(const std::string& account);
  // New lists of tweet objects built from those rows (any thread).
  TimelineList loadStoredTweets(const std::string& account);
  TimelineList loadStoredMentions(const std::string& account);
  TimelineList loadStoredFaves(const std::string& account);
  // Append to the delegate's statuses, mentions and favorites.
  void getStoredTweets(const std::string& account);
  void getStoredMentions(const std::string& account);
  void getStoredFaves(const std::string& account);

  // --- Timeline cache: marks, deletions and house cleaning
  void markTweetAsRead(const StatusRecord& status, const std::string& account);
  void markTweetAsRead2(const std::string& statusIDText);
  void markAllTweetsRead(const std::string& account);
  void markMentionAsRead(const StatusRecord& status, const std::string& account);
  void markMentionAsRead2(const std::string& statusIDText);
  void markAllMentionsRead(const std::string& account);
  // A favourite is the active account's own (the delegate's activeUsername): marking and unmarking touch
  // that account's rows in the home and mention tables, and deleteFave its Favorites row; other accounts
  // holding the same status keep theirs. Without an active account they change nothing.
  void markAsFaved(const StatusRecord& status);
  // Stores the favourite mark (0 or 1) wherever the active account holds the status.
  void setFavorite(std::uint64_t statusID, int favorited);
  void deleteGapTweet(const StatusRecord& gap);
  void deleteGapMention(const StatusRecord& gap);
  void deleteGapTweet(std::uint64_t gapID);
  void deleteGapMention(std::uint64_t gapID);
  void deleteTweet(std::uint64_t statusID);
  void deleteFave(std::uint64_t statusID);
  void deleteMention(std::uint64_t statusID);
  // Keeps the account's newest 300 rows of the home and mention tables (each only when the delegate's
  // in-memory list of it is not empty).
  void houseCleaning(const std::string& account);
  // Removes the home-timeline rows of that status number. Nothing in the program calls it.
  void clearOldAccountTweets(std::int64_t number);
  // Kept for callers of the store's interface; they do nothing.
  void storeRecentFaves(const Value&) {}
  void updateAccountsOrders() {}

  // --- Direct messages
  struct StoredMessages {
    MessageList messages;
    std::vector<int> readFlags;  // received: readornot of each message; sent: empty
  };
  void storeDM(const std::string& account, const Value& message);
  void storeDMSent(const std::string& account, const Value& message);
  StoredMessages loadStoredDMs(const std::string& account);
  StoredMessages loadStoredDMsSent(const std::string& account);
  void getStoredDMs(const std::string& account);
  void getStoredDMsSent(const std::string& account);
  void markDMAsRead(const Value& message, const std::string& account);
  void markAllDMsRead(const std::string& account);
  void deleteDM(std::uint64_t messageID);
  void deleteDMReceived(std::uint64_t messageID);

  // --- Accounts
  // Replaces the synchronous download of avatars (tests fetch from memory).
  void setAvatarFetcher(AvatarFetcher fetcher) { avatarFetcher_ = std::move(fetcher); }
  // The body of a 200 reply at `url`, fetched on the calling thread; nullopt on any failure.
  static std::optional<Data> downloadAvatar(const std::string& url);
  // An empty list and `error` set when the file could not be read (the list read so far is not the whole).
  AccountList loadAccounts(platform::foundation::Error* error = nullptr);
  // What keeping a damaged accounts file aside came to.
  struct KeptAccountsFile {
    enum class Outcome {
      Kept,       // kept aside as `path`, and a new file with the schema is in its place
      NotNeeded,  // the file reads now (another start kept it aside first): nothing was kept
      NotMoved,   // the file could not be kept aside, or is not to be had now: everything is as it was
      NoNewFile,  // no usable new file could be made (a full disk): the file is back where it was
    };
    Outcome outcome = Outcome::NotMoved;
    std::string path;
  };
  // Keeps a damaged accounts-and-drafts file, with its log and index, aside next to it as
  // "accounts_drafts.db.unreadable" (then "…unreadable-2" and on; 0600) and puts a new one with the
  // schema in its place. Keeping aside never replaces a file, not even one another start keeps aside at
  // the same moment, and one start at a time keeps aside. The IDs of the drafts' attachments in the cache file
  // are listed beside the kept file ("….drafts"): while it is there, the sweep of orphans leaves them.
  KeptAccountsFile keepAccountsFileAside();
  // The suffix of the list of attachment IDs kept for a file kept aside.
  static constexpr const char* kKeptDraftsSuffix = ".drafts";
  void getAccounts(platform::foundation::Error* error = nullptr);
  void saveAccount(const Value& user, const std::string& password, int oauthEnabled);
  void updateAccount(const Value& user);
  void updateOauthStatus(const std::string& screenName);
  void updateAccountTokenInfo(const std::string& tokenText, const std::string& screenName);
  void deleteAccount(const std::string& screenName, bool justUpdate);
  void doProfileUpdates(const DecodedText& name, const DecodedText& bio, const DecodedText& url,
                        const DecodedText& location);
  // Scales an avatar larger than 72 on a side so its shorter side is 72 and cuts the centre 72×72.
  static Image resizeImage(const Image& image) { return resizeImage(image, 72); }
  // The image in a 72×72 square with corners of radius 3 (transparent outside).
  static Image convertImage(const Image& image) { return convertImage(image, 72); }
  // The same for a square of another side (the retweeter's small avatar).
  static Image resizeImage(const Image& image, double side);
  static Image convertImage(const Image& image, double side);

  // --- Drafts
  // Answers the new draft's ID, 0 when it was not stored.
  long long storeDraftForAccount(int tweetType, const std::string& text, const std::optional<std::string>& sentTo,
                                 std::uint64_t inReplyToID, const MyDraft::ImageList& images,
                                 const MyDraft::URLList& videos, const std::string& account);
  // The same off the main thread: the pictures are encoded and the rows written on a worker, then `done`
  // runs on the main loop with the new draft's ID (0 when it was not stored). Needs no handler: the worker
  // opens the two files itself.
  static void storeDraftForAccountInBackground(int tweetType, std::string text, std::optional<std::string> sentTo,
                                               std::uint64_t inReplyToID, MyDraft::ImageList images,
                                               MyDraft::URLList videos, std::string account,
                                               std::function<void(long long draftID)> done);
  // An empty list and `error` set when either file could not be read.
  std::vector<std::shared_ptr<MyDraft>> getDraftsForAccount(const std::string& account,
                                                            platform::foundation::Error* error = nullptr);
  void deleteDraft(long long draftID);
  // Removes attachment rows that no stored draft owns: those of a store cut short, or of a deleted
  // account's drafts; those of a save still in flight (which holds its ID's lock) and those of the drafts
  // of an accounts file kept aside stay. Run by every new handler.
  void removeOrphanedAttachments();

  // --- Friends and the avatar store
  using ContactGroups = std::map<std::string, std::vector<std::shared_ptr<UserAccount>>>;
  bool containsContact(const std::string& screenName, const std::string& account);
  void storeContact(const UserAccount& contact, const std::string& account);
  void removeContact(const UserAccount& contact, const std::string& account);
  ContactGroups getContacts(const std::string& account);
  // The group key of a screen name: its first character, upper-cased.
  static std::string contactGroupKey(const std::string& screenName);
  std::vector<std::shared_ptr<UserAccount>> returnFilteredContacts(const std::string& term, const std::string& account);
  std::string randomContacts(const std::string& account, int count);
  Image getImageFromDB(const std::string&) { return Image(); }
  void insertImageIntoDB(const Image&, const std::string&) {}

 private:
  // A new connection to the accounts-and-drafts file (made 0600 in a 0700 folder), or nullptr and, when
  // asked for, the reason in SQLite's words.
  static std::unique_ptr<SQLDatabase> openAccountsDB();
  // `failureCode` receives SQLite's code of the failure.
  static std::unique_ptr<SQLDatabase> openAccountsDB(const std::string& path, std::string* failure = nullptr,
                                                     int* failureCode = nullptr);
  struct DraftFiles {
    std::string cache, accounts;
    std::function<bool()> giveUp;  // true once the save must stop and write nothing; empty: never
  };
  // Draft saves reserve their ID with RETURNING, which SQLite has from 3.35 on.
  static constexpr int kDraftSQLiteMinimum = 3035000;
  // A save on a worker can wait for the files longer than the main thread may: about a second or more.
  static constexpr int kDraftBusyRetries = 50000;
  // Removing the rows of a save that could not finish: as long as a main-thread write waits.
  static constexpr int kCleanUpBusyRetries = 10000;
  // The PNG data of every picture; nullopt when the save gave up on the way.
  static std::optional<std::vector<Data>> encodePictures(const MyDraft::ImageList& images,
                                                         const std::function<bool()>& giveUp = {});
  // A new draft ID, past every ID the drafts table has given and `past`, recorded in the file at once so
  // that no other save takes it; 0 when the file could not be written.
  static long long reserveDraftID(SQLDatabase& file, long long past);
  // Stores a draft whose pictures are encoded already, through connections of its own to the two files.
  static long long writeDraft(const DraftFiles& files, int tweetType, const std::string& text,
                              const std::optional<std::string>& sentTo, std::uint64_t inReplyToID,
                              std::vector<Data> pictures, const MyDraft::URLList& videos, const std::string& account);
  static void removeAttachments(SQLDatabase& cache, long long draftID);
  // Sets `error` (when asked for) to say that `what` could not be read, with `code`.
  static void reportUnreadable(platform::foundation::Error* error, const std::string& what, int code = kUnreadable);
  // Runs the accounts script on a file that reads as a database but has no accounts table (a first start
  // that ended before its schema, or one still making it): true when the table is there afterwards,
  // false when it could not be made (no room); nullopt for a file that has the table or does not read.
  static std::optional<bool> giveAccountsSchema(SQLDatabase& file);
  // The draft IDs whose attachments files kept aside still own.
  static std::set<long long> keptAsideDraftIDs();
  void placeFromTemplate(const std::string& path);
  bool isUsableCacheFile();
  void moveAsideAndRecreate(const std::string& path);
  bool update(const std::string& sql, const std::vector<Value>& args = {},
              const std::vector<std::string>& unsignedArgs = {});
  void storeStatusRow(const char* sql, const std::string& account, const StatusColumns& row);
  void storeStatusRow(const char* sql, const std::string& account, const StatusRecord& status);
  std::vector<StatusColumns> readStatusRows(const std::string& sql, const std::string& account, bool hasRetweetColumns);
  TimelineList buildTimeline(const std::vector<StatusColumns>& rows, bool retweetShape, bool allRead);
  void storeMessage(const char* sql, const std::string& account, const Value& message, bool received);
  StoredMessages loadMessages(const char* sql, const std::string& account, bool received);
  std::optional<Data> fetchAvatar(const std::string& url) const;
  static Image shapeAvatar(const std::optional<Data>& bytes);

  std::unique_ptr<SQLDatabase> db_;
  AvatarFetcher avatarFetcher_;
};

}  // namespace veltrin
