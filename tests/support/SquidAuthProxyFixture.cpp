/*
 * Configures squid to serve only signed-in clients from the loopback address, and runs it. start
 * writes the password file once, then gives run a callback that writes the configuration for the
 * current port. The common part of that configuration, the failure text and the shared memory
 * clean-up come from SquidFixture's static methods.
 */
#include "support/SquidAuthProxyFixture.h"

#include "support/BoundedWait.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/Htpasswd.h"
#include "support/SquidFixture.h"

namespace veltrin::testing {

SquidAuthProxyFixture::SquidAuthProxyFixture(std::vector<std::pair<std::string, std::string>> users)
    : LoopbackProgramFixture("veltrin-squid-auth"), users_(std::move(users)) {}

SquidAuthProxyFixture::~SquidAuthProxyFixture() {
  stopProgram();
  SquidFixture::removeSharedMemory(folder_);
}

bool SquidAuthProxyFixture::start(std::string* error) {
  const std::string missing =
      "squid or its basic_ncsa_auth helper is not installed (Debian package squid); run scripts/install-deps";
  if (!std::filesystem::exists(kHelper)) {
    if (error) *error = missing;
    return false;
  }
  std::string passwords = Htpasswd::contents(users_, error);
  if (passwords.empty()) return false;
  const std::string& d = folder_;
  // squid applies the first http_access rule that matches: a client from elsewhere is refused
  // before any sign-in, and REQUIRED lets in any user the helper accepts.
  std::string access = std::string("auth_param basic program ") + kHelper + " " + d + "/passwd\n" +
                       "auth_param basic children 2 startup=1 idle=1\n" +
                       "auth_param basic realm " + kRealm + "\n" +
                       "auth_param basic credentialsttl 1 second\n"
                       "acl localsource src 127.0.0.1/32\nacl signedin proxy_auth REQUIRED\n"
                       "http_access deny !localsource\nhttp_access allow signedin\nhttp_access deny all\n";
  // The file is made readable by everyone, since the helper may run as a different user from the
  // one writing it.
  LoopbackProcess::writeFile(d + "/passwd", passwords);
  ::chmod((d + "/passwd").c_str(), 0644);
  // port_ is read when the lambda runs, not when it is made, so the configuration names the port
  // set by then.
  if (run(kProgram, missing, [&] { return SquidFixture::prepareTry(d, port_, access); }, 30, error)) return true;
  if (error) *error = SquidFixture::startFailure(d, *error);
  return false;
}

std::string SquidAuthProxyFixture::accessLog() const { return readFile("access.log"); }

std::string SquidAuthProxyFixture::awaitAccessLog(const std::string& marker, int count) const {
  return waitForOccurrences([this] { return accessLog(); }, marker, count);
}

}  // namespace veltrin::testing
