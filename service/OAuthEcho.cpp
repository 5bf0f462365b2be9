/*
 * Identifies a user from a provider address and the Authorization header signed for it. Instead of
 * calling the address, it accepts only the service's own ones, rebuilds the signed GET request and
 * has the verifier check it in process. The token found that way leads to the user in the store,
 * and ok is set only after that user is found.
 */
#include "OAuthEcho.h"

#include <algorithm>

#include "AsciiCase.h"
#include "OAuthVerifier.h"
#include "Store.h"

namespace veltrin::service {
namespace {

OAuthEcho::Result refuse(const std::string& error) {
  OAuthEcho::Result result;
  result.error = error;
  return result;
}

}  // namespace

OAuthEcho::OAuthEcho(OAuthVerifier& verifier, Store& store, std::vector<std::string> ownAuthorities)
    : verifier_(verifier), store_(store), ownAuthorities_(std::move(ownAuthorities)) {
  // Lowercased once here because verify compares them with a lowercased authority.
  for (auto& authority : ownAuthorities_) authority = asciiLowercase(authority);
}

OAuthEcho::Result OAuthEcho::verify(const std::string& provider, const std::string& authorization) const {
  if (provider.empty() || authorization.empty()) return refuse("Missing OAuth Echo credentials");
  size_t schemeEnd = provider.find("://");
  if (schemeEnd == std::string::npos) return refuse("Unknown credentials provider");
  std::string scheme = asciiLowercase(provider.substr(0, schemeEnd));
  size_t authorityStart = schemeEnd + 3;
  size_t pathStart = provider.find('/', authorityStart);
  if (pathStart == std::string::npos) return refuse("Unknown credentials provider");
  std::string authority = asciiLowercase(provider.substr(authorityStart, pathStart - authorityStart));
  size_t queryStart = provider.find('?', pathStart);
  std::string path = provider.substr(pathStart, queryStart == std::string::npos ? std::string::npos : queryStart - pathStart);
  // The query is passed on undecoded and without its question mark, since the signature covers the
  // parameters as the client sent them.
  std::string query = queryStart == std::string::npos ? std::string() : provider.substr(queryStart + 1);

  // Only our own verify_credentials: a host that called any address it is given would be an open relay.
  bool ours = (scheme == "http" || scheme == "https") &&
              std::find(ownAuthorities_.begin(), ownAuthorities_.end(), authority) != ownAuthorities_.end() &&
              (path == "/1/account/verify_credentials.json" || path == "/1/account/verify_credentials.xml");
  if (!ours) return refuse("Unknown credentials provider");

  SignedRequest request;
  request.method = "GET";
  request.scheme = scheme;
  request.host = authority;
  request.rawPath = path;
  request.rawQuery = query;
  request.authorization = authorization;
  OAuthCheck check = verifier_.verify(request, true, "access");
  if (!check.ok || !check.token) return refuse("Could not authenticate you");
  Result result;
  result.user = store_.userById(check.token->userId);
  // A token whose user is gone gets the same message as a failed signature, so the caller cannot
  // tell them apart.
  if (!result.user) return refuse("Could not authenticate you");
  result.ok = true;
  return result;
}

}  // namespace veltrin::service
