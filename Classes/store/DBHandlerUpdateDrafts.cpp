// The drafts store: a draft's row in the accounts-and-drafts file, its attachments in the cache file, one
// row per image or video found by the draft's ID (rows of the older layout, one per kind with the row id
// equal to the draft ID, are found the same way).
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include <sqlite3.h>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/DraftIDLock.h"
#include "Classes/store/DraftSaves.h"
#include "Classes/store/SQLResultSet.h"
#include "platform/foundation/Log.h"

namespace veltrin {

using platform::foundation::URL;
using platform::foundation::Value;
using platform::graphics::Image;

namespace {

// Attachments keep the file path of a video; a path reads back as a file URL.
std::optional<URL> videoURL(const std::string& text) {
  if (text.starts_with("/")) return URL::parse("file://" + text);
  return URL::parse(text);
}

std::string videoText(const URL& url) { return url.scheme() == "file" || url.scheme().empty() ? url.path() : url.absoluteString(); }

// The largest number the query's first column gives; 0 when it gives none.
long long largest(SQLDatabase& file, const char* sql) {
  auto rows = file.executeQuery(sql);
  long long value = rows && rows->next() ? rows->longLongIntForColumnIndex(0) : 0;
  if (rows) rows->close();
  return value;
}

}  // namespace

// The draft's ID is reserved first, in the accounts file's sequence of draft IDs by one statement that
// commits on its own, so two saves never take one ID and neither waits for the other's photos. Each file
// is then locked only for its own writes: the attachments in one transaction of the cache file, committed
// first, then the draft's row in one of the accounts file. Between the two the save holds its ID's lock
// (DraftIDLock), so a sweep of attachments without a draft leaves them alone. A process that ends between
// the two commits leaves attachment rows without their draft and lets go of the lock: the next sweep
// removes them. There is never a draft without its attachments; an ID reserved for a save that wrote
// nothing is skipped. The ID goes past every ID the drafts table has given and every ID an attachment
// row carries.
long long DBHandlerUpdate::storeDraftForAccount(int tweetType, const std::string& text,
                                                const std::optional<std::string>& sentTo, std::uint64_t inReplyToID,
                                                const MyDraft::ImageList& images, const MyDraft::URLList& videos,
                                                const std::string& account) {
  // Encoded before the transaction, which then holds the files only as long as the writing takes.
  return writeDraft(DraftFiles{cacheFilePath(), accountsFilePath(), {}}, tweetType, text, sentTo, inReplyToID,
                    *encodePictures(images), videos, account);
}

void DBHandlerUpdate::storeDraftForAccountInBackground(int tweetType, std::string text, std::optional<std::string> sentTo,
                                                       std::uint64_t inReplyToID, MyDraft::ImageList images,
                                                       MyDraft::URLList videos, std::string account,
                                                       std::function<void(long long draftID)> done) {
  // Encoding a photo and syncing two files take longer than a frame: the main thread only hands over
  // copies and hears the answer. The worker writes through connections of its own, so nothing it does
  // runs inside a transaction the main thread has open on the shared cache connection; it needs nothing
  // of the program but the two paths, found here. A quit waits for it only so long: then it gives up.
  DraftFiles files{cacheFilePath(), accountsFilePath(), &DraftSaves::givingUp};
  DraftSaves::start([=, images = std::move(images), videos = std::move(videos),
                     done = std::move(done)]() -> std::function<void()> {
    long long draftID = 0;
    if (auto pictures = encodePictures(images, files.giveUp))
      draftID = writeDraft(files, tweetType, text, sentTo, inReplyToID, std::move(*pictures), videos, account);
    return [done, draftID] {
      if (done) done(draftID);
    };
  });
}

std::optional<std::vector<DBHandlerUpdate::Data>> DBHandlerUpdate::encodePictures(const MyDraft::ImageList& images,
                                                                                  const std::function<bool()>& giveUp) {
  std::vector<Data> pictures;
  for (const Image& image : images) {
    if (giveUp && giveUp()) return std::nullopt;
    if (auto png = image.encodePNG(); !png.empty()) pictures.push_back(std::move(png));
  }
  return pictures;
}

long long DBHandlerUpdate::reserveDraftID(SQLDatabase& file, long long past) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto rows = file.executeQuery(
        "UPDATE sqlite_sequence SET seq = max(seq, ifnull((SELECT max(dID) FROM drafts), 0), ?) + 1 "
        "WHERE name = 'drafts' RETURNING seq",
        {Value(past)});
    if (!rows) return 0;
    const bool reserved = rows->next();
    const long long draftID = reserved ? rows->longLongIntForColumnIndex(0) : 0;
    if (reserved) rows->next();  // the statement's end, where it commits
    if (rows->failed()) return 0;
    if (reserved) return draftID;
    // The sequence gets its row with the table's first insert: a file that never held a draft gets it here.
    if (!file.executeUpdate("INSERT INTO sqlite_sequence (name, seq) SELECT 'drafts', 0 "
                            "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'drafts')"))
      return 0;
  }
  return 0;
}

