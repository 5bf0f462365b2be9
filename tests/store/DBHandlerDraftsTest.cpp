// The drafts store: every attachment kept, IDs never reused, rows of the older layout still read, and a
// draft whole or absent after the process is killed while storing it.
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

#include "DBHandlerTestSupport.h"
#include "support/BoundedWait.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::foundation::URL;
using platform::graphics::Image;

Image solid(int side, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
  return Image::fromRGBA(side, side, rgba.data());
}

TEST_F(DBHandlerTest, ADraftKeepsEveryImageAndVideo) {
  const std::uint64_t replyTo = 18446744073709551610ull;
  long long id = handler->storeDraftForAccount(
      1, "reply with 'quotes' and 🎉", std::string("bob"), replyTo, {solid(8, 10), solid(9, 20)},
      {*URL::parse("file:///videos/clip%20one.mov")}, "ann");
  ASSERT_GT(id, 0);
  handler->storeDraftForAccount(0, "plain", std::nullopt, 0, {}, {}, "ann");
  handler->storeDraftForAccount(2, "other account", std::string("x"), 0, {}, {}, "bea");

  auto drafts = handler->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 2u);
  const MyDraft& reply = *drafts[0];
  EXPECT_EQ(reply.draftID(), id);
  EXPECT_EQ(reply.tweetType(), 1);
  EXPECT_EQ(reply.tweetText(), "reply with 'quotes' and 🎉");
  EXPECT_EQ(reply.sentToUsername(), "bob");
  EXPECT_EQ(reply.inReplyToID(), replyTo);
  ASSERT_EQ(reply.imageAttachments()->size(), 2u);
  EXPECT_EQ((*reply.imageAttachments())[0].pixelWidth(), 8);
  EXPECT_EQ((*reply.imageAttachments())[1].pixel(0, 0).r, 20);
  ASSERT_EQ(reply.videoAttachments()->size(), 1u);
  EXPECT_EQ((*reply.videoAttachments())[0].absoluteString(), "file:///videos/clip%20one.mov");

  const MyDraft& plain = *drafts[1];
  EXPECT_EQ(plain.sentToUsername(), "");
  EXPECT_EQ(plain.inReplyToID(), 0u);
  EXPECT_TRUE(plain.imageAttachments()->empty());
  EXPECT_TRUE(plain.videoAttachments()->empty());

  handler->deleteDraft(id);
  EXPECT_EQ(handler->getDraftsForAccount("ann").size(), 1u);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments"), 0);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM VideoAttachments"), 0);
}

TEST_F(DBHandlerTest, DraftIDsAreNotReused) {
  long long first = handler->storeDraftForAccount(0, "a", std::nullopt, 0, {solid(4, 1)}, {}, "ann");
  handler->deleteDraft(first);
  long long second = handler->storeDraftForAccount(0, "b", std::nullopt, 0, {}, {}, "ann");
  EXPECT_GT(second, first);
  EXPECT_TRUE(handler->getDraftsForAccount("ann")[0]->imageAttachments()->empty());
}

TEST_F(DBHandlerTest, AttachmentRowsOfTheOlderLayoutAreStillRead) {
  long long id = handler->storeDraftForAccount(0, "old", std::nullopt, 0, {}, {}, "ann");
  long long other = handler->storeDraftForAccount(0, "other", std::nullopt, 0, {solid(3, 3)}, {}, "ann");
  // One row per kind whose row id is the draft ID.
  auto png = solid(5, 50).encodePNG();
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO ImageAttachments (rowid, dID, image) VALUES (?, ?, ?)", nullptr,
                                           {Value(id + 100), Value(id), Value(png)}));
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO VideoAttachments (rowid, dID, videoUrl) VALUES (?, ?, ?)",
                                           nullptr, {Value(id), Value(id), Value("/var/v.mov")}));
  auto drafts = handler->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 2u);
  ASSERT_EQ(drafts[0]->imageAttachments()->size(), 1u);
  EXPECT_EQ((*drafts[0]->imageAttachments())[0].pixelWidth(), 5);
  ASSERT_EQ(drafts[0]->videoAttachments()->size(), 1u);
  EXPECT_EQ((*drafts[0]->videoAttachments())[0].path(), "/var/v.mov");

  // Deleting by draft ID leaves another draft's row whose row id happens to match alone.
  handler->deleteDraft(id);
  EXPECT_EQ(handler->getDraftsForAccount("ann")[0]->draftID(), other);
  EXPECT_EQ(handler->getDraftsForAccount("ann")[0]->imageAttachments()->size(), 1u);
}

