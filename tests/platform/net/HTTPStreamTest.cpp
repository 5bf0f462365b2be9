#include "platform/net/HTTPStream.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstring>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/TestResponder.h"
#include "platform/net/UploadProgress.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

namespace platform::net {
namespace {

using veltrin::testing::LoopbackServer;

// Drives a stream the way the request engine does: reads a chunk on each "bytes available", reads the
// head from the stream, and records the events.
struct Reader {
  std::shared_ptr<HTTPStream> stream;
  std::vector<std::string> events;
  std::string body;
  bool done = false;

  explicit Reader(std::shared_ptr<HTTPStream> s) : stream(std::move(s)) {
    stream->setClient(HTTPStream::kEventOpenCompleted | HTTPStream::kEventHasBytesAvailable |
                          HTTPStream::kEventErrorOccurred | HTTPStream::kEventEndEncountered,
                      [this](HTTPStream& st, HTTPStream::Event e) {
                        switch (e) {
                          case HTTPStream::kEventOpenCompleted: events.push_back("open"); break;
                          case HTTPStream::kEventHasBytesAvailable: {
                            if (events.empty() || events.back() != "bytes") events.push_back("bytes");
                            std::uint8_t buf[16384];
                            long long n = st.read(buf, sizeof buf);
                            if (n > 0) body.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
                            break;
                          }
                          case HTTPStream::kEventErrorOccurred:
                            events.push_back("error");
                            done = true;
                            break;
                          case HTTPStream::kEventEndEncountered:
                            events.push_back("end");
                            done = true;
                            break;
                          default: break;
                        }
                      });
    stream->scheduleWithRunLoop(foundation::RunLoop::current());
  }
  bool run() {
    EXPECT_TRUE(stream->open());
    return foundation::RunLoop::current().runUntil([this] { return done; }, 20);
  }
};

class HTTPStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::RunLoop::makeMainThread();
    NetworkActivity::reset();
    LoopbackServer::setBeforeStop([] { ConnectionPool::current().closeAll(); });
  }
  void TearDown() override { ConnectionPool::current().closeAll(); }
  static std::shared_ptr<HTTPMessage> get(const std::string& url) {
    return HTTPMessage::createRequest("GET", *foundation::URL::parse(url));
  }
};

class MemorySource : public HTTPBodySource {
 public:
  explicit MemorySource(std::string data) : data_(std::move(data)) {}
  long long read(std::uint8_t* buffer, std::size_t maxLength) override {
    std::size_t n = std::min(maxLength, data_.size() - offset_);
    std::memcpy(buffer, data_.data() + offset_, n);
    offset_ += n;
    return static_cast<long long>(n);
  }
  void open() override { ++opened; }
  void close() override { ++closed; }
  int opened = 0, closed = 0;

 private:
  std::string data_;
  std::size_t offset_ = 0;
};

TEST_F(HTTPStreamTest, DeliversHeadBodyAndEndInOrder) {
  LoopbackServer server;
  std::string big(200000, 'q');
  server.server().Get("/doc", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Kind", "doc");
    res.set_content(big, "application/octet-stream");
  });
  server.start();
  Reader reader(HTTPStream::createForHTTPRequest(get(server.url("/doc"))));
  ASSERT_TRUE(reader.run());
  EXPECT_EQ(reader.events, (std::vector<std::string>{"open", "bytes", "end"}));
  EXPECT_TRUE(reader.body == big) << reader.body.size();
  auto head = reader.stream->responseHeader();
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->isHeaderComplete());
  EXPECT_EQ(head->responseStatusCode(), 200);
  EXPECT_EQ(head->responseStatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(head->headerFieldValue("x-kind"), "doc");
  EXPECT_EQ(reader.stream->status(), HTTPStream::Status::AtEnd);
  EXPECT_EQ(NetworkActivity::count(), 0);
}

