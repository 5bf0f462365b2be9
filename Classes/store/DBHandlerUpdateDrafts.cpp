// The drafts store: a draft's row in the accounts-and-drafts file, its attachments in the cache file, one
// row per image or video found by the draft's ID (rows of the older layout, one per kind with the row id
// equal to the draft ID, are found the same way).
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/DraftSaves.h"
#include "Classes/store/SQLResultSet.h"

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

// The draft's ID is chosen and every row written while both files are locked for writing (the cache file
// first, always in that order), so two saves at once can neither pick one ID nor mix their rows; a save
// that does not get both locks in time stores nothing. The cache file commits first: a process that ends
// between the two commits leaves attachment rows without their draft, which the next launch removes, and
// never a draft without its attachments. The ID goes past every ID the drafts table has given and every ID
// an attachment row carries.
long long DBHandlerUpdate::storeDraftForAccount(int tweetType, const std::string& text,
                                                const std::optional<std::string>& sentTo, std::uint64_t inReplyToID,
                                                const MyDraft::ImageList& images, const MyDraft::URLList& videos,
                                                const std::string& account) {
  // Encoded before the transaction, which then holds the files only as long as the writing takes.
  return writeDraft(DraftFiles{cacheFilePath(), accountsFilePath()}, tweetType, text, sentTo, inReplyToID,
                    encodePictures(images), videos, account);
}

void DBHandlerUpdate::storeDraftForAccountInBackground(int tweetType, std::string text, std::optional<std::string> sentTo,
                                                       std::uint64_t inReplyToID, MyDraft::ImageList images,
                                                       MyDraft::URLList videos, std::string account,
                                                       std::function<void(long long draftID)> done) {
  // Encoding a photo and syncing two files take longer than a frame: the main thread only hands over
  // copies and hears the answer. The worker writes through connections of its own, so nothing it does
  // runs inside a transaction the main thread has open on the shared cache connection; it needs nothing
  // of the program but the two paths, found here.
  DraftFiles files{cacheFilePath(), accountsFilePath()};
  DraftSaves::start([=, images = std::move(images), videos = std::move(videos),
                     done = std::move(done)]() -> std::function<void()> {
    long long draftID = writeDraft(files, tweetType, text, sentTo, inReplyToID, encodePictures(images), videos, account);
    return [done, draftID] {
      if (done) done(draftID);
    };
  });
}

std::vector<DBHandlerUpdate::Data> DBHandlerUpdate::encodePictures(const MyDraft::ImageList& images) {
  std::vector<Data> pictures;
  for (const Image& image : images) {
    if (auto png = image.encodePNG(); !png.empty()) pictures.push_back(std::move(png));
  }
  return pictures;
}

long long DBHandlerUpdate::writeDraft(const DraftFiles& files, int tweetType, const std::string& text,
                                      const std::optional<std::string>& sentTo, std::uint64_t inReplyToID,
                                      std::vector<Data> pictures, const MyDraft::URLList& videos,
                                      const std::string& account) {
  std::unique_ptr<SQLDatabase> cache;
  if (std::filesystem::exists(files.cache)) {
    cache = SQLDatabase::databaseWithPath(files.cache);
    cache->setBusyRetryTimeout(kDraftBusyRetries);
    if (!cache->open()) cache.reset();
  }
  const bool hasAttachments = !pictures.empty() || !videos.empty();
  if (hasAttachments && !cache) return 0;
  auto file = openAccountsDB(files.accounts);
  if (!file) return 0;
  file->setBusyRetryTimeout(kDraftBusyRetries);
  if (cache && !cache->beginTransaction()) return 0;
  if (!file->beginTransaction()) {
    if (cache) cache->rollback();
    return 0;
  }
  auto abandon = [&] {
    file->rollback();
    if (cache) cache->rollback();
    return 0LL;
  };

  long long draftID = std::max(largest(*file, "SELECT max(dID) FROM drafts"),
                               largest(*file, "SELECT seq FROM sqlite_sequence WHERE name = 'drafts'"));
  if (cache) {
    draftID = std::max({draftID, largest(*cache, "SELECT max(dID) FROM ImageAttachments"),
                        largest(*cache, "SELECT max(dID) FROM VideoAttachments")});
  }
  ++draftID;
  for (auto& png : pictures) {
    if (!cache->executeUpdate("INSERT INTO ImageAttachments (dID, image) VALUES(?, ?)", nullptr,
                              {Value(draftID), Value(std::move(png))}))
      return abandon();
  }
  for (const URL& video : videos) {
    if (!cache->executeUpdate("INSERT INTO VideoAttachments (dID, videoUrl) VALUES(?, ?)", nullptr,
                              {Value(draftID), Value(videoText(video))}))
      return abandon();
  }
  if (!file->executeUpdate(
          "INSERT INTO drafts (dID, tweetType, tweetText, account, sentTo, inReplyToID) VALUES (?, ?, ?, ?, ?, ?);",
          nullptr, {Value(draftID), Value(tweetType), Value(text), Value(account), Value(sentTo.value_or(""))},
          {std::to_string(inReplyToID)}))
    return abandon();
  if (cache && !cache->commit()) return abandon();
  if (!file->commit()) {
    file->rollback();
    // Past this ID no other save can pick, since its rows are in the cache file: they go alone.
    if (cache && hasAttachments) removeAttachments(*cache, draftID);
    return 0;
  }
  return draftID;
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
  std::set<long long> orphans;
  if (auto attached = db_->executeQuery("SELECT dID FROM ImageAttachments UNION SELECT dID FROM VideoAttachments")) {
    while (attached->next()) {
      long long id = attached->longLongIntForColumnIndex(0);
      if (!drafts.count(id)) orphans.insert(id);
    }
    attached->close();
  }
  for (long long id : orphans) removeAttachments(*db_, id);
}

std::vector<std::shared_ptr<MyDraft>> DBHandlerUpdate::getDraftsForAccount(const std::string& account) {
  std::vector<std::shared_ptr<MyDraft>> drafts;
  auto file = openAccountsDB();
  if (!file) return drafts;
  auto rows = file->executeQuery("SELECT dID, tweetType, sentTo, tweetText, inReplyToID FROM drafts where account = ?",
                                 {Value(account)});
  if (!rows) return drafts;
  while (rows->next()) {
    long long draftID = rows->longLongIntForColumnIndex(0);
    auto images = std::make_shared<MyDraft::ImageList>();
    auto videos = std::make_shared<MyDraft::URLList>();
    if (db_) {
      if (auto imageRows = db_->executeQuery("SELECT image FROM ImageAttachments where dID = ? ORDER BY rowid", {Value(draftID)})) {
        while (imageRows->next()) {
          auto bytes = imageRows->dataForColumnIndex(0);
          Image image = bytes ? Image::decode(*bytes) : Image();
          if (!image.isNull()) images->push_back(std::move(image));
        }
      }
      if (auto videoRows = db_->executeQuery("SELECT videoUrl FROM VideoAttachments where dID = ? ORDER BY rowid", {Value(draftID)})) {
        while (videoRows->next()) {
          auto text = videoRows->stringForColumnIndex(0);
          if (auto url = text ? videoURL(*text) : std::nullopt) videos->push_back(std::move(*url));
        }
      }
    }
    drafts.push_back(std::make_shared<MyDraft>(draftID, rows->intForColumnIndex(1),
                                               rows->stringForColumnIndex(2).value_or(""),
                                               rows->stringForColumnIndex(3).value_or(""),
                                               rows->unsignedLongLongIntForColumnIndex(4), images, videos));
  }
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
