// The memory of the whole program: itself and every process it starts (the web engine's web and network
// processes), by PSS from /proc/PID/smaps_rollup, so that shared pages count once. The sandbox's launchers
// (bwrap) are listed but left out of the totals.
//
// PSS splits a shared page among every process that maps it, so other copies of the program or of the web
// engine running on the machine make it read low. Every weighing first waits (a bounded while) for none to
// run, and says which it was weighed beside when some still did; each line also gives the resident memory
// split into anonymous pages and pages of files, which does not depend on other processes.
//
// The program as a person starts it (build/app/veltrin, the engine's sandbox on), on the stand-in service
// under a private X server, in a data home and per-user folders (HOME, XDG_*) of its own, Home in landscape:
// five launches, each weighed 5 s after it said "web pages ready" (the page prepared while the window is
// idle), then with a row's status shown in the pane; once with the settings a new data home has, once with
// Home's pane beside the list from the start (its page made during the launch). Reported: each launch, and
// the median and highest of the five, in all and for each process's share (anonymous and from files).
// Beside them, the floor: a bare window (`--empty-window`) that prepares its page ahead all the same, so the
// web engine's processes and libraries, without any screen of ours.
//
// Then the walk through the screens, three times: the end-to-end test that clicks each tab, opens a
// status's detail page and the browser, then goes through a person's day by clicks and keys on the window
// (WebProcessesEndToEndTest): a second account switched to and back, a photo in the viewer, a search with
// its result in the pane, a list's and a profile's tweets (the stand-in answering searches and lists
// slowly), then a message conversation, a reply sent, turns and window resizes, the sign-in sheet opened
// and cancelled, a draft with a photo and the own profile, with the browser opened and closed between them
// until ten. Its child prints the same figures at each step and the first browser's time from the click on
// its link to its page loaded. Reported: each walk's steps, and the median and highest
// after the launch, halfway through the day and at its end with the browser closed, each with each
// process's share, and the median of the first browser's time.
//
// VELTRIN_BENCH_PROGRAM names another build's program for the first part (to compare two builds);
// VELTRIN_BENCH_QUIET_SECONDS how long a weighing waits for other copies to end (300 s by default).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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
using veltrin::testing::OtherCopies;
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

// One weighing as ProcessTree::describe writes it ("name pid P MB (anon A files F), ...; total T MB
// (anonymous A MB); resident anonymous RA MB, files RF MB"), without the sandbox's launchers.
struct Weighing {
  double total = 0, anonymous = 0, residentAnonymous = 0, residentFiles = 0;
  // Each process's share by its role: "program", "web" (every web process), "network", "other".
  std::map<std::string, double> share, shareAnonymous;
  bool besideOthers = false;

  // The program is the first process a weighing lists.
  static Weighing of(const std::string& described) {
    Weighing w;
    bool first = true;
    std::istringstream parts(described.substr(0, described.find(';')));
    for (std::string part; std::getline(parts, part, ',');) {
      std::istringstream words(part);
      std::string name, pid, unit, anonWord;
      double mb = 0, anon = 0;
      if (!(words >> name >> pid >> mb) || name == kSandboxLauncher || mb <= 0) {
        first = false;
        continue;
      }
      words >> unit;
      if (words >> anonWord && anonWord == "(anon") words >> anon;
      const std::string role = std::exchange(first, false)           ? "program"
                               : name == ProcessTree::kWebProcess     ? "web"
                               : name == ProcessTree::kNetworkProcess ? "network"
                                                                      : "other";
      w.total += mb;
      w.anonymous += anon > 0 ? anon : 0;
      w.share[role] += mb;
      w.shareAnonymous[role] += anon > 0 ? anon : 0;
    }
    if (std::size_t at = described.find("resident anonymous "); at != std::string::npos) {
      w.residentAnonymous = std::atof(described.c_str() + at + 19);
      if (std::size_t files = described.find("files ", at); files != std::string::npos)
        w.residentFiles = std::atof(described.c_str() + files + 6);
    }
    w.besideOthers = described.find("; beside ") != std::string::npos;
    return w;
  }
};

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

// The weighings of one moment (after the launch, halfway through the day, at its end) over the runs.
struct Weighings {
  std::vector<Weighing> runs;

