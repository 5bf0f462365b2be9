// The program's exit once its run has returned: it waits for the threads the program let go before the
// statics go, and with one that will not end it ends after the bounded wait, with the status it was given and
// nothing taken down under that thread. Each case runs in a child of its own (the exit ends the process), which
// tells what happened, in order, on the descriptor it was handed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ProgramExit.h"
#include "platform/foundation/OperationQueue.h"
#include "support/ChildRole.h"

namespace veltrin {
namespace {

using testing::ChildRole;

constexpr int kGivenStatus = 7;

void tell(const char* line) {
  const std::string text = std::string(line) + "\n";
  [[maybe_unused]] const auto written = ::write(ChildRole::kDescriptor, text.data(), text.size());
}

// Destroyed with the process's statics, which an exit that went on without its threads must leave alone.
struct Statics {
  ~Statics() { tell("statics destroyed"); }
};

// A queue let go with its worker inside `work`, as a closed screen leaves an exchange, then the program's exit.
int exitAfterReleasing(std::function<void()> work, double waitSeconds) {
  static Statics statics;
  {
    // Shared with the worker, which outlives this block.
    struct Start {
      std::mutex mutex;
      std::condition_variable signal;
      bool running = false;
    };
    auto start = std::make_shared<Start>();
    platform::foundation::OperationQueue queue;
    queue.addOperation([start, work] {
      {
        std::lock_guard lock(start->mutex);
        start->running = true;
      }
      start->signal.notify_all();
      work();
    });
    std::unique_lock lock(start->mutex);
    start->signal.wait(lock, [&] { return start->running; });
  }
  std::ofstream err("/dev/fd/" + std::to_string(ChildRole::kDescriptor));
  return ProgramExit::finish(kGivenStatus, false, std::cout, err, waitSeconds);
}

// A worker that will not end: the exit gives up on it after the program's own bound.
const ChildRole kWorkerNeverEnds("exit-worker-never-ends", [] {
  return exitAfterReleasing([] {
    std::mutex never;
    std::condition_variable forever;
    std::unique_lock lock(never);
    forever.wait(lock, [] { return false; });
  }, ProgramExit::kWaitSeconds);
});

// A worker winding down after its request was broken off: the exit waits for it before the statics go.
const ChildRole kWorkerWindsDown("exit-worker-winds-down", [] {
  return exitAfterReleasing([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tell("worker ended");
  }, 60);
});

TEST(ProgramExitTest, AWorkerThatWillNotEndIsLeftRunningAndTheExitEndsWithItsStatus) {
  const ChildRole::Ending end = ChildRole::playToItsEnd("exit-worker-never-ends", 90);
  EXPECT_EQ(end.status, kGivenStatus);
  EXPECT_NE(end.told.find("1 of the program's threads still ran 0.5 s after it ended"), std::string::npos) << end.told;
  EXPECT_EQ(end.told.find("statics destroyed"), std::string::npos) << "the statics went under the running worker";
}

TEST(ProgramExitTest, TheExitWaitsForAWorkerWindingDownBeforeTheStaticsGo) {
  const ChildRole::Ending end = ChildRole::playToItsEnd("exit-worker-winds-down", 90);
  EXPECT_EQ(end.status, kGivenStatus);
  EXPECT_EQ(end.told, "worker ended\nstatics destroyed\n");
}

}  // namespace
}  // namespace veltrin
