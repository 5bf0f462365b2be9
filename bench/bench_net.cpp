// 1,000 sequential GETs of a 2 KB and of a 630 KB body from a loopback server, over new connections and
// over kept-alive ones, with our transport (URLConnection on the run loop) and with libcurl, same server,
// same run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLConnection.h"

namespace {

using platform::foundation::RunLoop;
namespace net = platform::net;

constexpr int kRequests = 1000;

// An HTTP server on its own thread. The handlers capture this, so the object has to stay where it
// was built. The bodies are filled before the thread starts and only read afterwards, so they need
// no lock.
class Server {
 public:
  Server() {
    small_.assign(2 * 1024, 's');
    large_.assign(630 * 1024, 'l');
    // httplib closes a connection after a set number of requests. The limit lies far above the
    // 1,000 that one pass sends, so a kept-alive run is never cut and reconnected halfway.
    server_.set_keep_alive_max_count(100000);
    server_.set_tcp_nodelay(true);
    server_.Get("/small", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(small_, "application/octet-stream");
    });
    server_.Get("/large", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(large_, "application/octet-stream");
    });
    // Binding happens here, before the thread exists, so the port is known to the constructor and
    // port_ is never written while the other thread runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until the server is stopped, hence the thread. The constructor
    // then waits for is_running(), so the first request already finds a listener.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // Stopping makes the listen call return, which lets the join finish. Without the join,
    // destroying a running std::thread would terminate the process.
    server_.stop();
    thread_.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string small_, large_;
};

Server& server() {
  static Server s;
  return s;
}

struct Counter : net::URLConnectionDelegate {
  std::size_t bytes = 0;
  bool done = false;
  bool failed = false;
  void didReceiveBytes(net::URLConnection&, const std::uint8_t*, std::size_t length) override { bytes += length; }
  void didFinishLoading(net::URLConnection&) override { done = true; }
  // A failure sets done as well as failed, because the wait in ours() looks at done alone and
  // would otherwise spin on forever.
  void didFailWithError(net::URLConnection&, const platform::foundation::Error&) override {
    failed = done = true;
  }
};

void ours(benchmark::State& state, const char* path, bool keepAlive) {
  RunLoop::makeMainThread();
  auto& loop = RunLoop::current();
  auto request = *net::URLRequest::create(server().url(path));
  // Asking the server to close after each reply forces a new connection for the next request.
  if (!keepAlive) request.setValueForHTTPHeaderField("close", "Connection");
  std::size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      auto counter = std::make_shared<Counter>();
      auto connection = net::URLConnection::create(request, counter);
      while (!counter->done) loop.runOnce(1);
      if (counter->failed) {
        state.SkipWithError("request failed");
        return;
      }
      total += counter->bytes;
    }
    // Emptying the pool makes the next pass open its own connection, as the curl side does with a
    // new handle per pass. Both do this inside the timed part.
    net::ConnectionPool::current().closeAll();
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

// libcurl treats a return value other than the size it handed over as a write error and aborts the
// transfer, so the full size * count goes back.
std::size_t discard(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

void curl(benchmark::State& state, const char* path, bool keepAlive) {
  std::string url = server().url(path);
  std::size_t total = 0;
  for (auto _ : state) {
    CURL* handle = curl_easy_init();
    // libcurl keeps a pointer to the header list and does not copy it, so the list may be freed
    // only after the last request of the pass.
    curl_slist* headers = keepAlive ? nullptr : curl_slist_append(nullptr, "Connection: close");
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &total);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    for (int i = 0; i < kRequests; ++i) {
      if (curl_easy_perform(handle) != CURLE_OK) {
        state.SkipWithError("request failed");
        break;
      }
    }
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

// Each line registers one case for both clients. Three passes make 3,000 requests per client, and
// real time is used because waiting on the socket and the server thread's work do not show in the
// calling thread's CPU time.
#define NET_CASES(name, path, keepAlive)                                                                  \
  BENCHMARK_CAPTURE(ours, name, path, keepAlive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime(); \
  BENCHMARK_CAPTURE(curl, name, path, keepAlive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

NET_CASES(small_new_connections, "/small", false)
NET_CASES(small_kept_alive, "/small", true)
NET_CASES(large_new_connections, "/large", false)
NET_CASES(large_kept_alive, "/large", true)

}  // namespace

BENCHMARK_MAIN();
