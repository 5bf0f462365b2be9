// The XML engine over a loopback server: request shapes, the connection table, the order of reports,
// 304 and error statuses, unreadable replies, images and closed connections.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/api/ZTTwitterBase64.h"
#include "Classes/api/ZTTwitterEngine.h"
#include "Classes/api/ZTTwitterLibXMLParser.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLError.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/env/BuildFolders.h"

namespace veltrin {
namespace {

using platform::foundation::Array;
using platform::foundation::Error;
using platform::foundation::Value;
using platform::graphics::Image;
using testing::LoopbackServer;
using testing::VirtualClock;

// Opened in binary so the bytes are served as stored. A file that cannot be opened gives an empty
// string rather than an error, so a wrong name shows up later as an unreadable reply.
std::string fixture(const std::string& name) {
  std::ifstream file(veltrin::testing::sourceDir() + "/tests/api/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every report in order, with the identifier it named.
struct Log : ZTTwitterEngineDelegate {
  struct Entry {
    std::string what;
    std::string identifier;
    // The number of parsed items, except for images, where imageReceived stores the pixel width
    // instead.
    std::size_t items = 0;
    Error error;
    Array objects;
  };
  std::vector<Entry> entries;
  // Lets a test act from inside the engine's callback; when empty it is skipped.
  std::function<void(const std::string&)> onSucceeded;

  void requestSucceeded(const std::string& id) override {
    // The entry is written before the hook runs, so that a close made from the hook logs its
    // "finished" after "succeeded".
    entries.push_back({"succeeded", id});
    if (onSucceeded) onSucceeded(id);
  }
  void requestFailed(const std::string& id, const Error& error) override { entries.push_back({"failed", id, 0, error}); }
  void statusesReceived(const Array& a, const std::string& id) override { entries.push_back({"statuses", id, a.size(), {}, a}); }
  void userInfoReceived(const Array& a, const std::string& id) override { entries.push_back({"users", id, a.size(), {}, a}); }
  void directMessagesReceived(const Array& a, const std::string& id) override {
    entries.push_back({"messages", id, a.size(), {}, a});
  }
  void miscInfoReceived(const Array& a, const std::string& id) override { entries.push_back({"misc", id, a.size(), {}, a}); }
  void imageReceived(const Image& image, const std::string& id) override {
    entries.push_back({"image", id, std::size_t(image.pixelWidth())});
  }
  void connectionFinished(const std::string& id) override { entries.push_back({"finished", id}); }

  // Filters by identifier because reports of connections running side by side may interleave; the
  // order within one connection is kept.
  std::vector<std::string> kinds(const std::string& id) const {
    std::vector<std::string> out;
    for (const Entry& e : entries) {
      if (e.identifier == id) out.push_back(e.what);
    }
    return out;
  }
  // Returns the first match or null. The pointer leads into the entries vector, so the next report
  // may invalidate it: use it before the run loop turns again.
  const Entry* find(const std::string& what, const std::string& id) const {
    for (const Entry& e : entries) {
      if (e.what == what && e.identifier == id) return &e;
    }
    return nullptr;
  }
};

// One request as the server received it. An absent header is stored as an empty string, so
// comparing with "" checks that it was not sent.
struct Seen {
  std::string method, target, body, authorization, client, clientVersion, clientURL;
};

class ZTTwitterEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook belongs to the LoopbackServer class and not to server_, so it would outlast this
    // test if TearDown did not clear it.
    LoopbackServer::setBeforeStop([] { platform::net::ConnectionPool::current().closeAll(); });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      // Held for the whole handler, so requests are answered one at a time and seen_ lists them in
      // the order they got the lock.
      std::lock_guard<std::mutex> lock(seenMutex_);
      seen_.push_back({req.method, req.target, req.body, req.get_header_value("Authorization"),
                       req.get_header_value("X-Twitter-Client"), req.get_header_value("X-Twitter-Client-Version"),
                       req.get_header_value("X-Twitter-Client-URL")});
      // Routing uses the decoded path without its query, while seen_ keeps the target as sent,
      // with escapes and parameters, for the tests to compare.
      std::string path = req.path;
      if (path == "/statuses/friends_timeline.xml") {
        res.set_content(fixture("statuses.xml"), "application/xml");
      } else if (path == "/statuses/replies.xml") {
        res.status = 304;
      } else if (path == "/account/verify_credentials.xml") {
        res.status = 401;
        res.set_content("<hash><error>Could not authenticate you.</error></hash>", "application/xml");
      } else if (path == "/account/rate_limit_status.xml") {
        res.set_content(fixture("rate_limit_status.xml"), "application/xml");
      } else if (path == "/direct_messages.xml") {
        res.set_content(fixture("direct_messages.xml").substr(0, 300), "application/xml");  // cut short
      } else if (path == "/picture.png") {
        // Three by two pixels of four bytes each, 24 bytes in all. The width of 3 is the number
        // the image test expects back in items.
        std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
        auto png = Image::fromRGBA(3, 2, rgba.data()).encodePNG();
        res.set_content(std::string(png.begin(), png.end()), "image/png");
      } else if (path == "/broken.png") {
        // Begins with a valid PNG signature followed by text, so it passes for a PNG by its first
        // bytes and fails only when decoded.
        res.set_content("\x89PNG\r\n\x1a\nnot really", "image/png");
      } else {
        res.set_content("<status><id>1</id></status>", "application/xml");
      }
    };
    server_.server().Get(".*", handler);
    server_.server().Post(".*", handler);
    // The handlers are registered before the start, and the port is read after it for the engine's
    // domain.
    server_.start();
    engine_ = ZTTwitterEngine::twitterEngineWithDelegate(log_);
    engine_->setUsesSecureConnection(false);
    engine_->setAPIDomain("127.0.0.1:" + std::to_string(server_.port()));
  }
  // The engine goes first, then the pooled connections. The pool is closed by hand because server_
  // is destroyed after TearDown, when the hook is already cleared.
  void TearDown() override {
    engine_.reset();
    platform::net::ConnectionPool::current().closeAll();
    LoopbackServer::setBeforeStop(nullptr);
  }

