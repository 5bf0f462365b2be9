// Single clicks right after a change on a real window each do what they are aimed at: a tab clicked once
// after the settings popover closed (by its button or by a tap beside it) is selected, and the browser's
// Done clicked once after its page finished loading closes it, on the prepared page and on later ones, and
// so does Done clicked once after keys typed into the page have reached it, its press not held for them. The
// first browser takes the page prepared while the window was idle, also when the pane's page came before.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using FirstClickEndToEndTest = WindowedEndToEndFixture;

TEST_F(FirstClickEndToEndTest, AClickRightAfterAPopoverClosedOrAPageLoadedIsNotSwallowed) {
  post(1, "http://" + service_.host() + "/pages/1");
  firstRun();
  // Upright, and with Home's pane beside the list from the start (its page made before the window's idle).
  for (const std::string& settings : {std::string(kPagesOf50), std::string(kPagesOf50) + ",split=1"}) {
    SCOPED_TRACE(settings);
    auto child = startChild("first-clicks", settings, windowedChild());
    EXPECT_EQ(expectLine(*child, "window"), "");
    EXPECT_EQ(expectLine(*child, "pages "), "ready");
    EXPECT_EQ(expectLine(*child, "first browser "), "on the prepared page");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(expectLine(*child, "Done after browser " + std::to_string(i) + " loaded: "), "closed") << "browser " << i;
    EXPECT_EQ(expectLine(*child, "Done after keys the page took: "), "closed");
    for (const char* how : {"its button", "a tap beside it"})
      EXPECT_EQ(expectLine(*child, std::string("tab after the settings closed by ") + how + ": "), "selected") << how;
    expectCleanExit(*child);
  }
}

}  // namespace
}  // namespace veltrin::endtoend
