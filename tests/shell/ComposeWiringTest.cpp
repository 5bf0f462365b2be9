// The composer in the program: the launch URL, the home tab's compose and drafts buttons and the media
// screens' "Tweet Link" open the real composer, which reads the shell through its adapter.
#include "ShellTestSupport.h"

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/services/MediaAppServices.h"
#include "Classes/shell/HomeTabScreen.h"
#include "Classes/shell/ScreenMakers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

// Each test seeds the account "ann" and its settings, starts the program itself, then drives it
// from outside by a launch URL, by taps on controls found in the window, or by a call on the media
// delegate. What comes back is cast to the concrete composer or drafts class, so a substitute
// screen gives null and stops the test. The helpers read the running program's window and tabs, so
// they are of use only after a launch.
class ComposeWiringTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    installScreenMakers(ShellScreens::current());
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
  }
  std::shared_ptr<HomeTabScreen> home() {
    return std::dynamic_pointer_cast<HomeTabScreen>(tabs().viewControllers().at(0));
  }
  // Taps a control of the window, found by what it shows.
  bool tap(const ControlFinder::Query& control) { return ControlFinder::find(*delegate->window(), control).tap(); }
  static ControlFinder::Query compose() { return ControlFinder::Query::accessibilityLabel("Compose"); }
  static ControlFinder::Query draftsButton() { return ControlFinder::Query::image("draftsicon.png"); }
  // Null means either that nothing is presented or that something else is. The presenter matters:
  // the launch URL presents over the tab controller, the compose button over the home tab itself.
  std::shared_ptr<ComposeView> presentedComposer(platform::ui::ViewController& over) {
    return std::dynamic_pointer_cast<ComposeView>(over.modalViewController());
  }
};

TEST_F(ComposeWiringTest, TheLaunchURLOpensTheComposerWithItsTextAsAPageSheet) {
  launchWithURL("veltrincompose://Hello%20world");
  auto composer = presentedComposer(tabs());
  ASSERT_NE(composer, nullptr);
  // The text arrives percent-decoded: "Hello%20world" in the address becomes "Hello world".
  EXPECT_EQ(composer->textPassed(), "Hello world");
  EXPECT_EQ(composer->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
  ASSERT_NE(ComposeAppServices::getDelegate(), nullptr);
  EXPECT_EQ(ComposeAppServices::getDelegate()->activeUsername(), "ann");
}

// The home composers have no delegate: the post shows at the home timeline's next refresh. The drafts
// popover points at the drafts button.
TEST_F(ComposeWiringTest, TheHomeTabOpensTheComposerAndTheDraftsPopoverFromItsButton) {
  launch();
  auto tab = home();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tap(compose()));
  auto composer = presentedComposer(*tab);
  ASSERT_NE(composer, nullptr);
  EXPECT_TRUE(composer->delegate().expired());
  // Taken off so that the composer read after the draft is picked cannot be this one.
  tab->dismissModalViewControllerAnimated(false);

  // The draft is stored under "ann", the seeded account, so that the list has exactly one row for
  // her. The "bob" and 42 stored with it are what the reopened composer's isReply() check rests
  // on.
  delegate->dbHandler()->storeDraftForAccount(1, "a saved reply", std::string("bob"), 42, {}, {}, "ann");
  ASSERT_TRUE(tap(draftsButton()));
  auto popovers = platform::ui::Popover::visiblePopovers();
  ASSERT_EQ(popovers.size(), 1u);
  const auto button = ControlFinder::find(*delegate->window(), draftsButton()).frameInWindow();
  // Only the button's centre has to lie in the anchor, so the anchor may differ from the button's
  // exact frame.
  EXPECT_TRUE(popovers[0]->anchorInWindow().contains({button.midX(), button.midY()}));
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popovers[0]->contentViewController());
  ASSERT_NE(navigation, nullptr);
  auto drafts = std::dynamic_pointer_cast<DraftsViewController>(navigation->topViewController());
  ASSERT_NE(drafts, nullptr);
  drafts->view();
  ASSERT_EQ(drafts->drafts().size(), 1u);
  // Picking the row must do two things: close the popover and present the composer over the home
  // tab.
  drafts->didSelectRow(*drafts->tableView(), {0, 0});
  EXPECT_FALSE(popovers[0]->isPopoverVisible());
  auto reopened = presentedComposer(*tab);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(reopened->isDraft());
  EXPECT_TRUE(reopened->isReply());
  EXPECT_TRUE(reopened->delegate().expired());
  tab->dismissModalViewControllerAnimated(false);

  ASSERT_TRUE(tap(draftsButton()));
  ASSERT_EQ(platform::ui::Popover::visiblePopovers().size(), 1u);
  ASSERT_TRUE(tap(draftsButton()));
  EXPECT_TRUE(platform::ui::Popover::visiblePopovers().empty()) << "a second tap closes the popover";
}

TEST_F(ComposeWiringTest, TweetLinkFromTheMediaScreensIsTheRealComposer) {
  launch();
  // Nothing is presented here: the delegate only hands back a screen, and the cast shows which
  // class it is.
  auto screen = MediaAppServices::getDelegate()->makeComposeView("http://example.com/a");
  auto composer = std::dynamic_pointer_cast<ComposeView>(screen);
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->textPassed(), "http://example.com/a");
}

}  // namespace
}  // namespace veltrin::testing
