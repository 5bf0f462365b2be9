/*
 * Serves one folder under two locations, one of them behind a password file, and reads nginx's
 * access log back as records. start() makes the password file once, then run() calls the
 * configuration callback for each try. The log format written there and the parsing in accessLog()
 * must stay in step.
 */
#include "support/NginxAuthFixture.h"

#include "support/BoundedWait.h"

#include <filesystem>
#include <sstream>

#include "support/Htpasswd.h"
#include "support/NginxConfiguration.h"

namespace veltrin::testing {

NginxAuthFixture::NginxAuthFixture(std::vector<std::pair<std::string, std::string>> users)
    : LoopbackProgramFixture("veltrin-nginx-auth"), users_(std::move(users)) {
  std::filesystem::create_directories(folder_ + "/www");
  // The configuration head places nginx's temporary paths below this folder.
  std::filesystem::create_directories(folder_ + "/temp");
}

bool NginxAuthFixture::start(std::string* error) {
  std::string passwords = Htpasswd::contents(users_, error);
  // Empty contents end the start before any file is written or program run.
  if (passwords.empty()) return false;
  const std::string& d = folder_;
  LoopbackProcess::writeFile(d + "/htpasswd", passwords);
  // Called anew for each try, when port_ already holds that try's port.
  auto configure = [this, &d] {
  std::ostringstream config;
  // These four log fields are read back in the same order by accessLog(). The head leaves the http
  // block open, so the text ends with two closing braces, for server and http.
  config << nginxConfigurationHead(d, "$request_method $request_uri $status $remote_user", 128)
         << "  default_type text/plain;\n  keepalive_timeout 30s;\n  client_max_body_size 0;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << "    location /public/ { alias " << d << "/www/; }\n"
         << "    location /private/ { alias " << d << "/www/; auth_basic \"" << kRealm << "\"; auth_basic_user_file "
         << d << "/htpasswd; }\n"
         << "  }\n}\n";
  LoopbackProcess::writeFile(d + "/nginx.conf", config.str());
  return std::vector<std::string>{"-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"};
  };
  return run(kProgram, std::string(kProgram) + " is missing: install nginx-light (scripts/install-deps)", configure,
             10, error);
}

void NginxAuthFixture::addFile(const std::string& name, const std::string& contents) {
  LoopbackProcess::writeFile(folder_ + "/www/" + name, contents);
}

std::vector<NginxAuthFixture::LogEntry> NginxAuthFixture::accessLog() const {
  std::vector<LogEntry> entries;
  std::istringstream lines(readFile("access.log"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    LogEntry entry;
    // "GET /private/a.txt 200 ann" fills all four fields. A line with fewer fields, or with a
    // status that is not a number, is skipped.
    if (fields >> entry.method >> entry.uri >> entry.status >> entry.user) entries.push_back(entry);
  }
  return entries;
}

std::vector<NginxAuthFixture::LogEntry> NginxAuthFixture::awaitAccessLog(std::size_t entries) const {
  // The lambda reads the log file again on each call, so lines added meanwhile are seen.
  return waitForEntries<LogEntry>([this] { return accessLog(); }, entries);
}

}  // namespace veltrin::testing
