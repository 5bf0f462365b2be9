// Keys from a real keyboard on a real window, at xdotool's fastest: they land in the field clicked just
// before them (Home's filter bar, the account form, the Search tab's field, the composer), Esc in Home's filter bar does what its Cancel does, and while the composer's sheet is up
// Tab moves only among its own fields, so nothing typed or selected reaches the screen under it.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using KeyboardEndToEndTest = WindowedEndToEndFixture;

TEST_F(KeyboardEndToEndTest, KeysLandInTheFieldClickedAndStayInsideAPresentedSheet) {
  auto child = startChild("keys-by-hand", "tweetsToLoad=20,split=1",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "filter text "), "quickfilter on 1 cancel 1");
  EXPECT_EQ(expectLine(*child, "escape text "), "'' on 0 cancel 0 editing 0");
  EXPECT_EQ(expectLine(*child, "account form "), "veltrin_quick|s3cret-words");
  EXPECT_EQ(expectLine(*child, "search text "), "quick search");
  EXPECT_EQ(expectLine(*child, "composer text "), "typed at full speed");
  const std::string all = "typed at full speed and more";
  EXPECT_EQ(expectLine(*child, "tabbed text "),
            all + " selected " + std::to_string(all.size()) + " responder in the sheet");
  EXPECT_EQ(expectLine(*child, "under "), "filter '' selection '' keyboard not in the page");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
