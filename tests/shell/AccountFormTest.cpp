// The name-and-password account form against the stand-in service's xAuth exchange and REST API: a
// success stores the account as the web sign-in does (with the reply as token text and the typed
// password); a refusal, a stored name or closing the form mid-exchange leaves the previous account active
// and stores nothing.
#include <ctime>

#include "Classes/shell/InitialAccountSetupVC.h"
#include "Classes/shell/XAuthSignIn.h"
#include "StandInShellTest.h"
#include "Classes/views/BundleImages.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "support/ContrastRatio.h"
#include "support/InkMask.h"

namespace veltrin::testing {
namespace {

class AccountFormTest : public StandInShellTest {
 protected:
  void TearDown() override {
    // The form is released before the base class tears down the shell it was presented on.
    form.reset();
    ShellTest::TearDown();
  }
  void openForm() {
    // A second call replaces the form held here, so a test can open a fresh one after the first
    // has closed.
    form = std::make_shared<InitialAccountSetupVC>();
    tabs().presentModalViewController(form, false);
    form->view();
    form->viewDidAppear(false);
  }
  // Types the pair and presses Return in the password field.
  void submit(const std::string& name, const std::string& password) {
    form->usernameValue()->setText(name);
    EXPECT_TRUE(form->textFieldShouldReturn(*form->usernameValue()));
    form->passwordValue()->setText(password);
    // The result is not checked, because submit serves names the form refuses as well as pairs
    // that start an exchange.
    form->textFieldShouldReturn(*form->passwordValue());
  }
  bool isOpen() { return tabs().modalViewController() == form; }
  int storedAccounts() {
    // Counts through a new handler, so the number comes from the stored accounts and not from
    // anything the form holds.
    DBHandlerUpdate handler;
    return static_cast<int>(handler.loadAccounts().size());
  }
  static std::vector<std::shared_ptr<platform::ui::AlertView>> alertsTitled(const std::string& title) {
    std::vector<std::shared_ptr<platform::ui::AlertView>> found;
    // Only alerts still on screen are searched, so one that has been dismissed no longer counts.
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) {
      if (alert->title() == title) found.push_back(alert);
    }
    return found;
  }
  // The shared state's idea of the active account.
  std::string activeState() {
    // Joins name, password, mention string, saved index and active user's name with bars. One
    // comparison of the whole string then catches any single part that was not restored.
    return delegate->activeUsername().value_or("(unset)") + "|" + delegate->activePassword() + "|" +
           delegate->myMentionString().value_or("(unset)") + "|" + std::to_string(delegate->savedAccount()) + "|" +
           (delegate->activeUser() ? delegate->activeUser()->username().text() : "(none)");
  }

