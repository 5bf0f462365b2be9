#include "support/NginxAuthFixture.h"

#include "support/BoundedWait.h"

#include <filesystem>
#include <sstream>

#include "support/Htpasswd.h"

namespace veltrin::testing {

NginxAuthFixture::NginxAuthFixture(std::vector<std::pair<std::string, std::string>> users) : users_(std::move(users)) {
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-nginx-auth");
  std::filesystem::create_directories(folder_ + "/www");
  std::filesystem::create_directories(folder_ + "/temp");
  port_ = LoopbackProcess::freePort();
}

NginxAuthFixture::~NginxAuthFixture() {
  process_.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool NginxAuthFixture::start(std::string* error) {
  std::string program = LoopbackProcess::findProgram(kProgram);
  if (program.empty()) {
    if (error) *error = std::string(kProgram) + " is missing: install nginx-light (scripts/install-deps)";
    return false;
  }
  std::string passwords = Htpasswd::contents(users_, error);
  if (passwords.empty()) return false;
  const std::string& d = folder_;
  LoopbackProcess::writeFile(d + "/htpasswd", passwords);
  std::ostringstream config;
  config << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
         << "events { worker_connections 128; }\n"
         << "http {\n"
         << "  log_format auth '$request_method $request_uri $status $remote_user';\n"
         << "  access_log " << d << "/access.log auth;\n"
         << "  client_body_temp_path " << d << "/temp/body;\n  proxy_temp_path " << d << "/temp/proxy;\n"
         << "  fastcgi_temp_path " << d << "/temp/fastcgi;\n  uwsgi_temp_path " << d << "/temp/uwsgi;\n"
         << "  scgi_temp_path " << d << "/temp/scgi;\n"
         << "  default_type text/plain;\n  keepalive_timeout 30s;\n  client_max_body_size 0;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << "    location /public/ { alias " << d << "/www/; }\n"
         << "    location /private/ { alias " << d << "/www/; auth_basic \"" << kRealm << "\"; auth_basic_user_file "
         << d << "/htpasswd; }\n"
         << "  }\n}\n";
  LoopbackProcess::writeFile(d + "/nginx.conf", config.str());
  return process_.start(program, {"-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, port_, 10,
                        d + "/output.log", error);
}

void NginxAuthFixture::addFile(const std::string& name, const std::string& contents) {
  LoopbackProcess::writeFile(folder_ + "/www/" + name, contents);
}

std::vector<NginxAuthFixture::LogEntry> NginxAuthFixture::accessLog() const {
  std::vector<LogEntry> entries;
  std::istringstream lines(LoopbackProcess::readFile(folder_ + "/access.log"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    LogEntry entry;
    if (fields >> entry.method >> entry.uri >> entry.status >> entry.user) entries.push_back(entry);
  }
  return entries;
}

std::vector<NginxAuthFixture::LogEntry> NginxAuthFixture::awaitAccessLog(std::size_t entries) const {
  return waitForEntries<LogEntry>([this] { return accessLog(); }, entries);
}

}  // namespace veltrin::testing
