// Requests per second of the stand-in service: 1,000 signed home-timeline requests of 200 statuses,
// one keep-alive connection, the seed data set.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "service/OAuthSignature.h"
#include "service/PercentEncoding.h"
#include "service/Server.h"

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
  std::string signature = OAuthSignature::sign(OAuthSignature::baseString(method, url, all, OAuthSignature::Order::NameThenValue),
                                               consumerSecret, tokenSecret);
  std::string header = "OAuth ";
  for (const auto& [k, v] : oauth) header += k + "=\"" + PercentEncoding::encode(v) + "\", ";
  return header + "oauth_signature=\"" + PercentEncoding::encode(signature) + "\"";
}

void HomeTimeline200(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / ("veltrin-bench-" + std::to_string(::getpid()))).string();
  ServiceOptions options;
  options.dataFolder = folder;
  const char* source = std::getenv("VELTRIN_SOURCE_DIR");
  options.keysPath = std::string(source ? source : VELTRIN_SOURCE_ROOT) + "/resources/keys.plist";
  Server server(options);
  std::string error;
  if (!server.start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string key = *server.keys().value("ConsumerKey"), secret = *server.keys().value("ConsumerSecret");
  auto demo = server.demoAccounts()[0];

  httplib::Client tls("https://" + server.tlsAddress());
  tls.set_ca_cert_path(server.caPath().c_str());
  tls.enable_server_certificate_verification(true);
  ParameterList xauth = {{"x_auth_mode", "client_auth"}, {"x_auth_username", demo.screenName}, {"x_auth_password", demo.password}};
  std::string body;
  for (const auto& [k, v] : xauth) body += (body.empty() ? "" : "&") + k + "=" + PercentEncoding::encode(v);
  httplib::Headers headers = {{"Authorization", authorization("POST", "https://" + server.tlsAddress() + "/oauth/access_token", xauth,
                                                              key, secret, "", "", "bench-xauth")}};
  auto tokenReply = tls.Post("/oauth/access_token", headers, body, "application/x-www-form-urlencoded");
  if (!tokenReply || tokenReply->status != 200) {
    state.SkipWithError("xAuth failed");
    return;
  }
  std::string token = pairValue(tokenReply->body, "oauth_token"), tokenSecret = pairValue(tokenReply->body, "oauth_token_secret");

  httplib::Client client("http://" + server.address());
  client.set_keep_alive(true);
  const std::string url = "http://" + server.address() + "/1/statuses/home_timeline.json";
  size_t n = 0, bytes = 0;
  for (auto _ : state) {
    httplib::Headers h = {{"Authorization", authorization("GET", url, {{"count", "200"}}, key, secret, token, tokenSecret,
                                                          "bench-" + std::to_string(++n))}};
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
  server.stop();
  std::filesystem::remove_all(folder);
}
BENCHMARK(HomeTimeline200)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
