/*
 * Builds the shared opening of an nginx configuration as one string, with its paths below the
 * given folder.
 */
#include "support/NginxConfiguration.h"

namespace veltrin::testing {

std::string nginxConfigurationHead(const std::string& folder, const std::string& logFormat, int workerConnections) {
  const std::string& d = folder;
  // Without "daemon off" nginx would move to the background and the launched process would exit,
  // which LoopbackProcess treats as an end at start.
  return "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d +
         "/error.log warn;\nevents { worker_connections " + std::to_string(workerConnections) + "; }\nhttp {\n"
         "  log_format fixture '" + logFormat + "';\n"
         "  access_log " + d + "/access.log fixture;\n"
         "  client_body_temp_path " + d + "/temp/body;\n  proxy_temp_path " + d + "/temp/proxy;\n"
         "  fastcgi_temp_path " + d + "/temp/fastcgi;\n  uwsgi_temp_path " + d + "/temp/uwsgi;\n"
         "  scgi_temp_path " + d + "/temp/scgi;\n";
}

}  // namespace veltrin::testing