  // A missing identifier gives false before it is dereferenced, so ASSERT_TRUE(finished(...))
  // around a request also checks that the request was accepted.
  bool finished(const std::optional<std::string>& id) {
    return id && clock_.runUntil([&] { return log_->find("finished", *id) != nullptr; });
  }
  // Turns the run loop twenty more times so that a late or repeated report has the chance to
  // arrive. Without it, checks that something was not reported could pass too early.
  void settle() {
    for (int i = 0; i < 20; ++i) platform::foundation::RunLoop::main().runOnce(0.01);
  }

  // Declared first, so the temporary home exists before the other members are built and goes after
  // them.
  testing::TempHome home_;
  VirtualClock clock_;
  LoopbackServer server_;
  std::mutex seenMutex_;  // the server answers on several threads
  std::vector<Seen> seen_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<ZTTwitterEngine> engine_;
};

TEST_F(ZTTwitterEngineTest, RepliesAreReportedInOrderAndLeaveTheTable) {
  auto timeline = engine_->getFollowedTimelineSinceID(0, 0, 2, 20);
  auto limits = engine_->getRateLimitStatus();
  auto session = engine_->endUserSession();
  ASSERT_TRUE(timeline && limits && session);
  // The three requests are in the table as soon as they are made, because the run loop has not
  // turned yet and no reply can have been handled.
  EXPECT_EQ(engine_->numberOfConnections(), 3u);
  EXPECT_EQ(timeline->size(), 36u);  // a UUID
  EXPECT_NE(*timeline, *limits);
  auto ids = engine_->connectionIdentifiers();
  EXPECT_NE(std::find(ids.begin(), ids.end(), *limits), ids.end());

  ASSERT_TRUE(finished(timeline));
  ASSERT_TRUE(finished(limits));
  ASSERT_TRUE(finished(session));
  settle();
  EXPECT_EQ(engine_->numberOfConnections(), 0u);
  EXPECT_EQ(log_->kinds(*timeline), (std::vector<std::string>{"succeeded", "statuses", "finished"}));
  // A reference into the log's entry; it stays valid because no further request is made and the
  // loop does not run again in this test.
  const Array& statuses = log_->find("statuses", *timeline)->objects;
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0]["id"], Value(18446744073709551000ull));
  EXPECT_EQ(statuses[0]["source_api_request_type"], Value(ZTTwitterEngine::kStatusesRequestFollowedTimeline));
  EXPECT_EQ(log_->kinds(*limits), (std::vector<std::string>{"succeeded", "misc", "finished"}));
  EXPECT_EQ(log_->find("misc", *limits)->objects[0]["remaining-hits"], Value(147));
  // Nothing to read: ends at the response head.
  EXPECT_EQ(log_->kinds(*session), (std::vector<std::string>{"succeeded", "finished"}));
}

