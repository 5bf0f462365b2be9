/*
 * Runs squid as a plain forward proxy for loopback clients, and supplies static helpers that
 * another squid fixture can build on. prepareTry ties them together: it clears old shared memory,
 * writes squid.conf from configuration, which also readies the folder for squid's user, and
 * returns the command line. The service name derived from the folder links the -n argument to the
 * segments that removeSharedMemory deletes.
 */
#include "support/SquidFixture.h"

#include "support/BoundedWait.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace veltrin::testing {

std::string SquidFixture::prepareFolder(const std::string& folder) {
  // Started as root, squid (and its helpers) drop to cache_effective_user, which must be able to write
  // the folder.
  std::string user = "proxy";
  if (::getuid() == 0) {
    if (passwd* pw = ::getpwnam(user.c_str())) {
      ::chown(folder.c_str(), pw->pw_uid, pw->pw_gid);
    } else {
      // Without a "proxy" account the folder keeps its owner, so it is opened to everyone for
      // "nobody" to write in.
      user = "nobody";
      ::chmod(folder.c_str(), 0777);
    }
  }
  return user;
}

std::string SquidFixture::configuration(const std::string& folder, int port, const std::string& access) {
  const std::string& d = folder;
  std::string user = prepareFolder(d);
  // Caching is off, so a repeated request is forwarded again, and the zero shutdown lifetime keeps
  // a stop from waiting for open connections. The user line is written only for root, as squid can
  // switch users only then.
  return "http_port 127.0.0.1:" + std::to_string(port) + "\n" + access +
         "cache deny all\ncache_mem 0 MB\nmemory_cache_shared off\n"
         "access_log stdio:" + d + "/access.log\ncache_log " + d + "/cache.log\ncache_store_log none\n"
         "pid_filename " + d + "/squid.pid\ncoredump_dir " + d + "\n" +
         (::getuid() == 0 ? "cache_effective_user " + user + "\n" : std::string()) +
         "shutdown_lifetime 0 seconds\nnetdb_filename none\nlogfile_rotate 0\n";
}

std::string SquidFixture::serviceName(const std::string& folder) {
  std::string name;
  // Keeps letters and digits: "veltrin-squid-Ab1" becomes "veltrinsquidAb1". The cast is needed
  // because isalnum is undefined for negative char values.
  for (char c : std::filesystem::path(folder).filename().string()) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

std::vector<std::string> SquidFixture::arguments(const std::string& folder) {
  // -N keeps squid in the foreground, so the process that was launched is the one to stop.
  return {"-n", serviceName(folder), "-N", "-f", folder + "/squid.conf"};
}

std::string SquidFixture::startFailure(const std::string& folder, const std::string& error) {
  std::string log = LoopbackProcess::readFile(folder + "/cache.log");
  constexpr std::size_t kTail = 2000;
  if (log.size() > kTail) log = log.substr(log.size() - kTail);
  return error + "; the end of its cache.log: " + log;
}

void SquidFixture::removeSharedMemory(const std::string& folder) {
  // The dash marks the end of the name, so clearing up after service "ab" leaves the segments of
  // "abc" alone.
  const std::string prefix = serviceName(folder) + "-";
  std::error_code ignored;
  // If /dev/shm cannot be opened, the error code form yields an end iterator and the loop does
  // nothing.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ignored);
  }
}

SquidFixture::SquidFixture() : LoopbackProgramFixture("veltrin-squid") {}

SquidFixture::~SquidFixture() {
  // squid has to end first, as it could still be using the segments removed next.
  stopProgram();
  removeSharedMemory(folder_);
}

std::vector<std::string> SquidFixture::prepareTry(const std::string& folder, int port, const std::string& access) {
  // A try that lost its port leaves the segments of its service name behind.
  removeSharedMemory(folder);
  LoopbackProcess::writeFile(folder + "/squid.conf", configuration(folder, port, access));
  return arguments(folder);
}

bool SquidFixture::start(std::string* error) {
  auto configure = [this] {
    return prepareTry(folder_, port_,
                      "acl localsource src 127.0.0.1/32\nhttp_access allow localsource\nhttp_access deny all\n");
  };
  if (run(kProgram, "squid is not installed (Debian package squid); run scripts/install-deps", configure, 30,
          error)) {
    return true;
  }
  if (error) *error = startFailure(folder_, *error);
  return false;
}

std::string SquidFixture::accessLog() const { return readFile("access.log"); }

std::string SquidFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
