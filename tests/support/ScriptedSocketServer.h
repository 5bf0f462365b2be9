#pragma once
// A raw TCP server on a free loopback port that plays a script on every connection it accepts: read a
// request head (and its sized body), send bytes, close, or hold the connection open silently until the
// client closes it, or trickle bytes one at a time. For replies no real server would send (truncated,
// malformed, oversized, silent, endlessly slow).
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrin::testing {

class ScriptedSocketServer {
 public:
  struct Step {
    enum class Kind { ReadRequest, Send, Close, Hold, Trickle };
    Kind kind;
    std::string bytes;
    double secondsApart = 0;
    static Step readRequest() { return {Kind::ReadRequest, {}}; }
    static Step send(std::string bytes) { return {Kind::Send, std::move(bytes)}; }
    static Step close() { return {Kind::Close, {}}; }
    static Step hold() { return {Kind::Hold, {}}; }
    // Sends `bytes` one at a time, `secondsApart` between them, whatever the client sends meanwhile.
    static Step trickle(std::string bytes, double secondsApart) { return {Kind::Trickle, std::move(bytes), secondsApart}; }
  };

  explicit ScriptedSocketServer(std::vector<Step> script);
  ~ScriptedSocketServer();
  ScriptedSocketServer(const ScriptedSocketServer&) = delete;
  ScriptedSocketServer& operator=(const ScriptedSocketServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  int connectionsAccepted() const { return accepted_.load(); }
  // Connections the client has closed while the server waited for its request or held it silently.
  int connectionsClosedByClient() const { return closedByClient_.load(); }
  // The request heads read so far, in order, and the sized bodies that came with them.
  std::vector<std::string> requests() const;
  std::vector<std::string> bodies() const;

 private:
  void acceptLoop();
  void serve(int fd);
  bool waitReadable(int fd);
  // Waits `seconds`, reading away what the client sends; false once the client hangs up or the server stops.
  bool pause(int fd, double seconds);

  std::vector<Step> script_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> closedByClient_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<std::string> requests_;
  std::vector<std::string> bodies_;
};

}  // namespace veltrin::testing
