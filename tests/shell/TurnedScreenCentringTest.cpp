// What stands in the middle of the screen stays there as the screen stands: an alert shown while the
// screen lies on its side, an alert up while it turns, and the accounts screen's hint after a turn. Read
// from the screen as the renderer draws it; the turns come through the device.
#include <filesystem>
#include <fstream>

#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AccountsViewController.h"
#include "RealTabsTest.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Rect;
using platform::ui::Device;

class TurnedScreenCentringTest : public RealTabsTest {
 protected:
  static constexpr double kShade = 0.6;
  void SetUp() override {
    RealTabsTest::SetUp();
    AccountScreens::install(ShellScreens::current());
  }
  // Starts lying on its side, as the program does in a window wider than high.
  static void startOnItsSide() {
    Application::shared().setStatusBarOrientation(Device::LandscapeLeft, false, 0);
    Device::current().setOrientation(Device::LandscapeLeft);
  }
  static platform::graphics::Size screenSize() { return platform::display::Screenshot::screenSize(); }
  // Where `view` is drawn on the screen: the box of the pixels that change when it is left out, other
  // than by the shade an alert lays over everything below it.
  static Rect drawnBox(platform::ui::View& view) {
    const auto with = platform::display::Screenshot::capture("9:41");
    view.setHidden(true);
    const auto without = platform::display::Screenshot::capture("9:41");
    view.setHidden(false);
    int minX = with.pixelWidth(), minY = with.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < with.pixelHeight(); ++y) {
      for (int x = 0; x < with.pixelWidth(); ++x) {
        const auto a = with.pixel(x, y), b = without.pixel(x, y);
        auto near = [](int drawn, double below) { return std::abs(drawn - below) <= 1; };
        const bool same = a.r == b.r && a.g == b.g && a.b == b.b;
        const bool shaded = near(a.r, b.r * kShade) && near(a.g, b.g * kShade) && near(a.b, b.b * kShade);
        if (same || shaded) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    return maxX < 0 ? Rect() : Rect(minX, minY, maxX + 1 - minX, maxY + 1 - minY);
  }
  void spoilTheAccountsFile() {
    seedAccounts({"ann"});
    const std::string path = DBHandlerUpdate::accountsFilePath();
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
  }
};

TEST_F(TurnedScreenCentringTest, AnAlertSitsInTheMiddleOfTheScreenAsItStands) {
  spoilTheAccountsFile();
  startOnItsSide();
  launch();
  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  auto& alert = *alerts[0];
  ASSERT_EQ(alert.message(), VeltrinHDAppDelegate::kAccountsUnreadableMessage);
  const struct {
    const char* what;
    int turnTo;  // 0: as launched
  } cases[] = {
      {"shown on its side", 0},
      {"turned upright", Device::Portrait},
      {"turned on its other side", Device::LandscapeRight},
      {"upside down", Device::PortraitUpsideDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.turnTo) Device::current().setOrientation(c.turnTo);
    clock.advance(1);
    const auto screen = screenSize();
    const Rect box = drawnBox(alert);
    ASSERT_FALSE(box.isEmpty()) << "the alert is not drawn";
    EXPECT_NEAR(box.midX(), screen.width / 2, 1.5);
    EXPECT_NEAR(box.midY(), screen.height / 2, 1.5);
    EXPECT_EQ(box.size, alert.frame().size) << "drawn whole, inside the screen";
  }
}

TEST_F(TurnedScreenCentringTest, TheAccountsHintStaysCentredThroughTurns) {
  seedAccounts({"ann"});
  Dictionary verified;
  verified.set("ann", 1);
  defaults().setObject(Value(std::move(verified)), SettingsKeys::accUnver);
  defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults().setInteger(6, SettingsKeys::refreshMode);
  launch();
  clock.advance(1);
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(ControlFinder::byImage(*delegate->window(), "accountsicon.png").tap());
  clock.advance(1);
  auto screen = std::dynamic_pointer_cast<AccountsViewController>(
      platform::ui::ControllerTestDriver::topViewController(*delegate->window()));
  ASSERT_NE(screen, nullptr);
  auto footer = screen->tableView()->tableFooterView();
  ASSERT_NE(footer, nullptr);
  ASSERT_FALSE(footer->subviews().empty());
  auto hint = std::dynamic_pointer_cast<platform::ui::Label>(footer->subviews().front());
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(hint->text(), AccountsViewController::kFooterText);
  for (int orientation : {Device::Portrait, Device::LandscapeLeft, Device::Portrait, Device::LandscapeRight}) {
    SCOPED_TRACE(orientation);
    Device::current().setOrientation(orientation);
    clock.advance(1);
    const Rect ink = drawnBox(*hint);
    ASSERT_FALSE(ink.isEmpty()) << "the hint is not drawn";
    EXPECT_NEAR(ink.midX(), screenSize().width / 2, 3);
  }
}

}  // namespace
}  // namespace veltrin::testing