long long DBHandlerUpdate::writeDraft(const DraftFiles& files, int tweetType, const std::string& text,
                                      const std::optional<std::string>& sentTo, std::uint64_t inReplyToID,
                                      std::vector<Data> pictures, const MyDraft::URLList& videos,
                                      const std::string& account) {
  auto givenUp = [&] { return files.giveUp && files.giveUp(); };
  // Says why in the log (the files' own words, never what the draft holds) and stores nothing.
  auto notSaved = [&](const std::string& cause) {
    platform::foundation::log("Draft not saved: " + (givenUp() ? "the program quit while it waited for the files" : cause));
    return 0LL;
  };
  if (sqlite3_libversion_number() < kDraftSQLiteMinimum)
    return notSaved(std::string("draft saves need SQLite 3.35 or later, and this is ") + sqlite3_libversion());
  std::unique_ptr<SQLDatabase> cache;
  std::string cacheFailure = "it is missing";
  if (std::filesystem::exists(files.cache)) {
    cache = SQLDatabase::databaseWithPath(files.cache);
    if (!cache->open()) {
      cacheFailure = "it does not open";
      cache.reset();
    }
  }
  const bool hasAttachments = !pictures.empty() || !videos.empty();
  if (hasAttachments && !cache) return notSaved("the cache file, which keeps its attachments: " + cacheFailure);
  std::string accountsFailure;
  auto file = openAccountsDB(files.accounts, &accountsFailure);
  if (!file) return notSaved("the accounts file: " + accountsFailure);
  for (SQLDatabase* connection : {cache.get(), file.get()}) {
    if (!connection) continue;
    connection->setBusyRetryTimeout(kDraftBusyRetries);
    connection->setGiveUpWhen(files.giveUp);
  }

  long long past = 0;
  if (cache) {
    past = std::max(largest(*cache, "SELECT max(dID) FROM ImageAttachments"),
                    largest(*cache, "SELECT max(dID) FROM VideoAttachments"));
  }
  if (givenUp()) return notSaved("");
  const long long draftID = reserveDraftID(*file, past);
  if (draftID == 0) return notSaved("no draft ID could be reserved in the accounts file: " + file->lastErrorMessage());

  // Held until the draft's row is in or its attachments are gone again: the sweep of attachments no
  // draft owns passes over them meanwhile, in this process or another.
  std::optional<DraftIDLock> inFlight;
  if (hasAttachments) {
    inFlight.emplace(files.accounts, draftID, DraftIDLock::Mode::Wait);
    if (!inFlight->held()) return notSaved("the draft's ID could not be locked: " + inFlight->failure());
    if (!cache->beginTransaction()) return notSaved("the cache file: " + cache->lastErrorMessage());
    bool written = true;
    for (auto& png : pictures) {
      written = !givenUp() && cache->executeUpdate("INSERT INTO ImageAttachments (dID, image) VALUES(?, ?)", nullptr,
                                                   {Value(draftID), Value(std::move(png))});
      if (!written) break;
    }
    for (auto video = videos.begin(); written && video != videos.end(); ++video) {
      written = cache->executeUpdate("INSERT INTO VideoAttachments (dID, videoUrl) VALUES(?, ?)", nullptr,
                                     {Value(draftID), Value(videoText(*video))});
    }
    if (!written || givenUp() || !cache->commit()) {
      const std::string cause = "its attachments could not be written to the cache file: " + cache->lastErrorMessage();
      cache->rollback();
      return notSaved(cause);
    }
  }

  const bool stored =
      !givenUp() && file->beginTransaction() &&
      file->executeUpdate(
          "INSERT INTO drafts (dID, tweetType, tweetText, account, sentTo, inReplyToID) VALUES (?, ?, ?, ?, ?, ?);",
          nullptr, {Value(draftID), Value(tweetType), Value(text), Value(account), Value(sentTo.value_or(""))},
          {std::to_string(inReplyToID)}) &&
      file->commit();
  if (stored) return draftID;
  const std::string cause = "its row could not be written to the accounts file: " + file->lastErrorMessage();
  if (file->inTransaction()) file->rollback();
  if (hasAttachments) {
    // Only this save has rows under its ID: they go alone, past any give-up, as a main-thread write waits.
    cache->setGiveUpWhen({});
    cache->setBusyRetryTimeout(kCleanUpBusyRetries);
    removeAttachments(*cache, draftID);
  }
  return notSaved(cause);
}

