// The program against the real stand-in service, with no display: the first run signs in and keeps the
// account, later runs use it, a refused token is replaced, the window's outline and the home timeline are
// printed, a launch URL takes effect, and every failure ends with its texts and a non-zero status. Neither
// the password nor the token text is ever printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Classes/api/OAToken.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "app/ShellProgram.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/HeldPort.h"
#include "support/ResetDefaults.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::UserDefaults;
using platform::foundation::Value;

// The two streams stay apart, so a test can ask that a failure prints nothing to `out` and that a
// quiet success prints nothing to `err`.
struct ShellRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Counts the lines that begin with "@". Only a block's author line does: the text below it is
// indented by two spaces, so a status that opens with a mention is not counted twice, and the
// "Home timeline of @..." heading starts with another letter.
int countBlocks(const std::string& out) {
  int blocks = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) blocks += line.rfind("@", 0) == 0;
  return blocks;
}

// Each test gets a data home and a service of its own, but the program runs inside the test's
// process. Whatever it keeps process-wide (connections, the extra CA file, the environment, the
// shared application) has to be put back by hand between runs and tests.
class ShellProgramTest : public ::testing::Test {
 protected:
  // The old CA file is noted before the first assertion: TearDown() runs even when the service
  // fails to start, and then still restores the right one. The host variables can be set only
  // after the start, when the service's addresses are known.
  void SetUp() override {
    resetStores();
    previousCA_ = platform::net::Transport::extraCAFile();
    std::string error;
    ASSERT_TRUE(service_.start(&error)) << error;
    setenv("VELTRIN_SERVICE_HOST", service_.host().c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", service_.tlsHost().c_str(), 1);
  }
  // Undoes what SetUp() and the runs changed for the whole process. A pooled connection, CA file
  // or host variable left behind would lead the next test to a service that has gone.
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile(previousCA_);
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    resetStores();
  }
  static void resetStores() {
    veltrin::testing::followDataHome();
  }

  const std::string& screenName() const { return service_.demoAccounts()[0].screenName; }
  const std::string& password() const { return service_.demoAccounts()[0].password; }
  // Settings under which a run succeeds. Each call gives a fresh copy, so a test can blank or
  // replace one part and leave the others' settings alone.
  ShellProgram::Settings settings() const {
    ShellProgram::Settings s;
    s.caFile = service_.caPath();
    s.screenName = screenName();
    s.password = password();
    s.timeoutSeconds = 30;
    return s;
  }
  // The token text of the stored account (the accounts file, as a sign-in leaves it).
  std::string storedToken() const {
    DBHandlerUpdate handler;
    for (const auto& account : handler.loadAccounts())
      if (account->username().text() == screenName()) return account->token_info().text();
    // No account of that name gives an empty text, which the tests read as "nothing was stored".
    return {};
  }
  // Puts an account and its token in place without asking the service, so a test can begin with a
  // token the service never issued. The text must hold "screen_name=" as its last field:
  // everything after those 12 characters is taken as the name, so "...&screen_name=someone_else"
  // gives "someone_else".
  static void storeToken(const std::string& text) {
    DBHandlerUpdate handler;
    std::string name = text.substr(text.find("screen_name=") + 12);
    handler.saveAccount(Value(platform::foundation::Dictionary{{"screen_name", name}}), "", 1);
    handler.updateAccountTokenInfo(text, name);
    UserDefaults::standardUserDefaults().setInteger(1, "firstLaunchAfterOAuthStuff");
    UserDefaults::standardUserDefaults().synchronize();
  }
  // Empties the accounts, so that the next case finds only the one it stores itself.
  static void forgetAccounts() {
    DBHandlerUpdate handler;
    for (const auto& account : handler.loadAccounts()) handler.deleteAccount(account->username().text(), true);
  }

