#pragma once
// OAuth 1.0a signature pieces (RFC 5849): the Authorization header's parameters, the signature base
// string and the HMAC-SHA1 signature.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrin::service {

using ParameterList = std::vector<std::pair<std::string, std::string>>;

class OAuthSignature {
 public:
  // Parameters of an "OAuth ..." Authorization header, decoded, in header order; nothing when the
  // header is not of that scheme or is malformed.
  static std::optional<ParameterList> parseHeader(const std::string& header);
  // The base string of the method, the base URL (scheme://host[:port]/path, no query) and the decoded
  // parameters (oauth_signature and realm already left out), sorted by encoded name, then encoded value.
  static std::string baseString(const std::string& method, const std::string& baseUrl,
                                const ParameterList& parameters);
  // The base URL of a request as received: scheme and host in lower case, the default port dropped, "/"
  // for an empty path.
  static std::string baseURL(const std::string& scheme, const std::string& host, const std::string& rawPath);
  static std::string sign(const std::string& baseString, const std::string& consumerSecret,
                          const std::string& tokenSecret);
};

}  // namespace veltrin::service