TEST_F(HTTPStreamTest, StreamsABodyAndCountsBytesWritten) {
  LoopbackServer server;
  std::string received, encoding;
  server.server().Put("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    received = req.body;
    encoding = req.get_header_value("Transfer-Encoding");
    res.set_content("stored", "text/plain");
  });
  server.start();
  std::string payload(300000, 'u');
  // With a Content-Length the body goes as it is; without one it is chunked.
  for (bool sized : {true, false}) {
    auto message = HTTPMessage::createRequest("PUT", *foundation::URL::parse(server.url("/upload")));
    if (sized) message->setHeaderFieldValue("Content-Length", std::to_string(payload.size()));
    auto source = std::make_shared<MemorySource>(payload);
    Reader reader(HTTPStream::createForStreamedHTTPRequest(message, source));
    ASSERT_TRUE(reader.run());
    EXPECT_EQ(reader.body, "stored");
    EXPECT_TRUE(received == payload) << received.size();
    EXPECT_EQ(encoding, sized ? "" : "chunked");
    EXPECT_EQ(reader.stream->requestBytesWrittenCount(), payload.size());
    EXPECT_EQ(source->opened, 1);
    EXPECT_EQ(source->closed, 1);
  }
}

// A streamed body is measured by its declared length: with one it reports progress up to it and its
// entry ends with the stream; without one (chunked) its size is unknown and it reports nothing.
TEST_F(HTTPStreamTest, ALargeStreamedBodyReportsUploadProgressWhileItsLengthIsKnown) {
  LoopbackServer server;
  server.server().Put("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::to_string(req.body.size()), "text/plain");
  });
  server.start();
  UploadProgress::reset();
  std::vector<UploadProgress::Totals> seen;
  int observer = UploadProgress::addObserver([&](const UploadProgress::Totals& totals) { seen.push_back(totals); });
  std::string payload(1024 * 1024, 'u');
  for (bool sized : {true, false}) {
    SCOPED_TRACE(sized);
    seen.clear();
    auto message = HTTPMessage::createRequest("PUT", *foundation::URL::parse(server.url("/upload")));
    if (sized) message->setHeaderFieldValue("Content-Length", std::to_string(payload.size()));
    Reader reader(HTTPStream::createForStreamedHTTPRequest(message, std::make_shared<MemorySource>(payload)));
    ASSERT_TRUE(reader.run());
    EXPECT_EQ(reader.body, std::to_string(payload.size()));
    EXPECT_FALSE(UploadProgress::isActive());
    bool drained = false;
    foundation::RunLoop::main().post([&] { drained = true; });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return drained; }, 20));
    if (!sized) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), (UploadProgress::Totals{1, 0, payload.size()}));
    EXPECT_EQ(seen[seen.size() - 2], (UploadProgress::Totals{1, payload.size(), payload.size()}));
    EXPECT_EQ(seen.back(), (UploadProgress::Totals{}));
  }
  UploadProgress::removeObserver(observer);
}

TEST_F(HTTPStreamTest, StreamsWithTheSameIdentifierShareAConnection) {
  LoopbackServer server;
  server.server().Get("/k", [](const httplib::Request&, httplib::Response& res) { res.set_content("k", "text/plain"); });
  server.start();
  auto make = [&](int id) {
    auto s = HTTPStream::createForHTTPRequest(get(server.url("/k")));
    s->setAttemptPersistentConnection(true);
    s->setProperty("HTTPStreamID", foundation::Value(id));
    return s;
  };
  Reader first(make(1));
  ASSERT_TRUE(first.run());
  // The second opens before the first is closed, and takes over its connection.
  Reader second(make(1));
  ASSERT_TRUE(second.run());
  first.stream->close();
  Reader third(make(1));
  ASSERT_TRUE(third.run());
  EXPECT_EQ(server.connectionsAccepted(), 1);
  // Another identifier gets a connection of its own; closing the last stream of one closes its socket.
  Reader other(make(2));
  ASSERT_TRUE(other.run());
  EXPECT_EQ(server.connectionsAccepted(), 2);
  EXPECT_EQ(ConnectionPool::current().idleCount(), 2u);
  other.stream->close();
  EXPECT_EQ(ConnectionPool::current().idleCount(), 1u);
}

