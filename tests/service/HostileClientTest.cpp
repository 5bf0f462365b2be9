// Clients that do not play fair, over raw sockets: oversized or endless heads, lengths that are not
// lengths, malformed chunks, slow clients holding connections, one address opening too many. Every wait
// is bounded, so a server that stops answering fails the test instead of hanging it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HarnessSuite.h"
#include "service/HttpListener.h"
#include "support/BoundedWait.h"

namespace veltrin::service::testing {
namespace {

// One client connection over a plain socket.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // False once the server has closed the connection (or reset it).
  bool send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Waits up to `seconds` for bytes; returns what came ("" when the server closed or nothing came).
  std::string receive(double seconds) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        if (!received.empty()) break;  // the reply has come and nothing follows
        continue;
      }
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      received.append(chunk, static_cast<size_t>(n));
    }
    return received;
  }
  // The status code of a reply text; 0 when there is none.
  static int statusOf(const std::string& reply) {
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
  }
  bool closedByServer() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

class HostileClientTest : public HarnessSuite {
 protected:
  int port() { return h().server().port(); }
  // The service still answers a signed request of a well-behaved client.
  static bool apiAnswers(ApiHarness& service) {
    return service.get(service.demoSigner(0), "/1/statuses/home_timeline.json", {{"count", "1"}}).status == 200;
  }
};

TEST_F(HostileClientTest, BadHeadsAndBodiesAreRefusedAtOnce) {
  const std::string line = "POST /1/statuses/update.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::string wideHead = "GET /1/help/test.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (wideHead.size() < 80 * 1024) wideHead += "X-Filler-" + std::to_string(wideHead.size()) + ": " + std::string(40, 'f') + "\r\n";
  std::string manyLines = "GET /1/help/test.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 50000; ++i) manyLines += "A: b\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"a head over 64 KiB", wideHead + "\r\n", 431},
      {"fifty thousand header lines", manyLines + "\r\n", 431},
      {"a Content-Length that is not a number", line + "Content-Length: abc\r\n\r\n", 400},
      {"a negative Content-Length", line + "Content-Length: -1\r\n\r\n", 400},
      {"a Content-Length over the body limit", line + "Content-Length: 99999999999\r\n\r\n", 413},
      {"a chunk without its closing CRLF", line + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n", 400},
      {"both Transfer-Encoding and Content-Length",
       line + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
      // Sound framing reaches the router, which wants a signature.
      {"a well-formed chunked body", line + "Content-Type: application/x-www-form-urlencoded\r\n"
                                            "Transfer-Encoding: chunked\r\n\r\n9\r\nstatus=hi\r\n0\r\n\r\n", 401},
  };
  for (const auto& c : cases) {
    RawConnection connection(port());
    ASSERT_TRUE(connection.connected()) << c.name;
    connection.send(c.bytes);  // the server may stop reading early and still answer
    std::string reply = connection.receive(10);
    EXPECT_EQ(RawConnection::statusOf(reply), c.status) << c.name << ": " << reply.substr(0, 200);
  }
  EXPECT_TRUE(apiAnswers(h()));
}

TEST_F(HostileClientTest, SlowClientsAreCutOffAndOthersAnsweredMeanwhile) {
  // Eight clients that send a header line now and then and never finish their heads.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(slow.back()->connected());
    ASSERT_TRUE(slow.back()->send("GET /1/help/test.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  EXPECT_TRUE(apiAnswers(h())) << "the API stopped while slow clients held connections";

  // However steadily they drip, each is closed once the time for a head has passed.
  for (auto& connection : slow) {
    bool cut = false;
    for (int line = 0; line < 60 && !cut; ++line) {
      if (!connection->send("X-Slow: " + std::to_string(line) + "\r\n")) break;
      connection->receive(0.5);
      cut = connection->closedByServer();
    }
    EXPECT_TRUE(cut || !connection->send("X-Slow: last\r\n")) << "a slow head was never cut off";
  }
}

TEST_F(HostileClientTest, OneAddressHoldsABoundedNumberOfConnections) {
  // A service of its own: the shared one may still count connections the earlier tests left it to close
  // (a loaded machine closes them late), and those would be refused in place of these.
  ApiHarness own;
  ASSERT_TRUE(own.started()) << own.error();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 70; ++i) {
    held.push_back(std::make_unique<RawConnection>(own.server().port()));
    ASSERT_TRUE(held.back()->connected());
    held.back()->send("GET /1/help/test.json HTTP/1.1\r\n");
  }
  int refused = 0;
  for (auto& connection : held) {
    // A refused connection is answered at once; a held one is closed, unanswered, when its head time ends.
    if (RawConnection::statusOf(connection->receive(15)) == 503) ++refused;
  }
  // 64 per address; a kept-alive connection of the harness may hold one more of them.
  EXPECT_GE(refused, 6);
  EXPECT_LE(refused, 7);
  held.clear();
  // Once they are gone, the address is served again.
  EXPECT_TRUE(veltrin::testing::waitUntil([&] { return apiAnswers(own); }));
}

TEST(HttpListenerTest, EachPathHasItsOwnBodyLimit) {
  HttpListener::Limits limits;
  limits.maxBodyBytes = 1000;
  limits.bodyLimit = [](const std::string&, const std::string& path) { return path == "/small path" ? 10 : 1000; };
  HttpListener listener(limits, [](httplib::Request& request, httplib::Response& response, bool) {
    response.set_content(std::to_string(request.body.size()), "text/plain");
  });
  std::string error;
  int port = listener.listen(0, &error);
  ASSERT_GT(port, 0) << error;
  listener.start();
  struct Case {
    const char* name;
    std::string head, body;
    int status;
  };
  const std::vector<Case> cases = {
      {"within the path's limit", "POST /small%20path HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n", std::string(10, 'a'), 200},
      {"over the path's limit", "POST /small%20path HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n", std::string(11, 'a'), 413},
      {"chunks over the path's limit", "POST /small%20path HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       "8\r\naaaaaaaa\r\n8\r\naaaaaaaa\r\n0\r\n\r\n", 413},
      {"another path's larger limit", "POST /other HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n", std::string(500, 'a'), 200},
      {"over the largest limit", "POST /other HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", "", 413},
  };
  for (const auto& c : cases) {
    RawConnection connection(port);
    ASSERT_TRUE(connection.connected()) << c.name;
    connection.send(c.head + c.body);
    std::string reply = connection.receive(10);
    EXPECT_EQ(RawConnection::statusOf(reply), c.status) << c.name << ": " << reply.substr(0, 200);
  }
  listener.stop();
}

}  // namespace
}  // namespace veltrin::service::testing
