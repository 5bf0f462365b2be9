// Memory of the home list over 5,000 rows: the stand-in is seeded with enough statuses, the end-to-end
// test program's "scroll-memory" child runs the real program, refreshes, then scrolls screen by screen
// while older pages extend the list, and scrolls the whole list a second time. Reported: resident
// growth per row of the first pass, growth of the second pass, the cells still alive against the most
// rows on screen at once, and the avatar cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/env/BuildFolders.h"

namespace {

// Runs the scenario child and returns its "memory …" line ("" when it never came).
std::string runScrollChild(const veltrin::testing::ServiceFixture& service, double seconds) {
  std::string program = veltrin::testing::buildDir() + "/tests/endtoend/veltrin_endtoend_tests";
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_CA", service.caPath().c_str(), 1);
    ::setenv("VELTRIN_DEMO_SCREEN_NAME", service.demoAccounts().at(0).screenName.c_str(), 1);
    ::setenv("VELTRIN_DEMO_PASSWORD", service.demoAccounts().at(0).password.c_str(), 1);
    ::setenv("VELTRIN_E2E_SETTINGS", "tweetsToLoad=200,refreshMode=5", 1);
    ::setenv("VELTRIN_E2E_ROWS", "5000", 1);
    char* argv[] = {program.data(), const_cast<char*>("--scenario"), const_cast<char*>("scroll-memory"), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string out;
  auto start = std::chrono::steady_clock::now();
  bool ended = false;
  while (!ended && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    pollfd poller{pipeFds[0], POLLIN, 0};
    if (::poll(&poller, 1, 200) <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n > 0) out.append(chunk, static_cast<std::size_t>(n));
    else ended = true;
  }
  ::close(pipeFds[0]);
  if (!ended) ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  auto at = out.find("memory ");
  if (at == std::string::npos) return out.empty() ? "(nothing)" : "!" + out;
  return out.substr(at, out.find('\n', at) - at);
}

void BM_ScrollFiveThousandRows(benchmark::State& state) {
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
  ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 0);
  veltrin::testing::TempHome home;
  veltrin::testing::ServiceFixture service;
  std::string error;
  if (!service.start(&error, {"--statuses", std::to_string(state.range(0))})) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::map<std::string, double> values;
  for (auto _ : state) {
    std::string line = runScrollChild(service, 1800);
    if (line.rfind("memory ", 0) != 0) {
      state.SkipWithError(("the scrolling child reported nothing: " + line).c_str());
      return;
    }
    std::istringstream words(line.substr(7));
    for (std::string name, value; words >> name >> value;) values[name] = std::atof(value.c_str());
  }
  const double grownRows = values["rows"] - values["first"];
  state.counters["rows"] = values["rows"];
  state.counters["KB_per_row_first_pass"] = grownRows > 0 ? (values["firstPass"] - values["start"]) / 1024 / grownRows : 0;
  state.counters["second_pass_growth_pct"] =
      values["firstPass"] > 0 ? 100 * (values["secondPass"] - values["firstPass"]) / values["firstPass"] : 0;
  state.counters["cells_alive"] = values["cellsAlive"];
  state.counters["most_rows_visible"] = values["mostVisible"];
  state.counters["avatars"] = values["avatars"];
  state.counters["avatar_KB"] = values["avatarBytes"] / 1024;
}
BENCHMARK(BM_ScrollFiveThousandRows)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
