#include "OperationQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "BlockOperation.h"
#include "FreedMemory.h"
#include "ProgramEnd.h"

namespace platform::foundation {

namespace {
// Threads a queue of the default width keeps at most (operations beyond that wait their turn).
constexpr int kDefaultWidth = 64;
// How long an idle worker keeps what it freed for the next operation before handing it back: a reply read
// moments after the last one reuses its pages; a worker that has gone quiet gives them back.
constexpr auto kKeepFreedWhileIdle = std::chrono::seconds(2);

}  // namespace

// Shared with the worker threads and the operations' hooks, so either may outlive the queue object.
struct OperationQueue::Core : std::enable_shared_from_this<Core> {
  mutable std::mutex mutex;
  std::condition_variable work;  // workers wait here for something to start
  std::condition_variable idle;  // waitUntilAllOperationsAreFinished waits here
  std::vector<std::shared_ptr<Operation>> operations;
  std::unordered_set<const Operation*> started;
  int running = 0;
  int maxConcurrent = kDefaultMaxConcurrentOperationCount;
  bool suspended = false;
  bool stopping = false;
  int idleWorkers = 0;
  std::vector<std::thread> workers;

  int width() const { return maxConcurrent > 0 ? maxConcurrent : kDefaultWidth; }

  // Under the lock: the next operation to start, or null.
  std::shared_ptr<Operation> takeNext() {
    if (suspended || stopping || running >= width()) return nullptr;
    std::shared_ptr<Operation> best;
    for (const auto& operation : operations) {
      if (started.count(operation.get()) || !operation->isReady()) continue;
      if (!best || operation->queuePriority() > best->queuePriority()) best = operation;
    }
    if (best) {
      started.insert(best.get());
      ++running;
    }
    return best;
  }

  // Under the lock: wakes the workers and adds one when none is free to take new work.
  void kick() {
    work.notify_all();
    if (suspended || stopping || idleWorkers > 0) return;
    if (static_cast<int>(workers.size()) >= width() || running >= width()) return;
    if (static_cast<int>(operations.size()) <= running) return;
    workers.emplace_back([self = shared_from_this()] {
      ProgramEnd::threadStarts();
      self->workerLoop();
    });
  }

  void wake() {
    std::lock_guard lock(mutex);
    kick();
  }

  void workerLoop() {
    for (;;) {
      std::shared_ptr<Operation> operation;
      {
        std::unique_lock lock(mutex);
        bool gaveBack = false;
        while (!(operation = takeNext())) {
          if (stopping) {
            // Counted since the queue was released; counted out once what the thread owns has gone too.
            ProgramEnd::countOutAtThreadEnd();
            return;
          }
          ++idleWorkers;
          if (gaveBack) {
            work.wait(lock);
          } else if (work.wait_for(lock, kKeepFreedWhileIdle) == std::cv_status::timeout) {
            // Idle a while: what this thread freed goes back to the system, as no more work came to reuse it.
            lock.unlock();
            FreedMemory::handBack();
            lock.lock();
            gaveBack = true;
          }
          --idleWorkers;
        }
      }
      operation->start();
      // A plain operation has finished now; a concurrent one reports later through its hook.
      operation->stateDidChange();
    }
  }

  void finished(const Operation* operation) {
    std::lock_guard lock(mutex);
    auto it = std::find_if(operations.begin(), operations.end(),
                           [operation](const auto& candidate) { return candidate.get() == operation; });
    if (it == operations.end()) return;
    if (started.erase(operation)) --running;
    operations.erase(it);
    kick();
    if (operations.empty()) idle.notify_all();
  }
};

OperationQueue::OperationQueue() : core_(std::make_shared<Core>()) {}

OperationQueue::~OperationQueue() {
  std::vector<std::thread> workers;
  std::vector<std::shared_ptr<Operation>> dropped;
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
    workers.swap(core_->workers);
    // The workers keep the core alive while they finish; what has not started goes with the queue.
    auto waiting = std::stable_partition(core_->operations.begin(), core_->operations.end(),
                                         [&](const auto& operation) { return core_->started.count(operation.get()) > 0; });
    dropped.assign(std::make_move_iterator(waiting), std::make_move_iterator(core_->operations.end()));
    core_->operations.erase(waiting, core_->operations.end());
    // Counted before any of them can see the queue stopping and end.
    ProgramEnd::threadsLetGo(static_cast<int>(workers.size()));
    core_->work.notify_all();
  }
  for (auto& worker : workers) worker.detach();
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
  if (!operation || operation->hasReportedFinish() || operation->enqueued_.exchange(true)) return;
  std::weak_ptr<Core> weakCore = core_;
  operation->setWakeQueue([weakCore] {
    if (auto core = weakCore.lock()) core->wake();
  });
  const Operation* key = operation.get();
  {
    std::lock_guard lock(core_->mutex);
    core_->operations.push_back(operation);
    core_->kick();
  }
  operation->whenFinished([weakCore, key] {
    if (auto core = weakCore.lock()) core->finished(key);
  });
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> work) {
  auto operation = BlockOperation::create(std::move(work));
  addOperation(operation);
  return operation;
}

void OperationQueue::cancelAllOperations() {
  // Waiting operations first: a running one that ends on its cancel must not free a slot for work
  // that is about to be cancelled too.
  std::vector<std::shared_ptr<Operation>> waiting;
  std::vector<std::shared_ptr<Operation>> running;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& operation : core_->operations) {
      (core_->started.count(operation.get()) ? running : waiting).push_back(operation);
    }
  }
  for (const auto& operation : waiting) operation->cancel();
  for (const auto& operation : running) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(core_->mutex);
  core_->idle.wait(lock, [this] { return core_->operations.empty(); });
}

int OperationQueue::operationCount() const {
  std::lock_guard lock(core_->mutex);
  return static_cast<int>(core_->operations.size());
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  std::lock_guard lock(core_->mutex);
  return core_->operations;
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  std::lock_guard lock(core_->mutex);
  core_->maxConcurrent = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
  core_->kick();
}

void OperationQueue::setSuspended(bool suspended) {
  std::lock_guard lock(core_->mutex);
  core_->suspended = suspended;
  core_->kick();
}

bool OperationQueue::isSuspended() const {
  std::lock_guard lock(core_->mutex);
  return core_->suspended;
}

}  // namespace platform::foundation
