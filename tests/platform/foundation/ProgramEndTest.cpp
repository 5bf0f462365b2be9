// The program's end waits for the threads it let go before its statics go, and a thread counts as ended only
// once everything it owns has gone with it: a task still queued on its run loop (a cancelled stream's
// teardown) is discarded as the thread ends, and may reach state the exit destroys. Each case runs in a child
// of its own (the exit ends the process), which tells what happened, in order, on the descriptor it was handed.
#include "platform/foundation/ProgramEnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "support/BoundedWait.h"
#include "support/ChildRole.h"

namespace platform::foundation {
namespace {

using veltrin::testing::ChildRole;
using veltrin::testing::waitUntil;

void tell(const char* line) {
  const std::string text = std::string(line) + "\n";
  [[maybe_unused]] const auto written = ::write(ChildRole::kDescriptor, text.data(), text.size());
}

// State of the program's that its exit destroys (the network activity count, the TLS library's tables).
class ProgramState {
 public:
  ~ProgramState() {
    ended_ = true;
    // A use that races the exit gets its chance to show before the process ends.
    waitUntil([this] { return used_.load(); }, 30);
    tell("state destroyed");
  }
  void use() {
    // A thread already counted out lets the exit go on: the use then waits for the exit to reach this state,
    // as it may under load, so the wrong order always shows.
    if (ProgramEnd::threadsRunning() == 0) waitUntil([this] { return ended_.load(); }, 30);
    tell(ended_ ? "state used after its end" : "state used");
    used_ = true;
  }

 private:
  std::atomic<bool> ended_{false};
  std::atomic<bool> used_{false};
};

ProgramState& programState() {
  static ProgramState state;
  return state;
}

// What a task left queued on a worker's run loop holds: discarded as the thread ends, it uses the state.
struct Teardown {
  ~Teardown() { programState().use(); }
};

// The worker leaves a teardown queued on its own run loop, as a cancelled stream does, and ends.
void leaveTeardownQueued() { RunLoop::current().post([teardown = std::make_shared<Teardown>()] {}); }

// The program's exit: the threads it let go end before the statics go.
int exitOnceThreadsEnded() {
  if (!ProgramEnd::waitForThreads(60)) tell("a thread still ran");
  return 0;
}

const ChildRole kDetachedThread("program-end-detached-thread", [] {
  programState();
  Thread::detach(leaveTeardownQueued);
  return exitOnceThreadsEnded();
});

// A queue let go while its worker runs the work, as a closed sheet leaves its exchange.
const ChildRole kReleasedQueue("program-end-released-queue", [] {
  programState();
  auto running = std::make_shared<std::atomic<bool>>(false);
  auto proceed = std::make_shared<std::atomic<bool>>(false);
  auto queue = std::make_unique<OperationQueue>();
  queue->addOperation([running, proceed] {
    *running = true;
    waitUntil([&] { return proceed->load(); }, 30);
    leaveTeardownQueued();
  });
  waitUntil([&] { return running->load(); }, 30);
  queue.reset();
  *proceed = true;
  return exitOnceThreadsEnded();
});

TEST(ProgramEndTest, TheExitWaitsForWhatAWorkersThreadOwnsBeforeTheStaticsGo) {
  for (const char* role : {"program-end-detached-thread", "program-end-released-queue"}) {
    SCOPED_TRACE(role);
    const ChildRole::Ending end = ChildRole::playToItsEnd(role, 120);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.told, "state used\nstate destroyed\n");
  }
}

}  // namespace
}  // namespace platform::foundation
