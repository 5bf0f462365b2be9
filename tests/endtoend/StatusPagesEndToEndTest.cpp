// Statuses read by hand on a real window: the program signed in to the stand-in service on a private X
// server, a person's clicks on home rows and search results, and each status's text on the window's own
// pixels soon after, its page whole; the pages' tag links are live, and later searches typed into the
// search field after its clear button and picked from the trends show their pages whole too. A status's
// mail address reads in its detail as one mail link, which goes to the desktop's mail program, and no name.
#include <algorithm>

#include "EndToEndFixture.h"
#include "support/BoundedWait.h"
#include "support/LoopbackProcess.h"
#include "support/StandInDefaultPrograms.h"

namespace veltrin::endtoend {
namespace {

class StatusPagesEndToEndTest : public WindowedEndToEndFixture {
 protected:
  void expectRowsShown(ChildProcess& child, const std::string& where) {
    EXPECT_EQ(expectLine(child, where + "first "), "shown");
    for (int row = 1; row < 3; ++row) {
      std::string line = expectLine(child, where + "row " + std::to_string(row) + " ");
      EXPECT_TRUE(line == "shown" || line == "off screen") << line;
      if (line != "shown") break;
    }
  }
  void expectBarSearch(ChildProcess& child) {
    EXPECT_EQ(expectLine(child, "bar cleared "), "empty");
    EXPECT_NE(expectLine(child, "bar searched "), "");
    EXPECT_EQ(expectLine(child, "bar results "), "from the top");
  }
};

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
  // Without a tag link in the results the second search is typed into the bar.
  if (line == "link none") expectBarSearch(*child);
  // A second search's pages show whole, as the first's do; so do a third's, typed after the field's clear
  // button emptied it, whose results start at the top.
  expectRowsShown(*child, "second search ");
  expectBarSearch(*child);
  expectRowsShown(*child, "third search ");
  // A fourth from the trends picker.
  EXPECT_NE(expectLine(*child, "trends searched "), "");
  expectRowsShown(*child, "fourth search ");
  expectCleanExit(*child);
}

// A status with a bare address and the same address as a mailto link, opened in its detail on a real window:
// the page links the mail address once, to the address, and names no one inside either; a click on the bare
// address opens nothing, and one on the mail link hands the address to the desktop's mail program (a
// stand-in that writes down what it is handed), with the detail still on top: no profile opened.
TEST_F(StatusPagesEndToEndTest, AMailAddressInTheDetailIsOneMailLinkAndNoName) {
  const std::string desktop = testing::LoopbackProcess::makeTemporaryFolder("veltrin-desktop");
  const std::string handedLog = desktop + "/handed.txt";
  const testing::StandInDefaultPrograms programs(desktop, "printf '%s\\n' \"$2\" >> '" + handedLog + "'\n",
                                                 {{"mail-recorder", "mailto"}});
  const std::string address = "someone@example.com", link = "mailto:" + address;
  // Posted as "... <number>".
  post(1, "write to " + address + " or mail " + link + " then");
  firstRun();
  auto environment = windowedChild();
  for (const auto& setting : programs.environment()) environment.push_back(setting);
  environment.emplace_back("VELTRIN_MAIL_ADDRESS", address);
  auto child = startChild("detail-mail-address-by-hand", std::string(kPagesOf50) + ",split=1", environment);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "detail links: "), link + " = " + link);
  EXPECT_EQ(expectLine(*child, "detail text: "), "write to " + address + " or mail " + link + " then 1");
  EXPECT_EQ(expectLine(*child, "bare address hits: "), "plain text");
  EXPECT_EQ(expectLine(*child, "handed to the desktop: "), link + ", on top: the detail");
  expectCleanExit(*child);
  std::string handed;
  testing::waitUntil([&] {
    handed = testing::LoopbackProcess::readFile(handedLog);
    return std::count(handed.begin(), handed.end(), '\n') >= 1;
  }, 30);
  EXPECT_EQ(handed, link + "\n");
}

}  // namespace
}  // namespace veltrin::endtoend
