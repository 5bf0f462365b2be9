// Requests per second of the stand-in service: 1,000 signed home-timeline requests of 200 statuses over
// one keep-alive connection, with 5,000 and 50,000 statuses stored; 8 parallel signed clients; and the same while 50 slow clients hold
// connections, sending one header line a second.
//
// The 8 clients also run against service programs, so that one run compares builds on one machine:
// VELTRIN_BENCH_SERVICES="label=path[,label=path...]" names the programs (another commit's build of
// veltrin-service, say); this build's own program is measured as "this-build" when none is named.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "service/KeyFile.h"
#include "service/OAuthSignature.h"
#include "service/PercentEncoding.h"
#include "service/Server.h"
#include "support/ServiceFixture.h"
#include "support/env/BuildFolders.h"

namespace {

using namespace veltrin::service;

std::string pairValue(const std::string& text, const std::string& name) {
  for (const auto& [key, value] : PercentEncoding::parseForm(text, false)) {
    if (key == name) return value;
  }
  return {};
}

std::string authorization(const std::string& method, const std::string& url, const ParameterList& params,
                          const std::string& consumerKey, const std::string& consumerSecret, const std::string& token,
                          const std::string& tokenSecret, const std::string& nonce) {
  ParameterList oauth = {{"oauth_consumer_key", consumerKey}, {"oauth_nonce", nonce}, {"oauth_signature_method", "HMAC-SHA1"},
                         {"oauth_timestamp", std::to_string(std::time(nullptr))}, {"oauth_version", "1.0"}};
  if (!token.empty()) oauth.emplace_back("oauth_token", token);
  ParameterList all = oauth;
  all.insert(all.end(), params.begin(), params.end());
  std::string signature = OAuthSignature::sign(OAuthSignature::baseString(method, url, all),
                                               consumerSecret, tokenSecret);
  std::string header = "OAuth ";
  for (const auto& [k, v] : oauth) header += k + "=\"" + PercentEncoding::encode(v) + "\", ";
  return header + "oauth_signature=\"" + PercentEncoding::encode(signature) + "\"";
}

std::string keysPath() {
  const char* source = std::getenv("VELTRIN_SOURCE_DIR");
  return (source ? std::string(source) : veltrin::testing::sourceDir()) + "/resources/keys.plist";
}

// The stand-in service on a data folder of its own, removed when it stops, and the first demo account's
// access token once signIn() has asked for it by xAuth.
struct BenchService {
  std::string folder, key, secret, token, tokenSecret, error;
  std::unique_ptr<Server> server;

  // Seeded with `statuses`; `error` says why when it did not start.
  BenchService(const std::string& name, int statuses) {
    folder = (std::filesystem::temp_directory_path() / ("veltrin-bench-" + name + "-" + std::to_string(::getpid()))).string();
    ServiceOptions options;
    options.dataFolder = folder;
    options.statuses = statuses;
    options.keysPath = keysPath();
    server = std::make_unique<Server>(options);
    if (!server->start(&error)) return;
    key = *server->keys().value("ConsumerKey");
    secret = *server->keys().value("ConsumerSecret");
  }
  ~BenchService() {
    if (!server) return;
    server->stop();
    std::filesystem::remove_all(folder);
  }
  BenchService(const BenchService&) = delete;
  BenchService& operator=(const BenchService&) = delete;

  // False with `error` set when the exchange was refused.
  bool signIn(const std::string& nonce) {
    auto demo = server->demoAccounts()[0];
    return xAuthSignIn(server->tlsAddress(), server->caPath(), demo.screenName, demo.password, nonce);
  }

