// A 200 MB video upload through the upload engine (multipart form with OAuth Echo headers, the video
// part streamed from its file) beside curl -F sending the same form to the same nginx in the same run:
// throughput, and the engine's added resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/services/UploadEngine.h"
#include "platform/foundation/RunLoop.h"
#include "support/EngineNginxFixture.h"
#include "support/ServerProcess.h"
#include "UploadBenchSetup.h"

namespace {

using Setup = veltrin::bench::UploadBenchSetup;
using veltrin::bench::residentKilobytes;

using veltrin::UploadEngine;
using veltrin::UploadEngineDelegate;
using veltrin::UploadResult;
using veltrin::testing::EngineNginxFixture;
using veltrin::testing::ServerProcess;

constexpr std::uint64_t kVideoBytes = 200ull * 1024 * 1024;
constexpr const char* kCurl = "/usr/bin/curl";
constexpr const char* kProvider = "https://127.0.0.1:8443/1/account/verify_credentials.xml";

// The first call builds the one Setup and later calls return it, so both benchmarks upload the
// same file to the same server. Nothing is built before a benchmark asks for it.
Setup& setup() {
  static Setup instance("veltrin-bench-services", "movie.mov", kVideoBytes, 'v');
  return instance;
}

// Callers must return at once on false: the state is then already marked as skipped, and their
// loops would run without a working setup or curl.
bool ready(benchmark::State& state) {
  if (!setup().error.empty()) {
    state.SkipWithError(setup().error.c_str());
    return false;
  }
  if (!ServerProcess::canExecute(kCurl)) {
    state.SkipWithError("curl is missing");
    return false;
  }
  return true;
}

// Success and failure both lead to end(), so a failed upload also stops the wait, and only the
// status tells the two apart.
struct Ended : UploadEngineDelegate {
  bool ended = false;
  int status = 0;
  void twitpicDidFinishUpload(const UploadResult& r) override { end(r); }
  void twitpicDidFailUpload(const UploadResult& r) override { end(r); }
  void end(const UploadResult& r) {
    ended = true;
    status = r.statusCode();
  }
};

void BM_VideoUpload200MB_UploadEngine(benchmark::State& state) {
  if (!ready(state)) return;
  long peakGrowth = 0;
  for (auto _ : state) {
    auto delegate = std::make_shared<Ended>();
    auto engine = UploadEngine::twitpicEngineWithDelegate(delegate);
    engine->setAccessToken(veltrin::OAToken("14-token", "secret"));
    // The baseline is read after the engine exists and has its token, so the growth covers the
    // upload and not the engine's construction.
    long before = residentKilobytes();
    long peak = before;
    // A ".json" address: the engine reads the reply as JSON and reports to the JSON pair.
    engine->uploadVideo(setup().file, std::string("a movie"), setup().nginx.url("/upload?x=.json"), std::string("key"),
                        kProvider);
    // The predicate does two jobs: whenever the loop evaluates it, it samples resident memory,
    // then tells whether the delegate has heard an ending. If the limit of 600 runs out first,
    // status is still 0 and the check below reports a failure.
    platform::foundation::RunLoop::main().runUntil(
        [&] {
          peak = std::max(peak, residentKilobytes());
          return delegate->ended;
        },
        600);
    if (delegate->status != 201) state.SkipWithError("upload failed");
    // Keeps the worst iteration: growths of 900, 1200 and 1000 KiB report 1200.
    peakGrowth = std::max(peakGrowth, peak - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kVideoBytes));
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakGrowth);
}

void BM_VideoUpload200MB_CurlF(benchmark::State& state) {
  if (!ready(state)) return;
  long peak = 0;
  for (auto _ : state) {
    // The child becomes curl. If execl fails it leaves through _exit(127), which skips the exit
    // handlers and stdio buffers copied from the parent, and the parent sees a non-zero status.
    pid_t pid = ::fork();
    if (pid == 0) {
      const std::string media = "media=@" + setup().file + ";type=video/quicktime;filename=video.mov";
      const std::string url = setup().nginx.url("/upload");
      ::execl(kCurl, kCurl, "-s", "-o", "/dev/null", "-H", "X-Auth-Service-Provider: x", "-F", "message=a movie", "-F",
              "key=key", "-F", media.c_str(), url.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and fills in its own usage, so ru_maxrss is curl's whole peak and
    // not a growth over a baseline as in the engine's counter.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed");
    }
    peak = std::max(peak, usage.ru_maxrss);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kVideoBytes));
  state.counters["curl_peak_rss_KiB"] = static_cast<double>(peak);
}

}  // namespace

// Wall-clock time is needed for the throughput, since much of the work happens in other processes
// whose CPU time the benchmark's own clock leaves out.
BENCHMARK(BM_VideoUpload200MB_UploadEngine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VideoUpload200MB_CurlF)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
