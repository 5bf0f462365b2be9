// The clients over the connection base: the long-text service, the render service's two-step video
// upload and the blog's older video upload against the stand-in, and their reply rules against
// scripted hosts.
#include <gtest/gtest.h>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/POSIXRegex.h"
#include "Classes/services/PosterousVideo.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/TwitVidClient.h"
#include "ServicesTestSupport.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using Step = testing::ScriptedSocketServer::Step;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::net::NetworkActivity;
using testing::Heard;
using testing::ScriptedSocketServer;

// A target that also takes the clients' actions, recording the reply text.
class ActionTarget : public testing::RecordingTarget {
 public:
  // The clients are given this member as the action to call with the reply. A missing text is
  // recorded as "(none)", so a body that could not be read as text differs from an empty one, and
  // the name "action" keeps successes apart from the failure callbacks in the same list.
  void didGetText(TwitLongerClient&, const std::optional<std::string>& text) { add("action", text.value_or("(none)")); }
  void didUpload(TwitVidClient&, const std::optional<std::string>& text) { add("action", text.value_or("(none)")); }
};

// Declares every scripted body as UTF-8. The table of statuses depends on that: its bytes FF FE
// are not valid UTF-8, so they reach the action as no text.
std::string reply(const std::string& status, const std::string& body) {
  return testing::scriptedReply(status, body, "text/xml; charset=utf-8");
}

// Returns the first captured group, which is the value between the quotes, or an empty string when
// the attribute is absent. The name goes into the pattern unescaped, so it must hold no regex
// characters.
std::string attribute(const std::string& text, const std::string& name) {
  std::vector<std::string> groups;
  if (!matchesWithSubstring(text, name + "=\"([^\"]*)\"", &groups)) return {};
  return groups.at(0);
}

class ConnectionClientsTest : public testing::StandInSuite {
 protected:
  // Call this before creating the client. The path becomes a prefix of what the client requests:
  // with "/tl" the long-text post goes to "/tl/api_post".
  void pointAt(const char* settingKey, const ScriptedSocketServer& server, const std::string& path) {
    UserDefaults::standardUserDefaults().setObject(Value(server.url(path)), settingKey);
  }
};

TEST_F(ConnectionClientsTest, ALongTextIsPostedAndReadBackWhole) {
  signInAs(0);
  std::string text;
  // Each of the twelve parts holds a two-byte letter, a percent sign, an ampersand and spaces, so
  // a missing or doubled escaping step on the way out or back would change the text.
  for (int i = 0; i < 12; ++i) text += "Caf\xc3\xa9 notes, part " + std::to_string(i) + ": 100% sure & done. ";
  auto target = std::make_shared<ActionTarget>();
  // The client is a temporary that the test does not hold on to, so nothing here keeps it alive
  // while the request runs. Only the target is kept, and the reply is read from it.
  TwitLongerClient::create(target, &ActionTarget::didGetText)->postToTwitLonger(text, 0, 0);
  ASSERT_TRUE(waitForCallbacks(*target));
  ASSERT_EQ(target->heard.size(), 1u);
  ASSERT_EQ(target->heard[0].name, "action") << target->heard[0];
  std::vector<std::string> id;
  // The action gets the service's raw XML, not a parsed id, so the test cuts the id out itself to
  // ask for the same text again.
  ASSERT_TRUE(matchesWithSubstring(target->heard[0].first, "<id>([A-Za-z0-9]+)</id>", &id)) << target->heard[0].first;
  const std::string messageId = id.at(0);

  // The target is reused, and its record must be emptied first; otherwise the callback of the post
  // would still be there and the size check after the next wait would see two entries.
  target->heard.clear();
  TwitLongerClient::create(target, &ActionTarget::didGetText)->getFullText(messageId);
  ASSERT_TRUE(waitForCallbacks(*target));
  ASSERT_EQ(target->heard.size(), 1u);
  std::string escaped;
  // The text comes back inside XML. It contains no angle brackets, so the ampersand is the one
  // character whose escaped form has to be put into the expected content.
  for (char c : text) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  EXPECT_NE(target->heard[0].first.find("<content>" + escaped + "</content>"), std::string::npos) << target->heard[0].first;

  target->heard.clear();
  // An id the service does not know ends in the failure callback with the HTTP status in its
  // title, not in the action with an error page.
  TwitLongerClient::create(target, &ActionTarget::didGetText)->getFullText("nosuchid");
  ASSERT_TRUE(waitForCallbacks(*target));
  EXPECT_EQ(target->heard, (std::vector<Heard>{{"TwitLongerClientDidFail", "TwitLonger Error: 404", "TwitLonger Error"}}));
  // Checked after two successes and a failure, so a request that raised the activity count without
  // lowering it again on either path would show here.
  EXPECT_EQ(NetworkActivity::count(), 0);
}

