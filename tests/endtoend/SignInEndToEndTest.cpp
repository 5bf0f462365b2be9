// A first launch with no account, signed in by hand on the stand-in's own page: the real program on a private
// X server and D-Bus, its sign-in sheet's page in the real web engine, the name and password typed with real
// key presses. What a good sign-in stores and shows; what a wrong password, Deny, Cancel, an expired request
// token and callbacks that do not carry the page's request token leave behind (nothing).
#include <sqlite3.h>

#include <sstream>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/shell/OAuth.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "EndToEndFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "support/DBusFixture.h"
#include "support/LoopbackProcess.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

using platform::foundation::UserDefaults;

struct StoredAccount {
  std::string username;
  std::string password;
  long long oauthEnabled = 0;
  std::string tokenText;
};

// The accounts the program's accounts file holds, in its order.
std::vector<StoredAccount> storedAccounts(const std::string& path) {
  std::vector<StoredAccount> accounts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT username, password, oauth_enabled, token_info FROM accounts ORDER BY aID", -1,
                           &statement, nullptr) == SQLITE_OK) {
      auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(statement, column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
      };
      while (sqlite3_step(statement) == SQLITE_ROW)
        accounts.push_back({text(0), text(1), sqlite3_column_int64(statement, 2), text(3)});
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return accounts;
}

// The value after "name=" in a query or a token text, up to the next "&"; empty when absent.
std::string pairValue(const std::string& text, const std::string& name) {
  std::istringstream pairs(text.substr(text.find('?') == std::string::npos ? 0 : text.find('?') + 1));
  for (std::string pair; std::getline(pairs, pair, '&');)
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
  return {};
}

// A sign-in of another account allowed on the service's page outside the program: its request token and
// the callback the page sends, which the test can later trade for that account's access token.
struct ElsewhereSignIn {
  std::unique_ptr<OAuth> client;
  std::string token;
  std::string verifier;
  std::string callback;
};

class SignInEndToEndTest : public WindowedEndToEndFixture {
 protected:
  const testing::ServiceFixture::DemoAccount& demo(int index) const {
    return service_.demoAccounts().at(static_cast<std::size_t>(index));
  }

