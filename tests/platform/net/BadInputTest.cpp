// Hostile and broken replies from a scripted raw-socket server: each load ends in exactly one clear
// failure, through URL loading and through an HTTP stream.
#include <gtest/gtest.h>

#include "RecordingDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/HTTPStream.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/URLError.h"
#include "support/ScriptedSocketServer.h"
#include "support/VirtualClock.h"

namespace platform::net {
namespace {

using Step = veltrin::testing::ScriptedSocketServer::Step;
using testing::RecordingDelegate;
using veltrin::testing::ScriptedSocketServer;

struct Case {
  const char* name;
  std::vector<Step> script;
  long long urlError;        // the URL loading error code
  std::uint64_t maxBody;     // the request's body limit
};

std::vector<Case> cases() {
  std::string hugeHeader = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(70 * 1024, 'h') + "\r\n\r\n";
  return {
      {"connection closed before any reply", {Step::readRequest(), Step::close()}, URLError::NetworkConnectionLost, 0},
      {"truncated head", {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Ty"), Step::close()},
       URLError::NetworkConnectionLost, 0},
      {"truncated sized body",
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part"), Step::close()},
       URLError::NetworkConnectionLost, 0},
      {"truncated chunked body",
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"), Step::close()},
       URLError::NetworkConnectionLost, 0},
      {"invalid chunk size",
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\nabc\r\n0\r\n\r\n"),
        Step::hold()},
       URLError::CannotParseResponse, 0},
      {"not HTTP at all", {Step::readRequest(), Step::send("SSH-2.0-OpenSSH_9.2\r\n"), Step::hold()},
       URLError::CannotParseResponse, 0},
      {"header over the limit", {Step::readRequest(), Step::send(hugeHeader), Step::hold()}, URLError::BadServerResponse,
       0},
      {"announced body over the limit",
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'b')),
        Step::hold()},
       URLError::DataLengthExceedsMaximum, 1000},
      {"chunked body over the limit",
       {Step::readRequest(),
        Step::send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, 'c') + "\r\n"),
        Step::hold()},
       URLError::DataLengthExceedsMaximum, 1000},
  };
}

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::RunLoop::makeMainThread();
    ProxySettings::shared().clear();
    NetworkActivity::reset();
  }
  void TearDown() override { ConnectionPool::current().closeAll(); }
};

TEST_F(BadInputTest, URLLoadingEndsInOneClearFailure) {
  for (const auto& c : cases()) {
    ScriptedSocketServer server(c.script);
    auto request = *URLRequest::create(server.url("/bad"));
    if (c.maxBody) request.setMaximumResponseBytes(c.maxBody);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::create(request, delegate);
    ASSERT_TRUE(delegate->wait()) << c.name;
    foundation::RunLoop::current().runUntil([] { return false; }, 0.05);  // nothing may follow the failure
    EXPECT_EQ(delegate->endings, 1) << c.name;
    ASSERT_TRUE(delegate->error) << c.name;
    EXPECT_EQ(delegate->error->code, c.urlError) << c.name << ": " << delegate->error->localizedDescription();
    EXPECT_EQ(delegate->error->domain, URLError::kDomain) << c.name;
    EXPECT_FALSE(delegate->error->localizedDescription().empty()) << c.name;
    EXPECT_EQ(NetworkActivity::count(), 0) << c.name;
  }
}

TEST_F(BadInputTest, StreamsSignalOneErrorAndNoEnd) {
  for (const auto& c : cases()) {
    ScriptedSocketServer server(c.script);
    auto message = HTTPMessage::createRequest("GET", *foundation::URL::parse(server.url("/bad")));
    auto stream = HTTPStream::createForHTTPRequest(message);
    if (c.maxBody) stream->setMaximumBodyBytes(c.maxBody);
    int errors = 0, ends = 0;
    stream->setClient(HTTPStream::kEventHasBytesAvailable | HTTPStream::kEventErrorOccurred |
                          HTTPStream::kEventEndEncountered,
                      [&](HTTPStream& s, HTTPStream::Event e) {
                        if (e == HTTPStream::kEventHasBytesAvailable) {
                          std::uint8_t buf[4096];
                          while (s.read(buf, sizeof buf) > 0) {
                          }
                        }
                        if (e == HTTPStream::kEventErrorOccurred) ++errors;
                        if (e == HTTPStream::kEventEndEncountered) ++ends;
                      });
    stream->scheduleWithRunLoop(foundation::RunLoop::current());
    ASSERT_TRUE(stream->open());
    foundation::RunLoop::current().runUntil([&] { return errors + ends > 0; }, 20);
    foundation::RunLoop::current().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(errors, 1) << c.name;
    EXPECT_EQ(ends, 0) << c.name;
    EXPECT_EQ(stream->status(), HTTPStream::Status::Error) << c.name;
    ASSERT_TRUE(stream->error()) << c.name;
    stream->close();
  }
}

TEST_F(BadInputTest, ASilentServerTimesOutOnTheVirtualClock) {
  veltrin::testing::VirtualClock clock;
  ScriptedSocketServer server({Step::readRequest(), Step::hold()});
  auto request = *URLRequest::create(server.url("/silent"));
  request.setTimeoutInterval(30);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto connection = URLConnection::create(request, delegate);
  // Let the request reach the server; nothing comes back.
  // The request reaches the server on its thread: poll in short turns.
  for (int i = 0; i < 2000 && server.requests().empty(); ++i) foundation::RunLoop::main().runOnce(0.005);
  ASSERT_FALSE(server.requests().empty());
  clock.advance(29);
  EXPECT_EQ(delegate->endings, 0);
  clock.advance(2);
  ASSERT_EQ(delegate->endings, 1);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail -1001"}));
  EXPECT_EQ(delegate->error->localizedDescription(), "timed out");

  // The overall limit counts even while bytes trickle in.
  ScriptedSocketServer slow({Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"), Step::hold()});
  auto limited = *URLRequest::create(slow.url("/slow"));
  limited.setOverallTimeoutInterval(5);
  auto second = std::make_shared<RecordingDelegate>();
  auto other = URLConnection::create(limited, second);
  ASSERT_TRUE(clock.runUntil([&] { return !second->events.empty(); }));
  clock.advance(6);
  EXPECT_EQ(second->events, (std::vector<std::string>{"response 200", "data", "fail -1001"}));
}

}  // namespace
}  // namespace platform::net
