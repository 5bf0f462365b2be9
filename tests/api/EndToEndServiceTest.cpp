// The service client against the real stand-in service: xAuth sign-in over https with the service's own
// CA trusted, timelines over http, direct messages over https, a post read back, and the refusals a
// user meets (a wrong password, a token the service does not know).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/StringUtils.h"
#include "Classes/api/TwitterClient.h"
#include "Classes/api/XAuthTwitterEngine.h"
#include "FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ServiceTime.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/Transport.h"
#include "support/ResetDefaults.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Array;
using platform::foundation::Error;
using platform::foundation::Value;
using platform::net::NetworkActivity;

// The sign-in form as the xAuth engine sees it.
struct SignInForm : XAuthTwitterEngineDelegate {
  std::string tokenText;
  std::string screenName;
  std::string failure;
  // Kept apart from the flag below because a connection may fail without an error value.
  std::optional<Error> connectionError;
  bool connectionFailed = false;

  // Keeps the token text as received; the tests parse it later or hand it on as the active
  // account.
  void storeCachedTwitterXAuthAccessTokenString(const std::string& token, const std::string& username) override {
    tokenText = token;
    screenName = username;
  }
  void twitterXAuthConnectionDidFailWithError(const std::optional<Error>& error) override {
    connectionFailed = true;
    connectionError = error;
  }
  void twitterXAuthConnectionDidFailWithErrorString(const std::string& message) override { failure = message; }
  // Becomes true after a token, a refusal text or a failed connection. An empty token text with no
  // other report counts as nothing, so the wait in signIn would run to its limit.
  bool reported() const { return !tokenText.empty() || !failure.empty() || connectionFailed; }
};

// What a screen sees of one call.
struct Screen {
  int callbacks = 0;
  bool hasError = false;
  int statusCode = 0;
  // Starts at -1 because 0 is a real request kind, the home timeline.
  int request = -1;
  std::string errorMessage;
  std::string errorDetail;
  std::string requestURL;
  TwitterClient::Result result;

  // Copies everything out of the client during the callback, so the tests can read the outcome
  // after call() has let its client go.
  void didReceive(TwitterClient& client, TwitterClient::Result obj) {
    ++callbacks;
    hasError = client.hasError();
    statusCode = client.statusCode();
    request = client.request();
    errorMessage = client.errorMessage();
    errorDetail = client.errorDetail();
    requestURL = client.requestURL();
    result = std::move(obj);
  }
  // Gives an empty array when there is no result or it is not an array, so a failed call shows up
  // as a wrong size instead of a null access. The static object keeps the returned reference
  // valid. Indexing still needs a size check first.
  const Array& list() const {
    static const Array none;
    return result && result->asArray() ? *result->asArray() : none;
  }
};

