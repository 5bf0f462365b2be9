#include "support/SquidAuthProxyFixture.h"

#include "support/BoundedWait.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/Htpasswd.h"
#include "support/SquidFixture.h"

namespace veltrin::testing {

SquidAuthProxyFixture::SquidAuthProxyFixture(std::vector<std::pair<std::string, std::string>> users)
    : users_(std::move(users)) {
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-squid-auth");
  port_ = LoopbackProcess::freePort();
}

SquidAuthProxyFixture::~SquidAuthProxyFixture() {
  process_.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool SquidAuthProxyFixture::start(std::string* error) {
  std::string program = LoopbackProcess::findProgram(kProgram);
  if (program.empty() || !std::filesystem::exists(kHelper)) {
    if (error) *error = "squid or its basic_ncsa_auth helper is not installed (Debian package squid); run scripts/install-deps";
    return false;
  }
  std::string passwords = Htpasswd::contents(users_, error);
  if (passwords.empty()) return false;
  const std::string& d = folder_;
  std::string user = SquidFixture::prepareFolder(d);
  LoopbackProcess::writeFile(d + "/passwd", passwords);
  ::chmod((d + "/passwd").c_str(), 0644);
  std::string config =
      "http_port 127.0.0.1:" + std::to_string(port_) + "\n" +
      "auth_param basic program " + kHelper + " " + d + "/passwd\n" +
      "auth_param basic children 2 startup=1 idle=1\n" +
      "auth_param basic realm " + kRealm + "\n" +
      "auth_param basic credentialsttl 1 second\n"
      "acl localsource src 127.0.0.1/32\nacl signedin proxy_auth REQUIRED\n"
      "http_access deny !localsource\nhttp_access allow signedin\nhttp_access deny all\n"
      "cache deny all\ncache_mem 0 MB\nmemory_cache_shared off\n"
      "access_log stdio:" + d + "/access.log\ncache_log " + d + "/cache.log\ncache_store_log none\n"
      "pid_filename " + d + "/squid.pid\ncoredump_dir " + d + "\n" +
      (::getuid() == 0 ? "cache_effective_user " + user + "\n" : std::string()) +
      "shutdown_lifetime 0 seconds\nnetdb_filename none\nlogfile_rotate 0\n";
  LoopbackProcess::writeFile(d + "/squid.conf", config);
  return process_.start(program, {"-N", "-f", d + "/squid.conf"}, port_, 30, d + "/output.log", error);
}

std::string SquidAuthProxyFixture::accessLog() const { return LoopbackProcess::readFile(folder_ + "/access.log"); }

std::string SquidAuthProxyFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
