// Launch to the first frame on a private X server: the program started with `--report-first-frame`
// prints the time from its process's start to the first frame that shows the home list's rows (50
// restored from the cache); `--empty-window` does the same for a window holding nothing. Each launch is
// one repetition; the medians of ten and their ratio are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace {

using veltrin::testing::ServiceFixture;
using veltrin::testing::TempHome;
using veltrin::testing::XvfbFixture;

std::string programPath() { return std::string(VELTRIN_BENCH_BUILD_DIR) + "/app/veltrin"; }

// Runs the program with `arguments` until it ends (at most `seconds`); its standard output.
bool runProgram(const std::vector<std::string>& arguments, double seconds, std::string* out) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::string program = programPath();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  auto start = std::chrono::steady_clock::now();
  bool ended = false;
  while (!ended) {
    double left = seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) break;
    pollfd poller{pipeFds[0], POLLIN, 0};
    if (::poll(&poller, 1, 200) <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n > 0) out->append(chunk, static_cast<std::size_t>(n));
    else ended = true;
  }
  ::close(pipeFds[0]);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int cachedRows(const std::string& home) {
  sqlite3* db = nullptr;
  int rows = 0;
  if (sqlite3_open_v2((home + "/Caches/veltrin13.sql").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM storedtweets", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// The service, the X server and a data home whose cache holds the home timeline (filled by one run).
struct Stage {
  TempHome home;
  ServiceFixture service;
  XvfbFixture display;
  std::string error;
  bool ready = false;

  Stage() {
    ::setenv("VELTRIN_RESOURCES", VELTRIN_BENCH_RESOURCES, 0);
    ::setenv("VELTRIN_BUILD_DIR", VELTRIN_BENCH_BUILD_DIR, 0);
    if (!service.start(&error) || !display.start(&error)) return;
    ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_CA", service.caPath().c_str(), 1);
    ::setenv("VELTRIN_DEMO_SCREEN_NAME", service.demoAccounts().at(0).screenName.c_str(), 1);
    ::setenv("VELTRIN_DEMO_PASSWORD", service.demoAccounts().at(0).password.c_str(), 1);
    std::string out;
    // The first run signs in and fills the cache, drawing into a file instead of a window.
    if (!runProgram({"--screenshot", home.path() + "/first.png"}, 120, &out)) {
      error = "the first run failed: " + out;
      return;
    }
    if (cachedRows(home.path()) < 50) {
      error = "the first run cached fewer than 50 rows";
      return;
    }
    ready = true;
  }
};

Stage& stage() {
  static Stage instance;
  return instance;
}

std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> all;
  return all;
}

void launchTo(benchmark::State& state, const std::vector<std::string>& arguments, const std::string& name) {
  Stage& s = stage();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::string out;
    bool ok = runProgram(arguments, 120, &out);
    double ms = -1;
    auto at = out.find("first frame ");
    if (ok && at != std::string::npos) ms = std::atof(out.c_str() + at + 12);
    if (ms < 0) {
      state.SkipWithError(("no first frame reported: " + out).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    samples()[name].push_back(ms);
  }
}

void BM_LaunchToFirstFrameWithCachedRows(benchmark::State& state) {
  launchTo(state, {"--report-first-frame"}, "cached rows");
}
BENCHMARK(BM_LaunchToFirstFrameWithCachedRows)
    ->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_LaunchToEmptyWindow(benchmark::State& state) {
  launchTo(state, {"--empty-window", "--report-first-frame"}, "empty window");
}
BENCHMARK(BM_LaunchToEmptyWindow)
    ->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double rows = median(samples()["cached rows"]);
  double empty = median(samples()["empty window"]);
  if (rows > 0 && empty > 0)
    std::printf("median launch to the first frame: %.1f ms with 50 cached rows, %.1f ms to an empty window (ratio %.2f; "
                "target 400 ms)\n",
                rows, empty, rows / empty);
  return 0;
}