// Returns 0 for an id that is missing, empty or not purely digits, so callers treat 0 as "no id".
std::uint64_t idOf(const Value& item) {
  const auto* text = item["id_str"].asString();
  // The digit check has to come before stoull, which would read "12a" as 12 and accept a minus
  // sign.
  if (!text || text->empty() || text->view().find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(text->str());
}

// The members the timeline screens and the status model read.
void expectStatusMembers(const Value& status) {
  SCOPED_TRACE(status.description().substr(0, 300));
  EXPECT_NE(idOf(status), 0u);
  // Must be fatal, because the next line dereferences the string. It leaves only this helper; the
  // caller's loop goes on with the next status.
  ASSERT_TRUE(status["text"].isString());
  EXPECT_FALSE(status["text"].asString()->empty());
  EXPECT_TRUE(platform::foundation::ServiceTime::parseCreatedAt(status["created_at"].stringValue()));
  EXPECT_EQ(status["favorited"].type(), Value::Type::Bool);
  EXPECT_TRUE(status["source"].isString());
  // Only the member's presence is required, whatever its value, since not every status is a reply.
  EXPECT_TRUE(status.asDictionary()->contains("in_reply_to_status_id_str"));
  const Value& user = status["user"];
  EXPECT_NE(idOf(user), 0u);
  EXPECT_FALSE(user["screen_name"].stringValue().empty());
  EXPECT_NE(user["profile_image_url"].stringValue().find("_normal"), std::string::npos);
}

// Runs each test against a freshly started service. The usual path is signIn, which exchanges a
// name and password for a token text, then storing that text in shell_.account, then call, which
// makes one request and waits for its callback. The token in shell_.account decides whose requests
// the service sees, so a test changes accounts by replacing it.
class EndToEndServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    // The activity count is shared by the process, so a leftover from an earlier test would upset
    // the check for 0 at the end of the timeline test.
    NetworkActivity::reset();
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(service_.start(&error)) << error;
    // The first account is the one that signs in; the second lends its password to a refusal case.
    ASSERT_GE(service_.demoAccounts().size(), 2u);
    address_.pointAt(service_);
    shell_.account.reset();
  }
  void TearDown() override {
    address_.restore();
    veltrin::testing::followDataHome();
  }

  const testing::ServiceFixture::DemoAccount& demo() const { return service_.demoAccounts()[0]; }

  // Returns the form whatever the outcome, so the caller has to check whether it holds a token or
  // a failure. The consumer pair must be set before the exchange starts, because the request is
  // signed with it. The form and the engine are both held here until the wait is over.
  std::shared_ptr<SignInForm> signIn(const std::string& screenName, const std::string& password) {
    auto form = std::make_shared<SignInForm>();
    OAConsumer consumer = ConsumerKeys::applicationConsumer();
    auto engine = XAuthTwitterEngine::XAuthTwitterEngineWithDelegate(form);
    engine->setConsumerKey(consumer.key());
    engine->setConsumerSecret(consumer.secret());
    engine->exchangeAccessTokenForUsername(screenName, password);
    EXPECT_TRUE(clock_.runUntil([&] { return form->reported(); }, 30)) << "the exchange did not end";
    return form;
  }
  // Signs the demo account in and makes it the active account.
  void signInDemo() {
    auto form = signIn(demo().screenName, demo().password);
    // A failure ends only this helper. The calling test carries on with no active account, and its
    // own checks then fail as well.
    ASSERT_FALSE(form->tokenText.empty()) << form->failure;
    shell_.account = AppShellServices::ActiveAccount{true, form->tokenText};
  }
  // One call from start to its callback.
  std::shared_ptr<Screen> call(const std::function<void(TwitterClient&)>& start) {
    auto screen = std::make_shared<Screen>();
    auto client = TwitterClient::create(screen, &Screen::didReceive);
    start(*client);
    // The client stays in scope during the wait. If no callback comes, the check fails and the
    // screen is returned with its starting values: status code 0 and request -1.
    EXPECT_TRUE(clock_.runUntil([&] { return screen->callbacks > 0; }, 30)) << "no callback";
    return screen;
  }

  // Declared first, so it is created before the service and the other members and destroyed after
  // them.
  testing::TempHome home_;
  // Virtual time that starts at the real time: the service checks OAuth time stamps.
  testing::VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  testing::FakeAppShell shell_;
  testing::ServiceFixture service_;
  testing::StandInAddress address_;
};

