// The memory of the whole program: itself and every process it starts (the web engine's web and network
// processes), by PSS from /proc/PID/smaps_rollup, so that shared pages count once. The sandbox's launchers
// (bwrap) are listed but left out of the totals.
//
// The program as a person starts it (build/app/veltrin, the engine's sandbox on), on the stand-in service
// under a private X server, in a data home and per-user folders (HOME, XDG_*) of its own, Home in landscape:
// five launches, each weighed 5 s after it said "web pages ready" (the page prepared while the window is
// idle), then with a row's status shown in the pane; once with the settings a new data home has, once with
// Home's pane beside the list from the start (its page made during the launch). Reported: each launch, and
// the median and highest of the five.
//
// Then the walk through the screens, three times: the end-to-end test that clicks each tab, opens a
// status's detail page and the browser, then goes through the rest of a day's use (the browser opened and
// closed ten times, a sign-in sheet opened and cancelled, the composer with a photo, the own profile)
// (WebProcessesEndToEndTest), whose child prints the same figures at each step and the first browser's time
// from the click on its link to its page loaded. Reported: each walk's steps, and the median and highest of
// the launch and of the day, with the median of the first browser's time.
//
// VELTRIN_BENCH_PROGRAM names another build's program for the first part (to compare two builds).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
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

// The sandbox's launchers hold the engine's processes in their namespaces and weigh next to nothing of
// their own; the program's cost is the rest.
constexpr const char* kSandboxLauncher = "bwrap";

double totalMB(const std::vector<TreeProcess>& tree, long TreeProcess::*part = &TreeProcess::pssKiB) {
  long total = 0;
  for (const auto& process : tree)
    if (process.name != kSandboxLauncher) total += process.*part > 0 ? process.*part : 0;
  return double(total) / 1024;
}

// The anonymous part of a child's line ("...; total T MB (anonymous A MB)").
double anonymousMB(const std::string& described) {
  std::size_t at = described.find("(anonymous ");
  return at == std::string::npos ? 0 : std::atof(described.c_str() + at + 11);
}

// The same total from a child's line as ProcessTree::describe writes it ("name pid PSS MB, ...; total").
double totalMB(const std::string& described) {
  double total = 0;
  std::istringstream parts(described.substr(0, described.find(';')));
  for (std::string part; std::getline(parts, part, ',');) {
    std::istringstream words(part);
    std::string name, pid;
    double mb = 0;
    if (words >> name >> pid >> mb && name != kSandboxLauncher && mb > 0) total += mb;
  }
  return total;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double highest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// "median M MB, highest H MB of N runs (each ...)" for a summary line.
std::string spread(const std::vector<double>& values) {
  char text[128];
  std::snprintf(text, sizeof text, "median %.1f MB, highest %.1f MB of %d runs (", median(values), highest(values),
                int(values.size()));
  std::string result = text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(text, sizeof text, "%s%.1f", i ? ", " : "", values[i]);
    result += text;
  }
  return result + ")";
}

// Waits `seconds` while the program runs on: the launch is weighed a fixed while after its pages were ready,
// once the engine has done what it does right after a load.
void holdFor(double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) ::poll(nullptr, 0, 100);
}

