// The two read-later login forms driven as a person would, against the stand-in on the virtual clock:
// Next and Go, "Authenticating...", the login stored and the form closed a second after the service's
// message, "Cleared" for an empty login, and a refusal that leaves the form open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/InstaPaperViewController.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/services/ReadItLaterViewController.h"
#include "ServicesTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace veltrin {
namespace {

using namespace platform::ui;
using platform::foundation::UserDefaults;
using platform::foundation::Value;

// Presents each read-later form modally over a bare root controller, works it by typing, return
// keys and taps, and reads the outcome from the recorded notices, the stored defaults and the
// root's modal controller. The window and root are shared by the helpers: one puts a form up, one
// tells whether it is still up, and one lets the service's answer arrive. Closing delays are
// played by moving the virtual clock, so order matters: a form is presented before its fields are
// read, and the answer is awaited before the clock is moved across the closing delay.
class ReadLaterFormsTest : public testing::StandInSuite {
 protected:
  void SetUp() override {
    StandInSuite::SetUp();
    // The application and the device are shared by the whole test program, so whatever an earlier
    // case left in them has to go before the window becomes key.
    Application::shared().reset();
    Device::current().reset();
    window_->makeKeyAndVisible();
    ViewController::setRootViewController(*window_, root_);
  }
  // Undoes SetUp in reverse: the root leaves the window while the application is still as the case
  // left it, and the base restores the addresses last.
  void TearDown() override {
    ViewController::setRootViewController(*window_, nullptr);
    Application::shared().reset();
    StandInSuite::TearDown();
  }

  // Returns the concrete form type; the case tables below hold it as a ReadLaterFormController, so
  // one test body can serve both forms.
  template <typename Form>
  std::shared_ptr<Form> present() {
    auto form = std::make_shared<Form>();
    form->setModalPresentationStyle(ViewController::FormSheet);
    root_->presentModalViewController(form, true);
    TestDriver::layoutAndDisplayWindows();
    clock_.advance(0.5);  // the presentation's animation
    return form;
  }
  // Compares identity, so it turns false when the root has no modal controller or shows another
  // form.
  bool presented(const std::shared_ptr<ViewController>& form) const { return root_->modalViewController() == form; }
  UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  // Counts all notices since the list was last cleared, "Authenticating..." included, so an answer
  // is awaited with 2. Extra notices do not hold up the wait; the exact comparisons after it catch
  // them. A timeout ends only this helper, and the calling test goes on to its next line.
  void waitForNotices(std::size_t count) {
    ASSERT_TRUE(waitFor([&] { return app_.notices.size() >= count; })) << "no answer";
  }

