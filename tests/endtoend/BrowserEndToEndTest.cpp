// The browser opened from a link tapped in a status, on a real window: however the status writes the
// address (in spellings the web engine rewrites, and in ones it keeps), the browser's load ends, with the
// toolbar back on Refresh, the failure notice where nothing answers (names do not resolve in the test's
// closed network) and the page where the stand-in service answers, the title line as the status wrote it;
// its Reload ends the same way. The first browser after the launch takes over the page prepared while the
// window was idle, and its failed load leaves the page blank.
#include "BrowserLinks.h"
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using BrowserEndToEndTest = WindowedEndToEndFixture;

TEST_F(BrowserEndToEndTest, ALinkTappedInAStatusLoadsInTheBrowserHoweverItsAddressIsWritten) {
  const auto links = browserLinks(service_.host());
  // The table's first link is the newest status, on top.
  for (auto link = links.rbegin(); link != links.rend(); ++link) post(1, link->address);
  firstRun();
  auto child = startChild("browser-links-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "pages "), "ready");
  for (std::size_t i = 0; i < links.size(); ++i) {
    const BrowserLink& link = links[i];
    SCOPED_TRACE(link.address);
    const std::string name = "link " + std::to_string(i);
    const std::string ended = "toolbar Refresh, notice " + std::string(link.shows.empty() ? "Failed loading page!" : "none");
    EXPECT_EQ(expectLine(*child, name + " opened: "), ended + ", title " + link.address + ", page " + link.shows);
    if (i == 0) {
      EXPECT_EQ(expectLine(*child, "first browser "), "on the prepared page");
    }
    EXPECT_EQ(expectLine(*child, name + " reloaded: "), ended + ", page " + link.shows);
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
