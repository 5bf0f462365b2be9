#include "Server.h"

#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>

#include "CertificateAuthority.h"
#include "JsonRenderer.h"
#include "ListEndpoints.h"
#include "MediaEndpoints.h"
#include "MessageEndpoints.h"
#include "OAuthEndpoints.h"
#include "OAuthVerifier.h"
#include "OutsideServiceEndpoints.h"
#include "Router.h"
#include "SearchEndpoints.h"
#include "ServiceContext.h"
#include "StatusEndpoints.h"
#include "TimeFormat.h"
#include "TileEndpoints.h"
#include "TimelineEndpoints.h"
#include "UserEndpoints.h"

namespace veltrin::service {
namespace {

bool makeFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return ::mkdir(path.c_str(), 0700) == 0;
}

std::string executableFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Server::Server(ServiceOptions options) : options_(std::move(options)) {}

Server::~Server() { stop(); }

std::vector<SeedGenerator::DemoAccount> Server::demoAccounts() const {
  return SeedGenerator(options_.seed, 0).demoAccounts();
}

bool Server::loadKeys(std::string* error) {
  std::vector<std::string> candidates;
  if (!options_.keysPath.empty()) {
    candidates.push_back(options_.keysPath);
  } else {
    if (const char* resources = std::getenv("VELTRIN_RESOURCES")) candidates.push_back(std::string(resources) + "/keys.plist");
    candidates.push_back(executableFolder() + "/../resources/keys.plist");
#ifdef VELTRIN_SOURCE_RESOURCES
    candidates.push_back(std::string(VELTRIN_SOURCE_RESOURCES) + "/keys.plist");
#endif
  }
  for (const auto& path : candidates) {
    if (!fileExists(path)) continue;
    if (!keys_.load(path, error)) return false;
    if (!keys_.value("ConsumerKey") || !keys_.value("ConsumerSecret")) {
      *error = path + " holds no ConsumerKey and ConsumerSecret";
      return false;
    }
    return true;
  }
  *error = "no keys file found (give --keys FILE)";
  return false;
}

bool Server::openData(std::string* error) {
  if (!makeFolder(options_.dataFolder)) {
    *error = "cannot make the data folder " + options_.dataFolder;
    return false;
  }
  if (!store_.open(options_.dataFolder + "/service.db", error)) return false;
  auto seeded = store_.meta("seed");
  if (options_.regenerate || !seeded || *seeded != std::to_string(options_.seed)) {
    SeedGenerator generator(options_.seed, TimeFormat::now());
    if (!generator.generate(store_, 50, options_.statuses)) {
      *error = "cannot write the seed data";
      return false;
    }
  }
  return true;
}

void Server::installHandlers(httplib::Server& server, bool secure) {
  auto handler = [this, secure](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard<std::mutex> lock(requestMutex_);
    router_->dispatch(request, response, secure);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    // The request object is ours and not const while it is routed; see ApiCall::holdMultipartBody.
    ApiCall::holdMultipartBody(const_cast<httplib::Request&>(request));
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(30, 0);
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message = response.status == 413 ? "Request body too large." : "Bad request.";
    if (response.status == 404) message = "Not found";
    nlohmann::json body = {{"error", message}, {"request", request.path}};
    response.set_content(body.dump(), "application/json; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  }));
}

bool Server::start(std::string* error) {
  if (started_) return true;
  if (!loadKeys(error) || !openData(error)) return false;

  CertificateAuthority authority(options_.dataFolder + "/tls");
  if (!makeFolder(options_.dataFolder + "/tls") || !authority.ensure(error)) {
    if (error->empty()) *error = "cannot make the tls folder";
    return false;
  }
  caPath_ = authority.caCertificatePath();

  http_ = std::make_unique<httplib::Server>();
  https_ = std::make_unique<httplib::SSLServer>(authority.serverCertificatePath().c_str(), authority.serverKeyPath().c_str());
  if (!https_->is_valid()) {
    *error = "cannot load the server certificate";
    return false;
  }
  port_ = options_.port ? (http_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1)
                        : http_->bind_to_any_port("127.0.0.1");
  tlsPort_ = options_.tlsPort ? (https_->bind_to_port("127.0.0.1", options_.tlsPort) ? options_.tlsPort : -1)
                              : https_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0 || tlsPort_ <= 0) {
    *error = "cannot listen on the given ports";
    return false;
  }

  std::map<std::string, std::string> consumers = {{*keys_.value("ConsumerKey"), *keys_.value("ConsumerSecret")}};
  verifier_ = std::make_unique<OAuthVerifier>(store_, consumers);
  renderer_ = std::make_unique<JsonRenderer>(store_, "http://" + address());
  context_ = std::make_unique<ServiceContext>(ServiceContext{store_, *renderer_, *verifier_, keys_, options_.dataFolder, options_.seed,
                                                                address(), tlsAddress()});
  router_ = std::make_unique<Router>(*context_);
  OAuthEndpoints::add(*router_, *context_, sessions_);
  TimelineEndpoints::add(*router_, *context_);
  StatusEndpoints::add(*router_, *context_);
  UserEndpoints::add(*router_, *context_);
  MessageEndpoints::add(*router_, *context_);
  SearchEndpoints::add(*router_, *context_);
  MediaEndpoints::add(*router_, *context_);
  OutsideServiceEndpoints::add(*router_, *context_);
  TileEndpoints::add(*router_, *context_);
  ListEndpoints::add(*router_, *context_);  // last: its owner-name patterns are the widest

  installHandlers(*http_, false);
  installHandlers(*https_, true);
  threads_.emplace_back([this] { http_->listen_after_bind(); });
  threads_.emplace_back([this] { https_->listen_after_bind(); });
  if (options_.tickSeconds > 0) threads_.emplace_back([this] { tickLoop(); });
  // The sockets already listen (bound above), so clients may connect before the loops run. A stop()
  // that came before a loop starts running would be lost and leave that loop running, so start()
  // returns only once both loops run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!http_->is_running() || !https_->is_running()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  started_ = true;
  return true;
}

void Server::tickLoop() {
  SeedGenerator generator(options_.seed ^ 0x7469636bULL, TimeFormat::now());
  std::unique_lock<std::mutex> lock(tickMutex_);
  while (!tickWake_.wait_for(lock, std::chrono::seconds(options_.tickSeconds), [this] { return stopping_; })) {
    std::lock_guard<std::mutex> requestLock(requestMutex_);
    generator.addLiveStatus(store_, TimeFormat::now());
  }
}

void Server::stop() {
  {
    std::lock_guard<std::mutex> lock(tickMutex_);
    stopping_ = true;
  }
  tickWake_.notify_all();
  if (http_) http_->stop();
  if (https_) https_->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  if (started_) {
    std::lock_guard<std::mutex> lock(requestMutex_);
    store_.close();
  }
  started_ = false;
}

}  // namespace veltrin::service