  // One whole run of the program in this process, with its two streams caught. The checks for
  // secrets sit here rather than in a test, so each run is held to them, the failing ones
  // included.
  ShellRun run(const ShellProgram::Settings& s) {
    std::ostringstream out, err;
    ShellRun result;
    platform::ui::TestDriver::reset();
    result.status = ShellProgram(s).run(out, err);
    // The application object is shared by the process; it is reset once the run is over, so the
    // next run of the same test starts without this one's windows. Anything a test wants to see of
    // the screens must therefore be read in `afterLaunch`.
    platform::ui::Application::shared().reset();
    result.out = out.str();
    result.err = err.str();
    // Nothing secret in what a person sees.
    for (const std::string* text : {&result.out, &result.err}) {
      // The wrong password of the failure cases is this one with an "x" added, so printing that
      // one is caught here too.
      EXPECT_EQ(text->find(password()), std::string::npos) << *text;
      // Matches "oauth_token_secret" as well, so neither field's name may appear.
      EXPECT_EQ(text->find("oauth_token"), std::string::npos) << *text;
    }
    // Read after the run, so this is the token the run left behind, a newly issued one included.
    OAToken token = OAToken::fromHTTPResponseBody(storedToken());
    for (const std::string* secret : {&token.key(), &token.secret()}) {
      // An empty text is found at position 0 of any string; without this a run that stored no
      // token would fail the check.
      if (secret->empty()) continue;
      EXPECT_EQ(result.out.find(*secret), std::string::npos);
      EXPECT_EQ(result.err.find(*secret), std::string::npos);
    }
    return result;
  }

  // Declared before the service, so the data home is there before the service is made and is
  // removed only after the service has gone.
  testing::TempHome home_;
  testing::ServiceFixture service_;
  std::string previousCA_;
};