  // The xAuth exchange over https for a demo account; false with `error` set when it was refused.
  bool xAuthSignIn(const std::string& tlsAddress, const std::string& caPath, const std::string& screenName,
                   const std::string& password, const std::string& nonce) {
    httplib::Client tls("https://" + tlsAddress);
    tls.set_ca_cert_path(caPath.c_str());
    tls.enable_server_certificate_verification(true);
    ParameterList xauth = {{"x_auth_mode", "client_auth"}, {"x_auth_username", screenName}, {"x_auth_password", password}};
    std::string body;
    for (const auto& [k, v] : xauth) body += (body.empty() ? "" : "&") + k + "=" + PercentEncoding::encode(v);
    httplib::Headers headers = {{"Authorization", authorization("POST", "https://" + tlsAddress + "/oauth/access_token",
                                                                xauth, key, secret, "", "", nonce)}};
    auto reply = tls.Post("/oauth/access_token", headers, body, "application/x-www-form-urlencoded");
    if (!reply || reply->status != 200) {
      error = "xAuth failed";
      return false;
    }
    token = pairValue(reply->body, "oauth_token");
    tokenSecret = pairValue(reply->body, "oauth_token_secret");
    return true;
  }

 protected:
  BenchService() = default;
};


void HomeTimeline200(benchmark::State& state) {
  BenchService service("home", static_cast<int>(state.range(0)));
  if (!service.error.empty() || !service.signIn("bench-xauth")) {
    state.SkipWithError(service.error.c_str());
    return;
  }
  httplib::Client client("http://" + service.server->address());
  client.set_keep_alive(true);
  const std::string url = "http://" + service.server->address() + "/1/statuses/home_timeline.json";
  size_t n = 0, bytes = 0;
  for (auto _ : state) {
    httplib::Headers h = {{"Authorization", authorization("GET", url, {{"count", "200"}}, service.key, service.secret,
                                                          service.token, service.tokenSecret, "bench-" + std::to_string(++n))}};
    auto reply = client.Get("/1/statuses/home_timeline.json?count=200", h);
    if (!reply || reply->status != 200) {
      state.SkipWithError("request failed");
      break;
    }
    bytes += reply->body.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["reply_kB"] = benchmark::Counter(static_cast<double>(bytes) / 1024.0 / static_cast<double>(std::max<size_t>(n, 1)));
}
// One small reply after another on a kept-alive connection: each should take well under a millisecond
// (a reply held back by Nagle's algorithm against the client's delayed ACK takes about 40 ms).
void SmallRepliesKeptAlive(benchmark::State& state) {
  BenchService service("small", 200);
  if (!service.error.empty()) {
    state.SkipWithError(service.error.c_str());
    return;
  }
  httplib::Client client("http://" + service.server->address());
  client.set_keep_alive(true);
  auto first = client.Get("/1/statuses/public_timeline.json");
  std::string id;
  if (first && first->status == 200) {
    auto page = nlohmann::json::parse(first->body, nullptr, false);
    if (page.is_array() && !page.empty() && page[0].contains("id_str")) id = page[0]["id_str"].get<std::string>();
  }
  if (id.empty()) {
    state.SkipWithError("no status to ask for");
  } else {
    for (auto _ : state) {
      auto reply = client.Get("/1/statuses/show/" + id + ".json");
      if (!reply || reply->status != 200) {
        state.SkipWithError("request failed");
        break;
      }
    }
  }
}
BENCHMARK(SmallRepliesKeptAlive)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page's cost must not depend on the statuses outside it: the same page over 5,000 and 50,000 statuses.
BENCHMARK(HomeTimeline200)->Arg(5000)->Arg(50000)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One running service with a signed-in demo account, shared by the parallel benchmarks.
BenchService& runningService() {
  static BenchService service("par", ServiceOptions().statuses);
  static const bool signedIn = service.error.empty() && service.signIn("bench-par-xauth");
  (void)signedIn;
  return service;
}

// Slow clients: each opens a connection and sends a request head one line a second, never finishing it.
class SlowClients {
 public:
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)!::send(fd, "GET /1/help/test.json HTTP/1.1\r\n", 32, MSG_NOSIGNAL);
        sockets_.push_back(fd);
      } else {
        ::close(fd);
      }
    }
    dripper_ = std::thread([this] {
      while (!stop_) {
        for (int fd : sockets_) (void)!::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        for (int i = 0; i < 20 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    dripper_.join();
    for (int fd : sockets_) ::close(fd);
  }

 private:
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread dripper_;
};

// 8 signed clients, each asking for `requestsEach` home timelines of 20 statuses over its own kept-alive
// connection, per iteration.
void signedClients(benchmark::State& state, const BenchService& service, const std::string& address, int requestsEach,
                   const std::string& nonceTag) {
  constexpr int kClients = 8;
  const std::string url = "http://" + address + "/1/statuses/home_timeline.json";
  std::atomic<long> answered{0}, failed{0};
  long round = 0;
  for (auto _ : state) {
    ++round;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        httplib::Client client("http://" + address);
        client.set_keep_alive(true);
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(3, 0);
        for (int i = 0; i < requestsEach; ++i) {
          std::string nonce = "bench-par-" + nonceTag + "-" + std::to_string(round) + "-" + std::to_string(c) + "-" +
                              std::to_string(i);
          httplib::Headers h = {{"Authorization", authorization("GET", url, {{"count", "20"}}, service.key, service.secret,
                                                                service.token, service.tokenSecret, nonce)}};
          auto reply = client.Get("/1/statuses/home_timeline.json?count=20", h);
          if (reply && reply->status == 200) {
            ++answered;
          } else {
            ++failed;
            break;  // a client that gets no answer gives up
          }
        }
      });
    }
    for (auto& client : clients) client.join();
  }
  state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
  state.counters["failed_clients"] = static_cast<double>(failed);
}

