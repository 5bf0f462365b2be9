/*
 * Checks how an operation queue chooses, limits, cancels and lets go of its operations. Work runs
 * on other threads, so tests steer it with gates, promises and suspension instead of sleeping, and
 * wait for a known state before they check it. Results written by operations are atomic or locked,
 * while completion blocks arrive on the main run loop, which the test has to run itself. The
 * helper operations cover the two kinds the queue handles: one whose work is its main method, and
 * one that starts a thread and reports its own state.
 */
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "support/VirtualClock.h"

namespace platform::foundation {
namespace {

// A gate the test opens one permit at a time, and a count of operations inside it.
class Gate {
 public:
  // Counts the caller in, then blocks until a permit is there and uses it up. One condition
  // variable serves both the operations waiting for permits and the test waiting for arrivals, so
  // each change wakes all of them and they test their own condition again.
  void enter() {
    std::unique_lock lock(mutex_);
    ++inside_;
    maxInside_ = std::max(maxInside_, inside_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return permits_ > 0; });
    --permits_;
    --inside_;
  }
  void waitForInside(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return inside_ >= count; });
  }
  // Permits are stored, so one given before anybody waits is not lost.
  void open(int permits = 1) {
    std::lock_guard lock(mutex_);
    permits_ += permits;
    changed_.notify_all();
  }
  int inside() {
    std::lock_guard lock(mutex_);
    return inside_;
  }
  int maxInside() {
    std::lock_guard lock(mutex_);
    return maxInside_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  // The highest count ever seen inside; it never falls, so a brief breach of the limit is still
  // visible at the end.
  int maxInside_ = 0;
  int permits_ = 0;
};

class OperationQueueTest : public ::testing::Test {
 protected:
  veltrin::testing::VirtualClock clock_;
  RunLoop& mainLoop_ = RunLoop::main();
};

TEST_F(OperationQueueTest, NeverRunsMoreThanItsLimit) {
  constexpr int kLimit = 3;
  constexpr int kOperations = 20;
  Gate gate;
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(kLimit);
  EXPECT_EQ(queue.maxConcurrentOperationCount(), kLimit);
  std::atomic<int> done{0};
  for (int i = 0; i < kOperations; ++i) {
    queue.addOperation([&] {
      gate.enter();
      ++done;
    });
  }
  // One permit is given per pass, 20 in all, which lets every operation through. When two
  // operations remain only two can be inside, so waiting for three would hang.
  for (int remaining = kOperations; remaining > 0; --remaining) {
    gate.waitForInside(std::min(kLimit, remaining));
    EXPECT_LE(gate.inside(), kLimit);
    gate.open();
  }
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(done, kOperations);
  // Equality also shows that the limit was reached, so a queue running one operation at a time
  // would fail here.
  EXPECT_EQ(gate.maxInside(), kLimit);
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST_F(OperationQueueTest, StartsByPriorityThenOrderOnceDependenciesHaveFinished) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  // Nothing may start until all five are queued; otherwise the first one could run before its
  // rivals were there to be compared.
  queue.setSuspended(true);
  std::mutex mutex;
  std::vector<std::string> order;
  auto step = [&](std::string name) {
    // The name is captured by value because the parameter is gone by the time the operation runs.
    return [&, name] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  };
  auto first = queue.addOperation(step("normal 1"));
  auto waits = BlockOperation::create(step("depends on low"));
  auto low = BlockOperation::create(step("low"));
  low->setQueuePriority(Operation::kPriorityLow);
  waits->setQueuePriority(Operation::kPriorityVeryHigh);
  // The operation with the highest priority depends on the one with the lowest, so its priority
  // cannot help it until the other has finished. That puts high first, then the two normal ones as
  // added, then low, and the dependent one last.
  waits->addDependency(low);
  queue.addOperation(waits);
  queue.addOperation(low);
  auto high = BlockOperation::create(step("high"));
  high->setQueuePriority(Operation::kPriorityHigh);
  queue.addOperation(high);
  queue.addOperation(step("normal 2"));
  EXPECT_EQ(queue.operationCount(), 5);

  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(order, (std::vector<std::string>{"high", "normal 1", "normal 2", "low", "depends on low"}));
}

