// The mouse wheel on a real window: Home and Mentions, wheeled to the end of their list with the X server's
// wheel buttons, load their older page once the wheel stops there, and its rows show in the window as the
// program draws them.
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

}  // namespace
}  // namespace veltrin::endtoend
