/*
 * Runs the service as a child process and learns its addresses and accounts from what it writes to
 * standard output. start makes the data folder, asks for the seeded data and holds two ports, then
 * launch forks the program and reads its lines until READY. restart goes through launch again with
 * the ports parsed from the last READY line, so it needs an earlier start that got that far. kill
 * ends only the process and its pipe, while stop also gives up the port holds and the data folder.
 */
#include "support/ServiceFixture.h"

#include "support/EndWithParent.h"
#include "support/ExecArrays.h"
#include "support/ListenerHolder.h"
#include "support/SeededServiceData.h"
#include "support/TestHomeFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace veltrin::testing {
namespace {

std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  std::string item;
  while (in >> item) {
    size_t eq = item.find('=');
    if (eq != std::string::npos) out[item.substr(0, eq)] = item.substr(eq + 1);
  }
  return out;
}

int portOf(const std::string& hostPort) { return std::atoi(hostPort.c_str() + hostPort.rfind(':') + 1); }

bool answers(const std::string& hostPort) {
  size_t colon = hostPort.rfind(':');
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort.c_str() + colon + 1)));
  ::inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &address.sin_addr);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string ServiceFixture::programPath() {
  if (const char* build = std::getenv("VELTRIN_BUILD_DIR")) return std::string(build) + "/service/veltrin-service";
  // The resources are copied to <build>/resources, so their folder also tells where the build is.
  if (const char* resources = std::getenv("VELTRIN_RESOURCES")) {
    return std::filesystem::path(resources).parent_path().string() + "/service/veltrin-service";
  }
  return "./service/veltrin-service";
}

ServiceFixture::~ServiceFixture() { stop(); }

bool ServiceFixture::start(std::string* error, const std::vector<std::string>& extraArguments) {
  std::string program = program_.empty() ? programPath() : program_;
  if (::access(program.c_str(), X_OK) != 0) {
    *error = "the service program is missing: " + program + " (build the veltrin-service target)";
    return false;
  }
  dataFolder_ = makeTestHomeFolder("service");
  if (dataFolder_.empty()) {
    *error = "cannot make a folder for the service's data";
    return false;
  }
  extraArguments_ = extraArguments;
  seededFrom_ = SeededServiceData::shared().folderFor(program, extraArguments);
  // Without the holds the service picks its own ports; a restart then races other programs for them.
  releasePorts();
  std::string ports[2] = {"0", "0"};
  for (auto& port : ports) {
    HeldPort hold(HeldPort::Sharing::kWithAChild);
    if (hold.port() == 0) continue;
    port = std::to_string(hold.port());
    portHolds_.push_back(std::move(hold));
  }
  return launch(ports[0], ports[1], error);
}

bool ServiceFixture::restart(std::string* error) {
  if (dataFolder_.empty() || host_.empty()) {
    *error = "the service was never started";
    return false;
  }
  if (pid_ > 0) kill();
  return launch(std::to_string(portOf(host_)), std::to_string(portOf(tlsHost_)), error);
}

bool ServiceFixture::restart(std::string* error, const std::vector<std::string>& extraArguments) {
  extraArguments_ = extraArguments;
  return restart(error);
}

void ServiceFixture::requestStop() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

void ServiceFixture::releaseHeld() {
  if (pid_ > 0) ::kill(pid_, SIGUSR1);
}

bool ServiceFixture::printed(const std::string& text) {
  // The zero timeout makes poll return at once, so the loop takes only what is already in the
  // pipe. The text stays in printed_ between calls, so a match split over two reads is still
  // found.
  for (pollfd p{output_, POLLIN, 0}; output_ >= 0 && ::poll(&p, 1, 0) > 0;) {
    char chunk[4096];
    ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n <= 0) break;
    printed_.append(chunk, static_cast<size_t>(n));
  }
  return printed_.find(text) != std::string::npos;
}

std::size_t ServiceFixture::timesPrinted(const std::string& text) {
  printed(text);
  std::size_t times = 0;
  // Each search resumes behind the last match, so overlapping matches are not counted: "aa" is
  // found twice in "aaaa".
  for (std::size_t at = printed_.find(text); at != std::string::npos; at = printed_.find(text, at + text.size())) ++times;
  return times;
}

