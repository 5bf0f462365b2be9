/*
 * Wraps an httplib server whose listening loop runs on a thread of its own. start() installs the
 * connection counter, binds, starts the thread and waits until the server reports that it runs;
 * stop() reverses this by calling the shared hook, stopping the server and joining the thread.
 */
#include "support/LoopbackServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace veltrin::testing {

namespace {
std::function<void()>& beforeStopHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void LoopbackServer::setBeforeStop(std::function<void()> hook) { beforeStopHook() = std::move(hook); }

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())),
      tls_(true) {
  if (!server_->is_valid()) throw std::runtime_error("the TLS test server could not load its certificate");
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
  // The handler holds a shared pointer of its own, so the counter does not depend on this object's
  // address.
  auto clients = clients_;
  server_->set_keep_alive_max_count(1000);
  server_->set_keep_alive_timeout(5);
  // Each connection has its own client port: counting the ports counts the connections.
  server_->set_pre_routing_handler([clients](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(clients->mutex);
    clients->ports.insert(req.remote_port);
    // Unhandled passes the request on to the handlers the test registered.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Bound before the thread starts, so port_ is known and a failure is thrown to the caller of
  // start().
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind a loopback port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int LoopbackServer::connectionsAccepted() const {
  std::lock_guard lock(clients_->mutex);
  // Three requests from client port 50000 and one from 50001 give 2.
  return static_cast<int>(clients_->ports.size());
}

void LoopbackServer::stop() {
  // After a join the thread is no longer joinable, so the destructor's call following an explicit
  // stop() does nothing.
  if (thread_.joinable()) {
    if (beforeStopHook()) beforeStopHook()();
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

}  // namespace veltrin::testing
