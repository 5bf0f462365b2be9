// `make run` as a person runs it: scripts/run starts the service, the program prints the window as text and
// the demo account's home timeline, and the service is stopped afterwards. Runs in a folder of its own that links to the
// built programs, so the build's own run data stay untouched.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/LoopbackProcess.h"

namespace veltrin {
namespace {

struct ScriptRun {
  int status = -1;
  std::string output;
};

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  return address;
}

bool answers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The port number written right after `prefix`, or 0.
int portAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find(prefix);
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + prefix.size());
}

class ScriptsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string build = std::getenv("VELTRIN_BUILD_DIR");
    for (const char* program : {"/service/veltrin-service", "/app/veltrin"}) {
      ASSERT_EQ(::access((build + program).c_str(), X_OK), 0) << build + program << " is not built";
    }
    root_ = testing::LoopbackProcess::makeTemporaryFolder("veltrin-run");
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directory_symlink(build + "/service", root_ + "/service");
    std::filesystem::create_directory_symlink(build + "/app", root_ + "/app");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  ScriptRun runScript() {
    std::string command = "cd '" + root_ +
                          "' && env -u VELTRIN_HOME -u VELTRIN_SERVICE_HOST -u VELTRIN_SERVICE_TLS_HOST "
                          "-u VELTRIN_SERVICE_CA -u VELTRIN_SERVICE_PORT -u VELTRIN_SERVICE_TLS_PORT bash '" +
                          std::getenv("VELTRIN_SOURCE_DIR") + "/scripts/run' '" + root_ + "' 2>&1";
    ScriptRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string root_;
};

// A listening socket on a port, held while it lives.
struct PortHolder {
  explicit PortHolder(int port) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = loopback(port);
    held = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
  }
  ~PortHolder() { ::close(fd); }
  int fd;
  bool held = false;
};

// Paths below `root` (symbolic links not followed, `skipped` folder not entered) that the group or others
// may read or write.
std::vector<std::string> openToOthers(const std::string& root, const std::string& skipped) {
  std::vector<std::string> found;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto& entry = *it;
    if (entry.path() == skipped) it.disable_recursion_pending();
    if (entry.is_symlink()) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0 && (info.st_mode & 077) != 0) found.push_back(entry.path());
  }
  return found;
}

TEST_F(ScriptsRunTest, PrintsTheHomeTimelineAndStopsTheService) {
  // A log left readable by an older run is made private as it is reused.
  {
    std::FILE* old = std::fopen((root_ + "/run-service.log").c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fclose(old);
    ASSERT_EQ(::chmod((root_ + "/run-service.log").c_str(), 0644), 0);
  }
  int firstHttpPort = 0, firstHttpsPort = 0;
  // The second round signs in with the kept token on the first round's ports; the third finds the first
  // round's http port taken and runs on free ones.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<PortHolder> taken;
    if (round == 3) {
      taken = std::make_unique<PortHolder>(firstHttpPort);
      ASSERT_TRUE(taken->held);
    }
    std::filesystem::remove(root_ + "/veltrin-screenshot.png");
    ScriptRun run = runScript();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No display is present"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("No display: wrote screenshot to " + root_ + "/veltrin-screenshot.png"),
              std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(root_ + "/veltrin-screenshot.png"));
    EXPECT_NE(run.output.find("Active account: veltrin_demo\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Home timeline of @veltrin_demo (20 statuses)"), std::string::npos) << run.output;
    int blocks = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      blocks += line.rfind("@", 0) == 0 && line.find(" · ") != std::string::npos;
    }
    EXPECT_EQ(blocks, 20) << run.output;

    int httpPort = portAfter(run.output, "service: http://127.0.0.1:");
    int httpsPort = portAfter(run.output, "  https://127.0.0.1:");
    ASSERT_GT(httpPort, 0) << run.output;
    ASSERT_GT(httpsPort, 0) << run.output;
    if (round == 1) {
      firstHttpPort = httpPort;
      firstHttpsPort = httpsPort;
    }
    // Another process may take a port between two rounds: then the script says so.
    const bool movedOn = run.output.find("run: the last run's ports (" + std::to_string(firstHttpPort) + ", " +
                                         std::to_string(firstHttpsPort) + ") are taken") != std::string::npos;
    if (round == 2 && !movedOn) {
      EXPECT_EQ(httpPort, firstHttpPort);
      EXPECT_EQ(httpsPort, firstHttpsPort);
    }
    if (round == 3) {
      EXPECT_TRUE(movedOn) << run.output;
      EXPECT_NE(httpPort, firstHttpPort);
    }
    // Both of the service's ports are closed once the script has ended.
    taken.reset();
    EXPECT_FALSE(answers(httpPort));
    EXPECT_FALSE(answers(httpsPort));
  }
  struct stat info {};
  ASSERT_EQ(::stat((root_ + "/run-home").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The log holds the demo accounts' passwords: nothing the script and the service wrote is open to others.
  // The program's own files sit in the data home, which is the user's alone.
  EXPECT_EQ(openToOthers(root_, root_ + "/run-home"), std::vector<std::string>{});
}

}  // namespace
}  // namespace veltrin