  std::shared_ptr<InitialAccountSetupVC> form;
};

TEST_F(AccountFormTest, TheDemoAccountSignsInWithItsPassword) {
  launchSignedIn({"ann", "bob"});
  const auto& demo = service.demoAccounts().at(0);
  openForm();
  EXPECT_TRUE(form->usernameValue()->isFirstResponder());
  EXPECT_TRUE(form->cancel()->isEnabled());
  submit(demo.screenName, demo.password);
  // Save is off while the attempt runs, which keeps a second one from being started with it.
  // Cancel stays on because another account exists to return to.
  EXPECT_FALSE(form->save()->isEnabled());
  EXPECT_TRUE(form->cancel()->isEnabled());
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  // While the attempt runs the typed pair is active.
  EXPECT_EQ(delegate->activeUsername(), demo.screenName);
  EXPECT_EQ(delegate->activePassword(), demo.password);

  // The form closes itself on success, so its closing is the signal to wait for.
  ASSERT_TRUE(realTime.runUntil([&] { return !isOpen(); }, 30));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  const std::string row = storedRow(demo.screenName);
  EXPECT_NE(row.find("oauth_token="), std::string::npos) << row;
  EXPECT_NE(row.find("screen_name=" + demo.screenName), std::string::npos) << row;
  // The row reads token text, password, then 1, parted by bars. The first bar ends the token text,
  // so everything from there on must be the password and the flag.
  EXPECT_EQ(row.substr(row.find('|')), "|" + demo.password + "|1");
  EXPECT_EQ(row.substr(0, row.find('|')), form->currentTokenString());
  EXPECT_EQ(storedAccounts(), 3);
  // Ann and bob hold indexes 0 and 1, so the new account is saved at 2, the third of the three
  // stored.
  EXPECT_EQ(activeState(), demo.screenName + "|" + demo.password + "|@" + demo.screenName + "|2|" + demo.screenName);
  EXPECT_EQ(defaults().integerForKey("next_cursor_" + demo.screenName), -1);
  EXPECT_EQ(delegate->recentDataBelongsTo(), demo.screenName);
  EXPECT_FALSE(delegate->noAccountsSet());
  // The follow prompt comes once for the account.
  EXPECT_EQ(alertsTitled("Follow @Veltrin").size(), 1u);
  EXPECT_EQ(defaults().integerForKey("didCheckFollow" + demo.screenName), 1);
  // With the flag stored for this name, asking again adds no second prompt.
  delegate->followVeltrin();
  EXPECT_EQ(alertsTitled("Follow @Veltrin").size(), 1u);
}

TEST_F(AccountFormTest, TheFirstAccountCannotBeSkippedAndLoadsTheTabs) {
  launchSignedIn({});
  ASSERT_TRUE(delegate->noAccountsSet());
  const auto& demo = service.demoAccounts().at(0);
  openForm();
  form->setDelegate2(delegate);
  // With no account stored there is nothing to go back to, so Cancel must stay off before, during
  // and after a failed attempt.
  EXPECT_FALSE(form->cancel()->isEnabled());
  submit(demo.screenName, "not the password");
  EXPECT_FALSE(form->cancel()->isEnabled());
  ASSERT_TRUE(realTime.runUntil([&] { return !form->isAttemptRunning(); }, 30));
  EXPECT_FALSE(form->cancel()->isEnabled());
  EXPECT_TRUE(form->save()->isEnabled());
  // Hidden beforehand, so that finding the tabs visible at the end proves the successful sign-in
  // showed them.
  tabs().view()->setHidden(true);
  submit(demo.screenName, demo.password);
  ASSERT_TRUE(realTime.runUntil([&] { return !form->isAttemptRunning(); }, 30));
  EXPECT_FALSE(delegate->noAccountsSet());
  EXPECT_EQ(delegate->activeUsername(), demo.screenName);
  EXPECT_EQ(delegate->savedAccount(), 0);
  EXPECT_FALSE(tabs().view()->isHidden());  // told to show the tabs
}

TEST_F(AccountFormTest, ARefusalBringsThePreviousAccountBack) {
  launchSignedIn({"ann"});
  const std::string before = activeState();
  const auto& demo = service.demoAccounts().at(0);
  openForm();
  struct Attempt {
    const char* label;
    std::string name;
    std::string password;
  };
  // Each of these pairs gets past the form's own name check, as the running attempt shows, and is
  // refused by the service. That includes the leading @, the overlong name and the empty password.
  const std::vector<Attempt> attempts = {
      {"wrong password", demo.screenName, "wrong"},
      {"unknown name", "nobody_here", "x"},
      {"leading @ is sent as typed", "@" + demo.screenName, demo.password},
      {"300 characters", std::string(300, 'a'), "x"},
      {"empty password", demo.screenName, ""},
  };
  // The attempts share one open form, so each also shows that the refusal before it left the form
  // usable.
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.label);
    submit(a.name, a.password);
    ASSERT_TRUE(form->isAttemptRunning());
    ASSERT_TRUE(realTime.runUntil([&] { return !form->isAttemptRunning(); }, 30));
    EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());  // "Login Failed"
    EXPECT_EQ(activeState(), before);
    EXPECT_EQ(storedAccounts(), 1);
    EXPECT_TRUE(form->save()->isEnabled());
    EXPECT_TRUE(form->cancel()->isEnabled());
    EXPECT_TRUE(isOpen());
    // Runs out the notice's time, so the next pass cannot mistake this notice for its own.
    realTime.advance(InitialAccountSetupVC::kNoticeSeconds);
    EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  }
}

