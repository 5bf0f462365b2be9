/*
 * Wraps one URL load and relays its events to a weakly held delegate, which can read the request
 * type, response type and identifier from the connection it is handed. create() builds the wrapper
 * first and then the underlying load, which takes the wrapper as its event receiver. The body
 * buffer grows only through appendData(); the event methods here never touch it. Challenge answers
 * travel the other way, through this object to the underlying connection.
 */
#include "ZTTwitterHTTPURLConnection.h"

#include "platform/foundation/UUID.h"

namespace veltrin {

using platform::foundation::Data;
using platform::foundation::Error;
using platform::net::HTTPURLResponse;
using platform::net::URLAuthenticationChallenge;
using platform::net::URLConnection;

std::shared_ptr<ZTTwitterHTTPURLConnection> ZTTwitterHTTPURLConnection::create(const platform::net::URLRequest& request,
                                                                               std::weak_ptr<Delegate> delegate,
                                                                               int requestType, int responseType) {
  if (!URLConnection::canHandleRequest(request)) return nullptr;
  // The constructor is private, so std::make_shared could not call it. The wrapper must already be
  // owned by a shared_ptr when it is passed to URLConnection::create below, and connection_ stays
  // null until that call returns.
  std::shared_ptr<ZTTwitterHTTPURLConnection> connection(
      new ZTTwitterHTTPURLConnection(request.url(), std::move(delegate), requestType, responseType));
  connection->connection_ = URLConnection::create(request, connection);
  return connection;
}

ZTTwitterHTTPURLConnection::ZTTwitterHTTPURLConnection(platform::foundation::URL url, std::weak_ptr<Delegate> delegate,
                                                       int requestType, int responseType)
    : delegate_(std::move(delegate)),
      requestType_(requestType),
      responseType_(responseType),
      identifier_(platform::foundation::UUID::newString()),
      URL_(std::move(url)) {}

ZTTwitterHTTPURLConnection::~ZTTwitterHTTPURLConnection() { cancel(); }

void ZTTwitterHTTPURLConnection::cancel() {
  // Null while create() is still setting up the load, when there is nothing to stop.
  if (connection_) connection_->cancel();
}

std::string ZTTwitterHTTPURLConnection::description() const {
  return "<ZTTwitterHTTPURLConnection " + URL_.absoluteString() + "> (requestType = " + std::to_string(requestType_) +
         ", identifier = " + identifier_ + ")";
}

void ZTTwitterHTTPURLConnection::useCredential(const platform::net::URLCredential& credential,
                                               const URLAuthenticationChallenge& challenge) {
  if (connection_) connection_->useCredential(credential, challenge);
}

void ZTTwitterHTTPURLConnection::continueWithoutCredential(const URLAuthenticationChallenge& challenge) {
  if (connection_) connection_->continueWithoutCredential(challenge);
}

void ZTTwitterHTTPURLConnection::didReceiveAuthenticationChallenge(URLConnection& connection,
                                                                   const URLAuthenticationChallenge& challenge) {
  // lock() keeps the delegate alive for the length of the call. With the delegate gone nobody
  // would answer the challenge, so it is declined on the connection that raised it.
  if (auto delegate = delegate_.lock()) {
    delegate->connectionDidReceiveAuthenticationChallenge(*this, challenge);
  } else {
    connection.continueWithoutCredential(challenge);
  }
}

void ZTTwitterHTTPURLConnection::didReceiveResponse(URLConnection&, const HTTPURLResponse& response) {
  if (auto delegate = delegate_.lock()) delegate->connectionDidReceiveResponse(*this, response);
}

void ZTTwitterHTTPURLConnection::didReceiveData(URLConnection&, const Data& data) {
  if (auto delegate = delegate_.lock()) delegate->connectionDidReceiveData(*this, data);
}

void ZTTwitterHTTPURLConnection::didFailWithError(URLConnection&, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->connectionDidFailWithError(*this, error);
}

void ZTTwitterHTTPURLConnection::didFinishLoading(URLConnection&) {
  if (auto delegate = delegate_.lock()) delegate->connectionDidFinishLoading(*this);
}

}  // namespace veltrin