constexpr int kLaunches = 5;
constexpr double kWeighedAfterReadySeconds = 5;
constexpr int kWalks = 3;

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
  const std::string settings = state.range(0) ? " (pane from the start)" : "";
  std::vector<double> launches, launchesAnonymous, panes;
  int mostWebProcesses = 0;
  for (auto _ : state) {
    for (int run = 1; run <= kLaunches; ++run) {
      Child program;
      if (!program.start(programPath(), {"--report-pages"}) || !program.waitForLine("first frame", 120)) {
        state.SkipWithError(("no first frame: " + program.transcript()).c_str());
        return;
      }
      // A window that never prepares its page is weighed all the same, and says so.
      bool ready = program.waitForLine("web pages ready", 60).has_value();
      holdFor(kWeighedAfterReadySeconds);
      auto launched = ProcessTree::of(program.pid());
      launches.push_back(totalMB(launched));
      launchesAnonymous.push_back(totalMB(launched, &TreeProcess::pssAnonKiB));
      mostWebProcesses = std::max(mostWebProcesses, ProcessTree::count(launched, ProcessTree::kWebProcess));
      BenchSummary::add("launch " + std::to_string(run) + settings + (ready ? "" : " (no page prepared)") + ": " +
                        ProcessTree::describe(launched));
      // Rows fill the left of the window below its bars; tapping one shows its status in the pane.
      std::string window = veltrin::testing::commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
      std::optional<std::string> shown;
      for (int tap = 0; tap < 4 && !shown && !window.empty(); ++tap) {
        veltrin::testing::commandOutput("xdotool mousemove --window " + window + " 300 600 click 1");
        shown = program.waitForLine("page shown", 15);
      }
      if (shown) {
        auto paned = settledTree(program.pid());
        panes.push_back(totalMB(paned));
        BenchSummary::add("launch " + std::to_string(run) + ", a row shown in the pane" + settings + ": " +
                          ProcessTree::describe(paned));
      }
    }
  }
  BenchSummary::add("after the launch" + settings + ", without the sandbox's launchers: " + spread(launches));
  BenchSummary::add("  of which anonymous: " + spread(launchesAnonymous));
  if (!panes.empty()) BenchSummary::add("a row shown in the pane" + settings + ": " + spread(panes));
  state.counters["launch_median_MB"] = median(launches);
  state.counters["launch_highest_MB"] = highest(launches);
  state.counters["launch_anonymous_median_MB"] = median(launchesAnonymous);
  state.counters["launch_web_processes_most"] = mostWebProcesses;
  state.counters["pane_median_MB"] = median(panes);
  state.counters["pane_highest_MB"] = highest(panes);
}
BENCHMARK(BM_ProgramAsAPersonStartsIt)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WalkThroughTabsDetailAndBrowser(benchmark::State& state) {
  veltrin::testing::TempHome home;
  ownUserFolders(home.path());
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 1);
  ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 1);
  std::vector<double> launches, days, launchesAnonymous, daysAnonymous, firstBrowsers;
  for (auto _ : state) {
    for (int run = 1; run <= kWalks; ++run) {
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
        if (line->rfind("first browser: ", 0) == 0) {
          firstBrowsers.push_back(std::atof(line->c_str() + 15));
          BenchSummary::add("walk " + std::to_string(run) + ", " + *line);
        }
        for (const char* step : {"launch", "pane", "tabs", "detail", "browser", "day"}) {
          const std::string prefix = std::string(step) + " memory: ";
          if (line->rfind(prefix, 0) != 0) continue;
          BenchSummary::add("walk " + std::to_string(run) + ", " + *line);
          ++steps;
          const std::string described = line->substr(prefix.size());
          if (prefix == "launch memory: ") {
            launches.push_back(totalMB(described));
            launchesAnonymous.push_back(anonymousMB(described));
          }
          if (prefix == "day memory: ") {
            days.push_back(totalMB(described));
            daysAnonymous.push_back(anonymousMB(described));
          }
        }
      }
      if (!passed || steps < 5) {
        state.SkipWithError(("the walk failed: " + walk.transcript()).c_str());
        return;
      }
    }
  }
  BenchSummary::add("the walk's launch, without the sandbox's launchers: " + spread(launches));
  BenchSummary::add("  of which anonymous: " + spread(launchesAnonymous));
  BenchSummary::add("the day, without the sandbox's launchers: " + spread(days));
  BenchSummary::add("  of which anonymous: " + spread(daysAnonymous));
  char line[160];
  std::snprintf(line, sizeof line, "the first browser, from the click on its link to its page loaded: median %.0f ms of %d",
                median(firstBrowsers), int(firstBrowsers.size()));
  BenchSummary::add(line);
  state.counters["launch_median_MB"] = median(launches);
  state.counters["launch_highest_MB"] = highest(launches);
  state.counters["day_median_MB"] = median(days);
  state.counters["day_highest_MB"] = highest(days);
  state.counters["first_browser_ms"] = median(firstBrowsers);
}
BENCHMARK(BM_WalkThroughTabsDetailAndBrowser)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return veltrin::bench::BenchSummary::runBenchmarks(argc, argv); }
