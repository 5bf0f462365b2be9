// The request engine beside curl's command line on the same nginx in the same run: a 100 MB multipart
// upload streamed from disk (throughput and peak memory), the same bytes from a body file as it is, and
// 1,000 small GETs over kept-alive connections.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "support/EngineNginxFixture.h"
#include "support/ServerProcess.h"

namespace {

using veltrin::HTTPFormDataRequest;
using veltrin::HTTPRequest;
using veltrin::testing::EngineNginxFixture;
using veltrin::testing::ServerProcess;

constexpr std::uint64_t kUploadBytes = 100ull * 1024 * 1024;
constexpr int kGets = 1000;
constexpr const char* kCurl = "/usr/bin/curl";

struct Setup {
  EngineNginxFixture nginx;
  std::string folder;
  std::string uploadFile;
  std::string error;
  Setup() {
    if (!nginx.start(&error)) return;
    folder = ServerProcess::makeTemporaryFolder("veltrin-bench-http");
    uploadFile = folder + "/movie.mov";
    std::ofstream out(uploadFile, std::ios::binary);
    std::string block(1024 * 1024, 'm');
    for (std::uint64_t written = 0; written < kUploadBytes; written += block.size()) out << block;
  }
  ~Setup() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Runs curl with `arguments`; its peak resident memory in KiB, or -1 when it failed.
long runCurl(const std::vector<std::string>& arguments) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kCurl));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(kCurl, argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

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

void BM_MultipartUpload100MB_Engine(benchmark::State& state) {
  if (!ready(state)) return;
  long peakGrowth = 0;
  for (auto _ : state) {
    auto request = HTTPFormDataRequest::requestWithURL(platform::foundation::URL::parse(setup().nginx.url("/upload")));
    request->setPostValue("a movie", "message");
    request->setFile(setup().uploadFile, std::string("video.mov"), std::string("video/quicktime"), "media");
    long before = residentKilobytes();
    long peak = before;
    request->startAsynchronous();
    platform::foundation::RunLoop::main().runUntil(
        [&] {
          peak = std::max(peak, residentKilobytes());
          return request->isFinished();
        },
        300);
    if (request->error() || request->responseStatusCode() != 201) state.SkipWithError("upload failed");
    peakGrowth = std::max(peakGrowth, peak - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kUploadBytes));
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakGrowth);
}

// The same bytes sent from a body file as it is: the sending path alone, without the copy of the file
// into the form's body file.
void BM_FileBodyUpload100MB_Engine(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse(setup().nginx.url("/upload")));
    request->setShouldStreamPostDataFromDisk(true);
    request->setPostBodyFilePath(setup().uploadFile);
    request->startSynchronous();
    if (request->error() || request->responseStatusCode() != 201) state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kUploadBytes));
}

void BM_MultipartUpload100MB_Curl(benchmark::State& state) {
  if (!ready(state)) return;
  long peak = 0;
  for (auto _ : state) {
    long rss = runCurl({"-s", "-o", "/dev/null", "-F", "message=a movie", "-F",
                        "media=@" + setup().uploadFile + ";type=video/quicktime;filename=video.mov",
                        setup().nginx.url("/upload")});
    if (rss < 0) state.SkipWithError("curl failed");
    peak = std::max(peak, rss);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kUploadBytes));
  state.counters["curl_peak_rss_KiB"] = static_cast<double>(peak);
}

void BM_KeptAliveGets1000_Engine(benchmark::State& state) {
  if (!ready(state)) return;
  auto url = platform::foundation::URL::parse(setup().nginx.url("/hello"));
  for (auto _ : state) {
    for (int i = 0; i < kGets; ++i) {
      auto request = HTTPRequest::requestWithURL(url);
      request->setAllowCompressedResponse(false);
      request->startSynchronous();
      if (request->error()) {
        state.SkipWithError("GET failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kGets);
}

void BM_KeptAliveGets1000_Curl(benchmark::State& state) {
  if (!ready(state)) return;
  // One curl process, one connection kept alive across the 1,000 URLs of its configuration.
  std::string config = setup().folder + "/gets.conf";
  {
    std::ofstream out(config);
    out << "silent\n";
    for (int i = 0; i < kGets; ++i) out << "url = \"" << setup().nginx.url("/hello") << "\"\noutput = \"/dev/null\"\n";
  }
  for (auto _ : state) {
    if (runCurl({"-K", config}) < 0) state.SkipWithError("curl failed");
  }
  state.SetItemsProcessed(state.iterations() * kGets);
}

BENCHMARK(BM_MultipartUpload100MB_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FileBodyUpload100MB_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MultipartUpload100MB_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeptAliveGets1000_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_KeptAliveGets1000_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
