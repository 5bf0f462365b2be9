#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "support/VirtualClock.h"

namespace platform::foundation {
namespace {

class ThreadTest : public ::testing::Test {
 protected:
  veltrin::testing::VirtualClock clock_;
};

TEST_F(ThreadTest, WorkPostedToTheThreadsLoopRunsOnThatThread) {
  Thread thread;
  std::promise<std::thread::id> setupRanOn;
  thread.start([&] { setupRanOn.set_value(std::this_thread::get_id()); });
  std::promise<std::pair<std::thread::id, bool>> postRanOn;
  thread.runLoop().post([&] {
    postRanOn.set_value({std::this_thread::get_id(), &RunLoop::current() == &thread.runLoop()});
  });
  auto [id, ownLoop] = postRanOn.get_future().get();
  EXPECT_EQ(id, setupRanOn.get_future().get());
  EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_TRUE(ownLoop);
  EXPECT_NE(&thread.runLoop(), &RunLoop::main());
  thread.stop();  // wakes the idle loop; returns once the thread has ended
  EXPECT_FALSE(thread.isRunning());
}

TEST_F(ThreadTest, WorkThatStopsItsOwnLoopDoesNotEndTheThread) {
  Thread thread;
  std::promise<void> afterStop;
  thread.runLoop().post([] { RunLoop::current().stop(); });
  thread.runLoop().post([&] { afterStop.set_value(); });
  afterStop.get_future().wait();
  EXPECT_TRUE(thread.isRunning());
  thread.stop();
}

TEST_F(ThreadTest, AdvancingVirtualTimeFiresTimersOfOtherThreads) {
  Thread thread;
  std::promise<double> firedAt;
  std::promise<void> scheduled;
  thread.runLoop().post([&] {
    Timer::schedule(5, false, [&](Timer&) { firedAt.set_value(Clock::now()); });
    scheduled.set_value();
  });
  scheduled.get_future().wait();
  double start = Clock::now();
  Clock::advance(5);
  EXPECT_EQ(firedAt.get_future().get(), start + 5);
}

TEST_F(ThreadTest, DetachedThreadHandsItsResultToTheMainThreadAndWaits) {
  std::atomic<bool> finished{false};
  bool updatedOnMain = false;
  Thread::detach([&] {
    EXPECT_FALSE(Thread::isMainThread());
    RunLoop::performOnMain([&] { updatedOnMain = Thread::isMainThread(); }, true);
    finished = true;
    RunLoop::main().wakeUp();
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished.load(); }, 30));
  EXPECT_TRUE(updatedOnMain);
}

}  // namespace
}  // namespace platform::foundation
