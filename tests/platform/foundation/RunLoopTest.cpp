/*
 * Drives the main run loop by hand and checks its queued tasks, delayed tasks, deferred releases
 * and watched descriptors. Most tests queue work, turn the loop with runOnce or runUntil, and look
 * at what ran; delayed work is reached by advancing a virtual clock. Further tests use other
 * threads to post work, remove sources or wait for a call on the main thread. Loops that end with
 * their thread are addressed through the static IfAlive functions, which report whether the loop
 * was still there.
 */
#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Thread.h"
#include "support/VirtualClock.h"

namespace platform::foundation {
namespace {

// The virtual clock lasts as long as the test, so delays pass through Clock::advance without
// sleeping. loop_ refers to the main loop and does not own it.
class RunLoopTest : public ::testing::Test {
 protected:
  veltrin::testing::VirtualClock clock_;
  RunLoop& loop_ = RunLoop::main();
};

// A turn runs what was queued when it began. Here "a" queues a third task behind "b", yet that
// task waits for the second turn, and the third turn finds nothing and returns false.
TEST_F(RunLoopTest, PostsRunInOrderOnALaterTurn) {
  std::vector<std::string> ran;
  loop_.post([&] {
    ran.push_back("a");
    loop_.post([&] { ran.push_back("posted by a"); });
  });
  loop_.post([&] { ran.push_back("b"); });
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(loop_.runOnce(0));
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(loop_.runOnce(0));
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "posted by a"}));
  EXPECT_FALSE(loop_.runOnce(0));
}

// Cancelling must also destroy the task's captures at once. After target.reset() the two cancelled
// closures hold the last references to the integer, so watch expires only if both are gone.
TEST_F(RunLoopTest, CancelDropsPendingWorkAndItsCaptures) {
  auto target = std::make_shared<int>(1);
  std::weak_ptr<int> watch = target;
  int runs = 0;
  auto post = loop_.post([target, &runs] { ++runs; });
  auto delayed = loop_.performAfter(5, [target, &runs] { ++runs; });
  auto kept = loop_.performAfter(5, [&runs] { runs += 10; });
  target.reset();

  EXPECT_TRUE(loop_.cancel(post));
  EXPECT_TRUE(loop_.cancel(delayed));
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(loop_.cancel(post));
  EXPECT_FALSE(loop_.cancel(12345678));

  // Advancing the clock runs due work itself, with no runOnce needed. The kept task adds 10 and
  // each cancelled one would add 1, so exactly 10 shows that just the kept one ran.
  Clock::advance(5);
  EXPECT_EQ(runs, 10);
  EXPECT_FALSE(loop_.cancel(kept));  // already ran
}

TEST_F(RunLoopTest, DelayedPerformCancelledByAnEarlierCallback) {
  bool late = false;
  RunLoop::TaskId lateId = loop_.performAfter(2, [&] { late = true; });
  // Both tasks fall due within the single advance of 3, so the loop must honour a cancellation
  // made while it is working through them.
  loop_.performAfter(1, [&] { EXPECT_TRUE(loop_.cancel(lateId)); });
  Clock::advance(3);
  EXPECT_FALSE(late);
}

// An object that says when it dies and can hand itself to releaseLater from its own callback.
struct Tracked {
  bool* destroyed;
  // A reference to itself keeps the object alive until the pointer is moved out.
  std::shared_ptr<Tracked> self;
  std::function<void()> callback;
  int touches = 0;
  explicit Tracked(bool* flag) : destroyed(flag) {}
  ~Tracked() { *destroyed = true; }
};

TEST_F(RunLoopTest, ReleaseLaterKeepsTheObjectUntilTheCurrentEventEnds) {
  bool destroyed = false;
  bool aliveAtEndOfEvent = false;
  loop_.post([&] {
    auto object = std::make_shared<Tracked>(&destroyed);
    loop_.releaseLater(object);
    object.reset();
    aliveAtEndOfEvent = !destroyed;
  });
  // This runs in the same turn as the task above, so the release has to happen when that event
  // ends and not when the whole turn does.
  loop_.post([&] { EXPECT_TRUE(destroyed); });
  loop_.runOnce(0);
  EXPECT_TRUE(aliveAtEndOfEvent);
  EXPECT_TRUE(destroyed);
}

