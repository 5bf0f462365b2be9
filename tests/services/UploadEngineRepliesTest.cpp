// The engine's uploadReply rules against scripted hosts: statuses and bodies the stand-in never sends, cut
// replies and silence. Every upload ends in exactly one report and the activity count back at 0.
#include <gtest/gtest.h>

#include "Classes/http/HTTPRequest.h"
#include "Classes/services/TwitPicClient.h"
#include "Classes/services/UploadEngine.h"
#include "Classes/services/YFrogClient.h"
#include "ServicesTestSupport.h"
#include "platform/graphics/Image.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using Step = testing::ScriptedSocketServer::Step;
using platform::foundation::UserDefaults;
using platform::graphics::Image;
using platform::net::NetworkActivity;
using testing::Heard;
using testing::ScriptedSocketServer;

class Recorder : public UploadEngineDelegate {
 public:
  void twitpicDidFinishUpload(const UploadResult& r) override {
    heard.push_back({"finish", r.parsedResponse ? r.parsedResponse->description() : "(no reply)", ""});
  }
  void twitpicDidFailUpload(const UploadResult& r) override { heard.push_back({"fail", r.errorDescription.value_or(""), ""}); }
  void yFrogDidFinishUpload(UploadEngine&, const std::string& id) override { heard.push_back({"mediaId", id, ""}); }
  void YFrogClientDidFail(UploadEngine&, const std::string& e, const std::string& d) override {
    heard.push_back({"xmlFail", e, d});
  }
  std::vector<Heard> heard;
};

Image smallImage() {
  std::vector<std::uint8_t> rgba(8 * 8 * 4, 200);
  return Image::fromRGBA(8, 8, rgba.data());
}

std::string uploadReply(const std::string& status, const std::string& body, const std::string& type = "application/json") {
  return testing::scriptedReply(status, body, type);
}

class UploadEngineRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetworkActivity::reset();
    veltrin::testing::resetStandardUserDefaults();
  }
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    HTTPRequest::expirePersistentConnections();
    veltrin::testing::resetStandardUserDefaults();
  }

  // Waits for a condition that another thread changes: the main loop alone may have nothing to wake it.
  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    for (double waited = 0; waited < seconds; waited += 0.01) {
      if (clock_.runUntil(done, 0.01)) return true;
    }
    return done();
  }
  // Runs the loop until a report or, with `silent`, moves the virtual clock past the time-out (an
  // upload gets half as much time again as the request engine's 120 s).
  void finish(const std::shared_ptr<Recorder>& recorder, const ScriptedSocketServer& server, bool silent) {
    if (silent) {
      ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
      clock_.advance(HTTPRequest::defaultTimeOutSeconds() * 1.5 + 1);
    }
    ASSERT_TRUE(waitFor([&] { return !recorder->heard.empty(); })) << "no report";
    clock_.runUntil([] { return false; }, 0.05);
  }

  testing::TempHome home_;
  testing::VirtualClock clock_;
};

struct ReplyCase {
  const char* name;
  std::vector<Step> script;
  Heard expected;
};

Step silence() { return Step::hold(); }

