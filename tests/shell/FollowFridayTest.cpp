// The Follow-Friday prefix as a person meets it: opened from Settings, the field shows what is stored;
// what was typed there is kept on the way back, shows at the next opening, and leads the names the
// composer's "Random #FF" inserts.
#include <array>
#include <cstdlib>

#include "Classes/compose/AllContacts.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/FFViewController.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/store/UserAccount.h"
#include "SettingsByFingerTest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/display/Screenshot.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "support/ResetDefaults.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

class FollowFridayTest : public SettingsByFingerTest {
 protected:
  // The "Follow Friday" row of the list, then the screen as the window draws it.
  std::shared_ptr<FFViewController> openFollowFriday(platform::ui::NavigationController& navigation) {
    auto list = std::dynamic_pointer_cast<SettingsViewController>(navigation.topViewController());
    if (!list || !TestDriver::selectRow(*list->tableView(), IndexPath::forRow(0, 3))) return nullptr;
    clock.advance(1);
    TestDriver::layoutAndDisplayWindows();
    return std::dynamic_pointer_cast<FFViewController>(navigation.topViewController());
  }
  std::string storedPrefix() {
    veltrin::testing::resetStandardUserDefaults();
    return defaults().stringForKey(SettingsKeys::followfriday);
  }
};

TEST_F(FollowFridayTest, ThePrefixShowsIsKeptOnTheWayBackAndLeadsTheRandomNames) {
  launch();
  ASSERT_EQ(storedPrefix(), "#FF");
  auto navigation = openSettings();
  ASSERT_TRUE(navigation);
  auto ff = openFollowFriday(*navigation);
  ASSERT_TRUE(ff);
  auto field = ff->usernameValue();
  ASSERT_TRUE(field) << "the prefix row was not drawn";
  EXPECT_EQ(field->text(), "#FF");

  // Back without typing keeps the prefix; typed text is kept without Return.
  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  EXPECT_EQ(storedPrefix(), "#FF");
  ff = openFollowFriday(*navigation);
  ASSERT_TRUE(ff && ff->usernameValue());
  field = ff->usernameValue();
  EXPECT_EQ(field->text(), "#FF");
  ASSERT_TRUE(TestDriver::clear(*field));
  ASSERT_TRUE(TestDriver::type(*field, "#FollowFriday"));
  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  EXPECT_EQ(storedPrefix(), "#FollowFriday");
  ff = openFollowFriday(*navigation);
  ASSERT_TRUE(ff && ff->usernameValue());
  EXPECT_EQ(ff->usernameValue()->text(), "#FollowFriday");
  platform::ui::Popover::visiblePopovers().front()->dismissPopoverAnimated(false);

  // The composer's friends picker puts the prefix before the names it draws.
  defaults().setInteger(2, SettingsKeys::ffnumber);
  defaults().setInteger(0, AllContacts::cursorKey("ann"));
  for (const char* name : {"bob", "cy", "dee"}) {
    delegate->dbHandler()->storeContact(
        UserAccount(Value(platform::foundation::Decimal{std::to_string(std::hash<std::string>{}(name) % 1000000)}), name,
                    std::string(name) + " N", "", "", "", platform::graphics::Image(), "", 0, "", "", 1, 2, 3, 4, "", 0),
        "ann");
  }
  ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel("Compose")));
  auto composer = std::dynamic_pointer_cast<ComposeView>(tabs().viewControllers().at(0)->modalViewController());
  ASSERT_TRUE(composer);
  clock.advance(1);
  TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(tap(ControlFinder::Query::image("contactsCompose.png")));
  clock.advance(1);
  TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(tap(ControlFinder::Query::title("Random #FF")));
  const std::string text = composer->TweetText()->text();
  EXPECT_EQ(text.rfind("#FollowFriday @", 0), 0u) << text;
  int names = 0;
  for (std::size_t at = text.find(" @"); at != std::string::npos; at = text.find(" @", at + 1)) ++names;
  EXPECT_EQ(names, 2) << text;
}

// The field's clear button, always shown while it holds text, clears it at a tap: the prefix's ink and the
// button go from the drawn field, its placeholder shows, and going back stores the empty prefix.
TEST_F(FollowFridayTest, TheClearButtonEmptiesThePrefix) {
  launch();
  auto navigation = openSettings();
  ASSERT_TRUE(navigation);
  auto ff = openFollowFriday(*navigation);
  ASSERT_TRUE(ff && ff->usernameValue());
  auto field = ff->usernameValue();
  ASSERT_EQ(field->text(), "#FF");
  const auto button = field->clearButtonRect();
  ASSERT_FALSE(button.isEmpty()) << "no clear button beside the prefix";
  const auto buttonInWindow = field->convertRectToView(button, nullptr);
  const auto fieldInWindow = field->convertRectToView(field->bounds(), nullptr);
  // How many pixels of `area` (in the window) are drawn in a colour near `rgb`.
  auto drawn = [&](const platform::graphics::Rect& area, std::array<double, 3> rgb) {
    TestDriver::layoutAndDisplayWindows();
    const auto screen = platform::display::Screenshot::capture("9:41");
    auto close = [](int value, double expected) { return std::abs(value - int(expected * 255)) <= 12; };
    int count = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
      for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
        const auto pixel = screen.pixel(x, y);
        count += close(pixel.r, rgb[0]) && close(pixel.g, rgb[1]) && close(pixel.b, rgb[2]);
      }
    }
    return count;
  };
  const std::array<double, 3> prefixInk = {0.32156, 0.4, 0.5686}, buttonGrey = {0.7, 0.7, 0.7};
  ASSERT_GT(drawn(fieldInWindow, prefixInk), 0);
  ASSERT_GT(drawn(buttonInWindow, buttonGrey), 0);

  platform::display::TouchTranslator finger;
  const platform::graphics::Point middle{buttonInWindow.midX(), buttonInWindow.midY()};
  const double now = platform::foundation::Clock::now();
  finger.press(middle, now, 1);
  finger.release(middle, now);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(drawn(fieldInWindow, prefixInk), 0);
  EXPECT_EQ(drawn(buttonInWindow, buttonGrey), 0);
  // The placeholder shows in the placeholder's grey.
  EXPECT_GT(drawn(fieldInWindow, buttonGrey), 0);

  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  EXPECT_EQ(storedPrefix(), "");
  platform::ui::Popover::visiblePopovers().front()->dismissPopoverAnimated(false);
}

}  // namespace
}  // namespace veltrin::testing