TEST_F(OperationQueueTest, CancelledOperationsFinishWithoutRunningAndCompleteOnMain) {
  OperationQueue queue;
  queue.setSuspended(true);
  std::atomic<int> ranMask{0};
  std::vector<std::string> completions;  // main thread only
  std::vector<std::shared_ptr<Operation>> operations;
  for (int i = 0; i < 3; ++i) {
    auto operation = queue.addOperation([&ranMask, i] { ranMask |= 1 << i; });
    // The operation keeps its completion block, so a strong pointer captured there would make the
    // operation own itself and never be freed.
    std::weak_ptr<Operation> weak = operation;
    operation->setCompletionBlock([&completions, weak, i] {
      EXPECT_TRUE(RunLoop::isMainThread());
      auto done = weak.lock();
      completions.push_back(std::to_string(i) + (done && done->isCancelled() ? " cancelled" : " done"));
    });
    operations.push_back(operation);
  }
  operations[1]->cancel();
  EXPECT_TRUE(operations[1]->isCancelled());
  queue.setSuspended(false);
  queue.waitUntilAllOperationsAreFinished();
  // Each operation sets the bit of its own index; bits 0 and 2 are set and the cancelled one's bit
  // is not.
  EXPECT_EQ(ranMask, 0b101);
  for (const auto& operation : operations) EXPECT_TRUE(operation->isFinished());

  // Finished operations do not mean finished completions: those run on the main loop, which is
  // this thread, so it has to turn until all three have come.
  ASSERT_TRUE(mainLoop_.runUntil([&] { return completions.size() == 3; }, 30));
  // The operations may end in any order, so the list is sorted before it is compared.
  std::sort(completions.begin(), completions.end());
  EXPECT_EQ(completions, (std::vector<std::string>{"0 done", "1 cancelled", "2 done"}));
}

// Runs until cancelled: the way a long exchange notices cancelAllOperations.
class UntilCancelled : public Operation {
 public:
  void main() override {
    std::unique_lock lock(mutex_);
    started_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return isCancelled(); });
  }
  void cancel() override {
    Operation::cancel();
    // The flag is set first and the wake-up sent under the lock. A waiter that has just found the
    // flag unset holds this lock until it sleeps, so the wake-up cannot fall in between and be
    // missed.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  void waitUntilStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
};

TEST_F(OperationQueueTest, CancelAllReachesRunningAndWaitingOperations) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  auto running = std::make_shared<UntilCancelled>();
  queue.addOperation(running);
  std::atomic<bool> waitingRan{false};
  auto waiting = queue.addOperation([&] { waitingRan = true; });
  // Cancelling before main has begun would only test a waiting operation twice; from here on one
  // is surely running and the other is held back by the limit of one.
  running->waitUntilStarted();
  EXPECT_TRUE(running->isExecuting());
  EXPECT_EQ(queue.operationCount(), 2);

  queue.cancelAllOperations();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(running->isFinished());
  EXPECT_TRUE(waiting->isCancelled());
  EXPECT_FALSE(waitingRan);
}

// Runs on a thread of its own and says when it is done, as a request that starts its own thread does.
class OwnThreadOperation : public Operation {
 public:
  bool isConcurrent() const override { return true; }
  // The state goes from 0, not started, to 1 while running and 2 when finished.
  bool isExecuting() const override { return state_ == 1; }
  bool isFinished() const override { return state_ == 2; }
  void start() override {
    state_ = 1;
    // The new state is stored before it is announced, so whoever reacts to the announcement reads
    // the current value.
    stateDidChange();
    // The thread holds a strong pointer to the operation, which keeps it alive until the last
    // announcement even if the queue and the test have let go.
    Thread::detach([self = std::static_pointer_cast<OwnThreadOperation>(shared_from_this())] {
      self->release_.get_future().wait();
      self->state_ = 2;
      self->stateDidChange();
    });
    startReturned_.set_value();
  }
  // A promise can be fulfilled only once, so this may be called once per operation; a second call
  // throws.
  void finish() { release_.set_value(); }
  void waitUntilStartReturned() { startReturned_.get_future().wait(); }

