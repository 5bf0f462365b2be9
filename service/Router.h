#pragma once
// Matches a request to an endpoint by method and path pattern, checks its OAuth signature as the
// endpoint requires, and turns every failure into the service's JSON error reply.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ApiCall.h"
#include "OAuthVerifier.h"

namespace veltrin::service {

struct ServiceContext;

class Router {
 public:
  enum class Access {
    Open,      // no signature looked at (search, images, outside services, the OAuth exchanges)
    Optional,  // a signature is checked when present
    User,      // a valid signature with an access token is required
  };
  enum class Body {
    Form,  // a multipart body is read into parts before the handler runs; a malformed one is refused
    Raw,   // the handler reads the body itself
  };
  using Handler = std::function<void(ApiCall&)>;

  explicit Router(ServiceContext& context) : context_(context) {}

  // method is "GET", "POST" or "DELETE" ("DELETE" also matches a POST with _method=DELETE); the
  // pattern must match the whole decoded path; its groups become the call's captures.
  void add(const std::string& method, const std::string& pattern, Access access, Handler handler,
           Body body = Body::Form);

  void dispatch(const httplib::Request& request, httplib::Response& response, bool secure);

  // The parts of a request that its signature covers, exactly as received.
  static SignedRequest signedRequestOf(const httplib::Request& request, bool secure);

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Access access;
    Handler handler;
    Body body;
  };
  bool authenticate(ApiCall& call, Access access);

  ServiceContext& context_;
  std::vector<Route> routes_;
};

}  // namespace veltrin::service
