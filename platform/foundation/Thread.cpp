#include "Thread.h"

#include <future>

#include "RunLoop.h"

namespace platform::foundation {

void Thread::detach(Body body) { std::thread(std::move(body)).detach(); }

bool Thread::isMainThread() { return RunLoop::isMainThread(); }

Thread::~Thread() { stop(); }

void Thread::start(Body setup) {
  if (loop_) return;
  std::promise<RunLoop*> ready;
  auto loop = ready.get_future();
  thread_ = std::thread([&ready, setup = std::move(setup)] {
    RunLoop& own = RunLoop::current();
    ready.set_value(&own);  // `ready` is gone after this: the starter stops waiting
    if (setup) setup();
    own.run();
  });
  loop_ = loop.get();
}

RunLoop& Thread::runLoop() {
  if (!loop_) start();
  return *loop_;
}

void Thread::stop() {
  if (!loop_) return;
  loop_->stop();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else if (thread_.joinable()) {
    thread_.join();
  }
  loop_ = nullptr;
}

}  // namespace platform::foundation