TEST_F(ZTTwitterEngineTest, StatusesOfFailureAndNotModified) {
  auto notModified = engine_->getRepliesSinceID(7, 1, 0);
  auto refused = engine_->checkUserCredentials();
  auto cutShort = engine_->getDirectMessagesSinceID(0, 0);
  ASSERT_TRUE(finished(notModified));
  ASSERT_TRUE(finished(refused));
  ASSERT_TRUE(finished(cutShort));
  settle();
  // 304: success with no items.
  EXPECT_EQ(log_->kinds(*notModified), (std::vector<std::string>{"succeeded", "statuses", "finished"}));
  EXPECT_EQ(log_->find("statuses", *notModified)->items, 0u);
  // 401: a failure of the "HTTP" domain with the status as its code; the body is not read.
  EXPECT_EQ(log_->kinds(*refused), (std::vector<std::string>{"failed", "finished"}));
  EXPECT_EQ(log_->find("failed", *refused)->error.domain, "HTTP");
  EXPECT_EQ(log_->find("failed", *refused)->error.code, 401);
  // A reply cut short is a failure, not a success with fewer items.
  EXPECT_EQ(log_->kinds(*cutShort), (std::vector<std::string>{"failed", "finished"}));
  // The server answered this one without an error status, yet no "succeeded" was logged: success
  // is reported only once the body has been parsed, which lets a parse error take its place.
  EXPECT_EQ(log_->find("failed", *cutShort)->error.domain, kZTTwitterXMLErrorDomain);
}

