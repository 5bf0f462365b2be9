// The login dialog the engine shows by itself: for squid demanding a proxy login (407), the road a
// sign-in behind such a proxy takes, and for a server (401) when a request allows it. A person types
// into its fields and taps Login or Cancel through the test driver.
#include <gtest/gtest.h>

#include "AuthenticationTestSupport.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/NginxAuthFixture.h"
#include "support/SquidAuthProxyFixture.h"

namespace veltrin {
namespace {

using platform::ui::TestDriver;
using testing::LoginDialogView;
using testing::parseURL;
using testing::RecordingDelegate;

// Each test gets a fresh nginx with one account, a window and an empty login session. Requests run
// asynchronously on the main loop, which the test's own thread turns while it polls for a dialog
// or an outcome.
class AuthenticationDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::foundation::RunLoop::makeMainThread();
    // Remembered logins belong to the whole process, not to one request, so they are cleared
    // before and after each test; a login left over would let a request through without the dialog
    // a test waits for.
    HTTPRequest::clearSession();
    std::string error;
    // A failed assertion here skips the test's body but not TearDown, which therefore touches
    // neither nginx nor the window.
    ASSERT_TRUE(nginx.start(&error)) << error;
    nginx.addFile("note.txt", "the private note\n");
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // Connections kept open for reuse would otherwise outlast the server this test started.
    platform::net::ConnectionPool::current().closeAll();
    HTTPRequest::clearSession();
    TestDriver::reset();
  }
  // Starts `r` on the main loop and waits for the dialog it presents.
  std::optional<LoginDialogView> startAndWaitForDialog(const std::shared_ptr<HTTPRequest>& r,
                                                       const std::shared_ptr<RecordingDelegate>& delegate) {
    // Noted before the start, so that a dialog left by an earlier request is not taken for the one
    // this request brings up.
    auto previous = HTTPAuthenticationDialog::sharedDialog();
    r->setDelegate(delegate);
    r->startAsynchronous();
    return testing::waitForLoginDialog(previous);
  }
  static void login(const LoginDialogView& view, const std::string& user, const std::string& password) {
    // A failed assertion leaves only this helper, not the calling test, which then fails at its
    // next wait.
    ASSERT_TRUE(view.field(0) && view.field(1));
    TestDriver::type(*view.field(0), user);
    TestDriver::type(*view.field(1), password);
    ASSERT_TRUE(TestDriver::tap(*view.login));
  }
  // Tells that the request has ended, not how: a cancelled request and a successful one both
  // count, so the tests look at error() afterwards.
  static bool waitForOutcome(const std::shared_ptr<RecordingDelegate>& delegate) {
    return testing::pollMainLoop([&] { return delegate->outcomes() > 0; });
  }
  // The warning stands under the last section: with two sections, that is index 1.
  static std::optional<std::string> footer(const LoginDialogView& view) {
    return view.table->footerTitle(view.table->numberOfSections() - 1);
  }

  testing::NginxAuthFixture nginx{{{"alice", "wonderland"}}};
  std::shared_ptr<platform::ui::Window> window;
};