TEST_F(ConnectionClientsTest, TheLongTextPostBodyByteForByte) {
  app_.tokenInfo = "oauth_token=1-a&oauth_token_secret=b";
  app_.username = "alice";
  // The script covers one connection: take in the whole request, answer it, close. Reading first
  // is what fills the bodies and requests looked at below.
  ScriptedSocketServer server({Step::readRequest(), Step::send(reply("201 Created", "<twitlonger/>")), Step::close()});
  pointAt("TwitLongerAddress", server, "/tl");
  auto target = std::make_shared<ActionTarget>();
  // The message mixes a space, an ampersand, a slash, a two-byte letter and an exclamation mark.
  // All of them must arrive percent-encoded, the letter as the two bytes %C3%A9.
  TwitLongerClient::create(target, &ActionTarget::didGetText)->postToTwitLonger("a b&c/\xc3\xa9!", 5, 1);
  ASSERT_TRUE(waitForCallbacks(*target));
  // 201 is a success too.
  EXPECT_EQ(target->heard, (std::vector<Heard>{{"action", "<twitlonger/>", ""}}));
  ASSERT_EQ(server.bodies().size(), 1u);
  // The part that each field repeats: the boundary line and the start of its header, up to the
  // field's name. Lines end in a bare line feed, so a change to carriage return and line feed in
  // the client fails this comparison.
  const std::string b = "--0194784892923\nContent-Disposition: form-data; name=";
  EXPECT_EQ(server.bodies()[0], b + "\"application\"\n\nlandscape\n" + b + "\"api_key\"\n\nPOOkowwqx769nw1v\n" + b +
                                    "\"username\"\n\nalice\n" + b + "\"message\"\n\na%20b%26c%2F%C3%A9%21\n");
  const std::string head = server.requests()[0];
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // that also pins the method and the path.
  EXPECT_EQ(head.rfind("POST /tl/api_post HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Type: multipart/form-data; boundary=0194784892923\r\n"), std::string::npos) << head;
  // The account is named by the username field alone; no signed header goes along, although a
  // token is set.
  EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
}

