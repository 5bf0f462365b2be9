/*
 * Writes an nginx configuration and a folder tree for one test, runs the server on two free ports,
 * and reads its access log back as entries. start() makes the folder, and the process helper hands
 * its ports to a callback that stores them and writes nginx.conf. The URL builders use the same
 * stored ports. The configuration, logs and served files share one folder, so stop() ends the log
 * as well as the server.
 */
#include "EngineNginxFixture.h"

#include "support/BoundedWait.h"


#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/NginxConfiguration.h"
#include "support/TestCertificates.h"

namespace veltrin::testing {

EngineNginxFixture::~EngineNginxFixture() { stop(); }

bool EngineNginxFixture::start(const Options& options, std::string* error) {
  if (!ServerProcess::canExecute(kProgram)) {
    if (error) *error = std::string(kProgram) + " is missing: install nginx-light (scripts/install-deps)";
    return false;
  }
  folder_ = ServerProcess::makeTemporaryFolder("veltrin-nginx");
  std::filesystem::create_directories(folder_ + "/www");
  std::filesystem::create_directories(folder_ + "/temp");
  // The ports are stored before the configuration is written, because writeConfiguration reads
  // port_ and tlsPort_ for its listen and proxy lines.
  auto configure = [this, &options](const std::vector<int>& ports) {
    port_ = ports[0];
    tlsPort_ = ports[1];
    writeConfiguration(options);
    return std::vector<std::string>{"-p", folder_, "-c", folder_ + "/nginx.conf", "-e", folder_ + "/error.log"};
  };
  // On failure the folder stays, with whatever logs nginx left, until stop() or the destructor
  // removes it.
  return process_.startOnFreePorts(kProgram, 2, configure, 10, folder_ + "/stderr.log", error);
}

// The routes are built once and put into both server blocks, so a path answers alike over plain
// HTTP and TLS. The proxy address in /upload is the plain port in both, so an upload over TLS is
// still passed on without it.
void EngineNginxFixture::writeConfiguration(const Options& options) const {
  const auto& certificates = TestCertificates::shared();
  std::ostringstream routes;
  // The doubled backslash leaves \n for nginx to turn into a line break, which makes the body
  // equal kHelloBody.
  routes << "    location = /hello { default_type text/plain; return 200 \"" << "hello from nginx\\n" << "\"; }\n"
         << "    location = /echo { default_type text/plain; return 200 \"$request_method $content_length "
            "$http_content_type\\n\"; }\n"
         // The proxy reads the whole body before it forwards the request (without the body).
         << "    location = /upload { proxy_pass http://127.0.0.1:" << port_ << "/sink; proxy_pass_request_body off; "
            "proxy_set_header Content-Length \"\"; proxy_set_header X-Body-Length $content_length; }\n"
         << "    location = /sink { default_type text/plain; return 201 \"$http_x_body_length\\n\"; }\n"
         << "    location = /noreuse { keepalive_timeout 0; default_type text/plain; return 200 \"once\\n\"; }\n"
         << "    location = /r301 { return 301 /echo; }\n"
         << "    location = /r302 { return 302 /echo; }\n"
         << "    location = /r303 { return 303 /echo; }\n"
         << "    location = /r307 { return 307 /echo; }\n"
         << "    location = /hop/0 { default_type text/plain; return 200 \"landed\\n\"; }\n";
  // Each hop redirects to the one below: /hop/3 goes to /hop/2, /hop/1 and /hop/0, three redirects
  // before the 200 with "landed". The longest chain is eight.
  for (int hop = 1; hop <= 8; ++hop) routes << "    location = /hop/" << hop << " { return 302 /hop/" << hop - 1 << "; }\n";
  // Both paths serve the same files, so /static/a.txt and /slow/a.txt are both www/a.txt, the
  // second held to 256k a second.
  routes << "    location /static/ { alias " << folder_ << "/www/; }\n"
         << "    location /slow/ { alias " << folder_ << "/www/; limit_rate 256k; }\n";
  std::ofstream config(folder_ + "/nginx.conf");
  // The seven log fields must keep the order in which accessLog() reads them. Further down, a body
  // size of 0 turns nginx's upload limit off, and a gzip minimum of 1 lets even short text answers
  // be compressed for clients that accept it.
  config << nginxConfigurationHead(folder_,
                                   "$connection $connection_requests $request_method $request_uri $status "
                                   "$request_length $body_bytes_sent",
                                   512)
         << "  types { text/plain txt; application/json json; application/octet-stream bin; }\n"
         << "  default_type application/octet-stream;\n"
         << "  keepalive_timeout " << options.keepAliveSeconds << "s;\n"
         << "  keepalive_requests 10000;\n"
         << "  client_max_body_size 0;\n"
         << "  gzip on;\n  gzip_types text/plain application/json;\n  gzip_min_length 1;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << routes.str() << "  }\n"
         << "  server {\n    listen 127.0.0.1:" << tlsPort_ << " ssl;\n"
         << "    ssl_certificate " << certificates.selfSignedCertFile << ";\n"
         << "    ssl_certificate_key " << certificates.selfSignedKeyFile << ";\n"
         << routes.str() << "  }\n"
         << "}\n";
}

void EngineNginxFixture::stop() {
  // The server stops before its folder is deleted. Read the access log before this, as it goes
  // with the folder.
  process_.stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string EngineNginxFixture::url(const std::string& path, const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

// Uses the name the self-signed certificate is for, where url() defaults to the numeric address.
std::string EngineNginxFixture::tlsURL(const std::string& path) const {
  return "https://localhost:" + std::to_string(tlsPort_) + path;
}

std::vector<EngineNginxFixture::LogEntry> EngineNginxFixture::accessLog() const {
  std::vector<LogEntry> entries;
  std::istringstream lines(ServerProcess::readFile(folder_ + "/access.log"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    LogEntry entry;
    // A line that lacks a field, or has other text where a number belongs, is left out and the
    // reading goes on.
    if (fields >> entry.connection >> entry.connectionRequests >> entry.method >> entry.uri >> entry.status >>
        entry.requestLength >> entry.bodyBytesSent) {
      entries.push_back(entry);
    }
  }
  return entries;
}

std::vector<EngineNginxFixture::LogEntry> EngineNginxFixture::awaitAccessLog(std::size_t entries) const {
  // The count is of entries accessLog() could parse, and each reading starts again from the top of
  // the file.
  return waitForEntries<LogEntry>([this] { return accessLog(); }, entries);
}

}  // namespace veltrin::testing
