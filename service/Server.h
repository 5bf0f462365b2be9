#pragma once
// The stand-in service: opens (and seeds) its data, makes its certificates, and serves the API on an
// http and an https port of the loopback interface until stopped.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KeyFile.h"
#include "SeedGenerator.h"
#include "ServiceOptions.h"
#include "SignInSessions.h"
#include "Store.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace veltrin::service {

class HttpListener;
class JsonRenderer;
class OAuthVerifier;
class Router;
struct ServiceContext;

class Server {
 public:
  static constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;
  // The video hosts' upload paths take bodies up to this size.
  static constexpr size_t kMaxVideoBodyBytes = 1024ull * 1024 * 1024;

  // The largest body a request of this method and path may send.
  static size_t bodyLimitFor(const std::string& method, const std::string& path);

  explicit Server(ServiceOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool start(std::string* error);
  // Opens the data folder and seeds it when it holds no data of this seed, without serving (--seed-only).
  bool openData(std::string* error);
  // Stops serving at once: the ports close, a request held by a slow rule is let go unanswered, and no
  // open connection is answered any more, so every client sees its connection end.
  void stop();
  // The requests slow rules hold now are answered at once, as if their time had come (prints "RELEASED
  // PATH" for each); later ones are held as before.
  void releaseHeld();

  int port() const { return port_; }
  int tlsPort() const { return tlsPort_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string tlsAddress() const { return "127.0.0.1:" + std::to_string(tlsPort_); }
  std::string caPath() const { return caPath_; }
  const KeyFile& keys() const { return keys_; }
  // The data, for tests that look behind the replies; only while no request is running.
  Store& store() { return store_; }
  std::vector<SeedGenerator::DemoAccount> demoAccounts() const;

 private:
  bool loadKeys(std::string* error);
  void startFromSeededCopy();
  void handle(httplib::Request& request, httplib::Response& response, bool secure);
  void tickLoop();

  ServiceOptions options_;
  KeyFile keys_;
  Store store_;
  std::unique_ptr<OAuthVerifier> verifier_;
  std::unique_ptr<JsonRenderer> renderer_;
  std::unique_ptr<ServiceContext> context_;
  std::unique_ptr<Router> router_;
  SignInSessions sessions_;
  std::unique_ptr<HttpListener> listener_;
  std::vector<std::thread> threads_;
  std::mutex requestMutex_;  // one request at a time touches the store
  std::mutex tickMutex_;
  std::condition_variable tickWake_;
  bool stopping_ = false;
  // Counts releaseHeld calls: a held request goes on once it changes.
  unsigned long releases_ = 0;
  bool started_ = false;
  int port_ = 0;
  int tlsPort_ = 0;
  std::string caPath_;
};

}  // namespace veltrin::service
