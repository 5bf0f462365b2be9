#pragma once
// Runs operations on threads of its own, at most maxConcurrentOperationCount at a time, highest
// priority first and otherwise in the order added, each once its dependencies have finished.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Operation.h"

namespace platform::foundation {

class OperationQueue {
 public:
  // The platform's default width: the queue picks how many run at once.
  static constexpr int kDefaultMaxConcurrentOperationCount = -1;

  OperationQueue();
  // Operations not yet started are dropped. Running ones are not waited for: each ends on its own thread,
  // which then ends too, so releasing a queue never blocks on work under way (a network exchange, say).
  // What such an operation touches must be its own or shared with it. Those threads are the program's to
  // wait for at its end (ProgramEnd).
  virtual ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // Adds an operation; one that is finished or already in a queue is ignored.
  virtual void addOperation(const std::shared_ptr<Operation>& operation);
  std::shared_ptr<Operation> addOperation(std::function<void()> work);

  // Calls cancel() on every operation in the queue.
  virtual void cancelAllOperations();
  // Blocks until the queue is empty (forever while suspended with operations in it).
  void waitUntilAllOperationsAreFinished();

  // Operations added and not yet finished, running ones included.
  int operationCount() const;
  std::vector<std::shared_ptr<Operation>> operations() const;

  int maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int count);
  // A suspended queue starts nothing new; running operations go on.
  virtual void setSuspended(bool suspended);
  bool isSuspended() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform::foundation
