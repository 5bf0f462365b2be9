#pragma once
#include <string>

namespace veltrin::testing {

// The start of every nginx configuration a fixture writes: nginx in the foreground with one worker, its
// pid, error log, access log (lines in `logFormat`) and temporary files all in `folder`, which must hold a
// temp/ folder. The http block stays open for the fixture's own settings and servers.
std::string nginxConfigurationHead(const std::string& folder, const std::string& logFormat, int workerConnections);

}  // namespace veltrin::testing
