// The unsigned sends of the connection base that carry uploads by Basic authorization or a multipart text,
// as a loopback server receives them, and the multipart text itself.
#include <gtest/gtest.h>
#include <functional>

#include <cstdlib>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ConnectionPool.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::foundation::Dictionary;
using testing::FakeAppShell;
using testing::ScriptedSocketServer;

// A request as the server read it: the value of a header ("" when absent) and the body.
struct Received {
  std::string head, body;
  // The name must match in exact letter case. The leading line break keeps the request line from
  // matching.
  std::string header(const std::string& name) const {
    std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    // Skips the line break, the name and the ": " after it: 2 + name length + 2 characters.
    at += name.size() + 4;
    return head.substr(at, head.find("\r\n", at) - at);
  }
  std::string requestLine() const { return head.substr(0, head.find("\r\n")); }
};

// Notes which of the two outcomes was reported and keeps the reply text, so that send() can wait
// on either. A reply without text is kept as "".
class RecordingConnection : public ServiceConnection {
 public:
  RecordingConnection() : ServiceConnection(std::weak_ptr<void>()) {}
  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override {
    finished = true;
    reply = text.value_or("");
  }
  void ServiceConnectionDidFailWithError(const platform::foundation::Error&) override { failed = true; }
  bool finished = false, failed = false;
  std::string reply;
};

class ServiceConnectionSendsTest : public ::testing::Test {
 protected:
  // The server member already exists when this runs, so its port is known and can be put into the
  // variable that points service addresses at the loopback host. The password holds a colon, a
  // space and a non-ASCII letter to test how the credentials are joined and encoded.
  void SetUp() override {
    veltrin::testing::followDataHome();
    shell_.username = "ann";
    shell_.password = "pa:ss wörd";
    setenv("VELTRIN_SERVICE_HOST", ("127.0.0.1:" + std::to_string(server_.port())).c_str(), 1);
  }
  void TearDown() override {
    // Runs while the server member still exists, so pooled connections to it are closed before it
    // goes away.
    platform::net::ConnectionPool::current().closeAll();
    // The environment belongs to the whole process, so later tests would otherwise inherit this
    // port.
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::resetStandardUserDefaults();
  }
  // Sends, waits for the one report and answers the request the server read.
  Received send(const std::function<void(ServiceConnection&)>& start) {
    auto connection = std::make_shared<RecordingConnection>();
    // One server takes several sends within a test, so the count from before tells whether this
    // send added a request.
    std::size_t before = server_.requests().size();
    start(*connection);
    // Waiting for either outcome lets a failed send end the wait at once; the next check then
    // reports it.
    EXPECT_TRUE(clock_.runUntil([&] { return connection->finished || connection->failed; }));
    EXPECT_TRUE(connection->finished);
    EXPECT_EQ(connection->reply, "done");
    auto heads = server_.requests();
    auto bodies = server_.bodies();
    // Anything but exactly one new request gives an empty Received, which makes the caller's
    // request line check fail instead of comparing an older request.
    if (heads.size() != before + 1) return {};
    return {heads.back(), bodies.back()};
  }

  // Members are built from top to bottom and destroyed in reverse, so the temporary home is there
  // before the others and outlives them.
  testing::TempHome home_;
  testing::VirtualClock clock_;
  FakeAppShell shell_;
  ScriptedSocketServer server_{{ScriptedSocketServer::Step::readRequest(),
                                ScriptedSocketServer::Step::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n"
                                                                 "Connection: close\r\n\r\ndone"),
                                ScriptedSocketServer::Step::close()}};
};

// "ann:pa:ss wörd" in Base64.
constexpr const char* kBasic = "Basic YW5uOnBhOnNzIHfDtnJk";

