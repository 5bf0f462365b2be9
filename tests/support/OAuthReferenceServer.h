#pragma once
// python3-oauthlib behind a loopback server (tests/support/oauth_reference_server.py): the outside
// reference for OAuth 1.0a signatures. It reads a described request, or a request sent to it, as oauthlib
// does and says whether the signature holds and which base string oauthlib built.
#include <string>
#include <utility>
#include <vector>

#include "support/ServerProcess.h"

namespace veltrin::testing {

class OAuthReferenceServer {
 public:
  struct Verdict {
    bool answered = false;  // false when the server could not read the request (its reason in `error`)
    bool valid = false;
    std::string baseString;
    std::string error;
  };

  static constexpr const char* kPython = "/usr/bin/python3";

  OAuthReferenceServer() = default;
  ~OAuthReferenceServer();
  OAuthReferenceServer(const OAuthReferenceServer&) = delete;
  OAuthReferenceServer& operator=(const OAuthReferenceServer&) = delete;

  // Requests sent to it are checked with this consumer secret and the secret of the token they name.
  bool start(const std::string& consumerSecret, const std::vector<std::pair<std::string, std::string>>& tokens,
             std::string* error);
  void stop();
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;

  // oauthlib's reading of a request described here (`body` only when it is a form body).
  Verdict check(const std::string& method, const std::string& url, const std::string& body,
                const std::string& authorization, const std::string& consumerSecret,
                const std::string& tokenSecret) const;
  // Reads the server's JSON reply to a request sent to it.
  static Verdict verdictOf(int status, const std::string& reply);

 private:
  ServerProcess process_;
  std::string folder_;
  int port_ = 0;
};

}  // namespace veltrin::testing
