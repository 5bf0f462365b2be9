// The request engine beside libcurl in the same process, on the same nginx in the same run: a 100 MB
// multipart upload streamed from disk (throughput and peak memory), the same bytes from a body file as it
// is, and 1,000 small GETs over kept-alive connections.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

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
#include "UploadBenchSetup.h"

namespace {

using Setup = veltrin::bench::UploadBenchSetup;
using veltrin::bench::residentKilobytes;

using veltrin::HTTPFormDataRequest;
using veltrin::HTTPRequest;
using veltrin::testing::EngineNginxFixture;
using veltrin::testing::ServerProcess;

constexpr std::uint64_t kUploadBytes = 100ull * 1024 * 1024;
constexpr int kGets = 1000;

Setup& setup() {
  static Setup instance("veltrin-bench-http", "movie.mov", kUploadBytes, 'm');
  return instance;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A libcurl handle that sends nowhere but to nginx, bypassing any proxy of the environment.
CURL* curlHandle(const std::string& url) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  return handle;
}

bool ready(benchmark::State& state) {
  if (!setup().error.empty()) {
    state.SkipWithError(setup().error.c_str());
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
    request->setFile(setup().file, std::string("video.mov"), std::string("video/quicktime"), "media");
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
    request->setPostBodyFilePath(setup().file);
    request->startSynchronous();
    if (request->error() || request->responseStatusCode() != 201) state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kUploadBytes));
}

void BM_MultipartUpload100MB_Curl(benchmark::State& state) {
  if (!ready(state)) return;
  long peakGrowth = 0;
  for (auto _ : state) {
    CURL* handle = curlHandle(setup().nginx.url("/upload"));
    curl_mime* form = curl_mime_init(handle);
    curl_mimepart* message = curl_mime_addpart(form);
    curl_mime_name(message, "message");
    curl_mime_data(message, "a movie", CURL_ZERO_TERMINATED);
    curl_mimepart* media = curl_mime_addpart(form);
    curl_mime_name(media, "media");
    curl_mime_filedata(media, setup().file.c_str());
    curl_mime_filename(media, "video.mov");
    curl_mime_type(media, "video/quicktime");
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
    long before = residentKilobytes();
    long peak = before;
    // Resident memory sampled as the transfer goes, as the engine's run loop samples it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &peak);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION,
                     +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                       long& sampled = *static_cast<long*>(data);
                       sampled = std::max(sampled, residentKilobytes());
                       return 0;
                     });
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK) state.SkipWithError("curl failed");
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 201) state.SkipWithError("upload failed");
    peakGrowth = std::max(peakGrowth, peak - before);
    curl_easy_cleanup(handle);
    curl_mime_free(form);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kUploadBytes));
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakGrowth);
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
  // One handle reused for every GET keeps its connection alive, as the engine's pool does.
  CURL* handle = curlHandle(setup().nginx.url("/hello"));
  for (auto _ : state) {
    for (int i = 0; i < kGets; ++i) {
      if (curl_easy_perform(handle) != CURLE_OK) {
        state.SkipWithError("GET failed");
        break;
      }
    }
  }
  curl_easy_cleanup(handle);
  state.SetItemsProcessed(state.iterations() * kGets);
}

BENCHMARK(BM_MultipartUpload100MB_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FileBodyUpload100MB_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MultipartUpload100MB_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeptAliveGets1000_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_KeptAliveGets1000_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;  // the fixture stops nginx and removes its folder as static objects are torn down
}
