#pragma once
// A private D-Bus daemon for one test: dbus-daemon started with its own configuration (a session bus,
// or a system bus for services such as GeoClue) reporting its address through a pipe, and
// DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS pointed at it. Stopping kills it and puts the
// variable back.
#include <string>

#include "ReportingDaemon.h"

namespace veltrin::testing {

class DBusFixture {
 public:
  enum class Bus { Session, System };
  explicit DBusFixture(Bus bus = Bus::Session) : bus_(bus) {}
  ~DBusFixture();
  DBusFixture(const DBusFixture&) = delete;
  DBusFixture& operator=(const DBusFixture&) = delete;

  // False (with `error`) when dbus-daemon is missing or gives no address within `seconds`.
  bool start(std::string* error, double seconds = 10);
  void stop();
  const std::string& address() const { return address_; }

 private:
  Bus bus_;
  ReportingDaemon daemon_;
  std::string address_;
  std::string folder_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace veltrin::testing