TEST_F(RunLoopTest, ReleaseLaterFromTheObjectsOwnRunningCallback) {
  bool destroyed = false;
  auto object = std::make_shared<Tracked>(&destroyed);
  // The object now owns itself, so dropping the outer pointer below leaves it alive for the posted
  // callback.
  object->self = object;
  Tracked* raw = object.get();
  raw->callback = [raw] {
    // The object gives itself up while this very callback runs; it must still be usable here.
    RunLoop::main().releaseLater(std::move(raw->self));
    // Touching the object after it has handed over its last reference shows that releaseLater
    // still holds it.
    ++raw->touches;
    EXPECT_EQ(raw->touches, 1);
  };
  object.reset();
  loop_.post([raw] { raw->callback(); });
  EXPECT_FALSE(destroyed);
  loop_.runOnce(0);
  EXPECT_TRUE(destroyed);
}

TEST_F(RunLoopTest, ReleaseLaterSurvivesNestedTurnsOfTheLoop) {
  bool destroyed = false;
  bool aliveAfterNestedTurn = false;
  loop_.post([&] {
    loop_.releaseLater(std::make_shared<Tracked>(&destroyed));
    // The empty task gives the nested turn an event of its own to finish. The end of that inner
    // event must not release what the outer, still running event handed over.
    loop_.post([] {});
    loop_.runOnce(0);  // a handler that runs the loop itself, as a synchronous request does
    aliveAfterNestedTurn = !destroyed;
  });
  loop_.runOnce(0);
  EXPECT_TRUE(aliveAfterNestedTurn);
  EXPECT_TRUE(destroyed);
}

TEST_F(RunLoopTest, ReleaseLaterOutsideAnyEventLastsUntilTheNextTurn) {
  bool destroyed = false;
  // No event is running that could end and release the object, so the loop holds it until its next
  // turn.
  loop_.releaseLater(std::make_shared<Tracked>(&destroyed));
  EXPECT_FALSE(destroyed);
  loop_.runOnce(0);
  EXPECT_TRUE(destroyed);
}

