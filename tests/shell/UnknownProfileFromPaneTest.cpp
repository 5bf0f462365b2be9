// A name in a status of Home's pane that the service does not know, followed from the pane's page: the
// profile sheet says "Loading..." with the name while the service is asked, and the service's refusal
// shows over the sheet.
#include <gtest/gtest.h>

#include "Classes/profiles/ProfileLarge.h"
#include "DemoShellTest.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {
namespace {

class UnknownProfileFromPaneTest : public DemoShellTest {
 protected:
  // Whether `label` shows `text` in the program's window.
  static bool drawnWith(const std::shared_ptr<platform::ui::Label>& label, const std::string& text) {
    if (!label || label->text() != text || !label->window()) return false;
    for (const platform::ui::View* view = label.get(); view; view = view->superview())
      if (view->isHidden() || view->alpha() <= 0) return false;
    return true;
  }
};

TEST_F(UnknownProfileFromPaneTest, TheSheetSaysLoadingAndThenWhyNothingCame) {
  const std::string nobody = "alice_nobody";
  launchAsDemo();
  postElsewhere("Has anyone seen @" + nobody + " lately");
  auto home = tabScreen<HomeTabScreen>();
  home->getTimeline();
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  settleNotices();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*home->tableView, {0, 0}));
  ASSERT_NE(home->activeStatus->tweetText().text().find(nobody), std::string::npos) << "the post is not the first row";

  ASSERT_TRUE(platform::ui::ControllerTestDriver::activateLink(*home->tweetContent, "profile://" + nobody))
      << "the pane's page has no link for the name";
  auto sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(home->modalViewController());
  ASSERT_NE(sheet, nullptr) << "the name opened no sheet";
  auto profile = std::dynamic_pointer_cast<ProfileLarge>(sheet->topViewController());
  ASSERT_NE(profile, nullptr);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  EXPECT_TRUE(drawnWith(profile->name, "Loading...")) << "an empty sheet while the user is asked for";
  EXPECT_TRUE(drawnWith(profile->screenname, "@" + nobody));

  ASSERT_TRUE(realTime.runUntil([&] { return !profile->isBusy(); }, 10)) << "the service never answered";
  platform::ui::TestDriver::layoutAndDisplayWindows();
  auto notice = shownNotice(*profile->view());
  ASSERT_NE(notice, nullptr) << "no word of the refusal";
  EXPECT_FALSE(notice->text().empty());
  EXPECT_TRUE(noticeDrawnInWindow(*profile->view()));
  EXPECT_TRUE(drawnWith(profile->screenname, "@" + nobody));
}

}  // namespace
}  // namespace veltrin::testing
