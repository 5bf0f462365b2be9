/*
 * Runs httpbin as a child process that logs into a temporary folder, and builds addresses on the
 * port it was given. start checks that the program is installed before it creates anything; stop
 * undoes both the process and the folder.
 */
#include "HttpbinFixture.h"

#include <filesystem>

namespace veltrin::testing {

HttpbinFixture::~HttpbinFixture() { stop(); }

bool HttpbinFixture::start(std::string* error) {
  if (!ServerProcess::canExecute(kPython) ||
      !std::filesystem::exists("/usr/lib/python3/dist-packages/httpbin/core.py")) {
    if (error) *error = "python3-httpbin is missing: install it (scripts/install-deps)";
    return false;
  }
  folder_ = ServerProcess::makeTemporaryFolder("veltrin-httpbin");
  // Records the port as it builds the arguments, so url() and the command line agree.
  auto arguments = [this](const std::vector<int>& ports) {
    port_ = ports[0];
    return std::vector<std::string>{"-m", "httpbin.core", "--host", "127.0.0.1", "--port", std::to_string(port_)};
  };
  return process_.startOnFreePorts(kPython, 1, arguments, 20, folder_ + "/httpbin.log", error);
}

void HttpbinFixture::stop() {
  // The process ends before the folder holding its log goes. Clearing the name lets the destructor
  // call stop again without removing anything twice.
  process_.stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string HttpbinFixture::url(const std::string& path, const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_) + path;
}

}  // namespace veltrin::testing