TEST_F(DBHandlerTest, ADraftIsWholeOrAbsentAfterAKillWhileItIsStored) {
  const std::vector<Image> images = {solid(96, 1), solid(96, 2), solid(96, 3)};
  const MyDraft::URLList videos = {*URL::parse("file:///v/a.mov"), *URL::parse("file:///v/b.mov")};
  // How long one store takes here: the kills below land at points spread across one.
  auto started = std::chrono::steady_clock::now();
  handler->deleteDraft(handler->storeDraftForAccount(0, "timing", std::nullopt, 0, images, videos, "ann"));
  auto storeTime = std::chrono::steady_clock::now() - started;
  constexpr int kTrials = 16;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    handler.reset();
    int stored[2];
    ASSERT_EQ(pipe(stored), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Stores drafts until killed, telling the parent after each.
      close(stored[0]);
      DBHandlerUpdate writer;
      for (;;) {
        writer.storeDraftForAccount(0, "draft", std::nullopt, 0, images, videos, "ann");
        if (write(stored[1], "s", 1) != 1) _exit(0);
      }
    }
    close(stored[1]);
    // Killed after a few whole drafts, at a point inside the next one that moves from trial to trial.
    char done = 0;
    for (int i = 0; i <= trial % 3; ++i) ASSERT_EQ(read(stored[0], &done, 1), 1);
    auto killAt = std::chrono::steady_clock::now() + storeTime * trial / kTrials;
    while (std::chrono::steady_clock::now() < killAt) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(stored[0]);

    handler = std::make_unique<DBHandlerUpdate>();  // the next launch
    auto drafts = handler->getDraftsForAccount("ann");
    ASSERT_FALSE(drafts.empty());
    for (const auto& draft : drafts) {
      EXPECT_EQ(draft->imageAttachments()->size(), images.size()) << "draft " << draft->draftID();
      EXPECT_EQ(draft->videoAttachments()->size(), videos.size()) << "draft " << draft->draftID();
    }
    EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments"), static_cast<long long>(drafts.size() * images.size()));
    EXPECT_EQ(cacheScalar("SELECT count(*) FROM VideoAttachments"), static_cast<long long>(drafts.size() * videos.size()));
  }
}

// The connections that have started a BEGIN on the cache file: a store waiting for its write lock.
struct CacheLockWaiters {
  static CacheLockWaiters& shared() {
    static CacheLockWaiters waiters;
    return waiters;
  }
  static int trace(unsigned, void*, void* statement, void*) {
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(prepared);
    const char* file = sqlite3_db_filename(sqlite3_db_handle(prepared), "main");
    if (sql && file && strncasecmp(sql, "BEGIN", 5) == 0 &&
        std::string(file).ends_with(DBHandlerUpdate::kCacheFileName)) {
      std::lock_guard lock(shared().mutex);
      shared().connections.insert(sqlite3_db_handle(prepared));
    }
    return 0;
  }
  static int watch(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, nullptr);
    return SQLITE_OK;
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return connections.size();
  }
  std::mutex mutex;
  std::set<sqlite3*> connections;
};

// Two saves that both reach the cache file while another connection writes to it: once it lets go,
// each keeps an ID and a photo of its own; neither takes the other's ID or deletes the other's photo.
TEST_F(DBHandlerTest, TwoSavesAtOnceKeepTheirOwnIDsAndPhotos) {
  VirtualClock clock;
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(DBHandlerUpdate::cacheFilePath().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(CacheLockWaiters::watch));

  std::vector<long long> ids;
  for (std::uint8_t red : {40, 80}) {
    DBHandlerUpdate::storeDraftForAccountInBackground(0, "photo " + std::to_string(red), std::nullopt, 0,
                                                      {solid(16, red)}, {}, "ann",
                                                      [&ids](long long id) { ids.push_back(id); });
  }
  const bool bothWaiting = waitUntil([] { return CacheLockWaiters::shared().count() >= 2; }, 30);
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  ASSERT_TRUE(bothWaiting) << "the saves did not reach the cache file";
  ASSERT_TRUE(clock.runUntil([&] { return ids.size() == 2; }, 30)) << "the saves did not answer";
  sqlite3_reset_auto_extension();

  EXPECT_NE(ids[0], 0);
  EXPECT_NE(ids[1], 0);
  EXPECT_NE(ids[0], ids[1]);
  auto drafts = handler->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 2u);
  for (const auto& draft : drafts) {
    SCOPED_TRACE(draft->tweetText());
    ASSERT_EQ(draft->imageAttachments()->size(), 1u);
    EXPECT_EQ("photo " + std::to_string((*draft->imageAttachments())[0].pixel(0, 0).r), draft->tweetText());
  }
}

TEST_F(DBHandlerTest, LaunchRemovesAttachmentsNoDraftOwns) {
  long long kept = handler->storeDraftForAccount(0, "kept", std::nullopt, 0, {solid(4, 1)}, {}, "ann");
  // Rows a store cut short left behind, for a draft ID no draft row has.
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO ImageAttachments (dID, image) VALUES (?, ?)", nullptr,
                                           {Value(kept + 1), Value(solid(4, 2).encodePNG())}));
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO VideoAttachments (dID, videoUrl) VALUES (?, ?)", nullptr,
                                           {Value(kept + 1), Value("/v.mov")}));
  // The next draft takes an ID past those rows, so it never meets them.
  long long next = handler->storeDraftForAccount(0, "next", std::nullopt, 0, {}, {}, "ann");
  EXPECT_GT(next, kept + 1);
  EXPECT_TRUE(handler->getDraftsForAccount("ann")[1]->imageAttachments()->empty());

  handler = std::make_unique<DBHandlerUpdate>();
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments WHERE dID = " + std::to_string(kept + 1)), 0);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM VideoAttachments"), 0);
  ASSERT_EQ(handler->getDraftsForAccount("ann").size(), 2u);
  EXPECT_EQ(handler->getDraftsForAccount("ann")[0]->imageAttachments()->size(), 1u);
}

}  // namespace
}  // namespace veltrin::testing