TEST_F(ConnectionClientsTest, LongTextAndRenderRepliesByStatus) {
  app_.tokenInfo = "oauth_token=1-a&oauth_token_secret=b";
  // One script with the callback expected from each of the two clients, since both share the reply
  // rules and differ only in callback names and error titles.
  struct Case {
    std::vector<Step> script;
    Heard longText;
    Heard render;
  };
  // The rows run from plain successes, through a success whose body is not text and still reaches
  // the action, to a 500 whose status ends up in the title. The last reply promises 50 bytes,
  // sends the 4 of "<cut" and closes, which counts as a failed connection despite its 200.
  const std::vector<Case> cases = {
      {{Step::readRequest(), Step::send(reply("200 OK", "<ok/>")), Step::close()}, {"action", "<ok/>", ""}, {"action", "<ok/>", ""}},
      {{Step::readRequest(), Step::send(reply("202 Accepted", "<later/>")), Step::close()},
       {"action", "<later/>", ""}, {"action", "<later/>", ""}},
      {{Step::readRequest(), Step::send(reply("200 OK", "\xff\xfe")), Step::close()}, {"action", "(none)", ""}, {"action", "(none)", ""}},
      {{Step::readRequest(), Step::send(reply("500 Oops", "<err/>")), Step::close()},
       {"TwitLongerClientDidFail", "TwitLonger Error: 500", "TwitLonger Error"},
       {"TwitVidClientDidFail", "Yfrog Error: 500", "Yfrog Error"}},
      {{Step::readRequest(), Step::send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<cut"), Step::close()},
       {"TwitLongerClientDidFail", "Connection Failed", "(description)"},
       {"TwitVidClientDidFail", "Connection Failed", "(description)"}},
  };
  for (const Case& c : cases) {
    for (bool render : {false, true}) {
      SCOPED_TRACE(render ? "render: " + c.render.first : "long text: " + c.longText.first);
      // Each run needs a new server because a script is played through once. The case is const, so
      // its steps are still intact for the second client.
      ScriptedSocketServer server(c.script);
      // Both settings lead to the same server, but a run creates just one of the clients, so the
      // single scripted connection is enough.
      pointAt("TwitLongerAddress", server, "/tl");
      pointAt("RenderServiceAddress", server, "/render");
      auto target = std::make_shared<ActionTarget>();
      if (render) {
        // Only the first upload step is run. Its reply goes to the action as it is, so "<ok/>"
        // passes even though it has no link or upload address.
        TwitVidClient::create(target, &ActionTarget::didUpload)->startVideoUpload();
      } else {
        TwitLongerClient::create(target, &ActionTarget::didGetText)->postToTwitLonger("text", 0, 0);
      }
      ASSERT_TRUE(waitForCallbacks(*target));
      ASSERT_EQ(target->heard.size(), 1u);
      Heard expected = render ? c.render : c.longText;
      // "(description)" is a marker in the table, not a text to match. The wording of a connection
      // error comes from below the client, so the test asks only that there is some.
      if (expected.second == "(description)") {
        EXPECT_EQ(target->heard[0].name, expected.name);
        EXPECT_EQ(target->heard[0].first, expected.first);
        EXPECT_FALSE(target->heard[0].second.empty());
      } else {
        EXPECT_EQ(target->heard[0], expected);
      }
      EXPECT_EQ(NetworkActivity::count(), 0);
    }
  }
}

TEST_F(ConnectionClientsTest, TheRenderServiceRunsBothStepsAndServesTheVideo) {
  signInAs(0);
  const std::string bytes = testing::videoBytes(200000);
  const std::string video = testing::writeFile(home_.path(), "clip.mp4", bytes);
  auto target = std::make_shared<ActionTarget>();
  // The first step sends no video; it asks for a place to put one. The reply holds the link to
  // show and the address to upload to, and the caller has to carry that address into the second
  // step.
  TwitVidClient::create(target, &ActionTarget::didUpload)->startVideoUpload();
  ASSERT_TRUE(waitForCallbacks(*target));
  ASSERT_EQ(target->heard.at(0).name, "action") << target->heard[0];
  const std::string link = attribute(target->heard[0].first, "link");
  const std::string putURL = attribute(target->heard[0].first, "putURL");
  const std::string prefix = "http://" + service().host() + "/render/";
  // Also guards the fetch further down, which takes the video's code by cutting this prefix off
  // the link.
  ASSERT_EQ(link.rfind(prefix, 0), 0u) << target->heard[0].first;
  ASSERT_FALSE(putURL.empty());

  target->heard.clear();
  TwitVidClient::create(target, &ActionTarget::didUpload)->uploadVideoData(video, putURL);
  ASSERT_TRUE(waitForCallbacks(*target));
  ASSERT_EQ(target->heard.at(0).name, "action") << target->heard[0];
  // Reading the video back proves that the stored bytes equal the file, without the closing
  // boundary that the client adds to the upload.
  EXPECT_EQ(testing::fetch(prefix + "show/full/" + link.substr(prefix.size())), bytes);
  EXPECT_EQ(NetworkActivity::count(), 0);
}

TEST_F(ConnectionClientsTest, TheRenderStepsOnTheWire) {
  app_.tokenInfo = "oauth_token=1-a&oauth_token_secret=b";
  app_.username = "alice";
  const std::string bytes = testing::videoBytes(5000);
  const std::string video = testing::writeFile(home_.path(), "clip.mp4", bytes);
  ScriptedSocketServer server({Step::readRequest(), Step::send(reply("201 Created", "<ok/>")), Step::close()});
  pointAt("RenderServiceAddress", server, "/render");
  auto target = std::make_shared<ActionTarget>();
  TwitVidClient::create(target, &ActionTarget::didUpload)->startVideoUpload();
  ASSERT_TRUE(waitForCallbacks(*target));
  // The same field opening as in the long-text body, but the expected bytes here finish with a
  // closing boundary line after the last field.
  const std::string b = "--0194784892923\nContent-Disposition: form-data; name=";
  // The password field carries a blank whatever the account's password.
  EXPECT_EQ(server.bodies().at(0), b + "\"key\"\n\nO4IMP52U87fef209b9ecb95d38fca507238fc485\n" + b +
                                       "\"t_username\"\n\nalice\n" + b + "\"t_password\"\n\n \n" + b +
                                       "\"filename\"\n\nvid.mp4\n" + b + "\"tags\"\n\nskarnvale, iphone\n" + b +
                                       "\"source\"\n\nDoruDARazidadiza\n\n--0194784892923--\n");

  // The first script is used up, so the second step gets its own server. Its address is passed in
  // directly, and the query string must survive into the request line.
  ScriptedSocketServer putServer({Step::readRequest(), Step::send(reply("201 Created", "<ok/>")), Step::close()});
  target->heard.clear();
  TwitVidClient::create(target, &ActionTarget::didUpload)->uploadVideoData(video, putServer.url("/put/1?token=t"));
  ASSERT_TRUE(waitForCallbacks(*target));
  EXPECT_EQ(target->heard, (std::vector<Heard>{{"action", "<ok/>", ""}}));
  // The upload is the raw file followed by a closing boundary, with no field header before it.
  const std::string body = bytes + "\n--0194784892923--\n";
  EXPECT_EQ(putServer.bodies().at(0), body);
  const std::string head = putServer.requests().at(0);
  EXPECT_EQ(head.rfind("PUT /put/1?token=t HTTP/1.1\r\n", 0), 0u) << head;
  // The range counts the closing boundary too. The 5000 file bytes and its 19 make 5019, so the
  // header reads "bytes 0-5018/5019"; taking the size from the file alone would give 4999 and
  // 5000.
  EXPECT_NE(head.find("Content-Range: bytes 0-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n"),
            std::string::npos)
      << head;

  target->heard.clear();
  // A path with no file is reported through the failure callback with its own detail, so callers
  // have one place to handle errors.
  TwitVidClient::create(target, &ActionTarget::didUpload)->uploadVideoData(home_.path() + "/gone.mp4", putServer.url("/put/1"));
  ASSERT_TRUE(waitForCallbacks(*target));
  EXPECT_EQ(target->heard, (std::vector<Heard>{{"TwitVidClientDidFail", "Yfrog Error", "Can't find Video"}}));
}

TEST_F(ConnectionClientsTest, TheBlogsOlderVideoUploadCutsItsMessageAfterFortyCharacters) {
  const std::string video = testing::writeFile(home_.path(), "clip.mov", testing::videoBytes(3000));
  // The two-byte first letter separates counting characters from counting bytes: a limit of 40
  // bytes would cut this text, which has to pass unchanged.
  const std::string forty = "\xc3\x9c" + std::string(39, 'x');  // 40 characters, 41 bytes
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {{forty, forty}, {forty + "y", forty + "..."}};
  // Exactly 40 characters stay as they are. With one more, the first 40 are kept and three dots
  // are added, so the stored message is 43 characters long.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto target = std::make_shared<testing::RecordingTarget>();
    // This client is handed the screen name and password themselves, which is why the test does
    // not sign in first.
    PosterousVideo::create(target, 0)->uploadVideo(video, demo(0).screenName, demo(0).password, c.text);
    ASSERT_TRUE(waitForCallbacks(*target));
    ASSERT_EQ(target->heard.size(), 1u);
    ASSERT_EQ(target->heard[0].name, "PosterousVideoDidPost") << target->heard[0];
    const std::string link = target->heard[0].first;
    const std::string prefix = "http://" + service().host() + "/posterous/";
    ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
    // Reads the message from the service's own records, so it is what arrived that is checked. The
    // expected line feed ends the single row that the query prints.
    EXPECT_EQ(query("select message from uploads where host='posterous' and code='" + link.substr(prefix.size()) + "'"),
              c.message + "\n");
  }
  const std::vector<std::pair<std::string, Heard>> failures = {
      // The host's 401 fails the request in the request engine, whose error text is the detail.
      {"wrong password",
       {"PosterousVideoDidFail", "Posterous Error", "Failed to get authentication object from response headers"}},
      {"missing file", {"PosterousVideoDidFail", "Posterous Error", "Can't find Video"}},
  };
  for (const auto& [name, expected] : failures) {
    SCOPED_TRACE(name);
    auto target = std::make_shared<testing::RecordingTarget>();
    // Both cases use a wrong password. The missing file is still reported as such, so the file is
    // looked for before the host's refusal can decide the outcome.
    PosterousVideo::create(target, 0)->uploadVideo(name == "missing file" ? video + ".gone" : video, demo(0).screenName,
                                                   "not the password", "text");
    ASSERT_TRUE(waitForCallbacks(*target));
    EXPECT_EQ(target->heard, std::vector<Heard>{expected});
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

}  // namespace
}  // namespace veltrin
