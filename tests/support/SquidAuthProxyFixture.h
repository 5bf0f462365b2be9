#pragma once
// Debian's squid as a forward proxy that demands Basic proxy authentication (407) from every client,
// checked by squid's basic_ncsa_auth helper against an htpasswd file written by the fixture. Runs on a
// free loopback port without a disk cache; its logs and pid live in a temporary folder.
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackProgramFixture.h"

namespace veltrin::testing {

class SquidAuthProxyFixture : public LoopbackProgramFixture {
 public:
  static constexpr const char* kProgram = "/usr/sbin/squid";
  static constexpr const char* kHelper = "/usr/lib/squid/basic_ncsa_auth";
  static constexpr const char* kRealm = "Veltrin test proxy";

  explicit SquidAuthProxyFixture(std::vector<std::pair<std::string, std::string>> users);
  ~SquidAuthProxyFixture();

  // Starts squid; false with a clear reason (also when squid or its helper is missing).
  bool start(std::string* error);
  // One line per request squid handled: its status and the user it accepted ("-" when none).
  std::string accessLog() const;
  // The log once `marker` shows in it `count` times (or ten seconds have passed): the server writes a
  // line after it has answered.
  std::string awaitAccessLog(const std::string& marker, int count = 1) const;

 private:
  std::vector<std::pair<std::string, std::string>> users_;
};

}  // namespace veltrin::testing
