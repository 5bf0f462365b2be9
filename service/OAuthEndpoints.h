#pragma once
// The OAuth 1.0a provider: request token, the authorisation page with its sign-in form, the access
// token (from a verifier, or by xAuth with a user name and password over https).
#include "SignInSessions.h"

namespace veltrin::service {

class Router;
struct ServiceContext;

class OAuthEndpoints {
 public:
  static void add(Router& router, ServiceContext& context, SignInSessions& sessions);
};

}  // namespace veltrin::service