TEST_F(AccountFormTest, AFailedProfileReadShowsItsErrorAndBringsThePreviousAccountBack) {
  launchSignedIn({"ann"});
  const std::string before = activeState();
  const auto& demo = service.demoAccounts().at(0);
  openForm();
  submit(demo.screenName, demo.password);
  // A token for a user the service does not know: the profile read signed with it fails.
  const std::string token = "oauth_token=t&oauth_token_secret=s&screen_name=nobody_known";
  // Hands the form a token directly while the submitted attempt is still running, which takes it
  // straight to the profile read.
  form->storeCachedTwitterXAuthAccessTokenString(token, "nobody_known");
  // Until the profile arrives a provisional user stands in, with the token's name, the fixed name
  // "test" and the token text. The failed read must remove it again.
  ASSERT_NE(delegate->activeUser(), nullptr);
  EXPECT_EQ(delegate->activeUser()->username().text(), "nobody_known");
  EXPECT_EQ(delegate->activeUser()->name().text(), "test");
  EXPECT_EQ(delegate->activeUser()->token_info().text(), token);
  ASSERT_TRUE(realTime.runUntil([&] { return !form->isAttemptRunning(); }, 30));
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(activeState(), before);
  // Neither the token's name nor the typed one may be stored.
  EXPECT_EQ(storedRow("nobody_known"), "(none)");
  EXPECT_EQ(storedRow(demo.screenName), "(none)");
  EXPECT_TRUE(form->save()->isEnabled());
  EXPECT_TRUE(isOpen());
  realTime.advance(InitialAccountSetupVC::kNoticeSeconds);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(AccountFormTest, NamesThatAreNotScreenNamesAreRefusedBeforeAnyRequest) {
  launchSignedIn({"ann"});
  const std::string before = activeState();
  openForm();
  // Email address, empty text, inner and leading spaces, a trailing newline, quotes, Hebrew
  // letters and an emoji all get the same message.
  for (const std::string& name : {std::string("ann@example.com"), std::string(""), std::string("two words"),
                                  std::string(" ann"), std::string("ann\n"), std::string("\"quoted\""),
                                  std::string("שלום"), std::string("🎉")}) {
    SCOPED_TRACE(name);
    submit(name, "secret");
    auto refused = alertsTitled("");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->message(), "Please use your Twitter username, not your email address.");
    EXPECT_EQ(refused[0]->buttonTitles(), std::vector<std::string>{"OK"});
    // Dismisses the alert, since the next pass expects exactly one on screen.
    refused[0]->tapButton(0);
    EXPECT_FALSE(form->isAttemptRunning());
    // The engine is still null after every pass, so no name got as far as an exchange.
    EXPECT_EQ(form->twitterEngine(), nullptr);
    EXPECT_EQ(activeState(), before);
    EXPECT_TRUE(isOpen());
  }
}

TEST_F(AccountFormTest, AStoredNameClosesTheFormWithoutARequest) {
  launchSignedIn({"ann", "bob"});
  const std::string before = activeState();
  openForm();
  // The password is not bob's, yet the form closes: a stored name is recognised before the
  // password matters.
  submit("bob", "whatever");
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(form->twitterEngine(), nullptr);
  EXPECT_EQ(activeState(), before);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  // The comparison is case-sensitive: another case goes on to the service.
  openForm();
  submit("Bob", "whatever");
  EXPECT_TRUE(form->isAttemptRunning());
  // Ends the attempt just started, so that it does not run on past the test.
  form->dismissView();
}

