// A test talks to a server only once the listening socket is shown to be its own child's: whatever else
// answers on the port (another test's server that took it meanwhile) is not taken for it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/BoundedWait.h"
#include "support/HeldPort.h"
#include "support/ListenerHolder.h"
#include "support/LoopbackProcess.h"

namespace veltrin::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// A python program that listens on 127.0.0.1:argv[1] and sleeps; argv[2] "fork": from a child of its own,
// "late": after two seconds (a program slow to bind), "now": at once.
const char* kListener = R"(
import os, socket, sys, time
if sys.argv[2] == "fork" and os.fork() != 0:
    os.wait()
    sys.exit(0)
if sys.argv[2] == "late":
    time.sleep(2)
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
time.sleep(60)
)";

// A socket of this process listening on a port the system picks.
class OwnListener {
 public:
  OwnListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~OwnListener() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::string outputFile(const std::string& folder) { return folder + "/output.log"; }

TEST(ListenerHolderTest, TellsTheChildsOwnListenerFromAnotherAndFromNone) {
  ASSERT_EQ(::access(kPython, X_OK), 0) << "python3 is missing";
  std::string folder = LoopbackProcess::makeTemporaryFolder("veltrin-listener");
  enum class Setup { kChildListens, kGrandchildListens, kAnotherListens, kBoundNotListening };
  struct Case {
    const char* name;
    Setup setup;
    ListenerHolder expected;
  } cases[] = {
      {"the child listens", Setup::kChildListens, ListenerHolder::kTheProcess},
      {"a process the child started listens", Setup::kGrandchildListens, ListenerHolder::kTheProcess},
      {"another process listens while the child does not", Setup::kAnotherListens, ListenerHolder::kAnother},
      {"nothing listens: the port is only bound", Setup::kBoundNotListening, ListenerHolder::kNobody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackProcess child;
    std::string error;
    OwnListener other;
    HeldPort held;
    int port = 0;
    switch (c.setup) {
      case Setup::kChildListens:
      case Setup::kGrandchildListens: {
        HeldPort chosen(HeldPort::Sharing::kWithAChild);
        port = chosen.port();
        const char* mode = c.setup == Setup::kGrandchildListens ? "fork" : "now";
        ASSERT_TRUE(child.launch(kPython, {"-c", kListener, std::to_string(port), mode}, outputFile(folder), &error))
            << error;
        ASSERT_TRUE(waitUntil([&] { return holderOfLoopbackPort(port, child.pid()) != ListenerHolder::kNobody; }))
            << LoopbackProcess::readFile(outputFile(folder));
        break;
      }
      case Setup::kAnotherListens:
        port = other.port();
        ASSERT_TRUE(child.launch(kPython, {"-c", "import time; time.sleep(60)"}, outputFile(folder), &error)) << error;
        break;
      case Setup::kBoundNotListening:
        port = held.port();
        ASSERT_TRUE(child.launch(kPython, {"-c", "import time; time.sleep(60)"}, outputFile(folder), &error)) << error;
        break;
    }
    ASSERT_GT(port, 0);
    EXPECT_EQ(holderOfLoopbackPort(port, child.pid()), c.expected);
    child.stop();
  }
  std::filesystem::remove_all(folder);
}

TEST(ListenerHolderTest, AServerWhosePortAnotherTookIsNotTakenForItsOwnAndStartsAgainOnAnother) {
  ASSERT_EQ(::access(kPython, X_OK), 0) << "python3 is missing";
  std::string folder = LoopbackProcess::makeTemporaryFolder("veltrin-listener");
  {
    // The port answers, but not from the child: waiting for it fails instead of handing the test a stranger.
    OwnListener other;
    LoopbackProcess child;
    std::string error;
    ASSERT_TRUE(child.launch(kPython, {"-c", "import time; time.sleep(60)"}, outputFile(folder), &error)) << error;
    EXPECT_FALSE(child.waitForPort(other.port(), 10, &error));
    EXPECT_NE(error.find("another process listens on port " + std::to_string(other.port())), std::string::npos)
        << error;
  }
  struct Case {
    const char* name;
    bool intruderListens;  // else it only holds the port bound, so the program's bind is refused
    const char* mode;
  } cases[] = {{"another listens there before the program binds", true, "late"},
               {"the port is held bound: the program's bind is refused and it ends", false, "now"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OwnListener> listener;
    std::unique_ptr<HeldPort> holder;
    std::vector<int> tried;
    // The first try is handed a port another took after it was chosen.
    auto prepare = [&](const std::vector<int>& ports) {
      tried.push_back(ports[0]);
      if (tried.size() == 1 && c.intruderListens) {
        listener = std::make_unique<OwnListener>();
        tried[0] = listener->port();
      } else if (tried.size() == 1) {
        holder = std::make_unique<HeldPort>();
        tried[0] = holder->port();
      }
      return std::vector<std::string>{"-c", kListener, std::to_string(tried.back()), c.mode};
    };
    LoopbackProcess server;
    std::string error;
    ASSERT_TRUE(server.startOnFreePorts(kPython, 1, prepare, 20, outputFile(folder), &error)) << error;
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_NE(tried[1], tried[0]);
    EXPECT_EQ(holderOfLoopbackPort(tried[1], server.pid()), ListenerHolder::kTheProcess);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace veltrin::testing
