/*
 * Keeps a cancel flag and the running request under one mutex, so a cancel either comes before
 * run() and nothing is sent, or finds the request and cancels it.
 */
#include "OAuthExchange.h"

#include "Classes/http/HTTPRequest.h"
#include "platform/foundation/ProgramEnd.h"

namespace veltrin {

void OAuthExchange::cancel() {
  std::shared_ptr<HTTPRequest> request;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    request = std::move(running_);
  }
  // Called outside the lock, since run() needs the same mutex once the request ends.
  if (request) request->cancel();
}

bool OAuthExchange::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool OAuthExchange::unlessCancelled(const std::function<void()>& step) {
  // Held through the step, so the step must not call back into this object: the mutex is not
  // recursive.
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  step();
  return true;
}

void OAuthExchange::run(const std::shared_ptr<HTTPRequest>& request) {
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    running_ = request;
  }
  std::weak_ptr<OAuthExchange> weak = weak_from_this();
  platform::foundation::ProgramEnd::UnderWay underWay([weak] {
    if (auto exchange = weak.lock()) exchange->cancel();
  });
  request->startSynchronous();
  std::lock_guard lock(mutex_);
  running_.reset();
}

}  // namespace veltrin