TEST_F(ZTTwitterEngineTest, RequestsCarryTheirPathsParametersAndCredentials) {
  engine_->setUsername("jo", "pw:1");
  // Each request is waited for before the next one is made, so seen_ holds them in call order and
  // can be read by index. The ID is the largest unsigned 64-bit number and has to arrive with all
  // its digits.
  ASSERT_TRUE(finished(engine_->getUserTimelineFor(std::string("a/b c?"), 18446744073709551615ull, 0, 0, 5)));
  engine_->setUsername("jo", std::nullopt);
  ASSERT_TRUE(finished(engine_->sendUpdate(std::string("hi & bye"), 5)));
  ASSERT_TRUE(finished(engine_->deleteUpdate(18446744073709551615ull)));
  ASSERT_TRUE(finished(engine_->isUser(std::string("x y"), std::string("z"))));
  ASSERT_TRUE(finished(engine_->sendUpdate(std::string(150, 'a') + "tail")));
  ASSERT_EQ(seen_.size(), 5u);

  EXPECT_EQ(seen_[0].method, "GET");
  // The slash, space and question mark in the name are escaped so they cannot end the path segment
  // or start the query. Arguments given as 0 are left out, which leaves since_id and count.
  EXPECT_EQ(seen_[0].target, "/statuses/user_timeline/a%2Fb%20c%3F.xml?since_id=18446744073709551615&count=5");
  // The string "jo:pw:1" is seven bytes long. The colon inside the password is sent as it is, as
  // Basic credentials are split at the first colon.
  EXPECT_EQ(seen_[0].authorization, "Basic " + base64EncodingWithLineLength(
                                                   reinterpret_cast<const std::uint8_t*>("jo:pw:1"), 7, 0));
  EXPECT_EQ(seen_[0].client, "ZTTwitterEngine");
  EXPECT_EQ(seen_[0].clientVersion, "1.0");
  EXPECT_FALSE(seen_[0].clientURL.empty());

  EXPECT_EQ(seen_[1].method, "POST");
  EXPECT_EQ(seen_[1].target, "/statuses/update.xml?status=hi%20%26%20bye&in_reply_to_status_id=5");
  // A post sends its parameters both in the query and in the body, but source appears in the body
  // alone.
  EXPECT_EQ(seen_[1].body, "status=hi%20%26%20bye&in_reply_to_status_id=5&source=zttwitterengine");
  EXPECT_EQ(seen_[1].authorization, "");  // no password, no header

  EXPECT_EQ(seen_[2].target, "/statuses/destroy/18446744073709551615.xml");
  EXPECT_EQ(seen_[2].body, "?source=zttwitterengine");
  EXPECT_EQ(seen_[3].target, "/friendships/exists.xml?user_a=x%20y&user_b=z");
  // The update was 150 letters plus "tail", 154 characters, and is cut to the first 140, so the
  // tail is gone.
  EXPECT_EQ(seen_[4].body, "status=" + std::string(140, 'a') + "&source=zttwitterengine");

  // What cannot be sent gives no identifier and no report.
  EXPECT_FALSE(engine_->sendUpdate(std::nullopt));
  EXPECT_FALSE(engine_->getUserInformationFor(std::nullopt));
  EXPECT_FALSE(engine_->sendDirectMessage(std::string("hi"), std::nullopt));
  EXPECT_EQ(engine_->numberOfConnections(), 0u);
}

// Name, colon and password make 81 bytes, which encode to 108 characters. With a line length of 80
// the encoder would insert a break, and a line break inside a header value would end the header
// early; length 0 keeps it on one line.
TEST_F(ZTTwitterEngineTest, LongCredentialsStayOnOneHeaderLine) {
  std::string name(40, 'n'), password(40, 'p');
  engine_->setUsername(name, password);
  ASSERT_TRUE(finished(engine_->testService()));
  ASSERT_EQ(seen_.size(), 1u);
  std::string credentials = name + ":" + password;
  EXPECT_EQ(seen_[0].authorization,
            "Basic " + base64EncodingWithLineLength(reinterpret_cast<const std::uint8_t*>(credentials.data()),
                                                    credentials.size(), 0));
  EXPECT_EQ(seen_[0].authorization.find('\n'), std::string::npos);
}

TEST_F(ZTTwitterEngineTest, ImagesAndBrokenImages) {
  auto picture = engine_->getImageAtURL(server_.url("/picture.png"));
  auto broken = engine_->getImageAtURL(server_.url("/broken.png"));
  ASSERT_TRUE(finished(picture));
  ASSERT_TRUE(finished(broken));
  EXPECT_EQ(log_->kinds(*picture), (std::vector<std::string>{"succeeded", "image", "finished"}));
  EXPECT_EQ(log_->find("image", *picture)->items, 3u);
  // The response itself arrived, but the picture is decoded before success is reported, so the
  // delegate hears a failure and no "succeeded".
  EXPECT_EQ(log_->kinds(*broken), (std::vector<std::string>{"failed", "finished"}));
  // A plain GET: no client headers.
  ASSERT_GE(seen_.size(), 1u);
  // Which of the two requests the server saw first is not fixed; it does not matter, since both
  // are image requests.
  EXPECT_EQ(seen_[0].client, "");
}