  // The program started with no account and nothing to sign in with, on the private display.
  std::unique_ptr<ChildProcess> startByHand() {
    auto child = std::make_unique<ChildProcess>();
    std::string error;
    bool started = child->start("sign-in-by-hand",
                                {{"VELTRIN_HOME", childHome_.path()},
                                 {"VELTRIN_SERVICE_HOST", service_.host()},
                                 {"VELTRIN_SERVICE_TLS_HOST", service_.tlsHost()},
                                 {"VELTRIN_SERVICE_CA", service_.caPath()},
                                 {"VELTRIN_DEMO_SCREEN_NAME", ""},
                                 {"VELTRIN_DEMO_PASSWORD", ""},
                                 {"VELTRIN_E2E_SETTINGS", kPagesOf50},
                                 {"VELTRIN_E2E_WINDOWED", "1"},
                                 // The engine's own sandbox needs namespaces a test machine may not give.
                                 {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                                 {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                                 {"LIBGL_ALWAYS_SOFTWARE", "1"}},
                                &error);
    EXPECT_TRUE(started) << error;
    EXPECT_EQ(expectLine(*child, "window"), "");
    return child;
  }

  std::string ask(ChildProcess& child, const std::string& command, const std::string& answer) {
    child.send(command);
    return expectLine(child, answer);
  }

  // Waits for the sheet's page; the request token it was opened with.
  std::string openPage(ChildProcess& child) {
    EXPECT_EQ(ask(child, "page", "sheet "), "Sign In over Accounts");
    std::string page = expectLine(child, "page ");
    const std::string expected =
        "https://" + service_.tlsHost() + "/oauth/authorize?force_login=true&screen_name=&oauth_token=";
    EXPECT_EQ(page.rfind(expected, 0), 0u) << page;
    std::string token = page.size() > expected.size() ? page.substr(expected.size()) : "";
    EXPECT_FALSE(token.empty());
    return token;
  }

  // "open|closed accounts N pending TOKEN notice TEXT" as the child sees it.
  std::string state(ChildProcess& child) { return ask(child, "state", "state sheet "); }
  std::string openWithNothingStored(const std::string& token) { return "open accounts 0 pending " + token + " notice "; }

  void quit(ChildProcess& child) {
    child.send("quit");
    expectCleanExit(child);
  }

  // Account `index` allows a sign-in of its own on the service's page, as a browser would post its form.
  ElsewhereSignIn allowElsewhere(int index) {
    ElsewhereSignIn signIn;
    OAConsumer consumer = ConsumerKeys::applicationConsumer();
    signIn.client = std::make_unique<OAuth>(consumer.key(), consumer.secret());
    signIn.client->forget();
    signIn.client->synchronousRequestTwitterTokenWithCallbackUrl(std::string(TwitterLoginPopup::kCallbackURL));
    signIn.token = signIn.client->oauth_token();
    EXPECT_FALSE(signIn.token.empty());
    auto request =
        HTTPRequest::requestWithURL(platform::foundation::URL::parse("https://" + service_.tlsHost() + "/oauth/authorize"));
    request->setRequestMethod("POST");
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request->appendPostData("oauth_token=" + URLEncodedString(signIn.token) +
                            "&session%5Busername_or_email%5D=" + URLEncodedString(demo(index).screenName) +
                            "&session%5Bpassword%5D=" + URLEncodedString(demo(index).password) + "&allow=Allow");
    request->setShouldRedirect(false);
    request->setUseCookiePersistence(false);
    request->startSynchronous();
    EXPECT_EQ(request->responseStatusCode(), 302);
    signIn.callback = request->responseHeader("Location").value_or("");
    signIn.verifier = pairValue(signIn.callback, "oauth_verifier");
    EXPECT_FALSE(signIn.verifier.empty()) << signIn.callback;
    return signIn;
  }

  // Types account `index`'s name and `password`, then presses Allow; what came of it.
  std::string allowWith(ChildProcess& child, int index, const std::string& password) {
    EXPECT_EQ(ask(child, "fill " + demo(index).screenName + " " + password, "filled"), "");
    return ask(child, "press allow", "pressed allow ");
  }

  std::vector<StoredAccount> accounts() const { return storedAccounts(accountsPath()); }
  // The settings the program keeps in its data home.
  UserDefaults childSettings() const { return UserDefaults(childHome_.path() + "/" + UserDefaults::kFileName); }

};

// A person who types the name at full speed and clicks the password field at once: every letter of the name
// stays in the name field and the password gets only its own, so the sign-in goes through.
TEST_F(SignInEndToEndTest, KeysTypedAtFullSpeedStayInTheFieldTheyWereTypedIntoWhenTheNextFieldIsClickedAtOnce) {
  const std::string name = demo(0).screenName;
  auto child = startByHand();
  const std::string token = openPage(*child);
  EXPECT_EQ(ask(*child, "fast " + name + " " + demo(0).password, "fast "), name + "|" + demo(0).password);
  const std::string pressed = ask(*child, "press allow", "pressed allow ");
  EXPECT_EQ(pressed.rfind("callback asked veltrinhd://handleoauth?oauth_token=" + token + "&oauth_verifier=", 0), 0u)
      << pressed;
  EXPECT_EQ(ask(*child, "signed-in", "signed in "),
            "accounts 1 row @" + name + " active " + name + " done enabled notice ");
  quit(*child);
}

TEST_F(SignInEndToEndTest, AFirstLaunchSignsInOnTheServicesPageAndTheHomeTabShowsThatAccountsTimeline) {
  const std::string name = demo(0).screenName;
  auto child = startByHand();
  const std::string token = openPage(*child);
  EXPECT_EQ(state(*child), openWithNothingStored(token));

  EXPECT_EQ(ask(*child, "fill " + name + " " + demo(0).password, "filled"), "");
  // The page's own field, clicked and typed in, brought the keyboard up: the page makes room for it.
  const std::string room = ask(*child, "room", "room ");
  EXPECT_TRUE(room == std::to_string(int(platform::ui::Keyboard::kPortraitHeight)) ||
              room == std::to_string(int(platform::ui::Keyboard::kLandscapeHeight)))
      << room;
  // What the keyboard's room leaves below the page is drawn as the sheet, not left black.
  const std::string shade = ask(*child, "shade", "shade black rows ");
  EXPECT_EQ(shade.substr(0, shade.find(' ')), "0") << shade;
  child->send("press allow");
  // The callback reaches the accounts screen with the page's own token; the notice covers the sheet.
  std::istringstream callback(expectLine(*child, "callback token "));
  std::string kind, verifierWord, verifier, rest;
  callback >> kind >> verifierWord >> verifier;
  std::getline(callback, rest);
  EXPECT_EQ(kind + " " + verifierWord, "pending verifier");
  ASSERT_FALSE(verifier.empty());
  EXPECT_EQ(rest, " pending gone notice Authorizing Account");
  EXPECT_EQ(expectLine(*child, "pressed allow "),
            "callback asked veltrinhd://handleoauth?oauth_token=" + token + "&oauth_verifier=" + verifier);

  EXPECT_EQ(ask(*child, "signed-in", "signed in "),
            "accounts 1 row @" + name + " active " + name + " done enabled notice ");
  EXPECT_EQ(ask(*child, "done", "closed"), "");
  auto rows = parseRows(expectLine(*child, "rows "));
  EXPECT_EQ(rows.size(), 50u);
  EXPECT_EQ(statusIDs(rows), serviceHome(50)) << "the home list is the service's home timeline of @" << name;
  quit(*child);

  auto stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].username, name);
  EXPECT_EQ(stored[0].password, " ");
  EXPECT_EQ(stored[0].oauthEnabled, 1);
  const std::string& tokenText = stored[0].tokenText;
  EXPECT_EQ(tokenText, "oauth_token=" + pairValue(tokenText, "oauth_token") + "&oauth_token_secret=" +
                           pairValue(tokenText, "oauth_token_secret") + "&oauth_verifier=" + verifier);
  EXPECT_FALSE(pairValue(tokenText, "oauth_token").empty());
  EXPECT_FALSE(pairValue(tokenText, "oauth_token_secret").empty());
  UserDefaults settings = childSettings();
  EXPECT_EQ(settings.integerForKey("next_cursor_" + name), -1);
  EXPECT_EQ(settings.integerForKey("firstLaunchAfterOAuthStuff"), 1);
  auto unverified = settings.dictionaryForKey("accUnver");
  ASSERT_NE(unverified.get(name), nullptr);
  EXPECT_EQ(unverified.get(name)->longLongValue(), 1);
  expectFilesWhole();
}

