// A place on a desktop whose position service gives none: the configured "LocationFallback" is where the
// person is, so the composer's pin takes it and the post carries it to the service.
#include <gio/gio.h>

#include "Classes/compose/ComposeView.h"
#include "DemoShellTest.h"
#include "platform/display/DesktopLocation.h"
#include "platform/ui/TextView.h"
#include "support/CommandOutput.h"
#include "support/DBusFixture.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::TestDriver;

class PlacedPostWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    if (HasFatalFailure()) return;
    // A system bus of our own on which no position service runs.
    std::string error;
    ASSERT_TRUE(systemBus.start(&error)) << error;
    platform::display::DesktopLocation::install();
  }
  void TearDown() override {
    platform::display::DesktopLocation::uninstall();
    DemoShellTest::TearDown();
  }
  bool tap(const ControlFinder::Query& control) { return ControlFinder::find(*delegate->window(), control).tap(); }
  // The bus answers through GLib, the program through its run loop: both turn until `done` holds.
  bool turnUntil(const std::function<bool()>& done, double seconds = 30) {
    for (double waited = 0; waited < seconds; waited += 0.01) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (realTime.runUntil(done, 0.01)) return true;
    }
    return done();
  }
  std::string stored(const std::string& sql) {
    return commandOutput("sqlite3 '" + service.dataFolder() + "/data/service.db' \"" + sql + "\" 2>&1");
  }

  DBusFixture systemBus{DBusFixture::Bus::System};
};

TEST_F(PlacedPostWiringTest, ThePinTakesTheConfiguredPlaceAndTheServiceStoresIt) {
  defaults().setObject(Value("52.52,13.405"), platform::display::DesktopLocation::kFallbackKey);
  launchAsDemo();
  ASSERT_TRUE(tap(ControlFinder::Query::accessibilityLabel("Compose")));
  auto composer = std::dynamic_pointer_cast<ComposeView>(tabs().viewControllers().at(0)->modalViewController());
  ASSERT_TRUE(composer);
  realTime.advance(1);
  TestDriver::layoutAndDisplayWindows();
  const std::string text = "posted from the configured place";
  ASSERT_TRUE(TestDriver::type(*composer->TweetText(), text));

  ASSERT_TRUE(tap(ControlFinder::Query::image("geoTagCompose.png")));
  ASSERT_TRUE(turnUntil([&] { return composer->isGeoTagged(); })) << "the pin took no place";
  EXPECT_EQ(composer->lat(), "52.52");
  EXPECT_EQ(composer->longt(), "13.405");
  TestDriver::layoutAndDisplayWindows();
  EXPECT_TRUE(ControlFinder::find(*delegate->window(), ControlFinder::Query::image("geoTagCompose2.png")))
      << "the pin does not show the place taken";

  ASSERT_TRUE(tap(ControlFinder::Query::title("Send")));
  ASSERT_TRUE(turnUntil([&] { return tabs().viewControllers().at(0)->modalViewController() == nullptr; }))
      << "the post did not go";
  EXPECT_EQ(stored("select lat, lon from statuses where text = '" + text + "'"), "52.52|13.405");
}

}  // namespace
}  // namespace veltrin::testing