void ServiceFixture::kill() {
  // Waiting for the child leaves no zombie, and clearing pid_ afterwards keeps later calls from
  // signalling a number the system may have given to another process.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

bool ServiceFixture::launch(const std::string& port, const std::string& tlsPort, std::string* error) {
  std::string program = program_.empty() ? programPath() : program_;
  int pipeFds[2];
  // Both ends close at exec; the copy that dup2 puts on standard output does not inherit the flag
  // and stays open in the service.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    *error = "cannot make a pipe";
    return false;
  }
  std::vector<std::string> args = {program, "--port", port, "--tls-port", tlsPort, "--data", dataFolder_ + "/data"};
  args.insert(args.end(), extraArguments_.begin(), extraArguments_.end());
  // Only a new data folder starts from the copy; a restart keeps what the folder holds.
  if (!seededFrom_.empty()) args.insert(args.end(), {"--seeded-from", seededFrom_});
  // Made before the fork: a child of a threaded process that allocates can wait for ever on a lock
  // another thread held at the fork.
  const ExecArrays arrays(std::move(args));
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    endWithParent(parent, SIGTERM);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::execv(program.c_str(), arrays.argv());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // With the parent's write end closed, a read can report the end of the output once the service
  // has gone, instead of waiting on.
  output_ = pipeFds[0];
  printed_.clear();
  if (pid_ < 0) {
    *error = "cannot start the service";
    return false;
  }

  demoAccounts_.clear();
  std::string buffer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{output_, POLLIN, 0};
    // Waiting at most half a second at a time lets the deadline be checked even while the service
    // prints nothing.
    if (::poll(&p, 1, 500) > 0) {
      char chunk[4096];
      ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    size_t start = 0, end;
    while ((end = buffer.find('\n', start)) != std::string::npos) {
      std::string line = buffer.substr(start, end - start);
      start = end + 1;
      if (line.rfind("DEMO ", 0) == 0) {
        auto f = fields(line);
        demoAccounts_.push_back({f["screen_name"], f["password"], f["user_id"]});
      } else if (line.rfind("READY ", 0) == 0) {
        auto f = fields(line);
        host_ = f["http"];
        tlsHost_ = f["https"];
        caPath_ = f["ca"];
        // The holds keep the ports from the system's picks, not from a program that names them itself.
        for (const std::string& hostPort : {host_, tlsHost_}) {
          // The READY line alone is not enough: on both ports the listener must belong to this
          // child and accept a connection.
          if (holderOfLoopbackPort(portOf(hostPort), pid_) != ListenerHolder::kTheProcess || !answers(hostPort)) {
            *error = "the service does not listen itself on " + hostPort;
            return false;
          }
        }
        return true;
      }
    }
    // Drops the complete lines and keeps a partial one for the next read: a full line followed by
    // "REA" leaves "REA", which "DY ..." can then complete.
    buffer.erase(0, start);
  }
  *error = "the service did not become ready; its output: " + buffer;
  kill();
  return false;
}

int ServiceFixture::stop() {
  int result = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool exited = false;
    // 200 tries with 50 ms between them give the program about ten seconds to end after SIGTERM
    // before it gets SIGKILL.
    for (int i = 0; i < 200 && !exited; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) exited = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exited) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    } else if (WIFEXITED(status)) {
      // A program ended by a signal has no exit status, so result stays -1 for it.
      result = WEXITSTATUS(status);
    }
    pid_ = -1;
  }
  if (output_ >= 0) ::close(output_);
  output_ = -1;
  releasePorts();
  if (!dataFolder_.empty()) {
    std::error_code ignored;
    // The program has been reaped by now, so it cannot write into the folder while it is being
    // removed.
    std::filesystem::remove_all(dataFolder_, ignored);
    dataFolder_.clear();
  }
  return result;
}

void ServiceFixture::releasePorts() { portHolds_.clear(); }

}  // namespace veltrin::testing