TEST_F(SignInEndToEndTest, CallbacksThatDoNotCarryThePagesRequestTokenSignNothingIn) {
  auto child = startByHand();
  const std::string token = openPage(*child);
  // Another account allowed a sign-in of its own: its callback is genuine, but not for this page.
  ElsewhereSignIn elsewhere = allowElsewhere(1);
  struct Case {
    const char* what;
    std::string url;
    std::string seen;
  } cases[] = {
      {"another sign-in's callback", elsewhere.callback, "other verifier " + elsewhere.verifier},
      {"a verifier alone", "veltrinHD://handleoauth?oauth_verifier=" + elsewhere.verifier, "none verifier " + elsewhere.verifier},
      {"the page's token under another name", "veltrinhd://handleoauth?token=" + token + "&oauth_verifier=forged",
       "none verifier forged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handOver(c.url);
    EXPECT_EQ(expectLine(*child, "callback token "), c.seen + " pending kept notice ");
    EXPECT_EQ(state(*child), openWithNothingStored(token));
  }
  EXPECT_TRUE(accounts().empty());

  // The page still signs its own account in.
  EXPECT_EQ(allowWith(*child, 0, demo(0).password).rfind("callback ", 0), 0u);
  EXPECT_EQ(ask(*child, "signed-in", "signed in "),
            "accounts 1 row @" + demo(0).screenName + " active " + demo(0).screenName + " done enabled notice ");
  quit(*child);
  auto stored = accounts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].username, demo(0).screenName);
  // The other sign-in's request token was never traded: it still gives its own account.
  elsewhere.client->synchronousAuthorizeTwitterTokenWithVerifier(elsewhere.verifier);
  EXPECT_EQ(elsewhere.client->screen_name(), demo(1).screenName);
}

TEST_F(SignInEndToEndTest, AWrongPasswordDenyAndCancelStoreNothingAndTheSheetOpensAgain) {
  auto child = startByHand();
  const std::string token = openPage(*child);
  const std::string authorize = "https://" + service_.tlsHost() + "/oauth/authorize";

  EXPECT_EQ(allowWith(*child, 0, demo(0).password + "x"), "loaded " + authorize + " asked " + authorize);
  EXPECT_EQ(ask(*child, "error", "error "), "Invalid user name or password.");
  EXPECT_EQ(state(*child), openWithNothingStored(token));

  // Deny sends the page to the callback with no verifier: it is handed over and comes to nothing.
  std::string denied = ask(*child, "press deny", "pressed deny ");
  EXPECT_EQ(denied.rfind("failed ", 0), 0u) << denied;
  EXPECT_NE(denied.find(" asked veltrinhd://handleoauth?denied=" + token), std::string::npos) << denied;
  EXPECT_EQ(state(*child), openWithNothingStored(token));
  // The keyboard stays on Deny in the sheet's page: Shift+Tab and Tab walk its buttons from there.
  EXPECT_EQ(ask(*child, "focus shift+Tab", "focus "), "in the page on allow");
  EXPECT_EQ(ask(*child, "focus Tab", "focus "), "in the page on deny");

  // Without an account the accounts screen cannot be left: Cancel opens the sheet again, on a new token.
  EXPECT_EQ(ask(*child, "cancel", "cancelled"), "");
  const std::string again = openPage(*child);
  EXPECT_NE(again, token);
  EXPECT_EQ(state(*child), openWithNothingStored(again));
  quit(*child);
  EXPECT_TRUE(accounts().empty());
  EXPECT_TRUE(childSettings().dictionaryForKey("accUnver").empty());
}