TEST_F(EndToEndServiceTest, SignInOverHttpsThenTheHomeTimelineOverHttp) {
  auto form = signIn(demo().screenName, demo().password);
  ASSERT_FALSE(form->tokenText.empty()) << form->failure;
  EXPECT_EQ(form->screenName, demo().screenName);
  OAToken token = OAToken::fromHTTPResponseBody(form->tokenText);
  EXPECT_FALSE(token.key().empty());
  EXPECT_FALSE(token.secret().empty());
  shell_.account = AppShellServices::ActiveAccount{true, form->tokenText};

  // Two different sizes show that the count reaches the service and is not just its default page
  // length.
  for (int count : {20, 3}) {
    SCOPED_TRACE(count);
    auto screen = call([&](TwitterClient& c) { c.getTimeline(0, {{"count", count}}); });
    EXPECT_EQ(screen->callbacks, 1);
    EXPECT_FALSE(screen->hasError) << screen->errorMessage << ": " << screen->errorDetail;
    EXPECT_EQ(screen->statusCode, 200);
    EXPECT_EQ(screen->request, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Whatever follows the count is left open.
    EXPECT_EQ(screen->requestURL.rfind("http://" + service_.host() + "/1/statuses/home_timeline.json?count=", 0), 0u)
        << screen->requestURL;
    ASSERT_EQ(screen->list().size(), static_cast<std::size_t>(count));
    // The largest value lets the first id pass. The strict comparison then demands falling ids,
    // which also rules out the same status appearing twice.
    std::uint64_t previous = UINT64_MAX;
    for (const Value& status : screen->list()) {
      expectStatusMembers(status);
      EXPECT_LT(idOf(status), previous) << "newest first";
      previous = idOf(status);
    }
  }
  // Every finished call has to give back the activity it announced, or the count stays above 0.
  EXPECT_EQ(NetworkActivity::count(), 0);
}

TEST_F(EndToEndServiceTest, DirectMessagesTravelOverHttps) {
  signInDemo();
  struct Case {
    int kind;
    const char* path;
    const char* accountMember;  // the member that names the signed-in account
  } cases[] = {
      {2, "/1/statuses/direct_messages.json", "recipient_screen_name"},
      {3, "/1/statuses/direct_messages/sent.json", "sender_screen_name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto screen = call([&](TwitterClient& client) { client.getTimeline(c.kind, {{"count", 50}}); });
    EXPECT_FALSE(screen->hasError) << screen->errorMessage << ": " << screen->errorDetail;
    EXPECT_EQ(screen->request, c.kind);
    // Kinds 2 and 3 use the TLS host, unlike the home timeline, which goes to the plain one.
    EXPECT_EQ(screen->requestURL.rfind(std::string("https://") + service_.tlsHost() + c.path, 0), 0u)
        << screen->requestURL;
    // An empty list would let the loop below pass without checking a message.
    ASSERT_FALSE(screen->list().empty());
    for (const Value& message : screen->list()) {
      EXPECT_NE(idOf(message), 0u);
      EXPECT_FALSE(message["text"].stringValue().empty());
      EXPECT_TRUE(platform::foundation::ServiceTime::parseCreatedAt(message["created_at"].stringValue()));
      // The demo account is the recipient of received messages and the sender of sent ones.
      EXPECT_EQ(message[c.accountMember].stringValue(), demo().screenName);
      // Each name appears twice, flat and inside a user object, and the two must agree.
      EXPECT_EQ(message["sender"]["screen_name"], message["sender_screen_name"]);
      EXPECT_EQ(message["recipient"]["screen_name"], message["recipient_screen_name"]);
    }
  }
}

TEST_F(EndToEndServiceTest, APostIsReadBackAndADuplicateIsRefused) {
  signInDemo();
  // Chosen for characters that an encoding step can damage. In a form a bare "+" reads as a space,
  // "&" starts a new field and "%" starts an escape; "<" and the quotes matter to HTML, and the
  // accented letters and the bird take several bytes in UTF-8.
  const std::string text = "End-to-end <check> & \"quotes\" 1+1=2 at 100% ünïcödé 🐦 #veltrin";
  auto posted = call([&](TwitterClient& c) { c.post(text, 0); });
  ASSERT_FALSE(posted->hasError) << posted->errorMessage << ": " << posted->errorDetail;
  ASSERT_TRUE(posted->result && posted->result->isDictionary());
  std::uint64_t id = idOf(*posted->result);
  ASSERT_NE(id, 0u);
  // The service returns the text HTML-escaped, so it is unescaped before the comparison.
  EXPECT_EQ(unescapeHTML((*posted->result)["text"].stringValue()), text);

  auto reply = call([&](TwitterClient& c) { c.post("@" + demo().screenName + " and a reply", id); });
  ASSERT_FALSE(reply->hasError) << reply->errorDetail;
  // The id is compared as text, so no digit can be lost in a number conversion.
  EXPECT_EQ((*reply->result)["in_reply_to_status_id_str"], Value(std::to_string(id)));

  // The home timeline shows both, newest first, and statuses/show finds the first.
  auto timeline = call([&](TwitterClient& c) { c.getTimeline(0, {{"count", 5}}); });
  // Guards the two index accesses that follow.
  ASSERT_GE(timeline->list().size(), 2u);
  EXPECT_EQ(idOf(timeline->list()[0]), idOf(*reply->result));
  EXPECT_EQ(idOf(timeline->list()[1]), id);
  EXPECT_EQ(timeline->list()[1]["user"]["screen_name"].stringValue(), demo().screenName);
  EXPECT_EQ(unescapeHTML(timeline->list()[1]["text"].stringValue()), text);
  auto shown = call([&](TwitterClient& c) { c.getMessage(id); });
  ASSERT_TRUE(shown->result);
  EXPECT_EQ(idOf(*shown->result), id);

  // The latest text again: a 403 with the service's own error text, and the reply still handed over.
  auto duplicate = call([&](TwitterClient& c) { c.post("@" + demo().screenName + " and a reply", id); });
  EXPECT_TRUE(duplicate->hasError);
  EXPECT_EQ(duplicate->statusCode, 403);
  EXPECT_EQ(duplicate->errorMessage, "Twitter Server Error");
  EXPECT_EQ(duplicate->errorDetail, "Status is a duplicate.");
  // A refused post carries both an error and a result, unlike a 401, where no result is handed
  // over. Code that looks only at the result would take this for a success.
  EXPECT_TRUE(duplicate->result);
}

// What the stand-in receives of a place is the same in a person's decimal-comma locale as in C.
class EndToEndServiceLocaleTest : public EndToEndServiceTest, public ::testing::WithParamInterface<std::string> {};

// Formatting that follows the locale would write 52,520000 where a decimal comma is used, and the
// comma between the two numbers would no longer separate them clearly.
TEST_P(EndToEndServiceLocaleTest, PlacesReachTheServiceWithADecimalPoint) {
  testing::ScopedLocale locale(GetParam());
  // Without the locale in force the checks would show nothing about decimal commas.
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  signInDemo();
  auto moved = call([](TwitterClient& c) { c.updateLocation(52.52f, 13.405f); });
  ASSERT_FALSE(moved->hasError) << moved->errorMessage << ": " << moved->errorDetail;
  ASSERT_TRUE(moved->result && moved->result->isDictionary());
  // The two floats are written with six decimals, so 52.52 arrives as 52.520000.
  EXPECT_EQ((*moved->result)["location"].stringValue(), "iPhone: 52.520000,13.405000");

  auto posted = call([](TwitterClient& c) { c.postInReplyToLattLongg("here I am", 0, "52.52", "-13.405"); });
  ASSERT_FALSE(posted->hasError) << posted->errorMessage << ": " << posted->errorDetail;
  const std::uint64_t id = idOf(*posted->result);
  auto shown = call([&](TwitterClient& c) { c.getMessage(id); });
  ASSERT_TRUE(shown->result);
  const Value& coordinates = (*shown->result)["geo"]["coordinates"];
  // Checked first because both elements are indexed below, latitude and then longitude.
  ASSERT_EQ(coordinates.count(), 2u) << "the stand-in kept no place";
  // Exact equality works because the place was sent as the text "52.52" and read as a double. A
  // float on the way would not match, since 52.52f widened to double is a different number.
  EXPECT_EQ(coordinates[0].doubleValue(), 52.52);
  EXPECT_EQ(coordinates[1].doubleValue(), -13.405);
}

// Makes one test per locale. The name function is needed because GoogleTest accepts only letters,
// digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Locales, EndToEndServiceLocaleTest, ::testing::ValuesIn(testing::ScopedLocale::people()),
                         [](const auto& info) { return testing::ScopedLocale::testName(info.param); });

TEST_F(EndToEndServiceTest, RefusedSignInsAreLoginFailed) {
  struct Case {
    const char* name;
    std::string screenName;
    std::string password;
  } cases[] = {
      {"wrong password", demo().screenName, demo().password + "x"},
      {"another account's password", demo().screenName, service_.demoAccounts()[1].password},
      {"unknown account", "nobody_here_at_all", demo().password},
      {"empty password", demo().screenName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = signIn(c.screenName, c.password);
    // The text is the same for an unknown account and a wrong password.
    EXPECT_EQ(form->failure, "Login Failed");
    EXPECT_TRUE(form->tokenText.empty());
    // The service answered these attempts, so they arrive as an error text and not as a failed
    // connection.
    EXPECT_FALSE(form->connectionFailed);
  }
}

TEST_F(EndToEndServiceTest, WithoutTheServiceCAThereIsNoSignIn) {
  // The certificate is checked: a CA that is not trusted ends the exchange as a failed connection.
  platform::net::ConnectionPool::current().closeAll();
  // Has to follow the emptying of the pool: an open connection has already passed the certificate
  // check and could be used again without a new handshake.
  platform::net::Transport::setExtraCAFile("");
  auto form = signIn(demo().screenName, demo().password);
  EXPECT_TRUE(form->connectionFailed);
  EXPECT_TRUE(form->tokenText.empty());
}

TEST_F(EndToEndServiceTest, TamperedTokensGetTheAuthenticationFailure) {
  auto form = signIn(demo().screenName, demo().password);
  ASSERT_FALSE(form->tokenText.empty()) << form->failure;
  OAToken token = OAToken::fromHTTPResponseBody(form->tokenText);
  std::string flippedSecret = token.secret();
  // Swaps the last character for one that is sure to differ: a final "a" becomes "b", anything
  // else becomes "a". The length stays the same, so only the signature can give the change away.
  flippedSecret.back() = flippedSecret.back() == 'a' ? 'b' : 'a';
  struct Case {
    const char* name;
    std::string tokenText;
    int kind;
  } cases[] = {
      {"secret changed", "oauth_token=" + token.key() + "&oauth_token_secret=" + flippedSecret, 0},
      {"key changed", "oauth_token=" + token.key() + "0&oauth_token_secret=" + token.secret(), 0},
      {"made up", "oauth_token=1-forged&oauth_token_secret=forged", 1},
      {"secret changed, over https", "oauth_token=" + token.key() + "&oauth_token_secret=" + flippedSecret, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell_.account = AppShellServices::ActiveAccount{true, c.tokenText};
    // Kinds 0 and 1 travel over http and kind 2 over https, so the refusal is seen on both.
    auto screen = call([&](TwitterClient& client) { client.getTimeline(c.kind, {}); });
    EXPECT_EQ(screen->callbacks, 1);
    EXPECT_TRUE(screen->hasError);
    EXPECT_EQ(screen->statusCode, 401);
    EXPECT_EQ(screen->errorMessage, "Authentication Failed");
    EXPECT_EQ(screen->errorDetail, "Invalid username and password");
    // No result is handed over here, so a screen has only the error to show.
    EXPECT_FALSE(screen->result);
  }
  // The real token still works afterwards.
  shell_.account = AppShellServices::ActiveAccount{true, form->tokenText};
  auto screen = call([&](TwitterClient& client) { client.getTimeline(0, {}); });
  EXPECT_FALSE(screen->hasError) << screen->errorDetail;
}

}  // namespace
}  // namespace veltrin
