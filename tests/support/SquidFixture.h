#pragma once
// Debian's squid as a forward proxy (absolute-URI requests and CONNECT tunnels) on a free loopback port,
// without a disk cache, its logs and pid in a temporary folder.
#include <string>
#include <vector>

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

  // The service name of a squid of `folder`: the folder's (unique, temporary) name without its dashes, as
  // squid takes only letters and digits.
  static std::string serviceName(const std::string& folder);
  // The arguments that run squid with `folder`'s squid.conf under a service name of that folder's own:
  // squids of one service name share their shared-memory segments, so a second one started beside it
  // (tests run in parallel) would exit at start.
  static std::vector<std::string> arguments(const std::string& folder);
  // One try at starting a squid of `folder` on `port`: its configuration written afresh, returning its
  // arguments.
  static std::vector<std::string> prepareTry(const std::string& folder, int port, const std::string& access);
  // Why a squid of `folder` did not start: `error` with the end of its cache.log, where squid says why.
  static std::string startFailure(const std::string& folder, const std::string& error);
  // Removes the shared-memory segments a squid of `folder` left behind (it was killed before its
  // shutdown cleared them).
  static void removeSharedMemory(const std::string& folder);

  SquidFixture();
  ~SquidFixture();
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
