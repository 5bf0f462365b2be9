/*
 * Runs one HTTP exchange at a time and hands its outcome to one of two hooks, for success or
 * failure. Each send method goes through beginSend, builds a signed or plain request from
 * escapedURL_ and ends in startConnection; the reply then arrives through the did... callbacks,
 * which gather it in buf_. Problems found before a connection exists are posted by reportLater.
 * Sending needs an object owned by a shared_ptr, and since a hook may release the object or start
 * another send, the order of cleanup and hook calls matters.
 */
#include "ServiceConnection.h"

#include "AppShellServices.h"
#include "ConsumerKeys.h"
#include "OAMutableURLRequestLoading.h"
#include "OAURLEncoding.h"
#include "ServiceHosts.h"
#include "StringUtils.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLError.h"

namespace veltrin {

using platform::foundation::Data;
using platform::foundation::Error;
using platform::foundation::RunLoop;
using platform::net::URLError;
using platform::net::URLRequest;


// The delegate is held weakly, so this object does not keep it alive.
ServiceConnection::ServiceConnection(std::weak_ptr<void> delegate) : delegate_(std::move(delegate)) {}

ServiceConnection::~ServiceConnection() {
  // The posted failure uses a raw this. If no shared_ptr owned the object when it was posted,
  // nothing else would keep the object alive for it, so it has to be cancelled here.
  if (pendingFailure_) RunLoop::main().cancel(pendingFailure_);
  if (connection_) connection_->cancel();
}

void ServiceConnection::ServiceConnectionDidFinishLoading(const std::optional<std::string>&) {}
void ServiceConnection::ServiceConnectionDidFailWithError(const Error&) {}

// Resets the state for a new send. A false result means the failure is already posted, so the
// caller must simply return and not report it again.
bool ServiceConnection::beginSend(const std::string& url, bool onlyForOAuthAccounts) {
  // Drops the previous send, and any failure still waiting to be reported, before the fields that
  // describe it are overwritten.
  cancel();
  buf_.clear();
  statusCode_ = 0;
  requestURL_ = url;
  // "%" is left alone so that escapes in the given address are not doubled; a literal percent sign
  // must therefore arrive as "%25".
  escapedURL_ = addURLEscapes(url, "%");

  if (onlyForOAuthAccounts) {
    AppShellServices* shell = AppShellServices::getDelegate();
    std::optional<AppShellServices::ActiveAccount> account = shell ? shell->activeUser() : std::nullopt;
    if (!account || !account->oauthEnabled) {
      // Nothing can be signed: the owner still hears of it, as of a refused authentication.
      reportLater(URLError::make(URLError::UserCancelledAuthentication, escapedURL_));
      return false;
    }
    // Consumer and token are filled in only when empty, so ones already present are kept and serve
    // later sends too.
    if (!consumer_) consumer_ = ConsumerKeys::applicationConsumer();
    if (!accessToken_) accessToken_ = OAToken::fromHTTPResponseBody(account->token_info);
  }
  return true;
}

// Call only after beginSend(url, true) has returned true, since consumer_ and accessToken_ are
// dereferenced unchecked. The result is not yet prepared: the caller chooses whether prepare()
// comes before or after the body.
OAMutableURLRequest ServiceConnection::signedRequest(const std::string& method) {
  OAMutableURLRequest request(escapedURL_, *consumer_, *accessToken_);
  request.setHTTPMethod(method);
  request.setHTTPShouldHandleCookies(false);
  request.setValueForHTTPHeaderField(kClientName, "X-Twitter-Client");
  request.setValueForHTTPHeaderField(kClientVersion, "X-Twitter-Client-Version");
  request.setValueForHTTPHeaderField(kClientURL, "X-Twitter-Client-URL");
  request.setTimeoutInterval(kSignedTimeout);
  request.setCachePolicy(OAMutableURLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  return request;
}

// Must follow prepare(), as the header fields are copied at this point. On nullopt the failure is
// already posted and the caller has nothing more to do.
std::optional<URLRequest> ServiceConnection::toURLRequest(const OAMutableURLRequest& signedRequest) {
  std::optional<URLRequest> request = URLRequestForLoading(signedRequest);
  if (!request) reportLater(URLError::make(URLError::BadURL, signedRequest.url()));
  return request;
}

// As with toURLRequest, nullopt means that BadURL is already posted.
std::optional<URLRequest> ServiceConnection::plainRequest(const std::string& method, double timeout,
                                                          URLRequest::CachePolicy policy) {
  std::optional<URLRequest> request = URLRequest::create(escapedURL_);
  if (!request) {
    reportLater(URLError::make(URLError::BadURL, escapedURL_));
    return std::nullopt;
  }
  request->setHTTPMethod(method);
  request->setTimeoutInterval(timeout);
  request->setCachePolicy(policy);
  return request;
}

// Does nothing unless needAuth_ is set. User "u" with password "p" is sent as "Basic dTpw", the
// base64 form of "u:p".
void ServiceConnection::addAuthHeader(URLRequest& request) const {
  if (!needAuth_) return;
  AppShellServices* shell = AppShellServices::getDelegate();
  std::string user = shell ? shell->activeUsername() : std::string();
  std::string password = shell ? shell->activePassword() : std::string();
  request.setValueForHTTPHeaderField("Basic " + base64encode(user + ":" + password), "Authorization");
}

void ServiceConnection::startConnection(URLRequest request) {
  // An address can parse as a URL and still be one the loader cannot handle; that too is reported
  // as BadURL.
  if (!platform::net::URLConnection::canHandleRequest(request)) {
    reportLater(URLError::make(URLError::BadURL, escapedURL_));
    return;
  }
  request.setMaximumResponseBytes(kMaximumReplyBytes);
  buf_.clear();
  // The connection gets a shared pointer to this object as its receiver. shared_from_this throws
  // std::bad_weak_ptr if no shared_ptr owns the object.
  connection_ = platform::net::URLConnection::create(request, shared_from_this());
}

// Posts the failure to the main run loop, so the hook is not called from inside the send method
// and the caller can finish its own set-up first. keepAlive holds the object until the block has
// run, even if the owner lets go meanwhile.
void ServiceConnection::reportLater(Error error) {
  std::weak_ptr<ServiceConnection> weak = weak_from_this();
  std::shared_ptr<ServiceConnection> keepAlive = weak.lock();
  pendingFailure_ = RunLoop::main().post([this, keepAlive, error = std::move(error)] {
    // Cleared before the hook: a send started there calls cancel(), which would otherwise try to
    // cancel the block now running, and clearing it afterwards could wipe the id of a failure that
    // send has posted.
    pendingFailure_ = 0;
    ServiceConnectionDidFailWithError(error);
  });
}

void ServiceConnection::get(const std::string& url) {
  if (!beginSend(url, true)) return;
  OAMutableURLRequest request = signedRequest("GET");
  request.prepare();
  if (auto netRequest = toURLRequest(request)) startConnection(std::move(*netRequest));
}

// The second argument only selects this overload, which needs no OAuth account, does not sign, and
// adds Basic credentials when needAuth_ is set.
void ServiceConnection::get(const std::string& url, bool /*isVerification*/) {
  if (!beginSend(url, false)) return;
  auto request = plainRequest("GET", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
  if (!request) return;
  addAuthHeader(*request);
  startConnection(std::move(*request));
}

void ServiceConnection::post(const std::string& url, const std::optional<std::string>& body) {
  if (!beginSend(url, true)) return;
  OAMutableURLRequest request = signedRequest("POST");
  request.setValueForHTTPHeaderField(kFormContentType, "Content-Type");
  if (body) {
    // The length is in bytes, not characters, which differ once the text holds non-ASCII
    // characters.
    request.setValueForHTTPHeaderField(std::to_string(body->size()), "Content-Length");
    request.setHTTPBody(*body);
  }
  request.prepare();  // after the body, so the form fields are signed
  if (auto netRequest = toURLRequest(request)) startConnection(std::move(*netRequest));
}

void ServiceConnection::post(const std::string& url, const Data& data) {
  if (!beginSend(url, true)) return;
  OAMutableURLRequest request = signedRequest("POST");
  request.prepare();  // before the body, which is never signed
  request.setValueForHTTPHeaderField(multipartContentType(), "Content-Type");
  request.setValueForHTTPHeaderField(std::to_string(data.size()), "Content-Length");
  if (auto netRequest = toURLRequest(request)) {
    // Set on the converted request, so toURLRequest has no body to copy and the data goes straight
    // to the loader's request.
    netRequest->setHTTPBody(data);
    startConnection(std::move(*netRequest));
  }
}

// Requires an active OAuth account, like the signed sends, but the request itself is plain and
// gets no Authorization header here.
void ServiceConnection::postIMAGE(const std::string& url, const Data& data) {
  if (!beginSend(url, true)) return;
  auto request = plainRequest("POST", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  if (!request) return;
  request->setValueForHTTPHeaderField(multipartContentType(), "Content-Type");
  request->setValueForHTTPHeaderField(std::to_string(data.size()), "Content-Length");
  request->setHTTPBody(data);
  startConnection(std::move(*request));
}

void ServiceConnection::putIMAGE(const std::string& url, const Data& data, int from, int to) {
  if (!beginSend(url, false)) return;
  auto request = plainRequest("PUT", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  if (!request) return;
  request->setValueForHTTPHeaderField(multipartContentType(), "Content-Type");
  request->setValueForHTTPHeaderField(std::to_string(data.size()), "Content-Length");
  // Both positions are inclusive and the total is the size of data: 100 bytes sent whole take from
  // 0 and to 99, giving "bytes 0-99/100".
  request->setValueForHTTPHeaderField(
      "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(data.size()), "Content-Range");
  request->setHTTPBody(data);
  addAuthHeader(*request);
  startConnection(std::move(*request));
}

void ServiceConnection::postIMAGETP(const std::string& url, const Data& data) {
  if (!beginSend(url, false)) return;
  auto request = plainRequest("POST", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  if (!request) return;
  request->setValueForHTTPHeaderField(std::string(kFormContentType) + "; boundary=" + kMultipartBoundary,
                                      "Content-Type");
  request->setValueForHTTPHeaderField(std::to_string(data.size()), "Content-Length");
  request->setHTTPBody(data);
  // Must precede addAuthHeader, which would otherwise add nothing. The flag stays set, so later
  // sends on this object that call addAuthHeader carry the credentials as well.
  needAuth_ = true;
  addAuthHeader(*request);
  startConnection(std::move(*request));
}

void ServiceConnection::postVideo(const std::string& url, const std::string& body) {
  if (!beginSend(url, false)) return;
  auto request = plainRequest("POST", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  if (!request) return;
  request->setValueForHTTPHeaderField("multipart/form-data", "Content-Type");
  request->setValueForHTTPHeaderField(std::to_string(body.size()), "Content-Length");
  request->setHTTPBody(Data(body.begin(), body.end()));
  addAuthHeader(*request);
  startConnection(std::move(*request));
}

std::string ServiceConnection::longTextPostingAddress() {
  return "http://" + ServiceHosts::current().api + "/twitlonger/api_post";
}

void ServiceConnection::postTwitLonger(const std::string& /*url*/, const platform::foundation::Dictionary& fields) {
  // The destination comes from longTextPostingAddress, whatever address the caller passes.
  if (!beginSend(longTextPostingAddress(), false)) return;
  auto request = plainRequest("POST", kUnsignedTimeout, URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  if (!request) return;
  request->setValueForHTTPHeaderField(multipartContentType(), "Content-Type");
  std::string body = nameValString(fields);
  request->setHTTPBody(Data(body.begin(), body.end()));
  startConnection(std::move(*request));
}

// Writes one part per field in the dictionary's own order; an empty dictionary gives an empty
// text.
std::string ServiceConnection::nameValString(const platform::foundation::Dictionary& fields) {
  std::string text;
  for (const auto& [name, value] : fields) {
    text += std::string("--") + kMultipartBoundary + "\nContent-Disposition: form-data; name=\"" + name + "\"\n\n" +
            value.stringValue() + "\n";
  }
  return text;
}

// Adds the closing delimiter, marked by its two trailing dashes, which nameValString does not
// write.
std::string ServiceConnection::multipartMIMEStringWithDictionary(const platform::foundation::Dictionary& fields) {
  return nameValString(fields) + "\n--" + kMultipartBoundary + "--\n";
}

// Ends the current send without calling a hook. The connection may hold the last reference to this
// object, so keepAlive protects it until the method returns; lock() gives null where
// shared_from_this would throw.
void ServiceConnection::cancel() {
  std::shared_ptr<ServiceConnection> keepAlive = weak_from_this().lock();
  if (pendingFailure_) {
    RunLoop::main().cancel(pendingFailure_);
    pendingFailure_ = 0;
  }
  if (connection_) {
    // Moved out first, so connection_ is already empty if cancelling leads back into this object.
    std::shared_ptr<platform::net::URLConnection> connection = std::move(connection_);
    connection->cancel();
  }
}

// Releases the connection and the reply bytes but leaves statusCode_, so a failure hook can still
// read the last status.
void ServiceConnection::endRequest() {
  connection_.reset();
  buf_.clear();
  buf_.shrink_to_fit();
}

void ServiceConnection::didReceiveResponse(platform::net::URLConnection&, const platform::net::HTTPURLResponse& response) {
  statusCode_ = response.statusCode();
  // Drops bytes gathered under an earlier response, so that buf_ belongs to the status just
  // stored.
  buf_.clear();
}

void ServiceConnection::didReceiveData(platform::net::URLConnection& connection, const Data& data) {
  // Checked before appending, so buf_ does not grow past the cap; a reply of exactly
  // kMaximumReplyBytes is accepted.
  if (buf_.size() + data.size() > kMaximumReplyBytes) {
    // The transport keeps to the same cap; this guards any other source of data.
    std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
    // Cancel before endRequest: that call resets connection_, which may be the last owner of the
    // object behind this reference.
    connection.cancel();
    endRequest();
    ServiceConnectionDidFailWithError(URLError::make(URLError::DataLengthExceedsMaximum, escapedURL_));
    return;
  }
  buf_.insert(buf_.end(), data.begin(), data.end());
}

// The status plays no part here: a 404 that loads fully also goes to the finish hook, which has to
// look at statusCode_ itself.
void ServiceConnection::didFinishLoading(platform::net::URLConnection&) {
  std::string_view bytes(reinterpret_cast<const char*>(buf_.data()), buf_.size());
  std::optional<std::string> text;
  // For bytes that are not UTF-8 the hook receives nullopt, but it can still read them in buf_,
  // which is cleared only afterwards.
  if (platform::foundation::text::isValidUtf8(bytes)) text.emplace(bytes);
  std::shared_ptr<ServiceConnection> keepAlive = weak_from_this().lock();
  // Emptied before the hook, so a connection found after it is one that the hook started.
  connection_.reset();
  ServiceConnectionDidFinishLoading(text);
  // The hook may have started the next send on this object; its buffer stays.
  if (!isLoading()) endRequest();
}

void ServiceConnection::didFailWithError(platform::net::URLConnection&, const Error& error) {
  std::shared_ptr<ServiceConnection> keepAlive = weak_from_this().lock();
  // Cleanup comes before the hook here, so a send started inside the hook is not torn down
  // afterwards; the hook finds buf_ empty.
  endRequest();
  ServiceConnectionDidFailWithError(error);
}

}  // namespace veltrin
