// The read-later clients: logins checked and links saved by the stand-in over https, and the readLaterReply
// rules and request forms against scripted hosts. Nothing of the account's OAuth reaches these hosts.
#include <gtest/gtest.h>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "ServicesTestSupport.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using Step = testing::ScriptedSocketServer::Step;
using platform::foundation::UserDefaults;
using platform::foundation::Value;
using platform::net::NetworkActivity;
using testing::Heard;
using testing::RecordingTarget;
using testing::ScriptedSocketServer;

// The status is the whole text after the HTTP version, such as "401 Unauthorized", and the body is
// given separately, so a case can let the two disagree.
std::string readLaterReply(const std::string& status, const std::string& body) {
  return testing::scriptedReply(status, body, "text/plain");
}

// The decoded value of a query parameter in a request head's target.
std::string parameter(const std::string& head, const std::string& name) {
  // Only the request line counts: cutting at " HTTP/" keeps a header from being taken for a
  // parameter.
  std::string target = head.substr(0, head.find(" HTTP/"));
  // The leading ? or & ties the search to a whole name, so "url" is not found at the end of a
  // longer one.
  std::size_t at = target.find("?" + name + "=");
  if (at == std::string::npos) at = target.find("&" + name + "=");
  if (at == std::string::npos) return "(absent)";
  // The 2 stands for the separator in front and the equals sign behind. In "/add?url=a&title=b"
  // the ? is at 4, so the value of url starts at 9 and ends before the & at 10. For a last
  // parameter find() gives npos, and substr() then runs to the end.
  std::size_t start = at + name.size() + 2;
  std::string raw = target.substr(start, target.find('&', start) - start);
  return URLDecodedString(raw).value_or("(undecodable)");
}

// The clients read logins and server addresses from the same defaults, and values stay there from
// one case to the next within a test.
void store(const char* key, const std::string& value) { UserDefaults::standardUserDefaults().setObject(Value(value), key); }

class ReadLaterClientsTest : public testing::StandInSuite {
 protected:
  // The signed-in account's OAuth and client headers must never reach these hosts.
  void SetUp() override {
    // The base sets up first; the token is then put in place so that there is something which
    // could leak into a request.
    StandInSuite::SetUp();
    app_.tokenInfo = "oauth_token=1-a&oauth_token_secret=b";
  }
};