TEST_F(AuthenticationDialogTest, ProxyLoginCancelledThenGivenThenRemembered) {
  testing::SquidAuthProxyFixture squid{{{"carol", "proxy-pass"}}};
  std::string error;
  ASSERT_TRUE(squid.start(&error)) << error;
  // Makes a new request each time, so whatever carries over from one to the next comes from the
  // session and not from the request. The public path keeps nginx from asking for a login of its
  // own.
  auto throughProxy = [&] {
    auto r = HTTPRequest::requestWithURL(parseURL(nginx.url("/public/note.txt")));
    r->setProxyHost("127.0.0.1");
    r->setProxyPort(squid.port());
    return r;
  };

  // Cancel: the request fails with "Authentication needed".
  auto cancelled = throughProxy();
  auto cancelledDelegate = std::make_shared<RecordingDelegate>();
  auto view = startAndWaitForDialog(cancelled, cancelledDelegate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->dialog->type(), HTTPAuthenticationDialog::ProxyLogin);
  EXPECT_EQ(view->title->text(), "Login to this secure proxy server.");
  EXPECT_EQ(view->host->text(), "127.0.0.1");
  EXPECT_EQ(view->login->title(), "Login");
  EXPECT_EQ(view->table->numberOfSections(), 2);
  EXPECT_EQ(view->field(0)->placeholder(), "User");
  EXPECT_EQ(view->field(1)->placeholder(), "Password");
  EXPECT_TRUE(view->field(1)->isSecureTextEntry());
  EXPECT_TRUE(view->field(0)->isFirstResponder());
  // A Basic proxy login over plain HTTP is readable on the way.
  EXPECT_EQ(footer(*view), "Password will be sent in the clear.");
  // The scheme and realm of the challenge can be read while the dialog is still up, before anyone
  // has answered it.
  EXPECT_EQ(cancelled->proxyAuthenticationScheme(), "Basic");
  EXPECT_EQ(cancelled->proxyAuthenticationRealm(), testing::SquidAuthProxyFixture::kRealm);
  ASSERT_TRUE(TestDriver::tap(*view->cancel));
  ASSERT_TRUE(waitForOutcome(cancelledDelegate));
  EXPECT_FALSE(view->dialog->loginDialog()->isVisible());
  ASSERT_TRUE(cancelled->error());
  EXPECT_EQ(cancelled->error()->code, HTTPRequestError::Authentication);
  EXPECT_EQ(cancelled->error()->localizedDescription(), "Authentication needed");
  // The proxy's refusal stays on the failed request as its status.
  EXPECT_EQ(cancelled->responseStatusCode(), 407);

  // A wrong password brings the dialog back; the right one gets through.
  auto given = throughProxy();
  auto givenDelegate = std::make_shared<RecordingDelegate>();
  view = startAndWaitForDialog(given, givenDelegate);
  ASSERT_TRUE(view);
  // Kept because `view` is about to be replaced: the next wait needs the old dialog to tell the
  // new one from it.
  auto first = view->dialog;
  login(*view, "carol", "not-it");
  view = testing::waitForLoginDialog(first);
  ASSERT_TRUE(view);
  // A refused password is not an outcome: the delegate hears nothing while the request still waits
  // for a login.
  EXPECT_EQ(givenDelegate->outcomes(), 0);
  login(*view, "carol", "proxy-pass");
  ASSERT_TRUE(waitForOutcome(givenDelegate));
  // The streamed message is evaluated only when the assertion fails, so error() is read only where
  // there is one.
  ASSERT_FALSE(given->error()) << given->error()->localizedDescription();
  EXPECT_EQ(given->responseStatusCode(), 200);
  EXPECT_EQ(given->responseString().value_or(""), "the private note\n");
  EXPECT_EQ(given->proxyUsername(), "carol");
  // Squid's own log shows that the request went through the proxy under this login. The spaces
  // make the name match as a whole field.
  std::string proxyLog = squid.awaitAccessLog(" carol ");
  EXPECT_NE(proxyLog.find(" carol "), std::string::npos) << proxyLog;

  // The proxy login is remembered for the session: no dialog the next time.
  auto remembered = throughProxy();
  auto rememberedDelegate = std::make_shared<RecordingDelegate>();
  // The dialog of the previous request is still the shared one, so "no dialog" is checked as "the
  // same one as before", not as null. startAndWaitForDialog would not do here, as it waits for a
  // new dialog.
  auto shown = HTTPAuthenticationDialog::sharedDialog();
  remembered->setDelegate(rememberedDelegate);
  remembered->startAsynchronous();
  ASSERT_TRUE(waitForOutcome(rememberedDelegate));
  EXPECT_EQ(remembered->responseStatusCode(), 200);
  EXPECT_EQ(HTTPAuthenticationDialog::sharedDialog(), shown);
}

TEST_F(AuthenticationDialogTest, ServerLoginWhenTheRequestAllowsIt) {
  auto r = HTTPRequest::requestWithURL(parseURL(nginx.url("/private/note.txt")));
  // Needed for a server's 401 only: the proxy test gets its dialog without setting this.
  r->setShouldPresentAuthenticationDialog(true);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto view = startAndWaitForDialog(r, delegate);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->dialog->type(), HTTPAuthenticationDialog::ServerLogin);
  EXPECT_EQ(view->title->text(), "Login to this secure server.");
  EXPECT_EQ(view->host->text(), "127.0.0.1");
  // The server's realm heads the first section, so a person sees what the login is for.
  EXPECT_EQ(view->table->headerTitle(0), testing::NginxAuthFixture::kRealm);
  EXPECT_EQ(footer(*view), "Password will be sent in the clear.");

  // Empty fields are no login: the dialog asks again.
  auto first = view->dialog;
  // Login is tapped with both fields empty. The request neither fails nor ends; a second dialog,
  // different from `first`, comes up and takes the real login.
  login(*view, "", "");
  view = testing::waitForLoginDialog(first);
  ASSERT_TRUE(view);
  login(*view, "alice", "wonderland");
  ASSERT_TRUE(waitForOutcome(delegate));
  ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
  EXPECT_EQ(r->responseString().value_or(""), "the private note\n");
  // The name typed into the dialog ends up on the request itself.
  EXPECT_EQ(r->username(), "alice");
}

// The same private page without setShouldPresentAuthenticationDialog: the 401 ends the request
// with an authentication error, and nobody is asked.
TEST_F(AuthenticationDialogTest, ServerDialogIsOffByDefault) {
  auto r = HTTPRequest::requestWithURL(parseURL(nginx.url("/private/note.txt")));
  auto delegate = std::make_shared<RecordingDelegate>();
  // Another test in this process may have left a shared dialog, so the check compares with what
  // was there before the start.
  auto shown = HTTPAuthenticationDialog::sharedDialog();
  r->setDelegate(delegate);
  r->startAsynchronous();
  ASSERT_TRUE(waitForOutcome(delegate));
  EXPECT_EQ(r->error()->code, HTTPRequestError::Authentication);
  EXPECT_EQ(HTTPAuthenticationDialog::sharedDialog(), shown);
}

}  // namespace
}  // namespace veltrin
