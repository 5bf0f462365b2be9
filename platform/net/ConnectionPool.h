#pragma once
// Idle keep-alive connections of this thread, by key (scheme, host, port, proxy, validation and the
// stream identifier that lets streams share a socket). A connection is taken by one exchange at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

class Connection;

class ConnectionPool {
 public:
  static constexpr std::size_t kMaxIdleConnections = 16;
  static constexpr double kDefaultIdleSeconds = 30.0;

  // The calling thread's pool (connections belong to the thread's run loop).
  static ConnectionPool& current();

  // The most recently parked usable connection for `key`, removed from the pool; nullptr when none.
  std::shared_ptr<Connection> take(const std::string& key);
  // Parks an idle connection. `owner` identifies the stream it last served (nullptr for none).
  void put(const std::string& key, std::shared_ptr<Connection> connection, const void* owner, double idleSeconds);
  // The stream `owner` was closed: its parked connections are closed too.
  void releaseOwner(const void* owner);
  void closeAll();
  std::size_t idleCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<Connection> connection;
    const void* owner;
    double expires;
  };
  void expire(double now);
  std::vector<Entry> entries_;
};

}  // namespace platform::net
