#pragma once
// What the owner of a request hears, always on the main thread. Every method is optional: the default
// bodies do nothing, which is what a delegate that does not implement one gets.
namespace veltrin {

class HTTPRequest;

class HTTPRequestDelegate {
 public:
  virtual ~HTTPRequestDelegate() = default;

  // The request's default selectors (each request may name others).
  virtual void requestStarted(HTTPRequest& /*request*/) {}
  virtual void requestFinished(HTTPRequest& /*request*/) {}
  virtual void requestFailed(HTTPRequest& /*request*/) {}

  // Credential questions: a delegate that answers them says so here, and answers later by setting the
  // credentials and calling retryUsingSuppliedCredentials(), or by calling cancelAuthentication().
  virtual bool respondsToAuthenticationNeeded() const { return false; }
  virtual void authenticationNeededForRequest(HTTPRequest& /*request*/) {}
  virtual bool respondsToProxyAuthenticationNeeded() const { return false; }
  virtual void proxyAuthenticationNeededForRequest(HTTPRequest& /*request*/) {}
};

}  // namespace veltrin
