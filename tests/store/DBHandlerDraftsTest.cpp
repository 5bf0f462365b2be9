// The drafts store: every attachment kept, IDs never reused, rows of the older layout still read, and a
// draft whole or absent after the process is killed while storing it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "Classes/store/DraftSaves.h"
#include "Classes/store/MyStatus.h"
#include "DBHandlerTestSupport.h"
#include "DraftSaveWatch.h"
#include "support/BoundedWait.h"
#include "support/ChildRole.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::foundation::URL;
using platform::graphics::Image;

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

// The drafts the writer below stores.
std::vector<Image> writtenImages() { return {solid(96, 1), solid(96, 2), solid(96, 3)}; }
MyDraft::URLList writtenVideos() { return {*URL::parse("file:///v/a.mov"), *URL::parse("file:///v/b.mov")}; }

// Stores drafts in the data home it was handed until killed, telling its parent after each.
const ChildRole kDraftWriter("draft-writer", [] {
  ChildRoleStore store;
  const std::vector<Image> images = writtenImages();
  const MyDraft::URLList videos = writtenVideos();
  DBHandlerUpdate writer;
  for (;;) {
    writer.storeDraftForAccount(0, "draft", std::nullopt, 0, images, videos, "ann");
    if (write(ChildRole::kDescriptor, "s", 1) != 1) return 0;
  }
});

TEST_F(DBHandlerTest, ADraftIsWholeOrAbsentAfterAKillWhileItIsStored) {
  const std::vector<Image> images = writtenImages();
  const MyDraft::URLList videos = writtenVideos();
  // How long one store takes here: the kills below land at points spread across one.
  auto started = std::chrono::steady_clock::now();
  handler->deleteDraft(handler->storeDraftForAccount(0, "timing", std::nullopt, 0, images, videos, "ann"));
  auto storeTime = std::chrono::steady_clock::now() - started;
  constexpr int kTrials = 16;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    handler.reset();
    int stored[2];
    ASSERT_EQ(pipe2(stored, O_CLOEXEC), 0);
    const pid_t child = ChildRole::start("draft-writer", {}, stored[1]);
    ASSERT_GT(child, 0);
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

// Two saves that both reach the cache file while another connection writes to it: once it lets go,
// each keeps an ID and a photo of its own; neither takes the other's ID or deletes the other's photo.
TEST_F(DBHandlerTest, TwoSavesAtOnceKeepTheirOwnIDsAndPhotos) {
  VirtualClock clock;
  LockHolder holder(DBHandlerUpdate::cacheFilePath());
  ASSERT_TRUE(holder.take());
  StatementWatch watch;

  std::vector<long long> ids;
  for (std::uint8_t red : {40, 80}) {
    DBHandlerUpdate::storeDraftForAccountInBackground(0, "photo " + std::to_string(red), std::nullopt, 0,
                                                      {solid(16, red)}, {}, "ann",
                                                      [&ids](long long id) { ids.push_back(id); });
  }
  const bool bothWaiting = waitUntil([&] { return watch.writers(kCacheFile, 0, "BEGIN") >= 2; }, 30);
  holder.commit();
  ASSERT_TRUE(bothWaiting) << "the saves did not reach the cache file";
  ASSERT_TRUE(clock.runUntil([&] { return ids.size() == 2; }, 30)) << "the saves did not answer";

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

class DraftSaveUnderLoadTest : public DBHandlerTest {
 protected:
  void SetUp() override {
    DBHandlerTest::SetUp();
    handler->saveAccount(Value(Dictionary{{"id", 7}, {"screen_name", "ann"}, {"name", "Ann"}}), " ", 0);
    earlier = handler->storeDraftForAccount(0, "earlier", std::nullopt, 0, {solid(4, 9)}, {}, "ann");
    ASSERT_GT(earlier, 0);
  }
  void startSave(std::vector<Image> photos) {
    DBHandlerUpdate::storeDraftForAccountInBackground(0, "later", std::nullopt, 0, std::move(photos), {}, "ann",
                                                      [this](long long id) { answers.push_back(id); });
  }
  // What the main thread reads meanwhile: the last commit, whole, and no error.
  void expectTheLastCommit() {
    platform::foundation::Error error;
    auto accounts = handler->loadAccounts(&error);
    EXPECT_EQ(error.code, 0) << error.localizedDescription();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]->name().text(), "Ann");
    auto drafts = handler->getDraftsForAccount("ann", &error);
    EXPECT_EQ(error.code, 0) << error.localizedDescription();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->draftID(), earlier);
    EXPECT_EQ(drafts[0]->imageAttachments()->size(), 1u);
  }
  // The answer of the one save, on the main loop.
  long long answer() {
    EXPECT_TRUE(clock.runUntil([&] { return !answers.empty(); }, 30)) << "the save did not answer";
    return answers.empty() ? -1 : answers[0];
  }

  // The save answered with a new ID, under which the draft is stored with its photos.
  void expectTheSaveStored(std::size_t photos) {
    long long id = answer();
    EXPECT_GT(id, earlier);
    auto drafts = handler->getDraftsForAccount("ann");
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[1]->draftID(), id);
    EXPECT_EQ(drafts[1]->imageAttachments()->size(), photos);
  }

  VirtualClock clock;
  long long earlier = 0;
  std::vector<long long> answers;
};

