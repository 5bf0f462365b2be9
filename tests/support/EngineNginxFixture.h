#pragma once
// Debian's nginx on free loopback ports for the request engine's tests: a plain server and a TLS server
// (self-signed certificate for localhost), keep-alive, gzip, redirects of each kind and chains of them,
// method echo, uploads, rate limits, and an access log that names each request's connection so tests
// can see reuse. The configuration is written into a temporary folder; the server stops with the fixture.
#include <string>
#include <vector>

#include "support/ServerProcess.h"

namespace veltrin::testing {

class EngineNginxFixture {
 public:
  struct LogEntry {
    long long connection = 0;  // nginx's connection serial number
    long long connectionRequests = 0;
    std::string method;
    std::string uri;
    int status = 0;
    long long requestLength = 0;  // bytes received: line, headers and body
    long long bodyBytesSent = 0;
  };
  struct Options {
    double keepAliveSeconds = 30;
  };

  static constexpr const char* kProgram = "/usr/sbin/nginx";
  static constexpr const char* kHelloBody = "hello from nginx\n";

  EngineNginxFixture() = default;
  ~EngineNginxFixture();
  EngineNginxFixture(const EngineNginxFixture&) = delete;
  EngineNginxFixture& operator=(const EngineNginxFixture&) = delete;

  bool start(std::string* error) { return start(Options{}, error); }
  bool start(const Options& options, std::string* error);
  void stop();

  int port() const { return port_; }
  int tlsPort() const { return tlsPort_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
  std::string tlsURL(const std::string& path) const;
  // The folder served under /static/ and /slow/.
  std::string wwwFolder() const { return folder_ + "/www"; }
  // nginx writes a line after it has answered: the log so far, then the log once it holds `entries` lines
  // (or ten seconds have passed).
  std::vector<LogEntry> accessLog() const;
  std::vector<LogEntry> awaitAccessLog(std::size_t entries) const;

 private:
  // nginx.conf for port_ and tlsPort_.
  void writeConfiguration(const Options& options) const;

  ServerProcess process_;
  std::string folder_;
  int port_ = 0;
  int tlsPort_ = 0;
};

}  // namespace veltrin::testing