// Owns both ends of a pipe and closes them. The ends are non-blocking, so that drain can read
// until nothing is left without hanging.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read_ = fds[0];
    write_ = fds[1];
  }
  ~Pipe() {
    ::close(read_);
    ::close(write_);
  }
  int readEnd() const { return read_; }
  int writeEnd() const { return write_; }
  // ASSERT_EQ returns from the function it stands in, which therefore has to return void.
  void send(const std::string& text) const { ASSERT_EQ(::write(write_, text.data(), text.size()), ssize_t(text.size())); }
  // Reading stops at the first result that is not positive; on an empty pipe whose write end is
  // open, that is an error return and not a wait.
  std::string drain() const {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(read_, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

TEST_F(RunLoopTest, SourceHandlerGetsReadableDataAndCanBePausedAndRemoved) {
  Pipe pipe;
  std::string received;
  auto id = loop_.addSource(pipe.readEnd(), POLLIN, [&](short revents) {
    EXPECT_TRUE(revents & POLLIN);
    received += pipe.drain();
  });
  EXPECT_FALSE(loop_.runOnce(0));
  pipe.send("hello");
  EXPECT_TRUE(loop_.runOnce(1));
  EXPECT_EQ(received, "hello");

  // An empty event mask pauses the source but keeps its id and handler. The bytes sent meanwhile
  // stay in the pipe and are delivered once POLLIN is restored.
  loop_.updateSource(id, 0);
  pipe.send(" again");
  EXPECT_FALSE(loop_.runOnce(0));
  loop_.updateSource(id, POLLIN);
  EXPECT_TRUE(loop_.runOnce(0));
  EXPECT_EQ(received, "hello again");

  loop_.removeSource(id);
  pipe.send("!");
  EXPECT_FALSE(loop_.runOnce(0));
  EXPECT_EQ(received, "hello again");
}

TEST_F(RunLoopTest, SourceHandlerMayRemoveItselfAndOtherReadySources) {
  Pipe first;
  Pipe second;
  int firstCalls = 0;
  int secondCalls = 0;
  RunLoop::SourceId firstId = 0;
  RunLoop::SourceId secondId = 0;
  // The ids are captured by reference because they are still 0 here and are filled in when the
  // sources are added.
  auto removeBoth = [&] {
    loop_.removeSource(firstId);
    loop_.removeSource(secondId);
  };
  firstId = loop_.addSource(first.readEnd(), POLLIN, [&](short) {
    ++firstCalls;
    removeBoth();
  });
  secondId = loop_.addSource(second.readEnd(), POLLIN, [&](short) {
    ++secondCalls;
    removeBoth();
  });
  first.send("x");
  second.send("y");
  EXPECT_TRUE(loop_.runOnce(0));
  // Both pipes are readable in the same turn, but whichever handler runs first removes the other
  // source, which must then not be called. The sum leaves open which one goes first.
  EXPECT_EQ(firstCalls + secondCalls, 1);
  EXPECT_FALSE(loop_.runOnce(0));
  EXPECT_EQ(firstCalls + secondCalls, 1);
}

TEST_F(RunLoopTest, PostFromAnotherThreadWakesAWaitingLoop) {
  std::atomic<bool> ran{false};
  std::thread poster([&] { RunLoop::main().post([&] { ran = true; }); });
  EXPECT_TRUE(loop_.runUntil([&] { return ran.load(); }, 30));
  poster.join();
}

TEST_F(RunLoopTest, WorkAimedAtAnEndedThreadsLoopIsRefused) {
  RunLoop* workerLoop = nullptr;
  std::atomic<bool> ran{false};
  {
    Thread worker;
    workerLoop = &worker.runLoop();
    EXPECT_TRUE(RunLoop::wakeUpIfAlive(workerLoop));
    ASSERT_TRUE(RunLoop::postIfAlive(workerLoop, [&] {
      ran = true;
      // The flag alone would not rouse the main loop, which may be asleep in runUntil; waking it
      // makes it test the condition again.
      RunLoop::main().wakeUp();
    }));
    EXPECT_TRUE(loop_.runUntil([&] { return ran.load(); }, 30));
  }  // the thread ends and its loop with it
  // workerLoop now points at a loop that is gone. It may be handed to the IfAlive functions, which
  // refuse it, but must not be dereferenced.
  EXPECT_FALSE(RunLoop::postIfAlive(workerLoop, [] { ADD_FAILURE() << "ran on an ended loop"; }));
  EXPECT_FALSE(RunLoop::wakeUpIfAlive(workerLoop));
  EXPECT_FALSE(RunLoop::postIfAlive(nullptr, [] {}));
}

TEST_F(RunLoopTest, ASourceIsRemovedWhileItsLoopLivesAndLeftAloneOnceItEnded) {
  Pipe live;
  int calls = 0;
  auto id = loop_.addSource(live.readEnd(), POLLIN, [&](short) { ++calls; });
  EXPECT_TRUE(RunLoop::removeSourceIfAlive(&loop_, loop_.lifetime(), id));
  live.send("x");
  EXPECT_FALSE(loop_.runOnce(0));
  EXPECT_EQ(calls, 0);

  Pipe ended;
  RunLoop* workerLoop = nullptr;
  // The weak pointer identifies one particular loop. An address may be used again by a later loop,
  // but an expired lifetime can't become valid again.
  std::weak_ptr<const void> lifetime;
  RunLoop::SourceId workerSource = 0;
  std::thread worker([&] {
    workerLoop = &RunLoop::current();
    lifetime = workerLoop->lifetime();
    workerSource = workerLoop->addSource(ended.readEnd(), POLLIN, [](short) {});
  });
  worker.join();
  EXPECT_TRUE(lifetime.expired());
  EXPECT_FALSE(RunLoop::removeSourceIfAlive(workerLoop, lifetime, workerSource));
}

// A connection dropped on another thread removes its source while the loop polls: the loop must never
// see the source half gone. Always-ready pipes keep the loop in its poll-and-dispatch path; half the
// sources also remove themselves from their own handler, racing the other thread on the same id.
TEST_F(RunLoopTest, SourcesRemovedFromAnotherThreadWhileTheLoopPollsThemAreNeverTouchedAfter) {
  constexpr int kPipes = 6;
  constexpr int kCycles = 4000;
  constexpr double kWaitSeconds = 30;
  std::vector<std::unique_ptr<Pipe>> pipes;
  for (int i = 0; i < kPipes; ++i) {
    pipes.push_back(std::make_unique<Pipe>());
    pipes.back()->send("x");  // never drained: readable on every turn
  }
  auto handlerState = std::make_shared<std::atomic<long>>(0);  // every handler holds it; counts calls

  // The worker hands out its loop and lifetime before it starts running, so this thread has both
  // in hand before it posts or removes anything.
  std::promise<std::pair<RunLoop*, std::weak_ptr<const void>>> started;
  std::thread looping([&] {
    RunLoop& loop = RunLoop::current();
    started.set_value({&loop, loop.lifetime()});
    loop.run();
  });
  auto [loop, lifetime] = started.get_future().get();

  // Queues the adding of a source on the loop's own thread and returns a future for its id. Odd
  // cycles make a source that may also remove itself.
  auto addOnTheLoop = [&, loop = loop](int cycle) {
    auto added = std::make_shared<std::promise<RunLoop::SourceId>>();
    auto id = added->get_future();
    bool removesItself = cycle % 2 == 1;
    EXPECT_TRUE(RunLoop::postIfAlive(loop, [loop, added, removesItself, state = handlerState,
                                            fd = pipes[cycle % kPipes]->readEnd()] {
      // The handler needs an id that exists only after addSource returns. Adding and dispatching
      // happen on the same thread, so the id is stored before the handler can run.
      auto self = std::make_shared<RunLoop::SourceId>(0);
      *self = loop->addSource(fd, POLLIN, [loop, self, removesItself, state](short) {
        // The call count is shared by all handlers, so a self-removing source goes when its own
        // call happens to land on a multiple of three, which varies the timing against the other
        // thread.
        if (++*state % 3 == 0 && removesItself) loop->removeSource(*self);
      });
      added->set_value(*self);
    }));
    return id;
  };

  std::deque<RunLoop::SourceId> live;
  bool timedOut = false;
  for (int cycle = 0; cycle < kCycles && !timedOut; ++cycle) {
    auto id = addOnTheLoop(cycle);
    // The wait is bounded so that a loop that stopped taking work fails the test instead of
    // hanging it.
    if (id.wait_for(std::chrono::duration<double>(kWaitSeconds)) != std::future_status::ready) {
      timedOut = true;
      break;
    }
    live.push_back(id.get());
    // Removal starts once six sources are live, so cycle 5 removes the one from cycle 0 and five
    // remain. The source may already have removed itself; true is expected even then, since the
    // loop is alive.
    if (live.size() < kPipes) continue;
    EXPECT_TRUE(RunLoop::removeSourceIfAlive(loop, lifetime, live.front()));
    live.pop_front();
  }
  for (auto id : live) EXPECT_TRUE(RunLoop::removeSourceIfAlive(loop, lifetime, id));
  loop->stop();
  looping.join();

  EXPECT_FALSE(timedOut) << "the loop stopped taking work";
  EXPECT_GT(handlerState->load(), 0) << "no handler ran, so nothing raced";
  // Each removed source let go of its handler and what it held.
  EXPECT_EQ(handlerState.use_count(), 1);
}

TEST_F(RunLoopTest, RunUntilReturnsTheConditionAtTheDeadline) {
  // With a deadline of 0 the condition is still tested, so the result is its value and not simply
  // a timeout.
  EXPECT_FALSE(loop_.runUntil([] { return false; }, 0));
  EXPECT_TRUE(loop_.runUntil([] { return true; }, 0));
}

TEST_F(RunLoopTest, StopEndsRunAndAnEarlyStopEndsTheNextRun) {
  int turns = 0;
  loop_.post([&] {
    ++turns;
    loop_.post([&] {
      ++turns;
      loop_.stop();
    });
  });
  loop_.run();
  EXPECT_EQ(turns, 2);

  // A stop made while the loop is not running is remembered and used up by the next run, which
  // would otherwise wait with no work to end it.
  loop_.stop();
  loop_.run();  // returns at once
  SUCCEED();
}

TEST_F(RunLoopTest, PerformOnMainRunsInlineOnTheMainThread) {
  ASSERT_TRUE(RunLoop::isMainThread());
  bool ran = false;
  // Although waiting is not asked for, a call from the main thread itself runs before
  // performOnMain returns, without a turn of the loop.
  RunLoop::performOnMain([&] { ran = true; }, false);
  EXPECT_TRUE(ran);
}

struct PerformOnMainCase {
  bool wait;
};

class PerformOnMainFromThreadsTest : public RunLoopTest, public ::testing::WithParamInterface<PerformOnMainCase> {};

TEST_P(PerformOnMainFromThreadsTest, EveryCallRunsOnTheMainThreadInEachSendersOrder) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 200;
  const bool wait = GetParam().wait;
  std::vector<int> nextExpected(kThreads, 0);  // touched only on the main thread
  int total = 0;
  int outOfOrder = 0;
  int offMain = 0;
  std::atomic<int> unseenAfterWait{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        RunLoop::performOnMain(
            [&, t, i] {
              if (!RunLoop::isMainThread()) ++offMain;
              // Each sender numbers its calls from 0. If its call 1 ran before call 0, the slot
              // would still hold 0 and the mismatch would be counted; order between different
              // senders is not checked.
              if (nextExpected[t] != i) ++outOfOrder;
              nextExpected[t] = i + 1;
              ++total;
            },
            wait);
        if (wait) {
          // With wait the call has run by now, so its effect is visible to this thread.
          if (nextExpected[t] != i + 1) ++unseenAfterWait;
        }
      }
    });
  }
  // The loop must be turned before the joins. Waiting senders are blocked until the main thread
  // runs their calls, so joining first would never finish. All 8 * 200 = 1600 calls have to
  // arrive.
  EXPECT_TRUE(loop_.runUntil([&] { return total == kThreads * kCalls; }, 60));
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(total, kThreads * kCalls);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(unseenAfterWait, 0);
}

INSTANTIATE_TEST_SUITE_P(WaitOrNot, PerformOnMainFromThreadsTest,
                         ::testing::Values(PerformOnMainCase{true}, PerformOnMainCase{false}),
                         [](const auto& info) { return info.param.wait ? "Waiting" : "NotWaiting"; });

TEST_F(RunLoopTest, PerformOnMainWithWaitReturnsWhenTheMainLoopDropsTheCall) {
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    RunLoop::performOnMain([] { ADD_FAILURE() << "dropped work ran"; }, true);
    returned = true;
  });
  // Throw the call away, as a test teardown does, once it has been queued.
  while (!returned) {
    // Discarding is repeated because the first passes may come before the call is queued. Dropping
    // the call has to release the waiting thread, or returned would stay false and this loop would
    // not end.
    loop_.discardPendingWork();
    std::this_thread::yield();
  }
  caller.join();
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace platform::foundation
