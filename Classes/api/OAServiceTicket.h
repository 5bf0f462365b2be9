#pragma once
// The outcome of one signed exchange as a fetcher reports it: the request, the last response (if any)
// and whether the service took it (an HTTP status below 400).
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "OAMutableURLRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPURLResponse.h"

namespace veltrin {

class OAServiceTicket {
 public:
  OAServiceTicket(std::shared_ptr<OAMutableURLRequest> request, std::optional<platform::net::HTTPURLResponse> response,
                  bool didSucceed)
      : request_(std::move(request)), response_(std::move(response)), didSucceed_(didSucceed) {}

  const std::shared_ptr<OAMutableURLRequest>& request() const { return request_; }
  void setRequest(std::shared_ptr<OAMutableURLRequest> request) { request_ = std::move(request); }
  const std::optional<platform::net::HTTPURLResponse>& response() const { return response_; }
  void setResponse(std::optional<platform::net::HTTPURLResponse> response) { response_ = std::move(response); }
  bool didSucceed() const { return didSucceed_; }
  void setDidSucceed(bool didSucceed) { didSucceed_ = didSucceed; }

 private:
  std::shared_ptr<OAMutableURLRequest> request_;
  std::optional<platform::net::HTTPURLResponse> response_;
  bool didSucceed_;
};

// What a fetcher performs on its delegate: the finish selector with (ticket, body), the failure
// selector with (ticket, error or nothing when no connection could be made).
using OATicketDidFinish = std::function<void(const OAServiceTicket&, const platform::foundation::Data&)>;
using OATicketDidFail = std::function<void(const OAServiceTicket&, const std::optional<platform::foundation::Error>&)>;

// A delegate's method as a handler that is skipped once the delegate is gone (it is not retained).
template <class Delegate, class... Arguments>
std::function<void(const Arguments&...)> performOnDelegate(const std::shared_ptr<Delegate>& delegate,
                                                           void (Delegate::*selector)(const Arguments&...)) {
  return [weak = std::weak_ptr<Delegate>(delegate), selector](const Arguments&... arguments) {
    if (auto target = weak.lock()) ((*target).*selector)(arguments...);
  };
}

}  // namespace veltrin
