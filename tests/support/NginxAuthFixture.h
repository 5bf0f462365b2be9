#pragma once
// Debian's nginx on a free loopback port with Basic authentication (auth_basic) over /private/, for the
// request engine's challenge tests. Files under /private/ and /public/ come from one folder; the access
// log names each request's status and the user it authenticated as.
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackProgramFixture.h"

namespace veltrin::testing {

class NginxAuthFixture : public LoopbackProgramFixture {
 public:
  struct LogEntry {
    std::string method;
    std::string uri;
    int status = 0;
    std::string user;  // "-" when none
  };
  static constexpr const char* kProgram = "/usr/sbin/nginx";
  static constexpr const char* kRealm = "Veltrin private area";

  explicit NginxAuthFixture(std::vector<std::pair<std::string, std::string>> users);

  bool start(std::string* error);
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Writes a file served as /private/<name> and /public/<name>.
  void addFile(const std::string& name, const std::string& contents);
  // nginx writes a line after it has answered: the log so far, then the log once it holds `entries` lines
  // (or ten seconds have passed).
  std::vector<LogEntry> accessLog() const;
  std::vector<LogEntry> awaitAccessLog(std::size_t entries) const;

 private:
  std::vector<std::pair<std::string, std::string>> users_;
};

}  // namespace veltrin::testing