TEST_F(ReadLaterClientsTest, LoginsAreCheckedAndSavesLandInTheServicesDatabase) {
  // The link already holds escapes as well as &, = and #. It must arrive as one parameter, neither
  // split nor escaped twice for good.
  const std::string link = "http://example.org/caf%C3%A9?a=1&b=x%3Dy#part";
  struct Case {
    const char* name;
    std::function<void(const std::shared_ptr<RecordingTarget>&)> start;
    Heard expected;
  };
  const std::vector<Case> cases = {
      {"Instapaper login",
       [&](auto target) { InstaPaperClient::create(target)->authenticate(demo(0).screenName, demo(0).password); },
       {"instaPaperDidSucceed", "Success", ""}},
      {"Instapaper wrong password",
       [&](auto target) { InstaPaperClient::create(target)->authenticate(demo(0).screenName, "nope"); },
       {"InstaPaperDidFail", "Invalid Credentials", ""}},
      {"Read It Later login",
       [&](auto target) { ReadItLaterClient::create(target)->authenticate(demo(0).screenName, demo(0).password); },
       {"ReadItLaterDidSucceed", "Success", ""}},
      {"Read It Later wrong password",
       [&](auto target) { ReadItLaterClient::create(target)->authenticate(demo(0).screenName, "nope"); },
       {"ReadItLaterDidFail", "Invalid Credentials", ""}},
      {"Instapaper save",
       [&](auto target) {
         // Unlike authenticate(), saveLink() takes no login and reads it from the defaults, so the
         // values must be stored first.
         store(InstaPaperClient::kLoginKey, demo(0).screenName);
         store(InstaPaperClient::kPasswordKey, demo(0).password);
         InstaPaperClient::create(target)->saveLink(link);
       },
       {"instaPaperDidSucceed", "Saved", ""}},
      {"Read It Later save",
       [&](auto target) {
         store(ReadItLaterClient::kLoginKey, demo(0).screenName);
         store(ReadItLaterClient::kPasswordKey, demo(0).password);
         ReadItLaterClient::create(target)->saveLink(link, "Caf\xc3\xa9 & co = #1");
       },
       {"ReadItLaterDidSucceed", "Success", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = std::make_shared<RecordingTarget>();
    c.start(target);
    ASSERT_TRUE(waitForCallbacks(*target));
    // The whole list is compared, so a second callback would fail the case as surely as a wrong
    // one.
    EXPECT_EQ(target->heard, std::vector<Heard>{c.expected});
    // Each request must take back its count of network activity, whether it succeeded or not.
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
  // Just two rows: the four logins save nothing. Instapaper is given no title, so its row ends
  // with an empty field.
  EXPECT_EQ(query("select service, account, url, title from saved_links order by service"),
            "instapaper|" + demo(0).screenName + "|" + link + "|\n" + "readitlater|" + demo(0).screenName + "|" + link +
                "|Caf\xc3\xa9 & co = #1\n");
}

// Read It Later is judged by the HTTP status, Instapaper by the text of the body: "200 OK" with
// the body "OK" is an error there, and the body "201" means saved. A connection closed without a
// reply is an error for both.
TEST_F(ReadLaterClientsTest, ReadItLaterRepliesByStatusAndInstapaperByText) {
  struct Case {
    bool instapaper;
    std::vector<Step> script;
    Heard expected;
  };
  auto answer = [](const std::string& status, const std::string& body) {
    return std::vector<Step>{Step::readRequest(), Step::send(readLaterReply(status, body)), Step::close()};
  };
  const std::vector<Case> cases = {
      {false, answer("200 OK", "200 OK"), {"ReadItLaterDidSucceed", "Success", ""}},
      {false, answer("401 Unauthorized", "401"), {"ReadItLaterDidFail", "Invalid Credentials", ""}},
      {false, answer("403 Forbidden", "403"), {"ReadItLaterDidFail", "Rate Limit exceeded", ""}},
      {false, answer("503 Unavailable", ""), {"ReadItLaterDidFail", "Server is Down", ""}},
      {false, answer("500 Oops", ""), {"ReadItLaterDidFail", "Error", ""}},
      {false, {Step::readRequest(), Step::close()}, {"ReadItLaterDidFail", "Error", ""}},
      {true, answer("200 OK", "200"), {"instaPaperDidSucceed", "Success", ""}},
      {true, answer("201 Created", "201"), {"instaPaperDidSucceed", "Saved", ""}},
      {true, answer("403 Forbidden", "403"), {"InstaPaperDidFail", "Invalid Credentials", ""}},
      {true, answer("200 OK", "OK"), {"InstaPaperDidFail", "Error", ""}},
      {true, answer("500 Oops", "500"), {"InstaPaperDidFail", "Error", ""}},
      {true, answer("200 OK", ""), {"InstaPaperDidFail", "Error", ""}},
      {true, {Step::readRequest(), Step::close()}, {"InstaPaperDidFail", "Error", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.name + " " + c.expected.first);
    ScriptedSocketServer server(c.script);
    // The address in the defaults sends the client to this case's server, which has a script for
    // one connection only.
    store(c.instapaper ? "InstapaperAddress" : "ReadItLaterAddress", server.url("/rl"));
    auto target = std::make_shared<RecordingTarget>();
    if (c.instapaper) {
      InstaPaperClient::create(target)->authenticate("a", "b");
    } else {
      ReadItLaterClient::create(target)->authenticate("a", "b");
    }
    ASSERT_TRUE(waitForCallbacks(*target));
    EXPECT_EQ(target->heard, std::vector<Heard>{c.expected});
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

TEST_F(ReadLaterClientsTest, RequestsCarryTheTextsIntactAndNoOAuth) {
  // The texts are made of characters that carry meaning in a query, namely &, =, #, % and spaces,
  // besides letters beyond ASCII; one left unescaped would cut a value short or change it.
  const std::string name = "J\xc3\xb6rg & Co=#1 x";
  const std::string password = "p&ss=w#rd \xe2\x82\xac%";
  const std::string link = "http://example.org/a b?x=1&y=2#top";
  const std::string title = "Title & more = #fun";
  struct Case {
    const char* name;
    bool instapaper;
    std::function<void(const std::shared_ptr<RecordingTarget>&)> start;
    // The listed parameters are looked up by name, so their order in the request does not matter.
    std::vector<std::pair<std::string, std::string>> parameters;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"Instapaper login", true, [&](auto t) { InstaPaperClient::create(t)->authenticate(name, password); },
       {{"username", name}, {"password", password}}, "/rl/api/authenticate?"},
      {"Instapaper save", true,
       [&](auto t) {
         store(InstaPaperClient::kLoginKey, name);
         store(InstaPaperClient::kPasswordKey, password);
         InstaPaperClient::create(t)->saveLink(link);
       },
       {{"username", name}, {"password", password}, {"url", link}, {"auto-title", "1"}}, "/rl/api/add?"},
      {"Instapaper save without a password", true,
       [&](auto t) {
         store(InstaPaperClient::kLoginKey, name);
         // The case before stored a password and the defaults keep it, so it has to be removed
         // here; the request then carries "none" in its place.
         UserDefaults::standardUserDefaults().removeObjectForKey(InstaPaperClient::kPasswordKey);
         InstaPaperClient::create(t)->saveLink(link);
       },
       {{"username", name}, {"password", "none"}, {"url", link}}, "/rl/api/add?"},
      {"Read It Later login", false, [&](auto t) { ReadItLaterClient::create(t)->authenticate(name, password); },
       {{"username", name}, {"password", password}, {"apikey", "bOc0N8J8XIAbdfmPDEl0XF6NqJ5CbbNF"}}, "/rl/v2/auth?"},
      {"Read It Later save", false,
       [&](auto t) {
         store(ReadItLaterClient::kLoginKey, name);
         store(ReadItLaterClient::kPasswordKey, password);
         ReadItLaterClient::create(t)->saveLink(link, title);
       },
       {{"username", name}, {"password", password}, {"url", link}, {"title", title}}, "/rl/v2/add?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSocketServer server({Step::readRequest(), Step::send(readLaterReply("200 OK", "200")), Step::close()});
    store(c.instapaper ? "InstapaperAddress" : "ReadItLaterAddress", server.url("/rl"));
    auto target = std::make_shared<RecordingTarget>();
    c.start(target);
    ASSERT_TRUE(waitForCallbacks(*target));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // method and path as a prefix.
    EXPECT_EQ(head.rfind(std::string("GET ") + c.path, 0), 0u) << head;
    for (const auto& [key, value] : c.parameters) EXPECT_EQ(parameter(head, key), value) << key;
    // SetUp gave the app a token, so the missing header shows that the client leaves it out and
    // not that there was nothing to send.
    EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
    EXPECT_EQ(head.find("X-Twitter-Client"), std::string::npos) << head;
  }
}

TEST_F(ReadLaterClientsTest, ASaveWithoutAStoredLoginSendsNothing) {
  // The server would answer with success if it were reached, so silence can come only from the
  // clients.
  ScriptedSocketServer server({Step::readRequest(), Step::send(readLaterReply("200 OK", "200")), Step::close()});
  store("InstapaperAddress", server.url("/rl"));
  store("ReadItLaterAddress", server.url("/rl"));
  // Read It Later has a name but no password and must still send nothing, whereas Instapaper with
  // a name alone does send its save.
  store(ReadItLaterClient::kLoginKey, "only-a-name");
  auto target = std::make_shared<RecordingTarget>();
  InstaPaperClient::create(target)->saveLink("http://example.org/");
  ReadItLaterClient::create(target)->saveLink("http://example.org/", "t");
  // The condition is never met, so the loop runs its full time and a request started by mistake
  // has a chance to show up.
  clock_.runUntil([] { return false; }, 0.1);
  EXPECT_TRUE(target->heard.empty());
  // Connections are counted and not requests, which also catches a client that connects without
  // sending.
  EXPECT_EQ(server.connectionsAccepted(), 0);
  EXPECT_EQ(NetworkActivity::count(), 0);
}

}  // namespace
}  // namespace veltrin
