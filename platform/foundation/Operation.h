#pragma once
// One unit of work for an OperationQueue. A plain operation does its work in main(), which the default
// start() runs on the calling thread. A concurrent operation overrides start(), isExecuting() and
// isFinished() to run on its own terms, and calls stateDidChange() whenever those answers change.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::foundation {

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  // The platform's priority levels; any int is allowed, higher runs first.
  static constexpr int kPriorityVeryLow = -8;
  static constexpr int kPriorityLow = -4;
  static constexpr int kPriorityNormal = 0;
  static constexpr int kPriorityHigh = 4;
  static constexpr int kPriorityVeryHigh = 8;

  Operation() = default;
  virtual ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Runs the operation: unless cancelled, marks it executing, runs main(), then marks it finished.
  virtual void start();
  // The work of a plain operation.
  virtual void main() {}
  // Asks the operation to stop; overrides must call this one.
  virtual void cancel();
  bool isCancelled() const { return cancelled_; }
  virtual bool isExecuting() const { return executing_; }
  virtual bool isFinished() const { return finished_; }
  virtual bool isConcurrent() const { return false; }
  // Ready once every dependency has finished (or when cancelled, so it can end promptly).
  bool isReady() const;

  // This operation starts only after `other` has finished.
  void addDependency(const std::shared_ptr<Operation>& other);
  void removeDependency(const std::shared_ptr<Operation>& other);
  std::vector<std::shared_ptr<Operation>> dependencies() const;

  int queuePriority() const { return priority_; }
  void setQueuePriority(int priority) { priority_ = priority; }

  // Runs on the main run loop once the operation has finished (cancelled or not).
  void setCompletionBlock(std::function<void()> completion);
  // Blocks the calling thread until the operation has finished.
  void waitUntilFinished();

 protected:
  // Reports a change of isExecuting()/isFinished(); the first time isFinished() answers true the
  // completion block is queued and the queue and dependent operations are told.
  void stateDidChange();
  // State of the default start().
  void setExecuting(bool executing);
  void setFinished(bool finished);

 private:
  friend class OperationQueue;
  // Registers a call made once when the operation finishes (at once if it already has).
  void whenFinished(std::function<void()> hook);
  void setWakeQueue(std::function<void()> wake);
  bool hasReportedFinish() const { return finishReported_; }

  mutable std::mutex mutex_;
  std::condition_variable finishedSignal_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> executing_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> finishReported_{false};
  std::atomic<bool> enqueued_{false};
  std::atomic<int> priority_{kPriorityNormal};
  std::vector<std::shared_ptr<Operation>> dependencies_;
  std::vector<std::function<void()>> finishHooks_;
  std::function<void()> wakeQueue_;  // tells the owning queue that readiness may have changed
  std::function<void()> completion_;
};

}  // namespace platform::foundation
