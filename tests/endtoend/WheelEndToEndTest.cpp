// The mouse wheel on a real window: Home and Mentions, wheeled to the end of their list with the X server's
// wheel buttons, load their older page once the wheel stops there, and its rows show in the window as the
// program draws them.
#include <fstream>

#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using WheelEndToEndTest = WindowedEndToEndFixture;

TEST_F(WheelEndToEndTest, TheWheelStoppingAtTheEndOfHomeAndMentionsLoadsTheirOlderPage) {
  auto child = startChild("wheel-to-older-pages", "tweetsToLoad=20,refreshMode=5,split=1",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "home "), "older rows drawn");
  EXPECT_EQ(expectLine(*child, "mentions "), "older rows drawn");
  expectCleanExit(*child);
}

// The wheel, the pane's Next clicked while the wheel's scroll still holds the list, then the wheel on to
// the end: Next's scroll ends cleanly, the rows it brings show their avatars, and at the end the older page
// comes and the avatars of the rows there.
TEST_F(WheelEndToEndTest, TheWheelAroundThePanesNextLeavesNothingStuck) {
  auto child = startChild("wheel-around-next", "tweetsToLoad=20,refreshMode=6,split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "next "), "during the wheel");
  EXPECT_EQ(expectLine(*child, "after next "), "avatars shown");
  EXPECT_EQ(expectLine(*child, "older page "), "came");
  EXPECT_EQ(expectLine(*child, "at the end "), "avatars shown");
  expectCleanExit(*child);
}

// The wheel, then a pull by hand down past the list's top: its refresh puts the new rows above, and the
// rows in view stay where the pull left them.
TEST_F(WheelEndToEndTest, ARefreshAfterTheWheelKeepsTheRowsInView) {
  const std::string postedFile = childHome_.path() + "/posted";
  auto more = windowedChild();
  more.emplace_back("VELTRIN_E2E_POSTED_FILE", postedFile);
  auto child = startChild("wheel-then-refresh", "tweetsToLoad=20,refreshMode=6,split=1", more);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "scrolled"), "");
  EXPECT_EQ(post(3, "above the wheel").size(), 3u);
  { std::ofstream(postedFile) << "posted\n"; }
  EXPECT_EQ(expectLine(*child, "refreshed with "), "3 new");
  EXPECT_EQ(expectLine(*child, "rows in view "), "stayed");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