  std::vector<double> of(double Weighing::*field) const {
    std::vector<double> values;
    for (const Weighing& w : runs) values.push_back(w.*field);
    return values;
  }
  std::vector<double> files() const {
    std::vector<double> values;
    for (const Weighing& w : runs) values.push_back(w.total - w.anonymous);
    return values;
  }
  std::vector<double> share(const std::string& role, bool anonymous = false) const {
    std::vector<double> values;
    for (const Weighing& w : runs) {
      const auto& shares = anonymous ? w.shareAnonymous : w.share;
      auto found = shares.find(role);
      values.push_back(found == shares.end() ? 0 : found->second);
    }
    return values;
  }

  void report(const std::string& what) const {
    if (runs.empty()) return;
    BenchSummary::add(what + ", without the sandbox's launchers: " + spread(of(&Weighing::total)));
    BenchSummary::add("  of which anonymous: " + spread(of(&Weighing::anonymous)));
    BenchSummary::add("  from files: " + spread(files()));
    for (const auto& [role, title] : std::vector<std::pair<std::string, std::string>>{
             {"program", "the program"}, {"web", "the web processes"}, {"network", "the network process"}, {"other", "the rest"}}) {
      char line[200];
      std::snprintf(line, sizeof line, "  %s: median %.1f MB (anonymous %.1f MB, from files %.1f MB), highest %.1f MB",
                    title.c_str(), median(share(role)), median(share(role, true)), median(share(role)) - median(share(role, true)),
                    highest(share(role)));
      BenchSummary::add(line);
    }
    BenchSummary::add("  resident, whatever else runs: anonymous " + spread(of(&Weighing::residentAnonymous)) + "; files " +
                      spread(of(&Weighing::residentFiles)));
    int beside = 0;
    for (const Weighing& w : runs) beside += w.besideOthers;
    if (beside) BenchSummary::add("  " + std::to_string(beside) + " of these weighed beside other copies: their PSS reads low");
  }

  void count(benchmark::State& state, const std::string& name) const {
    state.counters[name + "_median_MB"] = median(of(&Weighing::total));
    state.counters[name + "_highest_MB"] = highest(of(&Weighing::total));
    state.counters[name + "_anonymous_median_MB"] = median(of(&Weighing::anonymous));
    state.counters[name + "_resident_anonymous_median_MB"] = median(of(&Weighing::residentAnonymous));
  }
};

// Waits `seconds` while the program runs on: the launch is weighed a fixed while after its pages were ready,
// once the engine has done what it does right after a load.
void holdFor(double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) ::poll(nullptr, 0, 100);
}

double quietSeconds() {
  const char* set = std::getenv("VELTRIN_BENCH_QUIET_SECONDS");
  return set && *set ? std::atof(set) : 300;
}

// Waits (a bounded while) for no other copy of the program or the web engine to run beside this benchmark's
// own; what a weighing then says of them.
std::string awaitQuiet() {
  OtherCopies others = ProcessTree::waitForQuiet({::getpid()}, quietSeconds(), [] {
    std::fprintf(stderr, "waiting for other copies of the program and the web engine to end: %s\n",
                 ProcessTree::othersThan({::getpid()}).names.c_str());
  });
  return others.count ? "; beside " + std::to_string(others.count) + " other copies (" + others.names + ")"
                      : "; no other copy running";
}

