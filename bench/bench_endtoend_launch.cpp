// Launch on a private X server. The program started with `--report-first-frame` prints the time from
// its process's start to the first frame that shows the home list's rows (50 restored from the cache)
// and ends; `--empty-window` does the same for a window holding nothing. Each pair launches both, one
// after the other, so that the machine's load falls on both alike; for each launch the first frame, the
// whole process (fork to exit), its processor time and its peak resident memory are kept, and the medians and their ratios
// are printed at the end.
//
// Pages: the program started with `--report-pages` tells when its web pages are ready (prepared while
// the window is idle after the first frame) and when each page it opens has loaded. A row is clicked,
// then another: the first page's time from the click against the later one's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchSummary.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/CommandOutput.h"
#include "support/XvfbFixture.h"
#include "support/env/BuildFolders.h"

namespace {

using veltrin::bench::BenchSummary;
using Program = veltrin::bench::BenchChild;
using veltrin::testing::commandOutput;
using veltrin::testing::ServiceFixture;
using veltrin::testing::TempHome;
using veltrin::testing::XvfbFixture;
using Clock = Program::Clock;

// VELTRIN_BENCH_PROGRAM names another build's program (to compare two builds on the same stage).
std::string programPath() {
  const char* other = std::getenv("VELTRIN_BENCH_PROGRAM");
  return other && *other ? other : veltrin::testing::buildDir() + "/app/veltrin";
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
    ::setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
    ::setenv("VELTRIN_BUILD_DIR", veltrin::testing::buildDir().c_str(), 0);
    if (!service.start(&error) || !display.start(&error)) return;
    ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
    ::setenv("VELTRIN_SERVICE_CA", service.caPath().c_str(), 1);
    ::setenv("VELTRIN_DEMO_SCREEN_NAME", service.demoAccounts().at(0).screenName.c_str(), 1);
    ::setenv("VELTRIN_DEMO_PASSWORD", service.demoAccounts().at(0).password.c_str(), 1);
    // The first run signs in and fills the cache, drawing into a file instead of a window.
    Program first;
    if (!first.start(programPath(), {"--screenshot", home.path() + "/first.png"}) || !first.finish(120)) {
      error = "the first run failed: " + first.transcript();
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

struct Launch {
  double firstFrameMs = -1;
  double wallMs = 0;
  double peakMiB = 0;
  double cpuMs = 0;
};

std::optional<Launch> launch(const std::vector<std::string>& arguments, std::string* error) {
  Program program;
  if (!program.start(programPath(), arguments)) {
    *error = "the program did not start";
    return std::nullopt;
  }
  auto frame = program.waitForLine("first frame ", 120);
  bool ended = program.finish(60);
  if (!frame || !ended) {
    *error = "no first frame reported: " + program.transcript();
    return std::nullopt;
  }
  return Launch{std::atof(frame->c_str()), program.wallMs(), program.peakMiB(), program.cpuMs()};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr int kPairs = 10;

void BM_LaunchAgainstEmptyWindow(benchmark::State& state) {
  Stage& s = stage();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::vector<Launch> rows, empty;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      std::string error;
      auto withRows = launch({"--report-first-frame"}, &error);
      auto bare = withRows ? launch({"--empty-window", "--report-first-frame"}, &error) : std::nullopt;
      if (!withRows || !bare) {
        state.SkipWithError(error.c_str());
        return;
      }
      rows.push_back(*withRows);
      empty.push_back(*bare);
    }
  }
  auto medianOf = [](const std::vector<Launch>& launches, double Launch::*field) {
    std::vector<double> values;
    for (const Launch& l : launches) values.push_back(l.*field);
    return median(values);
  };
  double frame = medianOf(rows, &Launch::firstFrameMs), frameBare = medianOf(empty, &Launch::firstFrameMs);
  double wall = medianOf(rows, &Launch::wallMs), wallBare = medianOf(empty, &Launch::wallMs);
  double peak = medianOf(rows, &Launch::peakMiB), peakBare = medianOf(empty, &Launch::peakMiB);
  double cpu = medianOf(rows, &Launch::cpuMs), cpuBare = medianOf(empty, &Launch::cpuMs);
  state.counters["first_frame_ms"] = frame;
  state.counters["empty_first_frame_ms"] = frameBare;
  state.counters["first_frame_ratio"] = frame / frameBare;
  state.counters["process_ms"] = wall;
  state.counters["empty_process_ms"] = wallBare;
  state.counters["process_ratio"] = wall / wallBare;
  state.counters["peak_MiB"] = peak;
  state.counters["empty_peak_MiB"] = peakBare;
  state.counters["peak_ratio"] = peak / peakBare;
  state.counters["cpu_ms"] = cpu;
  state.counters["empty_cpu_ms"] = cpuBare;
  state.counters["cpu_ratio"] = cpu / cpuBare;
  char line[500];
  std::snprintf(line, sizeof line,
                "medians of %d interleaved pairs, 50 cached rows against an empty window: first frame %.1f / %.1f ms "
                "(ratio %.2f), whole process %.1f / %.1f ms (ratio %.2f), peak memory %.1f / %.1f MiB (ratio %.2f), processor time %.1f / %.1f ms (ratio %.2f)",
                int(rows.size()), frame, frameBare, frame / frameBare, wall, wallBare, wall / wallBare, peak, peakBare,
                peak / peakBare, cpu, cpuBare, cpu / cpuBare);
  BenchSummary::add(line);
}
BENCHMARK(BM_LaunchAgainstEmptyWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Milliseconds from a click on a row (window coordinates) to the page it opens having loaded; -1 when
// none loaded.
double openPage(Program& program, const std::string& window, int x, int y) {
  auto clicked = Clock::now();
  commandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  double ms = -1;
  if (!program.waitForLine("page shown", 30, clicked, &ms)) return -1;
  return ms;
}

constexpr int kPageLaunches = 5;

void BM_FirstPageAgainstLaterPage(benchmark::State& state) {
  Stage& s = stage();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  if (commandOutput("sh -c 'command -v xdotool'").empty()) {
    state.SkipWithError("xdotool is not installed");
    return;
  }
  std::vector<double> first, later, ready;
  for (auto _ : state) {
    for (int run = 0; run < kPageLaunches; ++run) {
      Program program;
      double readyMs = -1;
      if (!program.start(programPath(), {"--report-pages"}) || !program.waitForLine("first frame ", 120) ||
          !program.waitForLine("web pages ready", 60, program.started(), &readyMs)) {
        state.SkipWithError(("the web pages were never ready: " + program.transcript()).c_str());
        return;
      }
      std::string window = commandOutput("xdotool search --onlyvisible --name '^Veltrin HD$' | head -1");
      double one = openPage(program, window, 300, 600);
      double two = one > 0 ? openPage(program, window, 300, 450) : -1;
      if (one < 0 || two < 0) {
        state.SkipWithError(("a row's page never loaded: " + program.transcript()).c_str());
        return;
      }
      first.push_back(one);
      later.push_back(two);
      ready.push_back(readyMs);
    }
  }
  double one = median(first), two = median(later);
  state.counters["first_page_ms"] = one;
  state.counters["later_page_ms"] = two;
  state.counters["first_page_ratio"] = one / two;
  state.counters["pages_ready_ms"] = median(ready);
  char line[300];
  std::snprintf(line, sizeof line,
                "medians of %d launches: the first page %.1f ms from the click, a later one %.1f ms (ratio %.2f); web "
                "pages ready %.1f ms after the process started",
                int(first.size()), one, two, one / two, median(ready));
  BenchSummary::add(line);
}
BENCHMARK(BM_FirstPageAgainstLaterPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return veltrin::bench::BenchSummary::runBenchmarks(argc, argv); }
