#include "Thread.h"

#include <future>
#include <memory>

#include "ProgramEnd.h"
#include "RunLoop.h"

namespace platform::foundation {

// Counted, so the program's exit can wait for it.
void Thread::detach(Body body) { ProgramEnd::startThread(std::move(body)); }

bool Thread::isMainThread() { return RunLoop::isMainThread(); }

Thread::~Thread() { stop(); }

void Thread::start(Body setup) {
  if (loop_) return;
  // Shared, so the new thread may still be inside set_value() when the starter moves on.
  auto ready = std::make_shared<std::promise<RunLoop*>>();
  auto loop = ready->get_future();
  exitRequested_ = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([ready, exit = exitRequested_, setup = std::move(setup)] {
    RunLoop& own = RunLoop::current();
    ready->set_value(&own);
    if (setup) setup();
    // Work on the thread may stop its loop (a request that ran to its end); only stop() ends the thread,
    // so the loop outlives every pointer to it.
    while (!*exit) own.run();
  });
  loop_ = loop.get();
}

RunLoop& Thread::runLoop() {
  if (!loop_) start();
  return *loop_;
}

void Thread::stop() {
  if (!loop_) return;
  *exitRequested_ = true;
  loop_->stop();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else if (thread_.joinable()) {
    thread_.join();
  }
  loop_ = nullptr;
}

}  // namespace platform::foundation
