#pragma once
// An in-process HTTP or HTTPS server (cpp-httplib) on a free loopback port, running on its own thread
// from start() until it is destroyed. Tests register handlers on server() before start().
#include <mutex>
#include <set>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace veltrin::testing {

class LoopbackServer {
 public:
  LoopbackServer();                                                   // plain HTTP
  LoopbackServer(const std::string& certFile, const std::string& keyFile);  // TLS
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return *server_; }
  void start();
  void stop();
  int port() const { return port_; }
  bool isTLS() const { return tls_; }
  // "http://127.0.0.1:<port><path>" (https for TLS); `host` replaces the address when given.
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
  // Runs before any server stops: a client's idle keep-alive connections would otherwise hold the server's
  // workers until their keep-alive time ends.
  static void setBeforeStop(std::function<void()> hook);
  // Connections the server has accepted so far.
  int connectionsAccepted() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
  struct Clients {
    std::mutex mutex;
    std::set<int> ports;
  };
  std::shared_ptr<Clients> clients_ = std::make_shared<Clients>();
};

}  // namespace veltrin::testing
