#pragma once
// Debian's nginx on free loopback ports (plain and, with a certificate, TLS) from a configuration written
// into a temporary folder: gzip for text, keep-alive, an access log that names each connection, and the
// locations a test adds. Files to serve go below root().
#include <string>

#include "support/LoopbackProgramFixture.h"

namespace veltrin::testing {

class NginxFixture : public LoopbackProgramFixture {
 public:
  static constexpr const char* kProgram = "/usr/sbin/nginx";

  // `locations`: extra directives inside the server block; "@FOLDER@" in them names the fixture's folder. `certFile`/`keyFile`: a TLS port as well.
  NginxFixture(const std::string& locations, const std::string& certFile = {}, const std::string& keyFile = {});

  // Starts nginx; false with a clear reason (also when the program is missing).
  bool start(std::string* error);
  const std::string& root() const { return root_; }
  int tlsPort() const { return tlsPort_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
  std::string tlsURL(const std::string& path, const std::string& host = "localhost") const;
  // The access log so far: "<connection> <request on it> <request line> <status>" per request.
  std::string accessLog() const;
  // The log once `marker` shows in it `count` times (or ten seconds have passed): the server writes a
  // line after it has answered.
  std::string awaitAccessLog(const std::string& marker, int count = 1) const;

 private:
  std::string withFolder(std::string text) const;
  // nginx.conf for the ports of this try.
  void writeConfiguration() const;

  std::string locations_;
  std::string certFile_;
  std::string keyFile_;
  std::string root_;
  int tlsPort_ = 0;
};

}  // namespace veltrin::testing
