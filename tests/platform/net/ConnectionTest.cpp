// A connection may outlive the thread whose loop carries it (a pooled connection let go on another
// thread): closing it then must not reach into the ended loop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/net/Connection.h"

namespace {

using platform::foundation::RunLoop;
using platform::net::Connection;

// A loopback listener that accepts into its backlog and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(ConnectionTest, ClosedAfterItsLoopsThreadEndedItLeavesTheEndedLoopAlone) {
  SilentListener listener;
  std::shared_ptr<Connection> connection;
  bool connected = false;
  std::thread worker([&] {
    RunLoop& loop = RunLoop::current();
    connection = Connection::create(loop);
    connection->setHandlers([](const std::uint8_t*, std::size_t) {}, [](std::optional<platform::net::TransportError>) {},
                            [] {});
    connection->connect("127.0.0.1", listener.port(), [&](std::optional<platform::net::TransportError> error) {
      connected = !error;
    });
    loop.runUntil([&] { return connected; }, 30);
  });  // the thread ends, and its loop with it, while the open connection still watches its socket
  worker.join();
  ASSERT_TRUE(connected);
  ASSERT_TRUE(connection->isOpen());
  connection->close();
  EXPECT_FALSE(connection->isOpen());
  connection.reset();
}

}  // namespace
