/*
 * Launches the shell with the program's real screen makers and checks that the mentions, lists and
 * favourites screens sit at tabs 1, 4 and 5. The makers go in before launch so that the tabs are
 * built from them. It then checks that both service delegates hand out the program delegate's own
 * objects, and that choosing the lists tab opens its picker.
 */
#include <gtest/gtest.h>

#include "Classes/lists/ListsAppServices.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/ListsTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/variants/VariantsAppServices.h"
#include "ShellTestSupport.h"

namespace veltrin::testing {
namespace {

TEST_F(ShellTest, MentionsListsAndFavouritesFillTheirTabsAndReadTheDelegatesState) {
  installScreenMakers(ShellScreens::current());
  launch();
  const auto& screens = tabs().viewControllers();
  // Stops the test here on a wrong count, since the lines below index up to 5.
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MentionsTabScreen>(screens[1]));
  EXPECT_TRUE(std::dynamic_pointer_cast<ListsTabScreen>(screens[4]));
  EXPECT_TRUE(std::dynamic_pointer_cast<FavoritesTabScreen>(screens[5]));
  ASSERT_TRUE(VariantsAppServices::getDelegate());
  ASSERT_TRUE(ListsAppServices::getDelegate());
  // Compares addresses, not contents: an equal copy would pass a value check and then drift from
  // the delegate's state.
  EXPECT_EQ(&VariantsAppServices::getDelegate()->mentions(), &delegate->mentions());
  EXPECT_EQ(&VariantsAppServices::getDelegate()->favorites(), &delegate->favorites());
  EXPECT_EQ(&ListsAppServices::getDelegate()->userLists(), &delegate->userLists());

  // Selecting the lists tab with no list shown opens the picker (once the first sign-in's sheet, which
  // covers the tabs, has gone).
  auto lists = std::dynamic_pointer_cast<ListsTabScreen>(screens[4]);
  tabs().dismissModalViewControllerAnimated(false);
  ASSERT_TRUE(platform::ui::ControllerTestDriver::selectTab(tabs(), 4));
  ASSERT_TRUE(lists->popoverController);
  EXPECT_TRUE(lists->popoverController->isPopoverVisible());
  lists->popoverController->dismissPopoverAnimated(false);
}

}  // namespace
}  // namespace veltrin::testing
