#pragma once
// What a URL connection tells its delegate, on the run loop that started it: possibly a redirect
// question, possibly authentication challenges, then a response (each new response resets the body),
// data chunks, and exactly one of didFinishLoading or didFailWithError — nothing after cancel().
#include <cstdint>
#include <optional>

#include "HTTPURLResponse.h"
#include "URLAuthenticationChallenge.h"
#include "URLRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::net {

class URLConnection;

class URLConnectionDelegate {
 public:
  virtual ~URLConnectionDelegate() = default;

  // A redirect: the request about to be sent (the default follows it); nullopt stops and hands the
  // redirect reply over as the response.
  virtual std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                                    const HTTPURLResponse& redirectResponse);
  // The default uses the proposed credential on a first challenge, else continues without one.
  virtual void didReceiveAuthenticationChallenge(URLConnection& connection, const URLAuthenticationChallenge& challenge);
  virtual void didCancelAuthenticationChallenge(URLConnection&, const URLAuthenticationChallenge&) {}
  virtual void didReceiveResponse(URLConnection&, const HTTPURLResponse&) {}
  virtual void didReceiveData(URLConnection&, const foundation::Data&) {}
  // The same bytes without a copy; the default hands them to didReceiveData. Override one of the two.
  virtual void didReceiveBytes(URLConnection& connection, const std::uint8_t* bytes, std::size_t length);
  virtual void didSendBodyData(URLConnection&, long long /*bytesWritten*/, long long /*totalBytesWritten*/,
                               long long /*totalBytesExpected*/) {}
  virtual void didFinishLoading(URLConnection&) {}
  virtual void didFailWithError(URLConnection&, const foundation::Error&) {}
};

}  // namespace platform::net