  std::shared_ptr<Window> window_ = std::make_shared<Window>(Rect(0, 0, 768, 1024));
  std::shared_ptr<ViewController> root_ = std::make_shared<ViewController>();
};

TEST_F(ReadLaterFormsTest, TheFormsTableFieldsAndFooter) {
  struct Case {
    // Hides which template instance is called, so that both forms can sit in one table.
    std::function<std::shared_ptr<ReadLaterFormController>()> present;
    std::string footer;
    std::string usernamePlaceholder;
    std::string passwordPlaceholder;
  };
  const std::string instapaper = "https://" + service().tlsHost() + "/instapaper";
  const std::string readItLater = "https://" + service().tlsHost() + "/readitlater/signup/";
  const std::vector<Case> cases = {
      {[&] { return present<InstaPaperViewController>(); },
       "Don't have an Instapaper account?\nSign up free at " + instapaper, "or Email", "if you have one"},
      {[&] { return present<ReadItLaterViewController>(); },
       "Don't have a ReadItLater account?\nSign up free at " + readItLater, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.footer);
    auto form = c.present();
    TableView& table = *form->tableView;
    EXPECT_EQ(form->titleForFooter(table, 0), c.footer);
    auto name = form->usernameValue.lock();
    auto password = form->passwordValue.lock();
    // The form holds its fields weakly, so lock() gives null if a field is gone; stop here rather
    // than dereference it below.
    ASSERT_TRUE(name && password);
    EXPECT_EQ(name->tag(), 1);
    EXPECT_EQ(password->tag(), 2);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(name->frame().origin, (Point{105, 12}));
    EXPECT_EQ(name->frame().size.height, 25);
    EXPECT_EQ(name->placeholder(), c.usernamePlaceholder);
    EXPECT_EQ(password->placeholder(), c.passwordPlaceholder);
    EXPECT_EQ(name->traits().returnKeyType, TextInputTraits::Next);
    EXPECT_EQ(password->traits().returnKeyType, TextInputTraits::Go);
    EXPECT_TRUE(password->traits().secureTextEntry);
    EXPECT_EQ(name->textColor(), ReadLaterFormController::fieldColor());
    EXPECT_EQ(table.cellForRow(IndexPath{0, 0})->reuseIdentifier(), "uCell");
    EXPECT_EQ(table.cellForRow(IndexPath{0, 1})->reuseIdentifier(), "pCell");
    EXPECT_TRUE(form->dimmedBackground->isHidden());
    EXPECT_TRUE(name->isFirstResponder());
    // Closed without animation, so the root is free for the next form without moving the clock.
    root_->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ReadLaterFormsTest, AnAcceptedLoginIsStoredAndTheFormClosesASecondAfterTheMessage) {
  struct Case {
    std::function<std::shared_ptr<ReadLaterFormController>()> present;
    const char* loginKey;
    const char* passwordKey;
  };
  const std::vector<Case> cases = {
      {[&] { return present<InstaPaperViewController>(); }, InstaPaperClient::kLoginKey, InstaPaperClient::kPasswordKey},
      {[&] { return present<ReadItLaterViewController>(); }, ReadItLaterClient::kLoginKey, ReadItLaterClient::kPasswordKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginKey);
    // The first form leaves two notices behind; kept, they would satisfy waitForNotices(2) at once
    // for the second form and spoil the exact comparisons.
    app_.notices.clear();
    auto form = c.present();
    auto name = form->usernameValue.lock();
    auto password = form->passwordValue.lock();
    ASSERT_TRUE(TestDriver::type(*name, demo(0).screenName));
    ASSERT_TRUE(TestDriver::pressReturn(*name));  // Next
    EXPECT_TRUE(password->isFirstResponder());
    ASSERT_TRUE(TestDriver::type(*password, demo(0).password));
    ASSERT_TRUE(TestDriver::pressReturn(*password));  // Go
    // Checked before the loop is run to wait for the answer: pressing Go must itself put up the
    // notice and give up the keyboard.
    EXPECT_EQ(app_.notices, std::vector<std::string>{"Authenticating..."});
    EXPECT_FALSE(password->isFirstResponder());
    waitForNotices(2);
    EXPECT_EQ(app_.notices, (std::vector<std::string>{"Authenticating...", "Success"}));
    EXPECT_EQ(defaults().stringForKey(c.loginKey), demo(0).screenName);
    EXPECT_EQ(defaults().stringForKey(c.passwordKey), demo(0).password);
    // The two steps bracket the one-second delay: at 0.9 the form must still be up, and at 0.9 +
    // 0.2 = 1.1 both notice and form must be gone.
    clock_.advance(0.9);
    EXPECT_TRUE(presented(form)) << "closed before a second had passed";
    clock_.advance(0.2);
    EXPECT_FALSE(app_.noticeUp);
    EXPECT_FALSE(presented(form));
  }
  // The logins live in the defaults file, readable by its owner alone.
  struct stat st {};
  ASSERT_EQ(::stat(defaults().path().c_str(), &st), 0) << defaults().path();
  // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ReadLaterFormsTest, ARefusedLoginLeavesTheFormOpenAndTheStoredLoginAsItWas) {
  // Stored before the form is made, since the form takes its first text from the defaults.
  defaults().setObject(Value(std::string("kept")), InstaPaperClient::kLoginKey);
  auto form = present<InstaPaperViewController>();
  auto name = form->usernameValue.lock();
  auto password = form->passwordValue.lock();
  EXPECT_EQ(name->text(), "kept");  // filled from the stored login
  TestDriver::clear(*name);
  ASSERT_TRUE(TestDriver::type(*name, demo(0).screenName));
  ASSERT_TRUE(TestDriver::type(*password, "not the password"));
  // Saves with the button, where the accepted login above went through the Go key.
  TestDriver::tap(*form->save);
  waitForNotices(2);
  EXPECT_EQ(app_.notices, (std::vector<std::string>{"Authenticating...", "Invalid Credentials"}));
  // The same 1.1 seconds that close an accepted form take away only the notice here.
  clock_.advance(1.1);
  EXPECT_FALSE(app_.noticeUp);
  EXPECT_TRUE(presented(form));
  EXPECT_EQ(defaults().stringForKey(InstaPaperClient::kLoginKey), "kept");
  TestDriver::tap(*form->cancel);
  clock_.advance(0.5);
  EXPECT_FALSE(presented(form));
}

TEST_F(ReadLaterFormsTest, AnEmptyLoginClearsTheStoredOneWithoutAskingTheService) {
  struct Case {
    std::function<std::shared_ptr<ReadLaterFormController>()> present;
    const char* loginKey;
    const char* passwordKey;
    std::string name;  // the password is left empty
  };
  // Covers both ways to count as empty: no name and no password, and a name without a password.
  const std::vector<Case> cases = {
      {[&] { return present<InstaPaperViewController>(); }, InstaPaperClient::kLoginKey, InstaPaperClient::kPasswordKey, ""},
      {[&] { return present<ReadItLaterViewController>(); }, ReadItLaterClient::kLoginKey, ReadItLaterClient::kPasswordKey,
       "someone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginKey);
    app_.notices.clear();
    // Old values are planted so that the null checks below prove a removal and not merely a login
    // that was never there.
    defaults().setObject(Value(std::string("old")), c.loginKey);
    defaults().setObject(Value(std::string("old secret")), c.passwordKey);
    auto form = c.present();
    auto name = form->usernameValue.lock();
    auto password = form->passwordValue.lock();
    TestDriver::clear(*name);
    TestDriver::clear(*password);
    if (!c.name.empty()) TestDriver::type(*name, c.name);
    // Called directly and checked without any wait, because clearing involves no answer from the
    // service.
    form->verifyAccount();
    // No client was kept, and the lone "Cleared" with no "Authenticating..." before it shows that
    // no login was started.
    EXPECT_EQ(form->client(), nullptr);
    EXPECT_EQ(app_.notices, std::vector<std::string>{"Cleared"});
    // Null means the key itself is gone, not that an empty text was stored under it.
    EXPECT_TRUE(defaults().objectForKey(c.loginKey).isNull());
    EXPECT_TRUE(defaults().objectForKey(c.passwordKey).isNull());
    clock_.advance(1.1);
    EXPECT_FALSE(presented(form));
  }
}

TEST_F(ReadLaterFormsTest, RotationFollowsTheSetting) {
  auto form = present<ReadItLaterViewController>();
  // Mode 0 lets the form turn to landscape, mode 1 holds it to portrait; portrait is allowed in
  // both.
  for (int mode : {0, 1}) {
    app_.rotate = mode;
    EXPECT_TRUE(form->shouldAutorotateToInterfaceOrientation(Device::Portrait));
    EXPECT_EQ(form->shouldAutorotateToInterfaceOrientation(Device::LandscapeLeft), mode == 0);
  }
  // The shell hears 1 for landscape and 0 for portrait, upside down included. The mode is still 1
  // from the loop, so the report does not depend on it.
  form->willAnimateRotationToInterfaceOrientation(Device::LandscapeRight, 0.3);
  form->willAnimateRotationToInterfaceOrientation(Device::PortraitUpsideDown, 0.3);
  EXPECT_EQ(app_.orientations, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace veltrin
