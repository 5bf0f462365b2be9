// A selection of the home tab gives the home pane's page its delegate back.
#include <gtest/gtest.h>

#include "Classes/timeline/TimeLineView.h"
#include "RealTabsTest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/WebViewDelegate.h"

namespace veltrin::testing {
namespace {

struct Borrower : platform::ui::WebViewDelegate {};

using HomeTabSelectionTest = RealTabsTest;

TEST_F(HomeTabSelectionTest, ATapOnTheHomeTabTakesThePanesPageBackFromTheScreenThatBorrowedIt) {
  launchSignedIn({"ann"});
  auto home = std::dynamic_pointer_cast<TimeLineView>(tabs().viewControllers().at(0));
  ASSERT_NE(home, nullptr);
  home->view();
  ASSERT_TRUE(home->tweetContent);
  auto borrower = std::make_shared<Borrower>();
  home->tweetContent->setDelegate(borrower);
  ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), 1));
  EXPECT_EQ(home->tweetContent->delegate(), borrower.get()) << "another tab leaves it as it is";
  clock.advance(1);  // a later tap, not a double tap with its mark-all sheet
  ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), 0));
  EXPECT_EQ(home->tweetContent->delegate(), static_cast<platform::ui::WebViewDelegate*>(home.get()));
  EXPECT_TRUE(platform::ui::ActionSheet::visibleSheets().empty());
}

}  // namespace
}  // namespace veltrin::testing