void parallelClients(benchmark::State& state, int slowClients) {
  BenchService& service = runningService();
  if (!service.error.empty()) {
    state.SkipWithError(service.error.c_str());
    return;
  }
  std::unique_ptr<SlowClients> slow;
  if (slowClients > 0) slow = std::make_unique<SlowClients>(service.server->port(), slowClients);
  signedClients(state, service, service.server->address(), 40, std::to_string(slowClients));
}

void EightSignedClients(benchmark::State& state) { parallelClients(state, 0); }
void EightSignedClientsBeside50SlowClients(benchmark::State& state) { parallelClients(state, 50); }
BENCHMARK(EightSignedClients)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EightSignedClientsBeside50SlowClients)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A service program started as a child, with the first demo account signed in.
struct ServiceProgram : BenchService {
  veltrin::testing::ServiceFixture process;

  explicit ServiceProgram(const std::string& path) : process(path) {
    KeyFile keys;
    if (!keys.load(keysPath(), &error)) return;
    key = keys.value("ConsumerKey").value_or("");
    secret = keys.value("ConsumerSecret").value_or("");
    if (!process.start(&error)) return;
    if (process.demoAccounts().empty()) {
      error = "the service named no demo account";
      return;
    }
    const auto& demo = process.demoAccounts().front();
    xAuthSignIn(process.tlsHost(), process.caPath(), demo.screenName, demo.password, "bench-program-xauth");
  }
};

// 2,000 signed requests an iteration: 8 clients of 250 each.
void EightSignedClientsOfProgram(benchmark::State& state, const std::string& path) {
  ServiceProgram service(path);
  if (!service.error.empty()) {
    state.SkipWithError(service.error.c_str());
    return;
  }
  signedClients(state, service, service.process.host(), 250, "program");
}

// The programs VELTRIN_BENCH_SERVICES names, or this build's own.
std::vector<std::pair<std::string, std::string>> servicePrograms() {
  std::vector<std::pair<std::string, std::string>> programs;
  const char* named = std::getenv("VELTRIN_BENCH_SERVICES");
  std::string list = named ? named : "";
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    std::size_t eq = item.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < item.size()) programs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    else if (!item.empty()) programs.emplace_back(item, item);
    start = end + 1;
  }
  if (programs.empty()) programs.emplace_back("this-build", veltrin::testing::buildDir() + "/service/veltrin-service");
  return programs;
}

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [label, path] : servicePrograms()) {
    benchmark::RegisterBenchmark(("EightSignedClientsOfProgram/" + label).c_str(), EightSignedClientsOfProgram, path)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
