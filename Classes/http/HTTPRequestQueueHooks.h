#pragma once
// What a queue that runs requests is told by them: start, finish and failure on the main thread;
// progress amounts and credential questions on the request's own thread. Every method is optional.
#include <cstdint>

namespace veltrin {

class HTTPRequest;

class HTTPRequestQueueHooks {
 public:
  virtual ~HTTPRequestQueueHooks() = default;

  virtual void requestDidStart(HTTPRequest& /*request*/) {}
  virtual void requestDidFinish(HTTPRequest& /*request*/) {}
  virtual void requestDidFail(HTTPRequest& /*request*/) {}

  virtual void setUploadBufferSize(std::uint64_t /*bytes*/) {}
  virtual void incrementUploadProgressBy(std::uint64_t /*bytes*/) {}
  virtual void decrementUploadProgressBy(std::uint64_t /*bytes*/) {}
  virtual void incrementDownloadSizeBy(std::uint64_t /*bytes*/) {}
  virtual void incrementDownloadProgressBy(std::uint64_t /*bytes*/) {}

  virtual bool respondsToAuthenticationNeeded() const { return false; }
  virtual void authenticationNeededForRequest(HTTPRequest& /*request*/) {}
  virtual bool respondsToProxyAuthenticationNeeded() const { return false; }
  virtual void proxyAuthenticationNeededForRequest(HTTPRequest& /*request*/) {}
};

}  // namespace veltrin