TEST_F(ShellProgramTest, TheFirstRunSignsInAndLaterRunsUseTheStoredToken) {
  ShellRun first = run(settings());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // rfind() with position 0 matches only at the very start: the notice has to be the first thing
  // printed.
  EXPECT_EQ(first.out.rfind("No display is present", 0), 0u) << first.out;
  EXPECT_NE(first.out.find("Tabs: [Home] | Mentions | Messages | Search | Lists | Favorites\n"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("Presented: nothing\nNotice: none\nActive account: " + screenName() + "\n"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("Home timeline of @" + screenName() + " (20 statuses)\n\n@"), std::string::npos)
      << first.out;
  EXPECT_EQ(countBlocks(first.out), 20);

  std::string token = storedToken();
  EXPECT_NE(token.find("oauth_token_secret="), std::string::npos);
  EXPECT_NE(token.find("screen_name=" + screenName()), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(UserDefaults::standardUserDefaults().path().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: the owner may read and write,
  // and a file at 0644 would fail.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The next run needs no password; it reads the settings file as a fresh process would.
  resetStores();
  // With no password a new sign-in is impossible, so a good end shows that the stored token was
  // used. The unchanged token at the end of the test confirms it.
  ShellProgram::Settings withoutPassword = settings();
  withoutPassword.password.clear();
  ShellRun second = run(withoutPassword);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(countBlocks(second.out), 20);
  EXPECT_EQ(storedToken(), token);
}

TEST_F(ShellProgramTest, StoredTokensThatCannotBeUsed) {
  // Well formed, so it is read as a token, but not one the service issued. The screen name comes
  // last, as storeToken() needs it.
  const std::string forged = "oauth_token=1-forged&oauth_token_secret=forged&screen_name=" + screenName();

  // Refused by the service: with the password at hand, a fresh sign-in replaces it.
  storeToken(forged);
  ShellRun replaced = run(settings());
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  // The replacement is told on stderr although the run succeeds, so here an empty `err` is not the
  // mark of success.
  EXPECT_NE(replaced.err.find("signing in again"), std::string::npos) << replaced.err;
  EXPECT_EQ(countBlocks(replaced.out), 20);
  EXPECT_NE(storedToken(), forged);
  EXPECT_NE(storedToken().find("screen_name=" + screenName()), std::string::npos);

  // Without it, the refusal is the outcome.
  storeToken(forged);
  ShellProgram::Settings withoutPassword = settings();
  withoutPassword.password.clear();
  ShellRun refused = run(withoutPassword);
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("Authentication Failed: Invalid username and password"), std::string::npos)
      << refused.err;

  // A token of another account is not used for the configured one.
  forgetAccounts();
  storeToken("oauth_token=1-x&oauth_token_secret=y&screen_name=someone_else");
  // The empty `err` below shows that the other account's token was not tried first: a refused
  // token would have brought the "signing in again" line, as in the first case.
  ShellRun other = run(settings());
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.err, "");
  EXPECT_NE(storedToken().find("screen_name=" + screenName()), std::string::npos);
}

TEST_F(ShellProgramTest, LaunchURLsShowInTheOutline) {
  struct Case {
    const char* url;
    const char* expected;
  };
  // Brackets mark the selected tab, so the first URL moves the selection from Home to Messages.
  // The last text is no URL, and the launch goes on as if none had been given.
  const Case cases[] = {
      {"veltrindm://", "Tabs: Home | Mentions | [Messages] | Search | Lists | Favorites\n"},
      {"veltrincompose://Hello%20world", "Presented: ComposeView\n"},
      {"not a url at all", "Presented: nothing\n"},
  };
  // The cases share one data home: the first signs in and the later ones find its account stored.
  // The timeline is printed in full whatever the URL opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ShellProgram::Settings s = settings();
    s.launchURL = c.url;
    ShellRun result = run(s);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out;
    EXPECT_EQ(countBlocks(result.out), 20);
  }
}

TEST_F(ShellProgramTest, AFirstStartWithNothingToSignInWithOpensTheSignInSheetForWhoeverUsesTheScreens) {
  ShellProgram::Settings s = settings();
  s.screenName.clear();
  s.password.clear();
  bool noAccount = false;
  std::string sheet;
  // The same blank names without this hook end in "No account to sign in", as the failure cases
  // show. The hook looks at the screens while they still exist, and its 0 is the status expected
  // of the run.
  s.afterLaunch = [&](std::ostream&, std::ostream&) {
    VeltrinHDAppDelegate* delegate = VeltrinHDAppDelegate::getDelegate();
    noAccount = delegate->noAccountsSet() && !delegate->activeUser();
    // The cast gives null for no sheet or for another kind of sheet; then `sheet` stays empty and
    // the comparison fails instead of the test crashing.
    auto screen = std::dynamic_pointer_cast<AccountsViewController>(delegate->tabBarController()->modalViewController());
    if (screen && screen->loginPopup()) sheet = screen->loginPopup()->title();
    return 0;
  };
  ShellRun result = run(s);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(noAccount);
  EXPECT_EQ(sheet, "Sign In");
  EXPECT_EQ(storedToken(), "");
}

// A window lies on its side unless --portrait says otherwise: the interface starts that way, so the
// launch records the orientation it draws in and the home list is laid out for it from the first.
TEST_F(ShellProgramTest, TheInterfaceStartsInTheOrientationOfTheDisplay) {
  struct Case {
    bool headless;
    bool portrait;
    int recorded;  // the delegate's orientation flag: 1 landscape
    double homeWidth;
  };
  // A window gets flag 1 and a width of 1024 on its side, or flag 0 and 768 when portrait. The
  // headless run is upright even though portrait was not asked for.
  const Case cases[] = {{false, false, 1, 1024}, {false, true, 0, 768}, {true, false, 0, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "headless " << c.headless << ", portrait " << c.portrait);
    ShellProgram::Settings s = settings();
    s.display.headless = c.headless;
    s.display.display.portrait = c.portrait;
    // Neither -1 nor a width of 0 is expected by a case, so a hook that never ran cannot pass.
    int recorded = -1;
    double homeWidth = 0;
    s.afterLaunch = [&](std::ostream&, std::ostream&) {
      VeltrinHDAppDelegate* delegate = VeltrinHDAppDelegate::getDelegate();
      recorded = VeltrinHDAppDelegate::getCurrentOrientation();
      auto home = delegate->tabBarController()->viewControllers().front();
      // A home list whose view is not loaded yet counts as 0 wide: the launch itself must have
      // laid it out, not this question.
      homeWidth = home->isViewLoaded() ? home->view()->frame().size.width : 0;
      return 0;
    };
    ShellRun result = run(s);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(recorded, c.recorded);
    EXPECT_EQ(homeWidth, c.homeWidth);
  }
}

// Without a display the outline names the window as its screenshot drew it: the picture's own size and
// the orientation that size has, lying on its side or held upright.
TEST_F(ShellProgramTest, TheOutlineNamesTheWindowAsTheScreenshotDrewIt) {
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "held upright" : "on its side");
    ShellProgram::Settings s = settings();
    s.display.headless = false;
    s.display.display.portrait = portrait;
    // A name for each orientation, so the second round cannot read the first round's picture by
    // mistake.
    const std::string picture = home_.path() + (portrait ? "/upright.png" : "/side.png");
    s.display.display.fallbackScreenshotPath = picture;
    ShellRun result = run(s);
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream file(picture, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto image = platform::graphics::Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_FALSE(image.isNull()) << "no screenshot at " << picture << "; " << result.out << result.err;
    const int width = image.pixelWidth(), height = image.pixelHeight();
    EXPECT_EQ(width > height, !portrait) << width << "x" << height;
    // Built from the decoded picture, not from a fixed size: a picture of 1024 by 768 asks for
    // "Window 1024x768, landscape, ". The line break put before it in the search ties it to the
    // start of a line.
    const std::string window = "Window " + std::to_string(width) + "x" + std::to_string(height) + ", " +
                               (width > height ? "landscape" : "portrait") + ", ";
    EXPECT_NE(result.out.find("\n" + window), std::string::npos) << result.out;
  }
}