constexpr int kLaunches = 5;
// What a launch starts with: a new data home's settings, Home's pane from the start, or a bare window.
constexpr int kNewSettings = 0, kPaneFromTheStart = 1, kBareWindow = 2;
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
  if (state.range(0) == kPaneFromTheStart) {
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
  const bool bare = state.range(0) == kBareWindow;
  const std::string settings = bare ? " (a bare window, the engine's floor)" : state.range(0) ? " (pane from the start)" : "";
  Weighings launches, panes;
  int mostWebProcesses = 0;
  for (auto _ : state) {
    for (int run = 1; run <= kLaunches; ++run) {
      awaitQuiet();
      Child program;
      std::vector<std::string> arguments = {"--report-pages"};
      if (bare) arguments.push_back("--empty-window");
      if (!program.start(programPath(), arguments) || !program.waitForLine("first frame", 120)) {
        state.SkipWithError(("no first frame: " + program.transcript()).c_str());
        return;
      }
      // A window that never prepares its page is weighed all the same, and says so.
      bool ready = program.waitForLine("web pages ready", 60).has_value();
      holdFor(kWeighedAfterReadySeconds);
      std::string beside = awaitQuiet();
      auto launched = ProcessTree::of(program.pid());
      const std::string described = ProcessTree::describe(launched) + beside;
      launches.runs.push_back(Weighing::of(described));
      mostWebProcesses = std::max(mostWebProcesses, ProcessTree::count(launched, ProcessTree::kWebProcess));
      BenchSummary::add("launch " + std::to_string(run) + settings + (ready ? "" : " (no page prepared)") + ": " + described);
      // Rows fill the left of the window below its bars; tapping one shows its status in the pane.
      std::string window = veltrin::testing::commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
      std::optional<std::string> shown;
      for (int tap = 0; tap < 4 && !shown && !window.empty() && !bare; ++tap) {
        veltrin::testing::commandOutput("xdotool mousemove --window " + window + " 300 600 click 1");
        shown = program.waitForLine("page shown", 15);
      }
      if (shown) {
        auto paned = settledTree(program.pid());
        const std::string panedDescribed = ProcessTree::describe(paned) + awaitQuiet();
        panes.runs.push_back(Weighing::of(panedDescribed));
        BenchSummary::add("launch " + std::to_string(run) + ", a row shown in the pane" + settings + ": " + panedDescribed);
      }
    }
  }
  launches.report("after the launch" + settings);
  panes.report("a row shown in the pane" + settings);
  launches.count(state, "launch");
  panes.count(state, "pane");
  state.counters["launch_web_processes_most"] = mostWebProcesses;
}
BENCHMARK(BM_ProgramAsAPersonStartsIt)
    ->Arg(kNewSettings)
    ->Arg(kPaneFromTheStart)
    ->Arg(kBareWindow)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_WalkThroughTabsDetailAndBrowser(benchmark::State& state) {
  veltrin::testing::TempHome home;
  ownUserFolders(home.path());
  ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 1);
  ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 1);
  // The walk's child waits for quiet before each of its weighings.
  ::setenv("VELTRIN_WEIGH_QUIET_SECONDS", std::to_string(quietSeconds()).c_str(), 1);
  Weighings launches, halfways, days;
  std::vector<double> firstBrowsers;
  for (auto _ : state) {
    for (int run = 1; run <= kWalks; ++run) {
      awaitQuiet();
      Child walk;
      if (!walk.start(veltrin::testing::buildDir() + "/tests/endtoend/veltrin_endtoend_tests",
                      {"--gtest_filter=WebProcessesEndToEndTest.*"})) {
        state.SkipWithError("the end-to-end test program did not start");
        return;
      }
      // The launch's line comes only when the window prepared its page; the test's verdict ends the walk.
      int steps = 0;
      bool passed = false;
      // Each quiet wait of the child may take its whole while.
      while (auto line = walk.waitForLine("", 600 + quietSeconds())) {
        if (line->rfind("[  PASSED  ]", 0) == 0) passed = true;
        if (line->rfind("[  PASSED  ]", 0) == 0 || line->rfind("[  FAILED  ]", 0) == 0) break;
        if (line->rfind("first browser: ", 0) == 0) {
          firstBrowsers.push_back(std::atof(line->c_str() + 15));
          BenchSummary::add("walk " + std::to_string(run) + ", " + *line);
        }
        for (const char* step : {"launch", "pane", "tabs", "detail", "browser", "halfway", "day"}) {
          const std::string prefix = std::string(step) + " memory: ";
          if (line->rfind(prefix, 0) != 0) continue;
          BenchSummary::add("walk " + std::to_string(run) + ", " + *line);
          ++steps;
          const Weighing weighing = Weighing::of(line->substr(prefix.size()));
          if (prefix == "launch memory: ") launches.runs.push_back(weighing);
          if (prefix == "halfway memory: ") halfways.runs.push_back(weighing);
          if (prefix == "day memory: ") days.runs.push_back(weighing);
        }
      }
      if (!passed || steps < 6) {
        state.SkipWithError(("the walk failed: " + walk.transcript()).c_str());
        return;
      }
    }
  }
  launches.report("the walk's launch");
  halfways.report("halfway through the day, the browser closed");
  days.report("the day's end, the browser closed");
  char line[160];
  std::snprintf(line, sizeof line, "the first browser, from the click on its link to its page loaded: median %.0f ms of %d",
                median(firstBrowsers), int(firstBrowsers.size()));
  BenchSummary::add(line);
  launches.count(state, "launch");
  halfways.count(state, "halfway");
  days.count(state, "day");
  state.counters["first_browser_ms"] = median(firstBrowsers);
}
BENCHMARK(BM_WalkThroughTabsDetailAndBrowser)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return veltrin::bench::BenchSummary::runBenchmarks(argc, argv); }
