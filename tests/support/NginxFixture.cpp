/*
 * Writes an nginx configuration from the test's own locations and runs it on one port, or on two
 * when a certificate is given. start() hands run() a callback that rewrites nginx.conf for each
 * try, after port_ and tlsPort_ have been set. Whether certFile_ is empty decides both the second
 * port and the TLS lines, and the two tests of it must agree.
 */
#include "support/NginxFixture.h"

#include "support/BoundedWait.h"

#include <filesystem>

#include "support/NginxConfiguration.h"

namespace veltrin::testing {

std::string NginxFixture::withFolder(std::string text) const {
  // 8 is the length of "@FOLDER@". With the folder /tmp/x, "alias @FOLDER@/a/;" becomes "alias
  // /tmp/x/a/;". The text is a copy, so locations_ keeps its marks for the next try.
  for (std::size_t at; (at = text.find("@FOLDER@")) != std::string::npos;) text.replace(at, 8, folder_);
  return text;
}

NginxFixture::NginxFixture(const std::string& locations, const std::string& certFile, const std::string& keyFile)
    : LoopbackProgramFixture("veltrin-nginx"), locations_(locations), certFile_(certFile), keyFile_(keyFile) {
  // folder_ belongs to the base class, so it is already set here.
  root_ = folder_ + "/www";
  std::filesystem::create_directories(root_);
  std::filesystem::create_directories(folder_ + "/temp");
}

void NginxFixture::writeConfiguration() const {
  std::string tls;
  if (!certFile_.empty()) {
    // Goes into the same server block as the plain port, so both serve the same root and
    // locations.
    tls = "    listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl;\n    ssl_certificate " + certFile_ +
          ";\n    ssl_certificate_key " + keyFile_ + ";\n";
  }
  // Replaces the file of an earlier try, whose ports no longer apply.
  LoopbackProcess::writeFile(
      folder_ + "/nginx.conf",
      nginxConfigurationHead(folder_, "$connection $connection_requests $request $status", 256) +
          "  types { text/plain txt; application/json json; application/octet-stream bin; }\n"
          "  default_type application/octet-stream;\n"
          "  gzip on;\n  gzip_types text/plain application/json;\n  gzip_min_length 20;\n"
          "  keepalive_timeout 30;\n  keepalive_requests 10000;\n"
          "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n" + tls +
          "    root " + root_ + ";\n" + withFolder(locations_) + "\n  }\n}\n");
}

bool NginxFixture::start(std::string* error) {
  auto configure = [this] {
    writeConfiguration();
    return std::vector<std::string>{"-p", folder_, "-c", folder_ + "/nginx.conf", "-e", folder_ + "/error.log"};
  };
  std::vector<int*> morePorts;
  // run() asks for a second port because of this entry and stores it in tlsPort_ before calling
  // configure. Without a certificate tlsPort_ stays 0 and tlsURL() names no usable port.
  if (!certFile_.empty()) morePorts.push_back(&tlsPort_);
  return run(kProgram, "nginx is not installed (Debian package nginx-light); run scripts/install-deps", configure,
             15, error, morePorts);
}

std::string NginxFixture::url(const std::string& path, const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

std::string NginxFixture::tlsURL(const std::string& path, const std::string& host) const {
  return "https://" + host + ":" + std::to_string(tlsPort_) + path;
}

std::string NginxFixture::accessLog() const { return readFile("access.log"); }

std::string NginxFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
