#pragma once
// Lines of an htpasswd file (user:hash, MD5-based "apr1" hashes) that nginx's auth_basic and squid's
// basic_ncsa_auth both read. The hash comes from the openssl program.
#include <string>
#include <utility>
#include <vector>

namespace veltrin::testing {

class Htpasswd {
 public:
  static constexpr const char* kOpenSSL = "/usr/bin/openssl";
  // The file's text for the users and passwords; empty (with `error`) when a hash cannot be made.
  static std::string contents(const std::vector<std::pair<std::string, std::string>>& users, std::string* error);
};

}  // namespace veltrin::testing
