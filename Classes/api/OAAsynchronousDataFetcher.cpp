/*
 * Runs a signed request as a connection whose events collect the response and body until one of
 * the two ending events drops the connection and calls its handler. At most one connection or one
 * posted failure is outstanding, and cancel() withdraws either.
 */
#include "OAAsynchronousDataFetcher.h"

#include "OAMutableURLRequestLoading.h"

namespace veltrin {

using platform::foundation::Data;
using platform::foundation::Error;
using platform::net::HTTPURLResponse;
using platform::net::URLConnection;

std::shared_ptr<OAAsynchronousDataFetcher> OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(
    std::shared_ptr<OAMutableURLRequest> request, OATicketDidFinish didFinish, OATicketDidFail didFail) {
  // The constructor is private, out of reach of std::make_shared, hence the plain new.
  return std::shared_ptr<OAAsynchronousDataFetcher>(
      new OAAsynchronousDataFetcher(std::move(request), std::move(didFinish), std::move(didFail)));
}

OAAsynchronousDataFetcher::OAAsynchronousDataFetcher(std::shared_ptr<OAMutableURLRequest> request,
                                                     OATicketDidFinish didFinish, OATicketDidFail didFail)
    : request_(std::move(request)), didFinish_(std::move(didFinish)), didFail_(std::move(didFail)) {}

OAAsynchronousDataFetcher::~OAAsynchronousDataFetcher() {
  // A posted failure needs no handling here: its closure owns the fetcher for as long as it is
  // pending.
  if (connection_) connection_->cancel();
}

void OAAsynchronousDataFetcher::start() {
  // Drops what an earlier start() left running, so a restart does not report twice.
  cancel();
  // Must precede URLRequestForLoading, which has to see the Authorization header set here.
  request_->prepare();
  std::optional<platform::net::URLRequest> loadable = URLRequestForLoading(*request_);
  if (loadable && URLConnection::canHandleRequest(*loadable)) {
    responseData_.clear();
    response_.reset();
    connection_ = URLConnection::create(*loadable, shared_from_this());
    return;
  }
  // Reported on the next turn, as every send that cannot go out is, so the caller has returned first.
  failureLoop_ = &platform::foundation::RunLoop::current();
  pendingFailure_ = failureLoop_->post([self = shared_from_this()] {
    // Zero means nothing is posted; clearing it first lets the handler call start() or cancel()
    // without cancelling the task now running.
    self->pendingFailure_ = 0;
    if (self->didFail_) self->didFail_(OAServiceTicket(self->request_, std::nullopt, false), std::nullopt);
  });
}

void OAAsynchronousDataFetcher::cancel() {
  if (connection_) {
    connection_->cancel();
    connection_.reset();
  }
  if (pendingFailure_ != 0) {
    failureLoop_->cancel(pendingFailure_);
    pendingFailure_ = 0;
  }
}

void OAAsynchronousDataFetcher::didReceiveResponse(URLConnection&, const HTTPURLResponse& response) {
  response_ = response;
  // Another response restarts the body, so only bytes received after the last one are reported.
  responseData_.clear();
}

void OAAsynchronousDataFetcher::didReceiveData(URLConnection&, const Data& data) {
  responseData_.insert(responseData_.end(), data.begin(), data.end());
}

void OAAsynchronousDataFetcher::didFailWithError(URLConnection&, const Error& error) {
  // Dropping the connection may release the last other owner of the fetcher; this reference keeps
  // it alive until the handler returns.
  auto self = shared_from_this();
  connection_.reset();
  if (didFail_) didFail_(OAServiceTicket(request_, response_, false), error);
}

void OAAsynchronousDataFetcher::didFinishLoading(URLConnection&) {
  auto self = shared_from_this();
  connection_.reset();
  // A 404 still reaches the finish handler, only with an unsuccessful ticket; so does an ending
  // without a response.
  bool succeeded = response_ && response_->statusCode() < 400;
  if (didFinish_) didFinish_(OAServiceTicket(request_, response_, succeeded), responseData_);
}

}  // namespace veltrin