TEST_F(HTTPStreamTest, ARejectedCredentialInvalidatesTheChallenge) {
  LoopbackServer server;
  server.server().Get("/private", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == "Basic dXNlcjpwYXNz") return res.set_content("in", "text/plain");
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"engine\"");
  });
  server.start();
  auto message = get(server.url("/private"));
  Reader first(HTTPStream::createForHTTPRequest(message));
  ASSERT_TRUE(first.run());
  auto head = first.stream->responseHeader();
  ASSERT_EQ(head->responseStatusCode(), 401);
  auto auth = HTTPAuthentication::createFromResponse(*head);
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->realm(), "engine");
  ASSERT_TRUE(message->applyCredentials(auth, foundation::Dictionary{{HTTPAuthentication::kUsername, "user"},
                                                                     {HTTPAuthentication::kPassword, "bad"}}));
  Reader second(HTTPStream::createForHTTPRequest(message));
  ASSERT_TRUE(second.run());
  foundation::Error error;
  EXPECT_FALSE(auth->isValid(&error));
  EXPECT_EQ(error.domain, HTTPAuthentication::kErrorDomain);
  EXPECT_EQ(error.code, HTTPAuthentication::kErrorBadPassword);
  // A fresh challenge object and the right password get in.
  auto again = HTTPAuthentication::createFromResponse(*second.stream->responseHeader());
  ASSERT_TRUE(message->applyCredentials(again, "user", "pass"));
  Reader third(HTTPStream::createForHTTPRequest(message));
  ASSERT_TRUE(third.run());
  EXPECT_EQ(third.body, "in");
  EXPECT_TRUE(again->isValid());
}

TEST_F(HTTPStreamTest, CertificateValidationCanBeSwitchedOff) {
  const auto& certs = veltrin::testing::TestCertificates::shared();
  LoopbackServer self(certs.selfSignedCertFile, certs.selfSignedKeyFile);
  self.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("self", "text/plain"); });
  self.start();
  Reader refused(HTTPStream::createForHTTPRequest(get(self.url("/", "localhost"))));
  ASSERT_TRUE(refused.run());
  EXPECT_EQ(refused.events.back(), "error");
  auto error = refused.stream->error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "NSOSStatusErrorDomain");
  EXPECT_GE(error->code, -9818);
  EXPECT_LE(error->code, -9800);

  auto stream = HTTPStream::createForHTTPRequest(get(self.url("/", "localhost")));
  stream->setValidatesCertificateChain(false);
  Reader allowed(stream);
  ASSERT_TRUE(allowed.run());
  EXPECT_EQ(allowed.body, "self");
}

TEST_F(HTTPStreamTest, UnscheduledStreamsHoldTheirEvents) {
  LoopbackServer server;
  server.server().Get("/h", [](const httplib::Request&, httplib::Response& res) { res.set_content("held", "text/plain"); });
  server.start();
  Reader reader(HTTPStream::createForHTTPRequest(get(server.url("/h"))));
  ASSERT_TRUE(reader.stream->open());
  reader.stream->unscheduleFromRunLoop(foundation::RunLoop::current());
  foundation::RunLoop::current().runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(reader.events.empty() || reader.events == std::vector<std::string>{"open"});
  reader.stream->scheduleWithRunLoop(foundation::RunLoop::current());
  ASSERT_TRUE(foundation::RunLoop::current().runUntil([&] { return reader.done; }, 20));
  EXPECT_EQ(reader.body, "held");
}

TEST_F(HTTPStreamTest, TestResponderAnswersWithoutSockets) {
  TestResponder::Scope scope("GET", "http://service.invalid/",
                             TestResponder::Response::text(200, "{\"ok\":true}", "application/json"));
  Reader reader(HTTPStream::createForHTTPRequest(get("http://service.invalid/1/ping.json")));
  ASSERT_TRUE(reader.run());
  EXPECT_EQ(reader.body, "{\"ok\":true}");
  EXPECT_EQ(reader.stream->responseHeader()->headerFieldValue("Content-Type"), "application/json");
  EXPECT_EQ(reader.events.back(), "end");
}

}  // namespace
}  // namespace platform::net
