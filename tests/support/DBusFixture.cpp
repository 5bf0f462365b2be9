/*
 * Runs a bus daemon from a configuration written into a temporary folder, takes the address line
 * it reports, and points this process's bus variable at it. The object keeps the folder, the
 * address and the variable's former value, which stop() needs to undo what start() did. Code
 * reading the variable sees the private bus only after start() has returned true.
 */
#include "DBusFixture.h"

#include <cstdlib>
#include <filesystem>

#include "LoopbackProcess.h"

namespace veltrin::testing {

namespace {

const char* variableFor(DBusFixture::Bus bus) {
  return bus == DBusFixture::Bus::Session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS";
}

// A bus on a socket in `folder` that anyone in this test may use and own names on.
std::string configuration(const std::string& folder, DBusFixture::Bus bus) {
  // With unix:dir= the daemon picks the socket's name inside the folder itself, so the full
  // address is known only once it prints it.
  return std::string("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n  <type>") +
         (bus == DBusFixture::Bus::Session ? "session" : "system") + "</type>\n  <listen>unix:dir=" + folder +
         "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

}  // namespace

DBusFixture::~DBusFixture() { stop(); }

bool DBusFixture::start(std::string* error, double seconds) {
  std::string program = LoopbackProcess::findProgram("dbus-daemon");
  if (program.empty()) {
    if (error) *error = "dbus-daemon is not installed (Debian package dbus-daemon; scripts/install-deps installs it)";
    return false;
  }
  folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-dbus");
  std::string config = folder_ + "/bus.conf";
  // The folder is tested first, so an empty folder_ never leads to a write at /bus.conf.
  if (folder_.empty() || !LoopbackProcess::writeFile(config, configuration(folder_, bus_))) {
    if (error) *error = "cannot write the bus configuration";
    return false;
  }
  std::string line = daemon_.start(program, "dbus-daemon",
                                   {"--config-file=" + config, "--nofork",
                                    std::string("--print-address=") + ReportingDaemon::kDescriptor},
                                   seconds, error);
  // address_ is still empty here, so this stop() removes the folder but leaves the environment as
  // it was.
  if (line.empty()) {
    stop();
    return false;
  }
  address_ = line;
  const char* variable = variableFor(bus_);
  // The value is copied because setenv below may invalidate the pointer getenv gave.
  if (const char* previous = std::getenv(variable)) {
    hadPrevious_ = true;
    previous_ = previous;
  }
  ::setenv(variable, address_.c_str(), 1);
  return true;
}

void DBusFixture::stop() {
  daemon_.stop();
  // A filled address_ means the variable was replaced. Clearing it makes a second stop(), such as
  // the destructor's, leave the environment alone.
  if (!address_.empty()) {
    const char* variable = variableFor(bus_);
    if (hadPrevious_) ::setenv(variable, previous_.c_str(), 1);
    else ::unsetenv(variable);
    address_.clear();
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace veltrin::testing
