// The sweep of attachments that no draft owns, which every new handler runs: it leaves the photos of a
// save still in flight alone, wherever that save runs, and still clears what a crashed save left.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "DBHandlerTestSupport.h"
#include "DraftSaveWatch.h"
#include "support/BoundedWait.h"
#include "support/ChildRole.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

// Another process on the same data home: once told to go, it makes a handler (which sweeps) and ends.
const ChildRole kSweeper("sweeper", [] {
  char byte = 0;
  if (read(ChildRole::kDescriptor, &byte, 1) != 1) return 0;  // never told to go
  ChildRoleStore store;
  DBHandlerUpdate sweeper;
  return 0;
});

// A child process playing `role`, which waits for a byte on its descriptor before it does its work, then ends.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& role) {
    int go[2];
    EXPECT_EQ(pipe2(go, O_CLOEXEC), 0);
    pid_ = ChildRole::start(role, {}, go[0]);
    EXPECT_GT(pid_, 0);
    close(go[0]);
    go_ = go[1];
  }
  ~ChildProcess() {
    if (go_ >= 0) close(go_);  // a child never told to go ends on its own
    if (pid_ > 0 && !ended_) waitUntil([&] { return ended(); }, 30);
  }
  void start() { EXPECT_EQ(write(go_, "g", 1), 1); }
  bool ended() {
    if (!ended_ && pid_ > 0) ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
    return ended_;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool ended_ = false;
};

class DraftSweepTest : public DBHandlerTest {
 protected:
  void SetUp() override {
    DBHandlerTest::SetUp();
    earlier = handler->storeDraftForAccount(0, "earlier", std::nullopt, 0, {solid(4, 9)}, {}, "ann");
    ASSERT_GT(earlier, 0);
  }
  long long photos() const { return cacheScalar("SELECT count(*) FROM ImageAttachments"); }
  // The drafts of "ann" with the number of photos of each, by text.
  std::map<std::string, std::size_t> draftPhotos() {
    std::map<std::string, std::size_t> found;
    for (const auto& draft : handler->getDraftsForAccount("ann")) found[draft->tweetText()] = draft->imageAttachments()->size();
    return found;
  }

  long long earlier = 0;
};

// A save whose photos are in the cache file waits for the accounts file, which another connection
// writes; meanwhile a new handler sweeps, on another thread (an account switch) or in another process on
// the same data home. Once the accounts file is free, the draft is stored with every photo.
TEST_F(DraftSweepTest, ASweepWhileASaveWaitsForTheAccountsFileLeavesTheSavedDraftWhole) {
  const struct {
    const char* sweeper;
    bool process;
  } cases[] = {{"a handler made on another thread", false}, {"a handler made in another process", true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.sweeper);
    VirtualClock clock;
    std::unique_ptr<ChildProcess> child;
    if (each.process) child = std::make_unique<ChildProcess>("sweeper");
    const long long before = photos();

    LockHolder holder(DBHandlerUpdate::accountsFilePath());
    StatementWatch watch;
    std::atomic<bool> taken = false;
    std::atomic<std::size_t> takenAfter = 0;
    watch.onStart(kCacheFile, "COMMIT", [&] {
      takenAfter = watch.startedSoFar();
      taken = holder.take("UPDATE accounts SET name = name");
    });
    std::vector<long long> answers;
    DBHandlerUpdate::storeDraftForAccountInBackground(0, "in flight", std::nullopt, 0, {solid(16, 1), solid(16, 2)}, {},
                                                      "ann", [&](long long id) { answers.push_back(id); });
    ASSERT_TRUE(waitUntil([&] { return taken && watch.writers(kAccountsFile, takenAfter) >= 1; }, 30))
        << "the save did not come to wait for the accounts file";
    ASSERT_EQ(photos(), before + 2) << "the save's photos are in";

    if (each.process) {
      child->start();
      EXPECT_TRUE(waitUntil([&] { return child->ended(); }, 30)) << "the other process did not end";
    } else {
      std::atomic<bool> swept = false;
      std::thread sweeping([&] {
        DBHandlerUpdate sweeper;
        swept = true;
      });
      EXPECT_TRUE(waitUntil([&] { return swept.load(); }, 30)) << "the other thread's handler was not made";
      sweeping.join();
    }
    EXPECT_EQ(photos(), before + 2) << "the sweep left the photos of the save in flight";

    holder.letGo();
    ASSERT_TRUE(clock.runUntil([&] { return !answers.empty(); }, 30)) << "the save did not answer";
    EXPECT_GT(answers[0], earlier);
    EXPECT_EQ(draftPhotos()["in flight"], 2u);
    EXPECT_EQ(draftPhotos()["earlier"], 1u);

    // The next case saves afresh.
    handler->deleteDraft(answers[0]);
  }
}

// A process killed between its photos and its draft row leaves photos no draft owns: the next handler
// removes them, and keeps every stored draft whole.
// A save that stops for good as it writes its draft row, once its photos are in, saying so on its descriptor.
const ChildRole kStoppedSave("stopped-save", [] {
  ChildRoleStore store;
  StatementWatch watch;
  watch.onStart(kAccountsFile, "INSERT INTO drafts", [&] {
    if (write(ChildRole::kDescriptor, "r", 1) != 1) _exit(1);
    for (;;) pause();  // killed here, holding what a save holds at that point
  });
  DBHandlerUpdate writer;
  writer.storeDraftForAccount(0, "crashed", std::nullopt, 0, {solid(16, 5), solid(16, 6)}, {}, "ann");
  return 1;
});

TEST_F(DraftSweepTest, ACrashedSavesPhotosAreStillSwept) {
  handler.reset();
  int reached[2];
  ASSERT_EQ(pipe2(reached, O_CLOEXEC), 0);
  const pid_t child = ChildRole::start("stopped-save", {}, reached[1]);
  ASSERT_GT(child, 0);
  close(reached[1]);
  pollfd readable{reached[0], POLLIN, 0};
  ASSERT_TRUE(waitUntil([&] { return poll(&readable, 1, 0) > 0; }, 60)) << "the other process did not reach its row";
  char byte = 0;
  ASSERT_EQ(read(reached[0], &byte, 1), 1) << "the other process ended before its row";
  close(reached[0]);
  kill(child, SIGKILL);
  ASSERT_TRUE(waitUntil([&] { return waitpid(child, nullptr, WNOHANG) == child; }, 30));
  ASSERT_EQ(photos(), 3) << "the crashed save's photos are in the cache file";

  handler = std::make_unique<DBHandlerUpdate>();  // the next launch
  EXPECT_EQ(photos(), 1);
  EXPECT_EQ(draftPhotos(), (std::map<std::string, std::size_t>{{"earlier", 1}}));
}

}  // namespace
}  // namespace veltrin::testing
