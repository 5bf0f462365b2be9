#pragma once
// OAuth Echo as the photo and video hosts check it: the upload names the service's credential
// verification address (the provider) and carries an Authorization value signed for a GET of it. The
// host accepts only this service's own verify_credentials addresses as provider, and checks the value
// as the provider would.
#include <optional>
#include <string>
#include <vector>

#include "Records.h"

namespace veltrin::service {

class OAuthVerifier;
class Store;

class OAuthEcho {
 public:
  struct Result {
    bool ok = false;
    std::string error;  // letters, digits, dots and blanks only: the hosts' XML error messages allow no more
    std::optional<UserRecord> user;
  };

  // ownAuthorities: "host:port" texts under which this service's API is reachable.
  OAuthEcho(OAuthVerifier& verifier, Store& store, std::vector<std::string> ownAuthorities);

  Result verify(const std::string& provider, const std::string& authorization) const;

 private:
  OAuthVerifier& verifier_;
  Store& store_;
  std::vector<std::string> ownAuthorities_;
};

}  // namespace veltrin::service
