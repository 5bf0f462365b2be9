#include "support/ScriptedSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace veltrin::testing {
namespace {

// Sends `bytes` to the server in one go and reads until the server closes; "" with a failure when it
// stays silent for ten seconds.
std::string exchange(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    ADD_FAILURE() << "cannot connect to the scripted server";
    return "";
  }
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<long>(bytes.size()));
  std::string reply;
  while (true) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 10000) <= 0) {
      ADD_FAILURE() << "the scripted server went silent after: " << reply;
      break;
    }
    char buf[4096];
    long n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

TEST(ScriptedSocketServerTest, TheBodyLengthHeaderIsReadInAnyCaseAndSpacing) {
  struct Case {
    const char* header;
    const char* body;
  };
  const Case cases[] = {
      {"Content-Length: 5", "hello"},
      {"content-length: 5", "hello"},
      {"CONTENT-LENGTH:5", "hello"},
      {"Content-length:\t 5", "hello"},
      // A longer name that ends in the same words announces nothing.
      {"X-Content-Length: 5", ""},
  };
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    using Step = ScriptedSocketServer::Step;
    ScriptedSocketServer server({Step::readRequest(), Step::send(reply), Step::readRequest(), Step::send(reply),
                                 Step::close()});
    // Two requests at once: the second is read right only when the first one's body was measured right.
    std::string first = std::string("POST /first HTTP/1.1\r\nHost: a\r\n") + c.header + "\r\n\r\n" + c.body;
    std::string second = "GET /second HTTP/1.1\r\nHost: a\r\n\r\n";
    EXPECT_EQ(exchange(server.port(), first + second), reply + reply);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /second ", 0), 0u) << requests[1];
    EXPECT_EQ(server.bodies(), (std::vector<std::string>{c.body, ""}));
  }
}

}  // namespace
}  // namespace veltrin::testing
