/*
 * Signs a request, sends it with a blocking call and runs one of the two handlers before
 * returning. State from the previous fetch is cleared first, so the accessors describe the latest
 * one.
 */
#include "OADataFetcher.h"

#include "OAMutableURLRequestLoading.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

namespace veltrin {

using platform::net::URLConnection;
using platform::net::URLError;

void OADataFetcher::fetchDataWithRequest(std::shared_ptr<OAMutableURLRequest> request, OATicketDidFinish didFinish,
                                         OATicketDidFail didFail) {
  request_ = std::move(request);
  response_.reset();
  error_.reset();
  responseData_.clear();
  request_->prepare();

  std::optional<platform::foundation::Data> body;
  std::optional<platform::net::URLRequest> loadable = URLRequestForLoading(*request_);
  if (!loadable || !URLConnection::canHandleRequest(*loadable)) {
    // Nothing is sent in this case; the missing body below then leads to didFail with this error.
    error_ = URLError::make(URLError::BadURL, request_->url());
  } else {
    body = URLConnection::sendSynchronousRequest(*loadable, &response_, &error_);
  }
  // The status plays no part here: a 500 with a body goes to didFinish.
  if (body && response_ && !error_) {
    responseData_ = std::move(*body);
    if (didFinish) didFinish(OAServiceTicket(request_, response_, response_->statusCode() < 400), responseData_);
  } else if (didFail) {
    didFail(OAServiceTicket(request_, response_, false), error_);
  }
}

}  // namespace veltrin