// While a save writes its photos, the accounts and the drafts read as last committed.
TEST_F(DraftSaveUnderLoadTest, ReadersSeeTheLastCommitWhileASaveWritesItsPhotos) {
  StatementWatch watch;
  watch.holdAt(kCacheFile, "INSERT INTO ImageAttachments");
  startSave({solid(16, 1), solid(16, 2)});
  ASSERT_TRUE(waitUntil([&] { return watch.holding(); }, 30)) << "the save did not reach its photos";
  expectTheLastCommit();
  watch.release();
  expectTheSaveStored(2);
}

// A save that waits for the accounts file, written by another connection, leaves the cache file to other
// writers; readers of the accounts file see its last commit, not the other connection's change.
TEST_F(DraftSaveUnderLoadTest, ASaveWaitingForTheAccountsFileLeavesTheCacheToOtherWriters) {
  LockHolder holder(DBHandlerUpdate::accountsFilePath());
  ASSERT_TRUE(holder.take("UPDATE accounts SET name = 'not yet'"));
  StatementWatch watch;
  startSave({solid(16, 3)});
  ASSERT_TRUE(waitUntil([&] { return watch.writers(kAccountsFile) >= 1; }, 30)) << "the save did not reach the file";

  handler->storeTweet("ann", MyStatus(serviceStatus(11, "stored meanwhile")));
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedtweets WHERE id = 11"), 1);
  expectTheLastCommit();
  holder.letGo();
  expectTheSaveStored(1);
}

// A quit while a save waits for a file another connection holds: the save gives up within the quit's
// wait and writes nothing, wherever it waits; the next save works as before.
TEST_F(DraftSaveUnderLoadTest, AQuitDuringASaveThatWaitsForAFileEndsWithinTheWait) {
  constexpr double kQuitWait = 2;
  const struct {
    const char* where;
    std::string held;
    const char* takenAt;  // the save's statement on the other file that the lock is taken at; none: at once
  } cases[] = {
      {"the accounts file, before the save has an ID", kAccountsFile, nullptr},
      {"the cache file, before the photos", kCacheFile, nullptr},
      {"the accounts file, once the photos are in", kAccountsFile, "COMMIT"},
  };
  for (const auto& waiting : cases) {
    SCOPED_TRACE(waiting.where);
    answers.clear();
    LockHolder holder(pathOf(waiting.held));
    StatementWatch watch;
    std::atomic<bool> taken = false;
    std::atomic<std::size_t> takenAfter = 0;
    auto take = [&] {
      takenAfter = watch.startedSoFar();
      taken = holder.take();
    };
    if (waiting.takenAt) watch.onStart(kCacheFile, waiting.takenAt, take);
    else take();
    startSave({solid(16, 4), solid(16, 5)});
    ASSERT_TRUE(waitUntil([&] { return taken && watch.writers(waiting.held, takenAfter) >= 1; }, 30))
        << "the save did not come to wait";

    EXPECT_TRUE(DraftSaves::waitForAll(kQuitWait)) << "the save outlived the quit's wait";
    holder.letGo();
    EXPECT_EQ(answer(), 0);
    expectTheLastCommit();
    EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments"), 1);
  }

  answers.clear();
  startSave({solid(16, 6)});
  expectTheSaveStored(1);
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
