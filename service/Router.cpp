// GCC 12 reports a false maybe-uninitialized inside <regex> when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "Router.h"

#include "OAuthVerifier.h"
#include "ServiceContext.h"
#include "Store.h"

namespace veltrin::service {

// The pattern is compiled once here, so a malformed one throws at registration and not during a
// request. The order of add calls matters, since dispatch tries routes in that order.
void Router::add(const std::string& method, const std::string& pattern, Access access, Handler handler, Body body) {
  routes_.push_back({method, std::regex(pattern), access, std::move(handler), body});
}

// Returns false only after writing the error reply, so the caller just stops. With Optional access
// a request without an Authorization header passes with no viewer set, but a bad signature is
// still refused.
bool Router::authenticate(ApiCall& call, Access access) {
  const auto& request = call.request();
  if (access == Access::Open) return true;
  std::string authorization = request.get_header_value("Authorization");
  if (authorization.empty() && access == Access::Optional) return true;

  SignedRequest signedRequest = signedRequestOf(request, call.secure());
  OAuthCheck check = context_.verifier.verify(signedRequest, true, "access");
  if (!check.ok) {
    call.error(check.status, check.error);
    return false;
  }
  // A valid token can outlive its user; such a call is refused, so past this point a signed call
  // has a viewer.
  call.viewer() = context_.store.userById(check.token->userId);
  if (!call.viewer()) {
    call.error(401, "Could not authenticate you.");
    return false;
  }
  return true;
}

SignedRequest Router::signedRequestOf(const httplib::Request& request, bool secure) {
  SignedRequest signedRequest;
  signedRequest.method = request.method;
  signedRequest.scheme = secure ? "https" : "http";
  signedRequest.host = request.get_header_value("Host");
  // Splits the undecoded target, since decoding would change what was signed: "/a.json?q=%20"
  // gives the path "/a.json" and the query "q=%20".
  size_t question = request.target.find('?');
  signedRequest.rawPath = request.target.substr(0, question);
  signedRequest.rawQuery = question == std::string::npos ? std::string() : request.target.substr(question + 1);
  signedRequest.contentType = ApiCall::contentTypeOf(request);
  signedRequest.body = request.body;
  signedRequest.authorization = request.get_header_value("Authorization");
  return signedRequest;
}

void Router::dispatch(const httplib::Request& request, httplib::Response& response, bool secure) {
  ApiCall call(request, response, secure);
  const std::string method = call.method();
  bool pathKnown = false;
  for (const auto& route : routes_) {
    std::smatch match;
    if (!std::regex_match(request.path, match, route.pattern)) continue;
    // Remembers that some route fits the path, so that a wrong method ends in 405 and an unknown
    // path in 404.
    pathKnown = true;
    // HEAD is served by GET routes.
    if (route.method != method && !(route.method == "GET" && method == "HEAD")) continue;
    for (size_t i = 1; i < match.size(); ++i) call.captures().push_back(match[i].str());
    std::string formError;
    // The form is read before the signature is checked, so a malformed body gets 400 even when
    // unsigned.
    if (route.body == Body::Form && !call.readForm(&formError)) return call.error(400, formError);
    if (!authenticate(call, route.access)) return;
    try {
      route.handler(call);
    } catch (const std::exception&) {
      call.error(500, "Internal error.");
    }
    return;
  }
  if (pathKnown) {
    call.error(405, "This method requires a different HTTP method.");
  } else {
    call.error(404, "Not found");
  }
}

}  // namespace veltrin::service
