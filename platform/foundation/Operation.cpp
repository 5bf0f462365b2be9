/*
 * Carries an operation from start to a finish that is reported once, and tells its queue and
 * dependents along the way. start() sets the state flags, and each change passes through
 * stateDidChange(), which on the first finish wakes waiters, posts the completion block to the
 * main run loop and runs the finish hooks. Cancelling or changing dependencies calls the wake
 * hook, so the queue checks readiness again.
 */
#include "Operation.h"

#include <algorithm>

#include "RunLoop.h"

namespace platform::foundation {

Operation::~Operation() = default;

void Operation::start() {
  if (isFinished() || isExecuting()) return;
  if (isCancelled()) {
    setFinished(true);
    return;
  }
  setExecuting(true);
  main();
  // Cleared before finished_ is set, so whoever is told of the finish no longer sees the operation
  // executing.
  executing_ = false;
  setFinished(true);
}

void Operation::cancel() {
  if (cancelled_.exchange(true)) return;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    // Copied here and called after unlocking: a queue holds its own lock while isReady() takes
    // this mutex, so waking it from inside would take the two locks in opposite order and could
    // deadlock.
    wake = wakeQueue_;
  }
  if (wake) wake();
}

bool Operation::isReady() const {
  if (cancelled_) return true;
  std::lock_guard lock(mutex_);
  // Looks at the reported finish, so a concurrent dependency counts only once it has called
  // stateDidChange(). With no dependencies the answer is true.
  return std::all_of(dependencies_.begin(), dependencies_.end(),
                     [](const auto& dependency) { return dependency->finishReported_.load(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& other) {
  if (!other || other.get() == this) return;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (std::find(dependencies_.begin(), dependencies_.end(), other) != dependencies_.end()) return;
    dependencies_.push_back(other);
    wake = wakeQueue_;
  }
  // Our queue looks again when the dependency ends. The hook must not own us: the dependency may
  // outlive us, and we hold it.
  std::weak_ptr<Operation> self = weak_from_this();
  // Must run with mutex_ released: a dependency that has already finished calls the hook at once,
  // and the hook locks this same mutex.
  other->whenFinished([self] {
    if (auto operation = self.lock()) {
      std::function<void()> wakeOwner;
      {
        std::lock_guard lock(operation->mutex_);
        wakeOwner = operation->wakeQueue_;
      }
      if (wakeOwner) wakeOwner();
    }
  });
}

void Operation::removeDependency(const std::shared_ptr<Operation>& other) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    dependencies_.erase(std::remove(dependencies_.begin(), dependencies_.end(), other), dependencies_.end());
    wake = wakeQueue_;
  }
  if (wake) wake();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
  std::lock_guard lock(mutex_);
  return dependencies_;
}

void Operation::setCompletionBlock(std::function<void()> completion) {
  std::lock_guard lock(mutex_);
  completion_ = std::move(completion);
}

void Operation::waitUntilFinished() {
  std::unique_lock lock(mutex_);
  finishedSignal_.wait(lock, [this] { return finishReported_.load(); });
}

void Operation::stateDidChange() {
  if (!isFinished() || finishReported_.exchange(true)) return;
  std::vector<std::function<void()>> hooks;
  std::function<void()> completion;
  {
    // finishReported_ is already true here. Whoever saw it false under this mutex has therefore
    // either stored its hook in time for the swap or is waiting for the notify below.
    std::lock_guard lock(mutex_);
    hooks.swap(finishHooks_);
    completion = std::move(completion_);
    completion_ = nullptr;
    wakeQueue_ = nullptr;
    finishedSignal_.notify_all();
  }
  if (completion) RunLoop::main().post(std::move(completion));
  for (auto& hook : hooks) hook();
}

void Operation::setExecuting(bool executing) {
  executing_ = executing;
  stateDidChange();
}

void Operation::setFinished(bool finished) {
  finished_ = finished;
  stateDidChange();
}

void Operation::whenFinished(std::function<void()> hook) {
  {
    std::lock_guard lock(mutex_);
    if (!finishReported_) {
      finishHooks_.push_back(std::move(hook));
      return;
    }
  }
  hook();
}

void Operation::setWakeQueue(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wakeQueue_ = std::move(wake);
}

}  // namespace platform::foundation
