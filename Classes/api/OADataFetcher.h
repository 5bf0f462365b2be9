#pragma once
// Runs one signed request synchronously on the calling thread (the thread waits for the whole
// exchange) and reports through the same two handlers as the asynchronous fetcher.
#include <memory>
#include <optional>

#include "OAMutableURLRequest.h"
#include "OAServiceTicket.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPURLResponse.h"

namespace veltrin {

class OADataFetcher {
 public:
  // Signs the request, sends it and waits. A response with a body and no error goes to `didFinish`
  // (the ticket succeeded when the status is below 400); anything else to `didFail` with the error.
  void fetchDataWithRequest(std::shared_ptr<OAMutableURLRequest> request, OATicketDidFinish didFinish,
                            OATicketDidFail didFail);

  const std::shared_ptr<OAMutableURLRequest>& request() const { return request_; }
  const std::optional<platform::net::HTTPURLResponse>& response() const { return response_; }
  const std::optional<platform::foundation::Error>& error() const { return error_; }
  const platform::foundation::Data& responseData() const { return responseData_; }

 private:
  std::shared_ptr<OAMutableURLRequest> request_;
  std::optional<platform::net::HTTPURLResponse> response_;
  std::optional<platform::foundation::Error> error_;
  platform::foundation::Data responseData_;
};

}  // namespace veltrin
