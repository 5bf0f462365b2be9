#pragma once
// python3-httpbin on a free loopback port: status codes, cookies, redirects, deflate and gzip replies,
// delays, and echoes of what a request sent (method, headers, form fields, files, raw body).
#include <string>

#include "support/ServerProcess.h"

namespace veltrin::testing {

class HttpbinFixture {
 public:
  static constexpr const char* kPython = "/usr/bin/python3";

  HttpbinFixture() = default;
  ~HttpbinFixture();
  HttpbinFixture(const HttpbinFixture&) = delete;
  HttpbinFixture& operator=(const HttpbinFixture&) = delete;

  bool start(std::string* error);
  void stop();
  int port() const { return port_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

 private:
  ServerProcess process_;
  std::string folder_;
  int port_ = 0;
};

}  // namespace veltrin::testing