void DBHandlerUpdate::removeAttachments(SQLDatabase& cache, long long draftID) {
  cache.executeUpdate("DELETE from ImageAttachments where dID = ?", nullptr, {Value(draftID)});
  cache.executeUpdate("DELETE from VideoAttachments where dID = ?", nullptr, {Value(draftID)});
}

void DBHandlerUpdate::removeOrphanedAttachments() {
  if (!db_) return;
  auto file = openAccountsDB();
  if (!file) return;  // without the drafts, no attachment can be known to be an orphan
  auto rows = file->executeQuery("SELECT dID FROM drafts");
  if (!rows) return;
  std::set<long long> drafts;
  while (rows->next()) drafts.insert(rows->longLongIntForColumnIndex(0));
  rows->close();
  // The drafts of an accounts file kept aside are no orphans: it may be put back.
  const std::set<long long> keptAside = keptAsideDraftIDs();
  std::set<long long> orphans;
  if (auto attached = db_->executeQuery("SELECT dID FROM ImageAttachments UNION SELECT dID FROM VideoAttachments")) {
    while (attached->next()) {
      long long id = attached->longLongIntForColumnIndex(0);
      if (!drafts.count(id) && !keptAside.count(id)) orphans.insert(id);
    }
    attached->close();
  }
  const std::string accountsPath = accountsFilePath();
  for (long long id : orphans) {
    // A save in flight holds its ID's lock until its row is in: its attachments are not orphans. Once the
    // lock is had, no save can be between its attachments and its row; the row may have come meanwhile.
    DraftIDLock idle(accountsPath, id, DraftIDLock::Mode::IfFree);
    if (!idle.held()) continue;
    auto row = file->executeQuery("SELECT 1 FROM drafts WHERE dID = ?", {Value(id)});
    const bool owned = !row || row->next() || row->failed();
    if (row) row->close();
    if (!owned) removeAttachments(*db_, id);
  }
}

std::vector<std::shared_ptr<MyDraft>> DBHandlerUpdate::getDraftsForAccount(const std::string& account,
                                                                           platform::foundation::Error* error) {
  std::vector<std::shared_ptr<MyDraft>> drafts;
  auto unreadable = [&](const char* what) {
    reportUnreadable(error, what);
    return std::vector<std::shared_ptr<MyDraft>>();
  };
  auto file = openAccountsDB();
  if (!file) return unreadable("drafts");
  auto rows = file->executeQuery("SELECT dID, tweetType, sentTo, tweetText, inReplyToID FROM drafts where account = ?",
                                 {Value(account)});
  if (!rows) return unreadable("drafts");
  while (rows->next()) {
    long long draftID = rows->longLongIntForColumnIndex(0);
    auto images = std::make_shared<MyDraft::ImageList>();
    auto videos = std::make_shared<MyDraft::URLList>();
    if (db_) {
      auto imageRows = db_->executeQuery("SELECT image FROM ImageAttachments where dID = ? ORDER BY rowid", {Value(draftID)});
      while (imageRows && imageRows->next()) {
        auto bytes = imageRows->dataForColumnIndex(0);
        Image image = bytes ? Image::decode(*bytes) : Image();
        if (!image.isNull()) images->push_back(std::move(image));
      }
      auto videoRows = db_->executeQuery("SELECT videoUrl FROM VideoAttachments where dID = ? ORDER BY rowid", {Value(draftID)});
      while (videoRows && videoRows->next()) {
        auto text = videoRows->stringForColumnIndex(0);
        if (auto url = text ? videoURL(*text) : std::nullopt) videos->push_back(std::move(*url));
      }
      // A draft shown without the photos it has would be saved again without them.
      if (!imageRows || imageRows->failed() || !videoRows || videoRows->failed()) return unreadable("draft attachments");
    }
    drafts.push_back(std::make_shared<MyDraft>(draftID, rows->intForColumnIndex(1),
                                               rows->stringForColumnIndex(2).value_or(""),
                                               rows->stringForColumnIndex(3).value_or(""),
                                               rows->unsignedLongLongIntForColumnIndex(4), images, videos));
  }
  if (rows->failed()) return unreadable("drafts");
  rows->close();
  return drafts;
}

void DBHandlerUpdate::deleteDraft(long long draftID) {
  auto file = openAccountsDB();
  if (!file) return;
  file->executeUpdate("DELETE from drafts where dID = ? or rowid = ?", nullptr, {Value(draftID), Value(draftID)});
  // By draft ID only: in the row-per-attachment layout a row id may belong to another draft.
  if (db_) removeAttachments(*db_, draftID);
}

}  // namespace veltrin