TEST_F(ServiceConnectionSendsTest, UploadSendsCarryTheirTypesLengthsAndCredentials) {
  shell_.account.reset();  // none of these sends needs an OAuth account
  struct Case {
    const char* name;
    std::function<void(ServiceConnection&, const std::string&)> send;
    const char* contentType;
    const char* contentLength;
    const char* authorization;
    const char* body;
  };
  // Lengths count bytes, not characters: "é body" is 7 because é takes two bytes in UTF-8. The
  // first row never calls setNeedAuth() and still expects credentials, while the video rows differ
  // by that call.
  const Case cases[] = {
      {"form upload always with credentials",
       [](ServiceConnection& c, const std::string& url) { c.postIMAGETP(url, Data{'a', '=', '1'}); },
       "application/x-www-form-urlencoded; boundary=0194784892923", "3", kBasic, "a=1"},
      {"video text without credentials",
       [](ServiceConnection& c, const std::string& url) { c.postVideo(url, "é body"); }, "multipart/form-data", "7",
       "", "é body"},
      {"video text with credentials",
       [](ServiceConnection& c, const std::string& url) {
         // Must come before the send, since it decides whether postVideo() adds the Authorization
         // header.
         c.setNeedAuth(true);
         c.postVideo(url, "x");
       },
       "multipart/form-data", "1", kBasic, "x"},
  };
  for (const Case& c : cases) {
    // send() makes a new connection for each row, so the setNeedAuth() of one row cannot carry
    // over to another.
    Received received = send([&](ServiceConnection& connection) { c.send(connection, server_.url("/upload")); });
    EXPECT_EQ(received.requestLine(), "POST /upload HTTP/1.1") << c.name;
    EXPECT_EQ(received.header("Content-Type"), c.contentType) << c.name;
    EXPECT_EQ(received.header("Content-Length"), c.contentLength) << c.name;
    EXPECT_EQ(received.header("Authorization"), c.authorization) << c.name;
    EXPECT_EQ(received.body, c.body) << c.name;
  }
}

TEST_F(ServiceConnectionSendsTest, LongTextGoesToItsPostingAddressAsLineFeedMultipart) {
  Dictionary fields{{"message", "a \"long\" text\nwith lines"}, {"username", "ann"}};
  // The address passed in is not used: the request still reaches the loopback server, under the
  // fixed path checked below.
  Received received =
      send([&](ServiceConnection& connection) { connection.postTwitLonger("http://ignored.example/", fields); });
  EXPECT_EQ(received.requestLine(), "POST /twitlonger/api_post HTTP/1.1");
  EXPECT_EQ(received.header("Content-Type"), "multipart/form-data; boundary=0194784892923");
  // The shell has a user name and password, but this send must not include them.
  EXPECT_EQ(received.header("Authorization"), "");
  // The exact text of nameValString() is pinned by the multipart test below, so here it is enough
  // that the body equals it.
  EXPECT_EQ(received.body, ServiceConnection::nameValString(fields));
}

TEST(ServiceConnectionMultipart, PartsInTheirOrderWithLineFeedsOnly) {
  // b is put in before a to show that parts keep the order of insertion and are not sorted by
  // name.
  Dictionary fields{{"b", "2"}, {"a", "é"}};
  const std::string parts =
      "--0194784892923\nContent-Disposition: form-data; name=\"b\"\n\n2\n"
      "--0194784892923\nContent-Disposition: form-data; name=\"a\"\n\né\n";
  EXPECT_EQ(ServiceConnection::nameValString(fields), parts);
  // Differs from nameValString() by the closing boundary line alone, which is why an empty
  // dictionary gives "" from one and just that line from the other.
  EXPECT_EQ(ServiceConnection::multipartMIMEStringWithDictionary(fields), parts + "\n--0194784892923--\n");
  EXPECT_EQ(ServiceConnection::nameValString(Dictionary{}), "");
  EXPECT_EQ(ServiceConnection::multipartMIMEStringWithDictionary(Dictionary{}), "\n--0194784892923--\n");
}

}  // namespace
}  // namespace veltrin
