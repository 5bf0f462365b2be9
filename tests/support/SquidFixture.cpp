#include "support/SquidFixture.h"

#include "support/BoundedWait.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
      user = "nobody";
      ::chmod(folder.c_str(), 0777);
    }
  }
  return user;
}

std::string SquidFixture::configuration(const std::string& folder, int port, const std::string& access) {
  const std::string& d = folder;
  std::string user = prepareFolder(d);
  return "http_port 127.0.0.1:" + std::to_string(port) + "\n" + access +
         "cache deny all\ncache_mem 0 MB\nmemory_cache_shared off\n"
         "access_log stdio:" + d + "/access.log\ncache_log " + d + "/cache.log\ncache_store_log none\n"
         "pid_filename " + d + "/squid.pid\ncoredump_dir " + d + "\n" +
         (::getuid() == 0 ? "cache_effective_user " + user + "\n" : std::string()) +
         "shutdown_lifetime 0 seconds\nnetdb_filename none\nlogfile_rotate 0\n";
}

SquidFixture::SquidFixture() : LoopbackProgramFixture("veltrin-squid") {
  LoopbackProcess::writeFile(
      folder_ + "/squid.conf",
      configuration(folder_, port_, "acl localsource src 127.0.0.1/32\nhttp_access allow localsource\nhttp_access deny all\n"));
}

bool SquidFixture::start(std::string* error) {
  return run(kProgram, "squid is not installed (Debian package squid); run scripts/install-deps",
             {"-N", "-f", folder_ + "/squid.conf"}, 30, error);
}

std::string SquidFixture::accessLog() const { return readFile("access.log"); }

std::string SquidFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
