// The place pin of a home row after the look is switched in the settings, as a person switches it: the
// rows the table made in the old look are reused, and their pin is drawn in the new look's ink.
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/shell/ThemeSelectViewController.h"
#include "Classes/timeline/TimeLineView.h"
#include "RealTabsTest.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/ContrastRatio.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Color;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

// Builds the status as the parsed form of a service reply, for MyStatus to read. The `geo`
// coordinates are what make this a placed row, and pinContrast expects such a row to show its pin.
Value placedStatus(std::uint64_t id) {
  Dictionary user{{"screen_name", "alice"}, {"name", "alice A."}, {"profile_image_url", "http://img/a.png"},
                  {"id_str", "42"}, {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}, {"geo_enabled", 1}};
  return Value(Dictionary{{"id_str", std::to_string(id)}, {"text", "posted from somewhere"}, {"user", std::move(user)},
                          {"created_at", "Tue Feb 02 10:00:00 +0000 2010"}, {"favorited", false}, {"source", "web"},
                          {"in_reply_to_status_id_str", nullptr},
                          {"geo", Value(Dictionary{{"coordinates", Array{Value(51.5), Value(-0.12)}}})}});
}

// Scales the 8-bit channels to 0..1, so 51 becomes 0.2, and drops the pixel's alpha.
Color colorOf(const platform::graphics::Image::RGBA& p) { return Color::fromRGBA(p.r / 255.0, p.g / 255.0, p.b / 255.0); }

// The parameter is the theme number the program starts in, 0 or 1; the test switches to the other
// one.
class RowPlacePinTest : public RealTabsTest, public ::testing::WithParamInterface<int> {
 protected:
  std::shared_ptr<TimeLineView> home() { return std::dynamic_pointer_cast<TimeLineView>(tabs().viewControllers().at(0)); }
  // Settings, Theme, then the look's row, by taps on the window.
  void chooseLook(int look) {
    auto& window = *delegate->window();
    // The settings button has a different image in each look, so it is found by the theme in force
    // before the switch.
    ASSERT_TRUE(ControlFinder::byImage(window, VeltrinHDAppDelegate::theTheme() == 1 ? "settingsicon2.png" : "settingsicon.png").tap());
    auto popovers = platform::ui::Popover::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popovers.front()->contentViewController());
    ASSERT_TRUE(navigation);
    auto list = std::dynamic_pointer_cast<SettingsViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(TestDriver::selectRow(*list->tableView(), IndexPath::forRow(0, 1)));  // "Theme"
    auto looks = std::dynamic_pointer_cast<ThemeSelectViewController>(navigation->topViewController());
    ASSERT_TRUE(looks);
    looks->view();
    // The row number doubles as the theme number, which the next check confirms.
    ASSERT_TRUE(TestDriver::selectRow(*looks->tableView(), IndexPath::forRow(look, 0)));
    ASSERT_EQ(VeltrinHDAppDelegate::theTheme(), look);
    // Closed without animation because the caller measures the row straight afterwards.
    popovers.front()->dismissPopoverAnimated(false);
  }
  // The most any pixel of the pin stands apart from the row around it (its image's clear corner).
  double pinContrast() {
    // The checks here are EXPECT, since a gtest ASSERT cannot be used in a function that returns a
    // value. A missing cell gives 0, which also fails the caller's minimum of 3.
    auto cell = home()->tableView->cellForRow(IndexPath::forRow(0, 0));
    EXPECT_TRUE(cell) << "the placed row is not on screen";
    if (!cell) return 0;
    auto pin = cell->contentView()->viewWithTagAs<platform::ui::ImageView>(10);
    EXPECT_FALSE(pin->isHidden()) << "the placed row shows no pin";
    // Layout comes before both the render and the reading of the pin's frame, so that the two
    // agree.
    TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    const auto shot = renderer.renderToImage(*delegate->window());
    // Window coordinates, used directly as pixel positions in the render.
    const auto area = pin->convertRectToView(pin->bounds(), nullptr);
    const Color around = colorOf(shot.pixel(static_cast<int>(area.minX()), static_cast<int>(area.minY())));
    // Two equal colours have a ratio of 1, so a pin drawn in the row's own colour leaves this at 1
    // and fails.
    double most = 1;
    // Edges are truncated and the far one is left out: an area from 10.5 to 24.5 is read from 10
    // to 23.
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
        most = std::max(most, contrastRatio(colorOf(shot.pixel(x, y)), around));
    return most;
  }
};

TEST_P(RowPlacePinTest, ThePinReadsOnTheRowsOfTheChosenLook) {
  const int first = GetParam(), second = 1 - GetParam();
  AccountScreens::install(ShellScreens::current());
  seedAccounts({"ann"});
  // Stored before the launch under the seeded account, so the home list can get its row without an
  // answer from the service.
  DBHandlerUpdate().storeTweet("ann", MyStatus(placedStatus(10)));
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(6, SettingsKeys::refreshMode);
  defaults().setInteger(first, SettingsKeys::theme);
  launch();
  // pinContrast reads row 0 at once, so the list must have filled first.
  ASSERT_TRUE(clock.runUntil([&] { return home()->tableView->numberOfRowsInSection(0) > 0; }, 5));
  // This first measurement also has the table build its cell in the starting look, which gives the
  // switch an old row to act on.
  EXPECT_GE(pinContrast(), 3) << "in the look the program started with";
  chooseLook(second);
  EXPECT_GE(pinContrast(), 3) << "after the switch";
}

// Runs the switch in both directions, each named after its starting look: 1 is FromLight and goes
// to 0.
INSTANTIATE_TEST_SUITE_P(Looks, RowPlacePinTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "FromLight" : "FromDark"; });

}  // namespace
}  // namespace veltrin::testing