TEST_F(ZTTwitterEngineTest, ClosingConnections) {
  auto first = engine_->getPublicTimeline();
  auto second = engine_->getPublicTimeline();
  auto third = engine_->getPublicTimeline();
  // Closing reports "finished" at once, during the call, with neither success nor failure before
  // it.
  engine_->closeConnection(*first);
  EXPECT_EQ(log_->kinds(*first), (std::vector<std::string>{"finished"}));
  engine_->closeConnection("no-such-connection");
  engine_->closeAllConnections();
  EXPECT_EQ(engine_->numberOfConnections(), 0u);
  settle();
  // The one entry is the "finished" of the first connection. An unknown identifier is ignored, and
  // closeAllConnections ends the other two without telling the delegate, so a caller waiting for
  // "finished" would not get it.
  EXPECT_EQ(log_->entries.size(), 1u);

  // A delegate that closes the connection from its first report hears the end once.
  log_->onSucceeded = [this](const std::string& id) { engine_->closeConnection(id); };
  auto closedEarly = engine_->getPublicTimeline();
  ASSERT_TRUE(finished(closedEarly));
  settle();
  // The connection is closed while its success is being reported. The engine must notice this on
  // return: no "statuses" may follow, and the normal end must not add a second "finished".
  EXPECT_EQ(log_->kinds(*closedEarly), (std::vector<std::string>{"succeeded", "finished"}));
  (void)second;
  (void)third;
}

TEST_F(ZTTwitterEngineTest, RefusedConnectionsAndConfiguration) {
  // Starting a server and letting it go out of scope yields a port that was free a moment ago and
  // now has no listener, so connecting to it is refused.
  int closedPort;
  {
    LoopbackServer gone;
    gone.start();
    closedPort = gone.port();
  }
  engine_->setAPIDomain("127.0.0.1:" + std::to_string(closedPort));
  auto refused = engine_->getPublicTimeline();
  ASSERT_TRUE(finished(refused));
  EXPECT_EQ(log_->kinds(*refused), (std::vector<std::string>{"failed", "finished"}));
  // A failure to connect carries the transport's own domain, which sets it apart from the "HTTP"
  // domain used for error statuses.
  EXPECT_EQ(log_->find("failed", *refused)->error.domain, platform::net::URLError::kDomain);

  std::string defaultDomain = ZTTwitterEngine::twitterEngineWithDelegate({})->APIDomain();
  EXPECT_FALSE(defaultDomain.empty());
  engine_->setAPIDomain("");
  // An empty domain brings back the default instead of leaving the engine without a host. The
  // default is read from a fresh engine, so the test does not depend on its value.
  EXPECT_EQ(engine_->APIDomain(), defaultDomain);
  EXPECT_EQ(ZTTwitterEngine::version(), "1.0.8");
  // Reserved characters are escaped too, so a value cannot break up a query. The accented letter
  // becomes its two UTF-8 bytes, C3 and A9, each escaped separately.
  EXPECT_EQ(ZTTwitterEngine::encodeString("a b;/?:@&=$+{}<>,é"), "a%20b%3B%2F%3F%3A%40%26%3D%24%2B%7B%7D%3C%3E%2C%C3%A9");
}

}  // namespace
}  // namespace veltrin

namespace veltrin {
namespace {

// HTTP dates read and written in GMT with English names, whatever the program's zone and locale.
TEST(ZTTwitterEngineDates, HTTPDatesRoundTripInGMT) {
  auto date = ZTTwitterEngine::HTTPToDate("Sun, 06 Nov 1994 08:49:37 GMT");
  ASSERT_TRUE(date.has_value());
  EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 784111777.0);
  EXPECT_EQ(ZTTwitterEngine::dateToHTTP(*date), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(ZTTwitterEngine::dateToHTTP(platform::foundation::Date(0)),
            "Thu, 01 Jan 1970 00:00:00 GMT");
  // Empty text, a date without its time, plain words and a zone other than GMT all give no date;
  // PST is refused rather than converted or read as GMT.
  for (const char* bad : {"", "Sun, 06 Nov 1994", "yesterday", "Sun, 06 Nov 1994 08:49:37 PST"})
    EXPECT_FALSE(ZTTwitterEngine::HTTPToDate(bad).has_value()) << bad;
}

}  // namespace
}  // namespace veltrin
