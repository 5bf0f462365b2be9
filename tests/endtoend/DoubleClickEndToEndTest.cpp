// Two clicks at one place on a real window: the window driver refuses a second within the desktop's
// double-click time, which a page would read as a double click (selecting the word under it); after that
// time the second is a click of its own, and a double click asked for selects the word.
#include <httplib.h>

#include "EndToEndFixture.h"
#include "support/LoopbackServer.h"

namespace veltrin::endtoend {
namespace {

using DoubleClickEndToEndTest = WindowedEndToEndFixture;

TEST_F(DoubleClickEndToEndTest, ASecondClickAtOnePlaceIsRefusedUntilTheDoubleClickTimeHasPassed) {
  testing::LoopbackServer page;
  page.server().Get("/word", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body style=\"margin: 40px; font-size: 40px\"><p><span id=\"word\">Doubleclickable"
                         "</span></p></body></html>",
                         "text/html");
  });
  page.start();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_WORD_PAGE", page.url("/word"));
  auto child = startChild("clicks-apart", "tweetsToLoad=20", environment);
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "a second click at once: "), "refused, selected ''");
  EXPECT_EQ(expectLine(*child, "a second click after the double-click time: "), "made, selected ''");
  EXPECT_EQ(expectLine(*child, "a double click: "), "selected 'Doubleclickable'");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
