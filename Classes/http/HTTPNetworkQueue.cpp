/*
 * Counts the requests of a batch and turns their reports into delegate calls, a batch end and two
 * progress fractions. addOperation() raises requestsCount_ and links the request back to the
 * queue, go() lets the requests run, and their ends come back through requestEnded(), which lowers
 * the count and closes the batch at zero. Delegates, indicators, selectors and userInfo_ are
 * guarded by mutex_, while counts and flags are atomics read without it. Callbacks run with mutex_
 * released, so a delegate may call back into the queue.
 */
#include "HTTPNetworkQueue.h"

#include "HTTPProgressNotifier.h"
#include "HTTPRequest.h"
#include "HTTPRequestDelegate.h"
#include "platform/ui/Application.h"

namespace veltrin {

std::shared_ptr<HTTPNetworkQueue> HTTPNetworkQueue::queue() { return std::make_shared<HTTPNetworkQueue>(); }

HTTPNetworkQueue::HTTPNetworkQueue() {
  setMaxConcurrentOperationCount(kMaxConcurrentRequests);
  // The base class is called directly because the override also updates the application-wide
  // activity indicator, and a new, empty queue would switch it off while another queue is busy.
  OperationQueue::setSuspended(true);
}

HTTPNetworkQueue::~HTTPNetworkQueue() {
  for (const auto& operation : operations()) {
    // setQueue() takes the request's cancel lock, so destruction waits for a cancel in progress on
    // that request.
    if (auto request = std::dynamic_pointer_cast<HTTPRequest>(operation)) request->setQueue({});
  }
}

void HTTPNetworkQueue::go() {
  if (!showAccurateProgress_) {
    // Without accurate progress each request weighs one unit: three requests raise both totals by
    // 3, so one finished unit is a third of the bar.
    auto count = static_cast<std::uint64_t>(std::max(requestsCount_.load(), 0));
    incrementDownloadSizeBy(count);
    incrementUploadSizeBy(count);
  }
  setSuspended(false);
}

void HTTPNetworkQueue::addOperation(const std::shared_ptr<platform::foundation::Operation>& operation) {
  auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
  // The check comes before any state changes, so a rejected operation leaves the count and totals
  // as they were.
  if (!request) throw InvalidRequest();
  ++requestsCount_;
  if (showAccurateProgress_) {
    // The body has to be built first, since postLength() is read from it further down.
    request->buildPostBody();
    // Only a GET added before go() gets a HEAD request; one added to a running queue takes the
    // upload branch like the other methods.
    if (request->requestMethod() == "GET" && isSuspended()) {
      // The HEAD request learns the reply's size before the request itself runs.
      auto head = request->HEADRequest();
      addHEADOperation(head);
      request->setShouldResetProgressIndicators(false);
      // The dependency holds the real request back until its HEAD request has ended, whatever the
      // number of free slots.
      request->addDependency(head);
    } else if (uploadProgressDelegate()) {
      totalBytesToUpload_ += request->postLength();
    }
  }
  request->setShowAccurateProgress(showAccurateProgress_);
  // The link is set before the base class gets the request, which on a running queue may start it
  // at once. It is weak, so the queue itself must be owned by a shared pointer.
  request->setQueue(weak_from_this());
  OperationQueue::addOperation(request);
  updateNetworkActivityIndicator();
}

void HTTPNetworkQueue::addHEADOperation(const std::shared_ptr<platform::foundation::Operation>& operation) {
  auto request = std::dynamic_pointer_cast<HTTPRequest>(operation);
  if (!request) return;
  request->setRequestMethod("HEAD");
  // requestsCount_ is left alone here because a HEAD request reports no start or finish, and its
  // failure is reported once, in the name of its main request.
  request->setQueuePriority(kHEADRequestPriority);
  request->setShowAccurateProgress(true);
  request->setQueue(weak_from_this());
  OperationQueue::addOperation(request);
}

void HTTPNetworkQueue::cancelAllOperations() {
  // The sums are cleared but requestsCount_ is not: each cancelled request still reports a
  // failure, and those reports bring the count down.
  bytesUploadedSoFar_ = 0;
  totalBytesToUpload_ = 0;
  bytesDownloadedSoFar_ = 0;
  totalBytesToDownload_ = 0;
  OperationQueue::cancelAllOperations();
  updateNetworkActivityIndicator();
}

void HTTPNetworkQueue::setSuspended(bool suspended) {
  OperationQueue::setSuspended(suspended);
  updateNetworkActivityIndicator();
}

// Requests waiting in a suspended queue do not count as activity, so the indicator comes on with
// go() rather than with addOperation().
bool HTTPNetworkQueue::isNetworkActive() const { return requestsCount_ > 0 && !isSuspended(); }

void HTTPNetworkQueue::updateNetworkActivityIndicator() {
  platform::ui::Application::shared().setNetworkActivityIndicatorVisible(isNetworkActive());
}

std::shared_ptr<HTTPNetworkQueue> HTTPNetworkQueue::copy() const {
  auto other = queue();
  // Only this queue needs locking, as nobody else can reach the new one yet. Its counts stay at
  // zero and it stays suspended.
  std::lock_guard lock(mutex_);
  other->delegate_ = delegate_;
  other->requestDidStartSelector_ = requestDidStartSelector_;
  other->requestDidFinishSelector_ = requestDidFinishSelector_;
  other->requestDidFailSelector_ = requestDidFailSelector_;
  other->queueDidFinishSelector_ = queueDidFinishSelector_;
  other->uploadProgressDelegate_ = uploadProgressDelegate_;
  other->downloadProgressDelegate_ = downloadProgressDelegate_;
  other->shouldCancelAllRequestsOnFailure_ = shouldCancelAllRequestsOnFailure_.load();
  other->showAccurateProgress_ = showAccurateProgress_.load();
  other->userInfo_ = userInfo_;
  return other;
}

// --- What the requests tell it ---

void HTTPNetworkQueue::tellDelegate(const RequestSelector& selector, HTTPRequest& request) {
  // The strong reference keeps the delegate alive for the length of the call, even if its owner
  // lets go meanwhile.
  auto target = delegate();
  if (selector && target) selector(*target, request);
}

void HTTPNetworkQueue::requestDidStart(HTTPRequest& request) { tellDelegate(requestDidStartSelector(), request); }

void HTTPNetworkQueue::requestDidFinish(HTTPRequest& request) { requestEnded(request, false); }

void HTTPNetworkQueue::requestDidFail(HTTPRequest& request) { requestEnded(request, true); }

// keep holds the queue through the callbacks, because a delegate may drop the last outside
// reference to it. The delegate hears of this request before the others are cancelled, so the
// original failure comes ahead of the cancellations it causes.
void HTTPNetworkQueue::requestEnded(HTTPRequest& request, bool failed) {
  auto keep = shared_from_this();
  // Only the report that takes the count to zero ends the batch: failures of requests cancelled below
  // arrive while this one is still being handled.
  int remaining = --requestsCount_;
  updateNetworkActivityIndicator();
  tellDelegate(failed ? requestDidFailSelector() : requestDidFinishSelector(), request);
  // With three requests, the first failure leaves remaining at 2 and cancels the other two; their
  // reports bring 1 and 0, and the one that gets 0 ends the batch. A failure of the last request
  // cancels nothing, which leaves the progress sums in place.
  if (failed && shouldCancelAllRequestsOnFailure_ && remaining > 0) cancelAllOperations();
  if (remaining == 0) {
    auto selector = queueDidFinishSelector();
    auto target = delegate();
    if (selector && target) selector(*target, *this);
  }
}

bool HTTPNetworkQueue::respondsToAuthenticationNeeded() const {
  auto target = delegate();
  return target && target->respondsToAuthenticationNeeded();
}

void HTTPNetworkQueue::authenticationNeededForRequest(HTTPRequest& request) {
  // The delegate is asked again here because it may have been replaced or released since
  // respondsToAuthenticationNeeded() answered.
  if (auto target = delegate(); target && target->respondsToAuthenticationNeeded()) {
    target->authenticationNeededForRequest(request);
  }
}

bool HTTPNetworkQueue::respondsToProxyAuthenticationNeeded() const {
  auto target = delegate();
  return target && target->respondsToProxyAuthenticationNeeded();
}

void HTTPNetworkQueue::proxyAuthenticationNeededForRequest(HTTPRequest& request) {
  if (auto target = delegate(); target && target->respondsToProxyAuthenticationNeeded()) {
    target->proxyAuthenticationNeededForRequest(request);
  }
}

// --- Progress ---

void HTTPNetworkQueue::setUploadBufferSize(std::uint64_t bytes) {
  if (!uploadProgressDelegate()) return;
  std::uint64_t total = totalBytesToUpload_;
  // The total is unsigned, so it stops at 0 instead of wrapping: 1000 less 300 gives 700, and 200
  // less 300 gives 0. Adding 0 bytes afterwards only shows the fraction against the new total.
  totalBytesToUpload_ = total > bytes ? total - bytes : 0;
  incrementUploadProgressBy(0);
}

void HTTPNetworkQueue::incrementUploadSizeBy(std::uint64_t bytes) {
  if (!uploadProgressDelegate()) return;
  totalBytesToUpload_ += bytes;
  incrementUploadProgressBy(0);
}

void HTTPNetworkQueue::incrementUploadProgressBy(std::uint64_t bytes) {
  auto indicator = uploadProgressDelegate();
  // A zero total would mean dividing by zero. Bytes reported before there is a total are not added
  // to the sum either.
  if (!indicator || totalBytesToUpload_ == 0) return;
  bytesUploadedSoFar_ += bytes;
  // Both sums become doubles before the division, since whole-number division would give 0 until
  // the end: 250 of 1000 shows 0.25.
  HTTPProgressNotifier::setProgress(double(bytesUploadedSoFar_) / double(totalBytesToUpload_), indicator);
}

void HTTPNetworkQueue::decrementUploadProgressBy(std::uint64_t bytes) {
  auto indicator = uploadProgressDelegate();
  if (!indicator || totalBytesToUpload_ == 0) return;
  std::uint64_t uploaded = bytesUploadedSoFar_;
  // Taking back more than was counted leaves 0, as the unsigned sum would otherwise wrap to a huge
  // number.
  bytesUploadedSoFar_ = uploaded > bytes ? uploaded - bytes : 0;
  HTTPProgressNotifier::setProgress(double(bytesUploadedSoFar_) / double(totalBytesToUpload_), indicator);
}

void HTTPNetworkQueue::incrementDownloadSizeBy(std::uint64_t bytes) {
  if (!downloadProgressDelegate()) return;
  // A size is added only while a download indicator is set, so set the indicator before go() and
  // before sizes come in.
  totalBytesToDownload_ += bytes;
  incrementDownloadProgressBy(0);
}

void HTTPNetworkQueue::incrementDownloadProgressBy(std::uint64_t bytes) {
  auto indicator = downloadProgressDelegate();
  if (!indicator || totalBytesToDownload_ == 0) return;
  bytesDownloadedSoFar_ += bytes;
  HTTPProgressNotifier::setProgress(double(bytesDownloadedSoFar_) / double(totalBytesToDownload_), indicator);
}

// --- Properties ---

#define VELTRIN_QUEUE_PROPERTY(Type, getter, setter, field) \
  Type HTTPNetworkQueue::getter() const {                   \
    std::lock_guard lock(mutex_);                           \
    return field;                                           \
  }                                                         \
  void HTTPNetworkQueue::setter(Type value) {               \
    std::lock_guard lock(mutex_);                           \
    field = std::move(value);                               \
  }

// Getters return copies made under the lock, so a selector can be called after the lock is gone
// and replaced while it runs.
VELTRIN_QUEUE_PROPERTY(HTTPNetworkQueue::RequestSelector, requestDidStartSelector, setRequestDidStartSelector,
                       requestDidStartSelector_)
VELTRIN_QUEUE_PROPERTY(HTTPNetworkQueue::RequestSelector, requestDidFinishSelector, setRequestDidFinishSelector,
                       requestDidFinishSelector_)
VELTRIN_QUEUE_PROPERTY(HTTPNetworkQueue::RequestSelector, requestDidFailSelector, setRequestDidFailSelector,
                       requestDidFailSelector_)
VELTRIN_QUEUE_PROPERTY(HTTPNetworkQueue::QueueSelector, queueDidFinishSelector, setQueueDidFinishSelector,
                       queueDidFinishSelector_)
VELTRIN_QUEUE_PROPERTY(platform::foundation::Dictionary, userInfo, setUserInfo, userInfo_)

#undef VELTRIN_QUEUE_PROPERTY

std::shared_ptr<HTTPRequestDelegate> HTTPNetworkQueue::delegate() const {
  std::lock_guard lock(mutex_);
  // Gives null once the delegate has been destroyed; callers test the result before using it.
  return delegate_.lock();
}

void HTTPNetworkQueue::setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<HTTPProgressIndicator> HTTPNetworkQueue::uploadProgressDelegate() const {
  std::lock_guard lock(mutex_);
  return uploadProgressDelegate_.lock();
}

void HTTPNetworkQueue::setUploadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator) {
  std::lock_guard lock(mutex_);
  // The sums are kept when the indicator changes, so a new one carries on from the current
  // fraction at the next report.
  uploadProgressDelegate_ = std::move(indicator);
}

std::shared_ptr<HTTPProgressIndicator> HTTPNetworkQueue::downloadProgressDelegate() const {
  std::lock_guard lock(mutex_);
  return downloadProgressDelegate_.lock();
}

void HTTPNetworkQueue::setDownloadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator) {
  std::lock_guard lock(mutex_);
  downloadProgressDelegate_ = std::move(indicator);
}

}  // namespace veltrin
