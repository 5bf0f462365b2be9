#pragma once
// Debian's squid as a forward proxy (absolute-URI requests and CONNECT tunnels) on a free loopback port,
// without a disk cache, its logs and pid in a temporary folder.
#include <string>

#include "support/LoopbackProgramFixture.h"

namespace veltrin::testing {

class SquidFixture : public LoopbackProgramFixture {
 public:
  static constexpr const char* kProgram = "/usr/sbin/squid";

  // Lets the user squid runs as when started by root write `folder`; returns that user's name.
  static std::string prepareFolder(const std::string& folder);
  // The configuration of a squid that listens on `port` and keeps its logs and pid in `folder` (prepared
  // here), with `access` (acl and http_access lines, authentication) deciding who may use it.
  static std::string configuration(const std::string& folder, int port, const std::string& access);

  SquidFixture();
  // Starts squid; false with a clear reason (also when the program is missing).
  bool start(std::string* error);
  std::string proxyURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The access log so far (one line per proxied request or tunnel).
  std::string accessLog() const;
  // The log once `marker` shows in it `count` times (or ten seconds have passed): the server writes a
  // line after it has answered.
  std::string awaitAccessLog(const std::string& marker, int count = 1) const;
};

}  // namespace veltrin::testing