TEST_F(UploadEngineRepliesTest, JSONRepliesByStatus) {
  const std::string failed = "Request failed.";
  const std::vector<ReplyCase> cases = {
      {"200 with a link", {Step::readRequest(), Step::send(uploadReply("200 OK", R"({"url":"http://h/1"})")), Step::close()},
       {"finish", "(checked below)", ""}},
      {"200 not JSON", {Step::readRequest(), Step::send(uploadReply("200 OK", "<html>oops</html>")), Step::close()},
       {"finish", "(no reply)", ""}},
      {"200 empty", {Step::readRequest(), Step::send(uploadReply("200 OK", "")), Step::close()}, {"finish", "(no reply)", ""}},
      {"200 not UTF-8",
       {Step::readRequest(), Step::send(uploadReply("200 OK", "{\"url\":\"\xff\xfe\"}", "application/json; charset=utf-8")),
        Step::close()},
       {"finish", "(no reply)", ""}},
      {"201", {Step::readRequest(), Step::send(uploadReply("201 Created", R"({"url":"http://h/1"})")), Step::close()},
       {"fail", failed, ""}},
      {"401", {Step::readRequest(), Step::send(uploadReply("401 Unauthorized", "{}")), Step::close()},
       {"fail", "Timed out verifying authentication token with 127.0.0.1:8080. This could be a problem with TwitPic "
                "servers. Try again later.", ""}},
      {"400", {Step::readRequest(), Step::send(uploadReply("400 Bad Request", "{}")), Step::close()},
       {"fail", "Bad request. Missing parameters.", ""}},
      {"413", {Step::readRequest(), Step::send(uploadReply("413 Too Large", "{}")), Step::close()}, {"fail", failed, ""}},
      {"500", {Step::readRequest(), Step::send(uploadReply("500 Oops", "{}")), Step::close()}, {"fail", failed, ""}},
      {"cut mid-reply",
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"url\":"), Step::close()},
       {"fail", failed, ""}},
      {"silent", {Step::readRequest(), silence()}, {"fail", failed, ""}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSocketServer server(c.script);
    auto recorder = std::make_shared<Recorder>();
    auto engine = UploadEngine::twitpicEngineWithDelegate(recorder);
    engine->uploadPicture(smallImage(), "m", server.url("/2/upload.json"), std::string("k"), "https://p/1/x.json");
    finish(recorder, server, std::string(c.name) == "silent");
    if (std::string(c.name) == "200 with a link") {
      ASSERT_EQ(recorder->heard.size(), 1u);
      EXPECT_EQ(recorder->heard[0].name, "finish");
      EXPECT_NE(recorder->heard[0].first.find("http://h/1"), std::string::npos) << recorder->heard[0];
    } else {
      EXPECT_EQ(recorder->heard, std::vector<Heard>{c.expected});
    }
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

TEST_F(UploadEngineRepliesTest, XMLRepliesOfBothDialects) {
  const std::string xml = "text/xml; charset=utf-8";
  auto xmlReply = [&](const std::string& status, const std::string& body) {
    return std::vector<Step>{Step::readRequest(), Step::send(uploadReply(status, body, xml)), Step::close()};
  };
  struct XmlCase {
    const char* name;
    bool twitgoo;
    std::vector<Step> script;
    Heard expected;
  };
  const std::vector<XmlCase> cases = {
      {"ok", false, xmlReply("200 OK", "<rsp stat=\"ok\"> <mediaid>a1B2c3</mediaid></rsp>"), {"mediaId", "a1B2c3", ""}},
      {"ok with another media id", false, xmlReply("200 OK", "<rsp stat=\"ok\"><mediaid>a1-b2</mediaid></rsp>"),
       {"xmlFail", "Error", "unknown content."}},
      {"ok without media id", false, xmlReply("200 OK", "<rsp stat=\"ok\"></rsp>"), {"xmlFail", "Error", "unknown content."}},
      {"error element", false,
       xmlReply("400 Bad Request", "<rsp stat=\"fail\">\n <err code=\"1001\" msg=\"Invalid username or password\" />\n</rsp>"),
       {"xmlFail", "Error: 1001", "Invalid username or password"}},
      {"error message with quotes", false, xmlReply("400 Bad", "<rsp stat=\"fail\"><err code=\"7\" msg=\"it's \"bad\"\" /></rsp>"),
       {"xmlFail", "Error", "responded unknown content."}},
      {"empty", false, xmlReply("200 OK", ""), {"xmlFail", "Error", "unknown content."}},
      {"unknown", false, xmlReply("200 OK", "<html><body>maintenance</body></html>"),
       {"xmlFail", "Error", "responded unknown content."}},
      {"not UTF-8", false, xmlReply("200 OK", "<rsp stat=\"ok\"><mediaid>\xff</mediaid></rsp>"),
       {"xmlFail", "Error", "unknown content."}},
      {"Twitgoo ok", true, xmlReply("200 OK", "<rsp status=\"ok\"><mediaid>Zz9</mediaid></rsp>"), {"mediaId", "Zz9", ""}},
      {"Twitgoo given the other marker", true, xmlReply("200 OK", "<rsp stat=\"ok\"><mediaid>Zz9</mediaid></rsp>"),
       {"xmlFail", "Error", "responded unknown content."}},
      {"cut mid-reply", false,
       {Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 80\r\n\r\n<rsp stat="), Step::close()},
       {"fail", "Request failed.", ""}},
      {"silent", true, {Step::readRequest(), silence()}, {"fail", "Request failed.", ""}},
  };
  for (const XmlCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSocketServer server(c.script);
    // The dialect follows the service address: the Twitgoo host's is set to the scripted server.
    UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(server.url("/twitgoo")), "TwitgooAddress");
    auto recorder = std::make_shared<Recorder>();
    auto engine = UploadEngine::twitpicEngineWithDelegate(recorder);
    engine->uploadPicture(smallImage(), std::nullopt, server.url(c.twitgoo ? "/twitgoo/api/upload" : "/api/xauth_upload"),
                          std::nullopt, "https://p/1/x.xml");
    EXPECT_EQ(engine->service(), c.twitgoo ? 1 : 0);
    EXPECT_FALSE(engine->wantsJSON());
    finish(recorder, server, std::string(c.name) == "silent");
    EXPECT_EQ(recorder->heard, std::vector<Heard>{c.expected});
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

TEST_F(UploadEngineRepliesTest, ADecodedReplyWithoutAUsableLinkIsTheClientsEmptyReplyFailure) {
  const std::vector<std::pair<std::string, testing::Heard>> cases = {
      {R"({"url":"http://h/abc"})", {"twitPicClientDidPost", "http://h/abc", ""}},
      {R"({})", {"twitPicClientDidFail", "TwitPic Error", "Sorry"}},
      {R"(["http://h/abc"])", {"twitPicClientDidFail", "TwitPic Error", "Sorry"}},
      {R"({"url":5})", {"twitPicClientDidFail", "TwitPic Error", "Sorry"}},
      {R"({"url":""})", {"twitPicClientDidFail", "TwitPic Error", "Sorry"}},
      {"no JSON at all", {"twitPicClientDidFail", "TwitPic Error", "Sorry"}},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    ScriptedSocketServer server({Step::readRequest(), Step::send(uploadReply("200 OK", body)), Step::close()});
    UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(server.url("/tp")), "TwitPicAPIAddress");
    auto target = std::make_shared<testing::RecordingTarget>();
    auto client = TwitPicClient::create(target, 0);
    client->upload(smallImage(), "text");
    ASSERT_TRUE(waitFor([&] { return !target->heard.empty(); }));
    clock_.runUntil([] { return false; }, 0.05);
    EXPECT_EQ(target->heard, std::vector<Heard>{expected});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("POST /tp/2/upload.json HTTP/1.1\r\n", 0), 0u) << server.requests()[0];
  }
}

TEST_F(UploadEngineRepliesTest, CancelAndDestructionStopTheUploadWithoutACallback) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
    ScriptedSocketServer server({Step::readRequest(), silence()});
    UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(server.url("/yf")), "YFrogAddress");
    auto target = std::make_shared<testing::RecordingTarget>();
    auto client = YFrogClient::create(target, 0);
    client->upload(smallImage(), "text");
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; })) << "the upload never arrived";
    EXPECT_EQ(NetworkActivity::count(), 1);
    if (destroy) {
      client.reset();
    } else {
      client->cancel();
    }
    EXPECT_TRUE(waitFor([] { return NetworkActivity::count() == 0; }));
    clock_.advance(HTTPRequest::defaultTimeOutSeconds() * 1.5 + 1);
    clock_.runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(target->heard.empty()) << target->heard[0];
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

}  // namespace
}  // namespace veltrin
