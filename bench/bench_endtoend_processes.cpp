// The memory of the whole program: itself and every process it starts (the web engine's web and network
// processes, their sandbox), by PSS from /proc/PID/smaps_rollup, so that shared pages count once.
//
// The program as a person starts it (build/app/veltrin, the engine's sandbox on), on the stand-in service
// under a private X server, in a data home and per-user folders (HOME, XDG_*) of its own: after the launch
// (the web page prepared while the window is idle), then with a row's status shown in the pane; once with
// the settings a new data home has, once with Home's pane beside the list from the start (its page made
// during the launch).
//
// Then the walk through the screens: the end-to-end test that clicks each tab, opens a status's detail
// page and the browser, then goes through the rest of a day's use (the browser opened and closed ten times,
// a sign-in sheet opened and cancelled, the composer with a photo, the own profile)
// (WebProcessesEndToEndTest), whose child prints the same figures at each step.
//
// VELTRIN_BENCH_PROGRAM names another build's program for the first part (to compare two builds).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchSummary.h"
#include "support/CommandOutput.h"
#include "support/DBusFixture.h"
#include "support/ProcessTree.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "support/env/BuildFolders.h"

namespace {

using veltrin::bench::BenchSummary;
using veltrin::testing::ProcessTree;
using veltrin::testing::TreeProcess;
using Clock = std::chrono::steady_clock;

// The program and the engine's processes it starts, ended together.
struct Child : veltrin::bench::BenchChild {
  Child() : BenchChild(Group::Own, 30) {}
};

std::string programPath() {
  const char* other = std::getenv("VELTRIN_BENCH_PROGRAM");
  return other && *other ? other : veltrin::testing::buildDir() + "/app/veltrin";
}

// Per-user folders of the run's own, inside its data home.
void ownUserFolders(const std::string& home) {
  for (const auto& [variable, folder] : std::vector<std::pair<const char*, std::string>>{
           {"HOME", "/user"},
           {"XDG_CACHE_HOME", "/user/.cache"},
           {"XDG_CONFIG_HOME", "/user/.config"},
           {"XDG_DATA_HOME", "/user/.local/share"},
           {"XDG_STATE_HOME", "/user/.local/state"}}) {
    std::filesystem::create_directories(home + folder);
    ::setenv(variable, (home + folder).c_str(), 1);
  }
}

// The tree once it has held still for two seconds (the engine starts its processes on its own time).
std::vector<TreeProcess> settledTree(pid_t root) {
  std::vector<TreeProcess> tree;
  std::string shape;
  auto since = Clock::now(), start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(60)) {
    tree = ProcessTree::of(root);
    std::string now;
    for (const auto& process : tree) now += process.name + " " + std::to_string(process.pid) + ", ";
    if (now != shape) {
      shape = now;
      since = Clock::now();
    }
    if (Clock::now() - since >= std::chrono::seconds(2)) break;
    ::poll(nullptr, 0, 100);
  }
  return tree;
}

double totalMB(const std::vector<TreeProcess>& tree) {
  long total = 0;
  for (const auto& process : tree) total += process.pssKiB > 0 ? process.pssKiB : 0;
  return double(total) / 1024;
}

void BM_ProgramAsAPersonStartsIt(benchmark::State& state) {
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
  veltrin::testing::TempHome home;
  ownUserFolders(home.path());
  veltrin::testing::ServiceFixture service;
  veltrin::testing::XvfbFixture display;
  veltrin::testing::DBusFixture bus;
  std::string error;
  if (!service.start(&error) || !display.start(&error, 60) || !bus.start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_CA", service.caPath().c_str(), 1);
  ::setenv("VELTRIN_DEMO_SCREEN_NAME", service.demoAccounts().at(0).screenName.c_str(), 1);
  ::setenv("VELTRIN_DEMO_PASSWORD", service.demoAccounts().at(0).password.c_str(), 1);
  if (state.range(0)) {
    auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
    defaults.setInteger(1, "split");
    defaults.synchronize();
  }
  {
    // The first run signs in and fills the cache, drawing into a file instead of a window.
    Child first;
    if (!first.start(programPath(), {"--screenshot", home.path() + "/first.png"})) return state.SkipWithError("no first run");
    while (first.waitForLine("\x01", 120)) {
    }
  }
  for (auto _ : state) {
    Child program;
    if (!program.start(programPath(), {"--report-pages"}) || !program.waitForLine("first frame", 120)) {
      state.SkipWithError(("no first frame: " + program.transcript()).c_str());
      return;
    }
    const std::string settings = state.range(0) ? " (pane from the start)" : "";
    // A window that never prepares its page is weighed all the same, and says so.
    bool ready = program.waitForLine("web pages ready", 60).has_value();
    auto launched = settledTree(program.pid());
    BenchSummary::add("after the launch" + settings + (ready ? "" : " (no page prepared)") + ": " +
                        ProcessTree::describe(launched));
    state.counters["launch_total_MB"] = totalMB(launched);
    state.counters["launch_web_processes"] = ProcessTree::count(launched, ProcessTree::kWebProcess);
    // Rows fill the left of the window below its bars; tapping one shows its status in the pane.
    std::string window = veltrin::testing::commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
    std::optional<std::string> shown;
    for (int tap = 0; tap < 4 && !shown && !window.empty(); ++tap) {
      veltrin::testing::commandOutput("xdotool mousemove --window " + window + " 300 600 click 1");
      shown = program.waitForLine("page shown", 15);
    }
    if (shown) {
      auto paned = settledTree(program.pid());
      BenchSummary::add("a row shown in the pane" + settings + ": " + ProcessTree::describe(paned));
      state.counters["pane_total_MB"] = totalMB(paned);
      state.counters["pane_web_processes"] = ProcessTree::count(paned, ProcessTree::kWebProcess);
    }
  }
}
BENCHMARK(BM_ProgramAsAPersonStartsIt)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WalkThroughTabsDetailAndBrowser(benchmark::State& state) {
  veltrin::testing::TempHome home;
  ownUserFolders(home.path());
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 1);
  ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 1);
  for (auto _ : state) {
    Child walk;
    if (!walk.start(veltrin::testing::buildDir() + "/tests/endtoend/veltrin_endtoend_tests",
                    {"--gtest_filter=WebProcessesEndToEndTest.*"})) {
      state.SkipWithError("the end-to-end test program did not start");
      return;
    }
    // The launch's line comes only when the window prepared its page; the test's verdict ends the walk.
    int steps = 0;
    bool passed = false;
    while (auto line = walk.waitForLine("", 600)) {
      if (line->rfind("[  PASSED  ]", 0) == 0) passed = true;
      if (line->rfind("[  PASSED  ]", 0) == 0 || line->rfind("[  FAILED  ]", 0) == 0) break;
      for (const char* step : {"launch", "pane", "tabs", "detail", "browser", "day"})
        if (line->rfind(std::string(step) + " memory: ", 0) == 0) {
          BenchSummary::add("walk, " + *line);
          ++steps;
        }
    }
    if (!passed || steps < 5) state.SkipWithError(("the walk failed: " + walk.transcript()).c_str());
  }
}
BENCHMARK(BM_WalkThroughTabsDetailAndBrowser)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return veltrin::bench::BenchSummary::runBenchmarks(argc, argv); }