 private:
  std::atomic<int> state_{0};
  std::promise<void> release_;
  std::promise<void> startReturned_;
};

TEST_F(OperationQueueTest, ConcurrentOperationHoldsItsSlotUntilItReportsFinished) {
  OperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  auto own = std::make_shared<OwnThreadOperation>();
  std::atomic<bool> ownFinishedWhenNextRan{false};
  queue.addOperation(own);
  auto next = queue.addOperation([&] { ownFinishedWhenNextRan = own->isFinished(); });
  // After this the start method has returned but the operation is not finished, the very state in
  // which its slot must stay taken.
  own->waitUntilStartReturned();
  EXPECT_TRUE(own->isExecuting());
  EXPECT_EQ(queue.operationCount(), 2);
  own->finish();
  next->waitUntilFinished();
  // With one slot, the next operation can see a finished predecessor only if the queue waited for
  // the report and not just for start to return.
  EXPECT_TRUE(ownFinishedWhenNextRan);
  queue.waitUntilAllOperationsAreFinished();
}

TEST_F(OperationQueueTest, IgnoresFinishedAndRepeatedOperations) {
  OperationQueue queue;
  std::atomic<int> runs{0};
  auto operation = queue.addOperation([&] { ++runs; });
  // Added again at once, when it may be waiting, running or already done; the second repeat comes
  // when it has surely finished. Neither may run it again.
  queue.addOperation(operation);
  operation->waitUntilFinished();
  queue.addOperation(operation);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST_F(OperationQueueTest, DestroyingTheQueueDropsWhatHasNotStarted) {
  std::atomic<bool> ran{false};
  std::weak_ptr<Operation> watch;
  {
    OperationQueue queue;
    queue.setSuspended(true);
    // Only a weak pointer is kept, so the operation expires once the queue gives up its own
    // reference.
    watch = queue.addOperation([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
}

// Releasing a queue waits for nothing under way: the running operation ends on its own afterwards, and
// what was still waiting behind it never runs.
TEST_F(OperationQueueTest, ReleasingTheQueueDoesNotWaitForTheOperationUnderWay) {
  Gate gate;
  std::atomic<bool> firstEnded{false};
  std::atomic<bool> secondRan{false};
  auto queue = std::make_unique<OperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  auto first = queue->addOperation([&] {
    gate.enter();
    firstEnded = true;
  });
  std::weak_ptr<Operation> second = queue->addOperation([&] { secondRan = true; });
  // The first operation must be inside the gate before the release, or it would be dropped as not
  // yet started.
  gate.waitForInside(1);

  // The release runs on another thread so that one which blocks shows up as a time-out here and
  // not as a hung test.
  auto release = std::async(std::launch::async, [&] { queue.reset(); });
  const bool returned = release.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool firstStillInside = gate.inside() == 1;
  // The program's end, or a test home that goes, waits for the released operation still running.
  const bool releasedEndedWhileInside = returned && ProgramEnd::waitForThreads(0.05);
  // The findings above are kept in variables and checked only after the gate is open, so the
  // operation can end and the release return even when a check fails.
  gate.open();
  release.wait();
  EXPECT_TRUE(returned) << "releasing the queue waited for its running operation";
  EXPECT_TRUE(firstStillInside);
  EXPECT_FALSE(releasedEndedWhileInside) << "the released queue's running operation was not waited for";
  EXPECT_TRUE(ProgramEnd::waitForThreads(30)) << "the released queue's worker never ended";
  EXPECT_TRUE(second.expired()) << "the waiting operation outlived its queue";

  // The operation is still held by the test, so it can be waited for after its queue has gone.
  first->waitUntilFinished();
  EXPECT_TRUE(firstEnded);
  EXPECT_FALSE(secondRan);
}

}  // namespace
}  // namespace platform::foundation
