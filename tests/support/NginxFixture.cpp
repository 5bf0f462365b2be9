#include "support/NginxFixture.h"

#include "support/BoundedWait.h"

#include <filesystem>

namespace veltrin::testing {

std::string NginxFixture::withFolder(std::string text) const {
  for (std::size_t at; (at = text.find("@FOLDER@")) != std::string::npos;) text.replace(at, 8, folder_);
  return text;
}

NginxFixture::NginxFixture(const std::string& locations, const std::string& certFile, const std::string& keyFile) {
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-nginx");
  root_ = folder_ + "/www";
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(folder_ + "/tmp");
  port_ = LoopbackProcess::freePort();
  std::string tls;
  if (!certFile.empty()) {
    tlsPort_ = LoopbackProcess::freePort();
    tls = "    listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl;\n    ssl_certificate " + certFile +
          ";\n    ssl_certificate_key " + keyFile + ";\n";
  }
  const std::string& d = folder_;
  config_ = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d +
            "/error.log warn;\nevents { worker_connections 256; }\nhttp {\n"
            "  log_format conn '$connection $connection_requests $request $status';\n"
            "  access_log " + d + "/access.log conn;\n"
            "  client_body_temp_path " + d + "/tmp/body;\n  proxy_temp_path " + d + "/tmp/proxy;\n"
            "  fastcgi_temp_path " + d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
            "  scgi_temp_path " + d + "/tmp/scgi;\n"
            "  types { text/plain txt; application/json json; application/octet-stream bin; }\n"
            "  default_type application/octet-stream;\n"
            "  gzip on;\n  gzip_types text/plain application/json;\n  gzip_min_length 20;\n"
            "  keepalive_timeout 30;\n  keepalive_requests 10000;\n"
            "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n" + tls +
            "    root " + root_ + ";\n" + withFolder(locations) + "\n  }\n}\n";
  LoopbackProcess::writeFile(folder_ + "/nginx.conf", config_);
}

NginxFixture::~NginxFixture() {
  process_.stop();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool NginxFixture::start(std::string* error) {
  std::string program = LoopbackProcess::findProgram(kProgram);
  if (program.empty()) {
    if (error) *error = "nginx is not installed (Debian package nginx-light); run scripts/install-deps";
    return false;
  }
  return process_.start(program, {"-p", folder_, "-c", folder_ + "/nginx.conf", "-e", folder_ + "/error.log"}, port_,
                        15, folder_ + "/output.log", error);
}

std::string NginxFixture::url(const std::string& path, const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

std::string NginxFixture::tlsURL(const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(tlsPort_) + path;
}

std::string NginxFixture::accessLog() const { return LoopbackProcess::readFile(folder_ + "/access.log"); }

std::string NginxFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
