#pragma once
// A URL connection delegate that records what it is told, for checking order and exactly-one endings.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

namespace platform::net::testing {

class RecordingDelegate : public URLConnectionDelegate {
 public:
  std::vector<std::string> events;  // "response 200", "data", "finish", "fail -1001", "challenge 0", "redirect"
  std::optional<HTTPURLResponse> response;
  foundation::Data body;
  std::optional<foundation::Error> error;
  int endings = 0;
  // What to do with a challenge; the default continues without a credential.
  std::function<void(URLConnection&, const URLAuthenticationChallenge&)> onChallenge;
  std::function<std::optional<URLRequest>(const URLRequest&, const HTTPURLResponse&)> onRedirect;
  std::vector<URLRequest> redirectedTo;

  std::optional<URLRequest> willSendRequest(URLConnection&, const URLRequest& request,
                                            const HTTPURLResponse& redirect) override {
    events.push_back("redirect");
    redirectedTo.push_back(request);
    if (onRedirect) return onRedirect(request, redirect);
    return request;
  }
  void didReceiveAuthenticationChallenge(URLConnection& c, const URLAuthenticationChallenge& challenge) override {
    events.push_back("challenge " + std::to_string(challenge.previousFailureCount()));
    if (onChallenge) {
      onChallenge(c, challenge);
    } else {
      c.continueWithoutCredential(challenge);
    }
  }
  void didReceiveResponse(URLConnection&, const HTTPURLResponse& r) override {
    events.push_back("response " + std::to_string(r.statusCode()));
    response = r;
    body.clear();
  }
  void didReceiveData(URLConnection&, const foundation::Data& d) override {
    if (events.empty() || events.back() != "data") events.push_back("data");
    body.insert(body.end(), d.begin(), d.end());
  }
  void didFinishLoading(URLConnection&) override {
    events.push_back("finish");
    ++endings;
  }
  void didFailWithError(URLConnection&, const foundation::Error& e) override {
    events.push_back("fail " + std::to_string(e.code));
    error = e;
    ++endings;
  }

  std::string text() const { return std::string(body.begin(), body.end()); }
  bool ended() const { return endings > 0; }
  // Runs the current loop until the load ended (real time, bounded).
  bool wait(double seconds = 20) {
    return foundation::RunLoop::current().runUntil([this] { return endings > 0; }, seconds);
  }
};

}  // namespace platform::net::testing
