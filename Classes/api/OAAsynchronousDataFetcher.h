#pragma once
// Runs one signed request over an asynchronous URL connection on the current run loop and reports its
// outcome once: the finish handler with a ticket (succeeded when the HTTP status is below 400) and the
// whole body, or the failure handler with a ticket and the connection's error. A request that cannot be
// loaded at all fails one run-loop turn later with no error. Nothing is reported after cancel(). While
// it runs, the connection keeps the fetcher alive.
#include <memory>
#include <optional>

#include "OAMutableURLRequest.h"
#include "OAServiceTicket.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"

namespace veltrin {

class OAAsynchronousDataFetcher : public platform::net::URLConnectionDelegate,
                                  public std::enable_shared_from_this<OAAsynchronousDataFetcher> {
 public:
  static std::shared_ptr<OAAsynchronousDataFetcher> asynchronousFetcherWithRequest(
      std::shared_ptr<OAMutableURLRequest> request, OATicketDidFinish didFinish, OATicketDidFail didFail);
  // The delegate is not retained; its two methods are skipped once it is gone.
  template <class Delegate>
  static std::shared_ptr<OAAsynchronousDataFetcher> asynchronousFetcherWithRequest(
      std::shared_ptr<OAMutableURLRequest> request, const std::shared_ptr<Delegate>& delegate,
      void (Delegate::*didFinishSelector)(const OAServiceTicket&, const platform::foundation::Data&),
      void (Delegate::*didFailSelector)(const OAServiceTicket&, const std::optional<platform::foundation::Error>&)) {
    return asynchronousFetcherWithRequest(std::move(request), performOnDelegate(delegate, didFinishSelector),
                                          performOnDelegate(delegate, didFailSelector));
  }
  ~OAAsynchronousDataFetcher() override;
  OAAsynchronousDataFetcher(const OAAsynchronousDataFetcher&) = delete;
  OAAsynchronousDataFetcher& operator=(const OAAsynchronousDataFetcher&) = delete;

  // Signs the request (prepare) and starts loading it.
  void start();
  void cancel();

  const std::shared_ptr<OAMutableURLRequest>& request() const { return request_; }
  const std::optional<platform::net::HTTPURLResponse>& response() const { return response_; }
  const platform::foundation::Data& responseData() const { return responseData_; }

  // --- URL connection events
  void didReceiveResponse(platform::net::URLConnection& connection,
                          const platform::net::HTTPURLResponse& response) override;
  void didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& data) override;
  void didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error) override;
  void didFinishLoading(platform::net::URLConnection& connection) override;

 private:
  OAAsynchronousDataFetcher(std::shared_ptr<OAMutableURLRequest> request, OATicketDidFinish didFinish,
                            OATicketDidFail didFail);

  std::shared_ptr<OAMutableURLRequest> request_;
  std::optional<platform::net::HTTPURLResponse> response_;
  std::shared_ptr<platform::net::URLConnection> connection_;
  platform::foundation::Data responseData_;
  OATicketDidFinish didFinish_;
  OATicketDidFail didFail_;
  platform::foundation::RunLoop* failureLoop_ = nullptr;
  platform::foundation::RunLoop::TaskId pendingFailure_ = 0;
};

}  // namespace veltrin