TEST_F(ShellProgramTest, FailuresEndWithTheirTextsAndAnExitStatus) {
  // Lives until the test ends, because the last case needs a port at which no service answers.
  testing::HeldPort closed;
  int closedPort = closed.port();
  struct Case {
    const char* name;
    std::string screenName;
    std::string password;
    std::string caFile;
    std::string tlsHost;  // empty: the service's
    std::string expected;
  } cases[] = {
      {"wrong password", screenName(), password() + "x", service_.caPath(), "",
       "Could not sign in @" + screenName() + ": Login Failed"},
      {"no account", "", "", service_.caPath(), "", "No account to sign in"},
      {"unreadable CA file", screenName(), password(), home_.path() + "/missing.pem", "", "Cannot read the CA file"},
      {"the service's CA not trusted", screenName(), password(), "", "", "Connection Failed"},
      {"service not there", screenName(), password(), service_.caPath(), "127.0.0.1:" + std::to_string(closedPort),
       "Connection Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A connection opened by an earlier case could be used again and would hide a CA or host that
    // must fail. The extra CA file also outlasts a run, so both are cleared before each case.
    platform::net::ConnectionPool::current().closeAll();
    platform::net::Transport::setExtraCAFile("");
    if (!c.tlsHost.empty()) setenv("VELTRIN_SERVICE_TLS_HOST", c.tlsHost.c_str(), 1);
    ShellProgram::Settings s = settings();
    s.screenName = c.screenName;
    s.password = c.password;
    s.caFile = c.caFile;
    ShellRun result = run(s);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    // A failed sign-in leaves no token behind, which also keeps one case from helping the next.
    EXPECT_EQ(storedToken(), "");
    // Puts the service's own address back, since only a case with a host of its own sets the
    // variable.
    setenv("VELTRIN_SERVICE_TLS_HOST", service_.tlsHost().c_str(), 1);
  }
}

}  // namespace
}  // namespace veltrin
