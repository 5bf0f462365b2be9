// Ctrl+C and Ctrl+X (by letter, and by place under a Russian layout) and the desktop's Ctrl+Insert and
// Shift+Delete on a real window, with a text another program put on the desktop's clipboard: with
// nothing selected they leave it there, in every kind of web view as in the program's own field and text
// view; with a selection they put the selection there. The clipboard is read as another program reads it.
#include <httplib.h>

#include "EndToEndFixture.h"
#include "support/LoopbackProcess.h"
#include "support/LoopbackServer.h"

namespace veltrin::endtoend {
namespace {

using ClipboardEndToEndTest = WindowedEndToEndFixture;

TEST_F(ClipboardEndToEndTest, ACopyWithNothingSelectedLeavesTheDesktopsClipboardAsItWas) {
  if (testing::LoopbackProcess::findProgram("xclip").empty()) GTEST_FAIL() << "xclip is not installed (scripts/install-deps)";
  testing::LoopbackServer page;
  page.server().Get("/copy", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body style=\"margin: 0; height: 100%\"><p>Words of an outside page to copy</p>"
                         "<p>and a second line of them</p></body></html>",
                         "text/html");
  });
  page.start();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_BROWSER_PAGE", page.url("/copy"));
  auto child = startChild("copy-by-hand", "tweetsToLoad=20,split=1", environment);
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const char* kind : {"the browser", "Home's status pane", "a long text in the pane", "a status's screen",
                           "the sign-in page", "the filter bar", "the composer's text"}) {
    for (const char* key : {"ctrl+c", "ctrl+x", "ctrl+Cyrillic_es", "ctrl+Cyrillic_che", "ctrl+Insert", "shift+Delete"}) {
      SCOPED_TRACE(std::string(kind) + ", " + key);
      const std::string head = std::string("copy in ") + kind + " with " + key;
      EXPECT_EQ(expectLine(*child, head + " and nothing selected: "), "kept");
      EXPECT_EQ(expectLine(*child, head + " and a selection: "), "copied");
    }
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
