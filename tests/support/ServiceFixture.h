#pragma once
// Runs the built veltrin-service program ($VELTRIN_BUILD_DIR/service/veltrin-service) on free loopback
// ports with a temporary data folder, and stops it with SIGTERM at the end (or as the thread that started it
// ends, so it never outlives its test); tests of crashes kill it and
// start it again on the same ports and data. The fixture picks the ports and keeps its own bound socket on
// each until it stops, so no other program on the machine is handed them while the service is down.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support/HeldPort.h"

namespace veltrin::testing {

class ServiceFixture {
 public:
  struct DemoAccount {
    std::string screenName;
    std::string password;
    std::string userId;
  };

  ServiceFixture() = default;
  // Runs another build's service program instead of this build's (a benchmark comparing two builds).
  explicit ServiceFixture(std::string program) : program_(std::move(program)) {}
  ~ServiceFixture();
  ServiceFixture(const ServiceFixture&) = delete;
  ServiceFixture& operator=(const ServiceFixture&) = delete;

  // Starts the program and waits until it answers; false with a reason when it cannot.
  bool start(std::string* error, const std::vector<std::string>& extraArguments = {});
  // Sends SIGTERM and waits; returns the program's exit status (-1 when it had to be killed). The data
  // folder goes with it.
  int stop();
  // Ends the program at once with SIGKILL, keeping its data folder, as a crash would.
  void kill();
  // Sends SIGTERM and returns at once, keeping the data folder and the ports, as a person stopping the
  // service while requests are under way; restart() or kill() afterwards reaps it.
  void requestStop();
  // Has the program answer at once the requests its slow rules hold now, as if their time had come.
  void releaseHeld();
  // Whether the program has printed a line holding `text` since it last started; reads, without waiting,
  // what it printed so far.
  bool printed(const std::string& text);
  // How many times it has printed `text` since it last started (a request held, then released, again).
  std::size_t timesPrinted(const std::string& text);
  // Starts the program again on the same ports, data folder and arguments (after kill or while running).
  bool restart(std::string* error);
  // The same with other arguments from now on (a fault rule added or dropped).
  bool restart(std::string* error, const std::vector<std::string>& extraArguments);

  const std::string& host() const { return host_; }        // "127.0.0.1:port", plain http
  const std::string& tlsHost() const { return tlsHost_; }  // "127.0.0.1:port", https
  const std::string& caPath() const { return caPath_; }
  const std::string& dataFolder() const { return dataFolder_; }
  const std::vector<DemoAccount>& demoAccounts() const { return demoAccounts_; }
  pid_t pid() const { return pid_; }

  static std::string programPath();

 private:
  bool launch(const std::string& port, const std::string& tlsPort, std::string* error);
  void releasePorts();

  std::string program_;
  std::vector<std::string> extraArguments_;
  std::string seededFrom_;  // the test program's seeded data of these arguments, copied by a new data folder
  pid_t pid_ = -1;
  int output_ = -1;
  std::string printed_;
  std::string host_;
  std::string tlsHost_;
  std::string caPath_;
  std::string dataFolder_;
  std::vector<DemoAccount> demoAccounts_;
  std::vector<HeldPort> portHolds_;
};

}  // namespace veltrin::testing