// Tab past the page's last control and Shift+Tab before its first keep the keyboard in the sheet on a control
// of its page, and what is typed after the wrap lands in the sheet's field.
TEST_F(SignInEndToEndTest, TabAndShiftTabWrapAroundInsideTheSheet) {
  auto child = startByHand();
  openPage(*child);
  EXPECT_EQ(ask(*child, "click password", "clicked "), "password");
  for (const char* control : {"allow", "deny", "username_or_email"})
    EXPECT_EQ(ask(*child, "focus Tab", "focus "), std::string("in the page on ") + control);
  EXPECT_EQ(ask(*child, "type ab", "typed "), "username_or_email=ab password=");
  EXPECT_EQ(ask(*child, "focus shift+Tab", "focus "), "in the page on deny");
  for (const char* control : {"username_or_email", "password"})
    EXPECT_EQ(ask(*child, "focus Tab", "focus "), std::string("in the page on ") + control);
  EXPECT_EQ(ask(*child, "type y", "typed "), "username_or_email=ab password=y");
  quit(*child);
}

// Tab from the drawn screen into the page and letters typed at once, before the page has run the script that
// focuses its first field: they wait for the move and land in that field, in order.
TEST_F(SignInEndToEndTest, LettersTypedRightAfterTabIntoThePageLandInItsField) {
  auto child = startByHand();
  openPage(*child);
  EXPECT_EQ(ask(*child, "tab-type quick", "typed "), "username_or_email=quick password=");
  quit(*child);
}

// Esc with the keyboard in the sheet's page does what the sheet's Cancel does: without an account, the sheet
// opens again on a new token.
TEST_F(SignInEndToEndTest, EscInThePagesFieldCancelsTheSheet) {
  auto child = startByHand();
  const std::string token = openPage(*child);
  EXPECT_EQ(ask(*child, "click username_or_email", "clicked "), "username_or_email");
  EXPECT_EQ(ask(*child, "escape", "escape "), "closed the sheet");
  EXPECT_NE(openPage(*child), token);
  quit(*child);
}

TEST_F(SignInEndToEndTest, TheStatusBarSpinnerStopsOnceTheSheetAndItsPagesAreDone) {
  auto child = startByHand();
  openPage(*child);
  EXPECT_EQ(ask(*child, "spinner", "spinner "), "off") << "the page has loaded";
  // Deny ends in a load that fails; the sheet that made it is then cancelled (and, no account being
  // stored, a new one opens): nothing of the old sheet's is left spinning once the new page has loaded.
  std::string denied = ask(*child, "press deny", "pressed deny ");
  EXPECT_EQ(denied.rfind("failed ", 0), 0u) << denied;
  EXPECT_EQ(ask(*child, "cancel", "cancelled"), "");
  openPage(*child);
  EXPECT_EQ(ask(*child, "spinner", "spinner "), "off");

  // A whole sign-in, the accounts screen closed and the home list loaded: the spinner has stopped.
  EXPECT_EQ(allowWith(*child, 0, demo(0).password).rfind("callback ", 0), 0u);
  EXPECT_EQ(ask(*child, "signed-in", "signed in ").rfind("accounts 1 ", 0), 0u);
  EXPECT_EQ(ask(*child, "done", "closed"), "");
  expectLine(*child, "rows ");
  EXPECT_EQ(ask(*child, "spinner", "spinner "), "off");
  quit(*child);
}

TEST_F(SignInEndToEndTest, AnExpiredRequestTokenShowsTheServicesRefusalAndLeavesTheSheetOpen) {
  auto child = startByHand();
  const std::string token = openPage(*child);
  // The page's request token expires while it is open (a person slow on the page).
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {"--request-token-lifetime", "0"})) << error;
  const std::string authorize = "https://" + service_.tlsHost() + "/oauth/authorize";
  EXPECT_EQ(allowWith(*child, 0, demo(0).password), "loaded " + authorize + " asked " + authorize);
  EXPECT_EQ(ask(*child, "error", "error "), "The request token for this page is invalid.");
  EXPECT_EQ(state(*child), openWithNothingStored(token));
  quit(*child);
  EXPECT_TRUE(accounts().empty());
}

}  // namespace
}  // namespace veltrin::endtoend
