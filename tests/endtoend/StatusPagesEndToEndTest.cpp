// Statuses read by hand on a real window: the program signed in to the stand-in service on a private X
// server, a person's clicks on home rows and search results, and each status's text on the window's own
// pixels soon after; the pages' tag links are live.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using StatusPagesEndToEndTest = WindowedEndToEndFixture;

TEST_F(StatusPagesEndToEndTest, ATappedRowsStatusShowsOnScreenAtOnceInTheHomeAndSearchPanesAndItsTagLinkSearches) {
  firstRun();
  // The window opens sideways: the pane shows beside the list once "Split View" is on.
  auto child = startChild("status-pages-by-hand", std::string(kPagesOf50) + ",split=1",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           // The engine's own sandbox needs namespaces a test machine may not give.
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
  EXPECT_EQ(expectLine(*child, "window"), "");
  // The first row wakes the engine; every row after it shows soon after its tap.
  EXPECT_EQ(expectLine(*child, "home row 0 "), "shown");
  std::string line;
  for (line = expectLine(*child, "home "); line.rfind("row ", 0) == 0; line = expectLine(*child, "home "))
    EXPECT_TRUE(line.ends_with(" shown") || line.ends_with(" off screen")) << line;
  // The click reaches the page's view as a clicked link, and the program searches for the tag.
  EXPECT_EQ(line.rfind("link clicked hash://", 0), 0u) << line;
  EXPECT_NE(expectLine(*child, "home link searched "), "") << "the search bar holds the tag";
  EXPECT_EQ(expectLine(*child, "search row 0 "), "shown");
  for (line = expectLine(*child, "search "); line.rfind("row ", 0) == 0; line = expectLine(*child, "search "))
    EXPECT_TRUE(line.ends_with(" shown") || line.ends_with(" off screen")) << line;
  EXPECT_TRUE(line == "link none" || line.rfind("link searched ", 0) == 0) << line;
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
