#pragma once
// Runs requests as operations, at most four at a time, and adds what a batch needs: one delegate told of
// every request's start, finish and failure and of the end of the whole batch, cancellation of the rest
// at the first failure, the network activity indicator, summed upload and download progress for two
// indicators of its own, and credential questions passed on to its delegate. A new queue is suspended:
// requests added to it wait until go().
//
// Make queues with queue() (requests hold the queue weakly).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "HTTPRequestQueueHooks.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class HTTPProgressIndicator;
class HTTPRequest;
class HTTPRequestDelegate;

class HTTPNetworkQueue : public platform::foundation::OperationQueue,
                         public HTTPRequestQueueHooks,
                         public std::enable_shared_from_this<HTTPNetworkQueue> {
 public:
  static constexpr int kMaxConcurrentRequests = 4;
  static constexpr int kHEADRequestPriority = 10;
  using RequestSelector = std::function<void(HTTPRequestDelegate&, HTTPRequest&)>;
  using QueueSelector = std::function<void(HTTPRequestDelegate&, HTTPNetworkQueue&)>;

  // Raised for an operation that is not a request (a programming error).
  class InvalidRequest : public std::invalid_argument {
   public:
    InvalidRequest() : std::invalid_argument("Attempted to add an object that was not an HTTPRequest to an HTTPNetworkQueue") {}
    static constexpr const char* kName = "AttemptToAddInvalidRequest";
  };

  static std::shared_ptr<HTTPNetworkQueue> queue();
  HTTPNetworkQueue();
  ~HTTPNetworkQueue() override;

  // Resumes the queue; when it counts requests rather than bytes, the totals become the request count.
  void go();
  // Adds a request (anything else raises InvalidRequest and changes nothing).
  void addOperation(const std::shared_ptr<platform::foundation::Operation>& operation) override;
  // Adds the HEAD request made for a request, uncounted and ahead of the others.
  void addHEADOperation(const std::shared_ptr<platform::foundation::Operation>& operation);
  void cancelAllOperations() override;
  void setSuspended(bool suspended) override;
  bool isNetworkActive() const;
  void updateNetworkActivityIndicator();
  // A new queue with the same delegate, selectors, indicators and settings, and no requests.
  std::shared_ptr<HTTPNetworkQueue> copy() const;

  // What the requests tell it.
  void requestDidStart(HTTPRequest& request) override;
  void requestDidFinish(HTTPRequest& request) override;
  void requestDidFail(HTTPRequest& request) override;
  bool respondsToAuthenticationNeeded() const override;
  void authenticationNeededForRequest(HTTPRequest& request) override;
  bool respondsToProxyAuthenticationNeeded() const override;
  void proxyAuthenticationNeededForRequest(HTTPRequest& request) override;
  void setUploadBufferSize(std::uint64_t bytes) override;
  void incrementUploadSizeBy(std::uint64_t bytes);
  void incrementUploadProgressBy(std::uint64_t bytes) override;
  void decrementUploadProgressBy(std::uint64_t bytes) override;
  void incrementDownloadSizeBy(std::uint64_t bytes) override;
  void incrementDownloadProgressBy(std::uint64_t bytes) override;

  // Properties.
  std::shared_ptr<HTTPRequestDelegate> delegate() const;
  void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate);
  RequestSelector requestDidStartSelector() const;
  void setRequestDidStartSelector(RequestSelector selector);
  RequestSelector requestDidFinishSelector() const;
  void setRequestDidFinishSelector(RequestSelector selector);
  RequestSelector requestDidFailSelector() const;
  void setRequestDidFailSelector(RequestSelector selector);
  QueueSelector queueDidFinishSelector() const;
  void setQueueDidFinishSelector(QueueSelector selector);
  std::shared_ptr<HTTPProgressIndicator> uploadProgressDelegate() const;
  void setUploadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator);
  std::shared_ptr<HTTPProgressIndicator> downloadProgressDelegate() const;
  void setDownloadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator);
  std::uint64_t bytesUploadedSoFar() const { return bytesUploadedSoFar_; }
  std::uint64_t totalBytesToUpload() const { return totalBytesToUpload_; }
  std::uint64_t bytesDownloadedSoFar() const { return bytesDownloadedSoFar_; }
  std::uint64_t totalBytesToDownload() const { return totalBytesToDownload_; }
  bool shouldCancelAllRequestsOnFailure() const { return shouldCancelAllRequestsOnFailure_; }
  void setShouldCancelAllRequestsOnFailure(bool value) { shouldCancelAllRequestsOnFailure_ = value; }
  int requestsCount() const { return requestsCount_; }
  bool showAccurateProgress() const { return showAccurateProgress_; }
  void setShowAccurateProgress(bool value) { showAccurateProgress_ = value; }
  platform::foundation::Dictionary userInfo() const;
  void setUserInfo(platform::foundation::Dictionary info);

 private:
  // Sends a request selector to the delegate when both are there.
  void tellDelegate(const RequestSelector& selector, HTTPRequest& request);
  void requestEnded(HTTPRequest& request, bool failed);

  mutable std::mutex mutex_;
  std::weak_ptr<HTTPRequestDelegate> delegate_;
  RequestSelector requestDidStartSelector_;
  RequestSelector requestDidFinishSelector_;
  RequestSelector requestDidFailSelector_;
  QueueSelector queueDidFinishSelector_;
  std::weak_ptr<HTTPProgressIndicator> uploadProgressDelegate_;
  std::weak_ptr<HTTPProgressIndicator> downloadProgressDelegate_;
  std::atomic<std::uint64_t> bytesUploadedSoFar_{0};
  std::atomic<std::uint64_t> totalBytesToUpload_{0};
  std::atomic<std::uint64_t> bytesDownloadedSoFar_{0};
  std::atomic<std::uint64_t> totalBytesToDownload_{0};
  std::atomic<bool> shouldCancelAllRequestsOnFailure_{true};
  std::atomic<int> requestsCount_{0};
  std::atomic<bool> showAccurateProgress_{false};
  platform::foundation::Dictionary userInfo_;
};

}  // namespace veltrin