TEST_F(AccountFormTest, ClosingMidExchangeCancelsItAndRestoresTheAccount) {
  launchSignedIn({"ann"});
  const std::string before = activeState();
  const auto& demo = service.demoAccounts().at(0);
  openForm();
  submit(demo.screenName, demo.password);
  ASSERT_TRUE(form->isAttemptRunning());
  // Held weakly, so that after the reset below it shows whether the tabs or the cancelled exchange
  // still own the form.
  std::weak_ptr<InitialAccountSetupVC> closed = form;
  form->dismissView();
  EXPECT_FALSE(isOpen());
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_EQ(activeState(), before);
  // Must be read before the reset, while the form and its engine still exist.
  EXPECT_EQ(form->twitterEngine()->fetcher(), nullptr);
  form.reset();
  EXPECT_TRUE(closed.expired());
  // A whole exchange after it: the cancelled one had every chance to answer, and nothing heard it.
  XAuthSignIn::Outcome later = XAuthSignIn::exchange(demo.screenName, demo.password, 30);
  EXPECT_TRUE(later.succeeded()) << later.errorDetail;
  EXPECT_EQ(activeState(), before);
  EXPECT_EQ(storedRow(demo.screenName), "(none)");
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(AccountFormTest, TheContainerFollowsTheOrientation) {
  launchSignedIn({"ann"});
  openForm();
  using platform::ui::Device;
  EXPECT_TRUE(form->shouldAutorotateToInterfaceOrientation(Device::LandscapeLeft));
  delegate->rotateMode = 1;
  EXPECT_TRUE(form->shouldAutorotateToInterfaceOrientation(Device::LandscapeRight));
  form->willAnimateRotationToInterfaceOrientation(Device::LandscapeRight, 0.3);
  // The container keeps its width of 768, and on a screen 1024 wide that leaves (1024 - 768) / 2 =
  // 128 on either side.
  EXPECT_EQ(form->container()->frame(), platform::ui::Rect(128, 20, 768, 357));
  EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 1);
  form->willAnimateRotationToInterfaceOrientation(Device::PortraitUpsideDown, 0.3);
  EXPECT_EQ(form->container()->frame(), platform::ui::Rect(0, 100, 768, 357));
  EXPECT_EQ(VeltrinHDAppDelegate::getCurrentOrientation(), 0);
  // Face up is neither portrait nor landscape, so the container keeps the frame from the rotation
  // before it.
  form->willAnimateRotationToInterfaceOrientation(Device::FaceUp, 0.3);
  EXPECT_EQ(form->container()->frame(), platform::ui::Rect(0, 100, 768, 357));
  EXPECT_FALSE(form->cachedTwitterXAuthAccessTokenStringForUsername("ann").has_value());
  // A space becomes %20 and not a plus sign, and é is escaped as its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(InitialAccountSetupVC::urlEncodeValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

// What a person types shows in the form's type size, its captions' font: the typed capitals stand on the
// drawn field as tall and as wide as the same letters drawn in that font.
TEST_F(AccountFormTest, TypedTextShowsInTheCaptionsFont) {
  launchSignedIn({"ann"});
  openForm();
  std::shared_ptr<platform::ui::Label> caption;
  // The caption is found by its text, so changing that wording makes the assertion below fail.
  for (const auto& view : form->container()->subviews())
    if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view); label && label->text() == "Username") caption = label;
  ASSERT_TRUE(caption);
  const std::string typed = "HELLO";
  auto& name = *form->usernameValue();
  ASSERT_TRUE(platform::ui::TestDriver::tap(name));
  ASSERT_TRUE(platform::ui::TestDriver::type(name, typed));
  ASSERT_TRUE(platform::ui::TestDriver::tap(*form->passwordValue()));  // the caret moves on
  platform::display::ViewRenderer renderer;
  const auto with = renderer.renderToImage(name);
  name.setText("");
  // The placeholder has to go as well: an emptied field would show it, and its letters would count
  // in the difference between the two pictures.
  name.setPlaceholder("");
  const auto without = renderer.renderToImage(name);
  // Only pixels that differ between the two pictures count as ink, which leaves out the field's
  // border and background.
  const auto drawn = InkMask::difference(with, without, name.bounds()).inkBounds();

  platform::graphics::GraphicsContext context({300, 60});
  platform::graphics::StringDrawing::drawAtPoint(context, typed, {0, 0}, caption->font());
  const auto expected = InkMask::opaque(context.makeImage(), {0, 0, 300, 60}).inkBounds();
  // Without ink in the reference, the two comparisons below would prove nothing.
  ASSERT_GT(expected.height(), 0);
  EXPECT_NEAR(drawn.height(), expected.height(), 1.0);
  EXPECT_NEAR(drawn.width(), expected.width(), 2.0);
}

// Every caption of the form reads against the linen it is drawn on, and the container sits centred on a
// whole screen of either width.
TEST_F(AccountFormTest, TheCaptionsReadOnTheLinenAndTheContainerIsCentred) {
  launchSignedIn({"ann"});
  openForm();
  auto linen = BundleImages::named("backLinenDark.png");
  ASSERT_GT(linen.pixelWidth(), 0);
  double sum = 0;
  int count = 0;
  for (int y = 0; y < linen.pixelHeight(); ++y)
    for (int x = 0; x < linen.pixelWidth(); ++x, ++count) {
      auto p = linen.pixel(x, y);
      sum += relativeLuminance(p.r / 255.0, p.g / 255.0, p.b / 255.0);
    }
  // The linen is a texture, so its mean luminance over every pixel stands for the background.
  const double background = sum / count;
  int captions = 0;
  for (const auto& view : form->container()->subviews()) {
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(view);
    if (!label) continue;
    ++captions;
    EXPECT_GE(contrastRatio(relativeLuminance(label->textColor()), background), 3.0) << label->text();
  }
  // Keeps the test from passing because the loop found no captions to measure.
  EXPECT_GT(captions, 0);
  for (double width : {768.0, 1024.0}) {
    // Setting the view's frame alone must recentre the container, with no rotation call: its
    // middle belongs at 384 for 768 and at 512 for 1024.
    form->view()->setFrame(platform::ui::Rect(0, 0, width, 700));
    const auto frame = form->container()->frame();
    EXPECT_EQ(frame.origin.x + frame.size.width / 2, width / 2) << width;
  }
}

}  // namespace
}  // namespace veltrin::testing
